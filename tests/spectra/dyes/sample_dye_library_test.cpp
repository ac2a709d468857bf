// The shipped sample library: every dye of the source table becomes a record whose curves peak
// where the table says, survives the library file and is found by its names.
#include "dyelib/dye_curves.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_name_search.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora;

namespace {

QString Table() {
    return qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/sources/dyes.csv";
}

} // namespace

TEST(SampleDyeLibrary, CurvesPeakWhereTheTableSays) {
    const auto facts = dyelib::ReadDyeTable(Table());
    ASSERT_GE(facts.size(), 100u);
    QTemporaryDir dir;
    spectra::TLumoraList library;
    for (const auto& f : facts)
        library.Add(dyelib::MakeDye(f));
    library.SaveToFile(dir.filePath("LumoraDB.stream"));
    spectra::TLumoraList back;
    back.LoadFromFile(dir.filePath("LumoraDB.stream"));
    ASSERT_EQ(back.Count(), int(facts.size()));
    for (int i = 0; i < back.Count(); ++i) {
        spectra::TQZSpectrum& dye = back[i];
        const auto& f = facts[size_t(i)];
        SCOPED_TRACE(f.name.toStdString());
        EXPECT_EQ(dye.Dye(), f.name);
        EXPECT_EQ(back.IndexOf(f.name), i) << "name taken by an earlier dye";
        EXPECT_TRUE(dye.em.IsWLCorrect() && dye.ex.IsWLCorrect());
        EXPECT_GE(dye.ex.MinWL(), 300.0f);
        EXPECT_LE(dye.em.MaxWL(), 900.0f);
        EXPECT_NEAR(dye.em.MaxPeakWL(), f.em.peak, 2.0);
        if (f.kind != u"qdot") // quantum dots absorb most at the UV end
            EXPECT_NEAR(dye.ex.MaxPeakWL(), f.ex.peak, 3.0);
        EXPECT_EQ(dye.Color() >> 24, 0xFFu);
    }
    // Names as users type them.
    EXPECT_EQ(back[FindMatchCompactedIndex(back, "pe cy7")].Dye(), "PE-Cy7");
    EXPECT_EQ(back[back.IndexOf("BV421")].Dye(), "Brilliant Violet 421");
    // A tandem shows its donor: PE-Cy7 is excited at 561 nm and leaks a little at 575 nm.
    spectra::TQZSpectrum& tandem = back[back.IndexOf("PE/Cy7")];
    EXPECT_GT(tandem.ex.Value(561), 0.8f);
    EXPECT_GT(tandem.em.Value(575), 0.01f);
    EXPECT_LT(tandem.em.Value(575), 0.1f);
}

TEST(SampleDyeLibrary, SyntheticLibraryIsReproducible) {
    spectra::TLumoraList a, b;
    dyelib::FillSyntheticLibrary(a, 50);
    dyelib::FillSyntheticLibrary(b, 50);
    ASSERT_EQ(a.Count(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a[i].em.YValues(), b[i].em.YValues());
}
