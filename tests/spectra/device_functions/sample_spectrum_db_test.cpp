/*
 * Opens a copy of the shipped sample spectrum database and checks it against the sample dye
 * library. It checks the journal mode, the three assays and their channels, and how the derived
 * assay shares the first run's spectra. It also checks how the first run's dye names match library
 * entries and how few values are negative. The test is compiled only when
 * LUMORA_SAMPLE_DATA_DIR_DEFAULT is defined, so builds without the sample data skip it.
 */
#include "gtest_qt.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/device_functions/sqlite_query.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_name_search.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace lumora::spectra;

#ifdef LUMORA_SAMPLE_DATA_DIR_DEFAULT

namespace {

const QString kSampleDir = QStringLiteral(LUMORA_SAMPLE_DATA_DIR_DEFAULT);

TEST(SampleSpectrumDbTest, ACopyOpensInWalModeAndHoldsTheSimulatedRuns) {
    QTemporaryDir dir;
    const QString copy = dir.filePath("SpectrumDB.DB");
    // Working on a temporary copy keeps the shared sample file unchanged.
    ASSERT_TRUE(QFile::copy(kSampleDir + "/SpectrumDB.DB", copy));
    TSpectrumCollection db(copy);
    {
        SqliteQuery q(db.Connection(), "PRAGMA journal_mode");
        ASSERT_TRUE(q.Next());
        EXPECT_EQ(q.Text(0), "wal");
    }
    // Sorted by date, the two runs come first and the derived assay is third.
    const auto assays = db.AssayList(TAssaySortOrder::asoDateTime, {});
    ASSERT_EQ(assays.size(), 3u);
    EXPECT_EQ(assays[0].Pars.value(0), "405nm - 428/16");
    EXPECT_EQ(assays[1].Pars.value(0), "UV1-A");
    EXPECT_EQ(assays[1].Pars.size(), 64);
    // The derived assay lists spectra of the first run and owns none.
    EXPECT_FALSE(assays[2].Spectra.empty());
    // Listing every stored spectrum gives as many as the two runs together.
    EXPECT_EQ(db.FindSpectra("", "", "", {}, TSpectrumSortOrder::ssoDye).size(),
              db.DyeList(TSpectrumSortOrder::ssoDye, {assays[0], assays[1]}, {}).size());
    // Adding the derived assay to the first run adds nothing, because a spectrum shared by both is
    // counted once.
    EXPECT_EQ(db.DyeList(TSpectrumSortOrder::ssoDye, {assays[0], assays[2]}, {}).size(),
              assays[0].Spectra.size());

    TLumoraList library;
    library.LoadFromFile(kSampleDir + "/LumoraDB.stream");
    ASSERT_GT(library.Count(), 0);
    std::map<int, int> replicates; // library dye -> spectra of the first run
    QSet<QString> spellings, unknown;
    int negative = 0, values = 0;
    for (const TSpectrumData& s : db.DyeList(TSpectrumSortOrder::ssoDye, {assays[0]}, {})) {
        // A negative index means the dye name matches no library entry.
        const int k = FindMatchCompactedIndex(library, s.Dye);
        if (k < 0)
            unknown.insert(s.Dye);
        else
            replicates[k]++;
        spellings.insert(s.Dye);
        // Every spectrum has one value per channel of its run.
        EXPECT_EQ(s.Data.GetSize(), assays[0].Pars.size());
        for (double v : s.Data.S) {
            negative += v < 0;
            ++values;
        }
    }
    EXPECT_GE(replicates.size(), 12u);
    for (const auto& [k, n] : replicates)
        EXPECT_TRUE(n == 2 || n == 3) << library[k].Dye().toStdString();
    // More distinct spellings than distinct dyes shows that some library dyes are written several
    // ways.
    EXPECT_GT(spellings.size(), replicates.size() + unknown.size()); // variant spellings
    EXPECT_EQ(unknown.size(), 2);
    EXPECT_GT(negative, 0);
    // values / 50 is integer division, so fewer than one in fifty signal values may be negative.
    EXPECT_LT(negative, values / 50);
}

} // namespace

#endif
