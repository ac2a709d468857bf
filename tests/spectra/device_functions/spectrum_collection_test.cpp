/*
 * Exercises TSpectrumCollection against a real SQLite file in a temporary directory. SetUp creates
 * an empty file, and Open constructs the collection on it. AddAssay stores one assay and its
 * spectra through Add and hands back the records with their new ids. Column runs raw SQL on the
 * collection's own connection so tests can inspect tables directly. The tests cover schema
 * creation, open failures, field round trips and case-insensitive matching of channel, device and
 * dye names. They also cover shared and derived assays, sorting, updates, deletes, rolled-back
 * adds, damaged blobs, quoted text and the module-wide instance.
 */
#include "common/error.h"
#include "gtest_qt.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/device_functions/sqlite_query.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace lumora::spectra;

namespace {

class SpectrumCollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file must exist beforehand, because the collection refuses a missing path and does
        // not create it.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("SpectrumDB.DB");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // an empty file, as a new database is
    }
    // Construction throws lumora::Error on a missing or non-SQLite file.
    void Open() { db = std::make_unique<TSpectrumCollection>(path); }

    // An assay with the given channels and one spectrum per (dye, signal) pair.
    TAssayData AddAssay(const QString& name, const QString& device, const QStringList& pars,
                        const std::vector<std::pair<QString, std::vector<double>>>& dyes,
                        std::vector<TSpectrumData>* added = nullptr) {
        // The fixed dates 46000.5 and 46000.25 are exact in binary, so round-trip checks can use
        // EXPECT_EQ on them.
        TAssayData a;
        a.Description = name;
        a.Device = device;
        a.SN = "SN1";
        a.Lasers = "405, 488";
        a.DateTime = 46000.5;
        a.Pars = pars;
        std::vector<TSpectrumData> spectra;
        for (const auto& [dye, s] : dyes) {
            TSpectrumData d;
            d.Dye = dye;
            d.Analyte = "CD4";
            d.Vendor = "V";
            d.DateTime = 46000.25;
            // SetSize sizes all four arrays before S is set, because Add rejects arrays of unequal
            // length. The unset arrays read back as zeros, as the BV check in
            // AddGivesIdsAndReadsBackEveryField shows.
            d.Data.SetSize(int(s.size()));
            d.Data.S = s;
            spectra.push_back(d);
        }
        // Add writes ids into a, and ids and MasterAssayID into each spectrum. The vector is
        // therefore copied to added only afterwards.
        db->Add(a, spectra);
        if (added)
            *added = spectra;
        return a;
    }

    QStringList Column(const char* sql) {
        // Each row's first column comes back as text, so counts compare as strings such as "9".
        SqliteQuery q(db->Connection(), QString::fromLatin1(sql));
        QStringList out;
        while (q.Next())
            out.append(q.Text(0));
        return out;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TSpectrumCollection> db;
};

TEST_F(SpectrumCollectionTest, OpeningAnEmptyFileCreatesTheSchemaInWalMode) {
    Open();
    // Ordering by rowid lists the tables in creation order.
    const QStringList tables =
        Column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
               "ORDER BY rowid");
    EXPECT_EQ(tables, QStringList({"assays", "assay_pars", "spectra", "assay_spectra"}));
    EXPECT_EQ(Column("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE "
                     "'idx_%'"),
              QStringList({"9"}));
    // The stored statement texts are the ones every copy of the database carries.
    EXPECT_EQ(Column("SELECT sql FROM sqlite_master WHERE name = 'assays'").value(0),
              "CREATE TABLE assays (  id INTEGER PRIMARY KEY AUTOINCREMENT,  assay_datetime REAL "
              "NOT NULL,  description TEXT,  device TEXT,  sn TEXT,  lasers TEXT)");
    EXPECT_EQ(Column("PRAGMA journal_mode"), QStringList({"wal"}));
    EXPECT_EQ(Column("PRAGMA foreign_keys"), QStringList({"1"}));
    const QStringList schema = Column("SELECT sql FROM sqlite_master ORDER BY rowid");
    // The first collection is closed before reopening. The second open must find the existing
    // schema and leave its text unchanged.
    db.reset();

    Open();
    EXPECT_EQ(Column("SELECT sql FROM sqlite_master ORDER BY rowid"), schema);
    EXPECT_EQ(db->Count(), 0);
}

TEST_F(SpectrumCollectionTest, OpeningAMissingOrForeignFileFails) {
    EXPECT_THROW(TSpectrumCollection(dir.filePath("none.DB")), lumora::Error);
    // A failed open does not create the missing file as a side effect.
    EXPECT_FALSE(QFile::exists(dir.filePath("none.DB")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a SQLite file, so opening fails instead of treating the file as
    // new.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_THROW(Open(), lumora::Error);
}

TEST_F(SpectrumCollectionTest, AddGivesIdsAndReadsBackEveryField) {
    Open();
    std::vector<TSpectrumData> spectra;
    const TAssayData a =
        AddAssay("Run 1", "Aurora", {"CD4-A", "CD8-A", "FSC-A"}, {{"FITC", {1, 2, 3}}}, &spectra);
    ASSERT_EQ(spectra.size(), 1u);
    // Add gives positive ids and links the assay to the spectrum it owns.
    EXPECT_GT(a.ID, 0);
    EXPECT_EQ(a.Spectra, std::vector<int64_t>{spectra[0].ID});
    EXPECT_EQ(spectra[0].MasterAssayID, a.ID);

    const auto assays = db->AssayList(TAssaySortOrder::asoDevice, {});
    ASSERT_EQ(assays.size(), 1u);
    EXPECT_EQ(assays[0].ID, a.ID);
    EXPECT_EQ(assays[0].Description, "Run 1");
    EXPECT_EQ(assays[0].Device, "Aurora");
    EXPECT_EQ(assays[0].SN, "SN1");
    EXPECT_EQ(assays[0].Lasers, "405, 488");
    EXPECT_EQ(assays[0].DateTime, 46000.5);
    EXPECT_EQ(assays[0].Pars, QStringList({"CD4-A", "CD8-A", "FSC-A"}));
    // IndMap stays empty when AssayList is given no channel names, and Checked defaults to false.
    EXPECT_TRUE(assays[0].IndMap.empty());
    EXPECT_FALSE(assays[0].Checked);

    // The first argument filters by device and the second by dye, so "fitc" finds FITC.
    const auto found = db->FindSpectra("", "fitc", "", {}, TSpectrumSortOrder::ssoDye);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Dye, "FITC");
    EXPECT_EQ(found[0].Analyte, "CD4");
    EXPECT_EQ(found[0].Carrier, ""); // written as an empty text
    EXPECT_EQ(found[0].DateTime, 46000.25);
    EXPECT_EQ(found[0].Data.S, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(found[0].Data.BV, (std::vector<double>{0, 0, 0}));
}

TEST_F(SpectrumCollectionTest, ParameterMatchIgnoresAsciiCase) {
    Open();
    std::vector<TSpectrumData> withAll, lacking;
    AddAssay("A", "D", {"CD4-A", "CD8-A", "FSC-A"}, {{"PE", {10, 20, 30}}}, &withAll);
    AddAssay("B", "D", {"CD4-A", "FSC-A"}, {{"PE", {1, 2}}}, &lacking);
    const QStringList request{"cd8-a", "CD4-A"};

    const auto assays = db->AssayList(TAssaySortOrder::asoName, request);
    ASSERT_EQ(assays.size(), 1u);
    EXPECT_EQ(assays[0].Description, "A");
    // IndMap holds each requested name's channel index in the assay: cd8-a is channel 1 and CD4-A
    // is channel 0. Assay B lacks CD8-A and is left out.
    EXPECT_EQ(assays[0].IndMap, (std::vector<int>{1, 0}));

    std::vector<double> values{99};
    // SpectrumValues reads S at those indices, giving {20, 10} in place of the old 99.
    EXPECT_TRUE(db->SpectrumValues(withAll[0], request, values));
    EXPECT_EQ(values, (std::vector<double>{20, 10}));
    // A missing channel returns false and clears values instead of keeping old ones.
    EXPECT_FALSE(db->SpectrumValues(lacking[0], request, values));
    EXPECT_TRUE(values.empty());
    // An empty request yields no values and still counts as success.
    EXPECT_TRUE(db->SpectrumValues(lacking[0], {}, values));
    EXPECT_TRUE(values.empty());

    // With a channel request, only spectra whose assay has every requested channel are found.
    EXPECT_EQ(db->FindSpectra("d", "", "", request, TSpectrumSortOrder::ssoDye).size(), 1u);
    EXPECT_EQ(db->FindSpectra("d", "", "", {}, TSpectrumSortOrder::ssoDye).size(), 2u);
    EXPECT_EQ(db->FindSpectra("other", "", "", {}, TSpectrumSortOrder::ssoDye).size(), 0u);
}

TEST_F(SpectrumCollectionTest, ValuesOfAShortSignal) {
    Open();
    std::vector<TSpectrumData> spectra;
    AddAssay("A", "D", {"P1", "P2", "P3"}, {{"PE", {5, 6}}}, &spectra);
    std::vector<double> values;
    // P3 is channel 2, past the end of the two-value signal, so the lookup fails.
    EXPECT_FALSE(db->SpectrumValues(spectra[0], {"P1", "P3"}, values));
    EXPECT_TRUE(values.empty());
    // p2 and P1 map to indices 1 and 0, giving {6, 5}.
    EXPECT_TRUE(db->SpectrumValues(spectra[0], {"p2", "P1"}, values));
    EXPECT_EQ(values, (std::vector<double>{6, 5}));

    TSpectrumData orphan = spectra[0];
    // An assay id that does not exist makes the lookup throw with that id in the message.
    orphan.MasterAssayID = 999;
    try {
        db->SpectrumValues(orphan, {}, values);
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Assay 999 not found.");
    }
}

TEST_F(SpectrumCollectionTest, DyeListCountsASharedSpectrumOnceAndSortsByStatistics) {
    Open();
    std::vector<TSpectrumData> s1, s2;
    const TAssayData a1 =
        AddAssay("A1", "D", {"P1", "P2"}, {{"BV421", {1, 50}}, {"APC", {5, 3}}}, &s1);
    TAssayData a2 = AddAssay("A2", "D", {"P1", "P2"}, {{"PE", {100, 2}}}, &s2);
    db->AddSpectrumToAssay(a2.ID, s1[0].ID);
    db->AddSpectrumToAssay(a2.ID, s1[0].ID); // an existing link stays as it is
    const auto assays = db->AssayList(TAssaySortOrder::asoName, {});
    ASSERT_EQ(assays.size(), 2u);
    // BV421 has the smaller id and is listed before A2's own PE, even though it was linked later.
    EXPECT_EQ(assays[1].Spectra, (std::vector<int64_t>{s1[0].ID, s2[0].ID}));

    auto ids = [](const std::vector<TSpectrumData>& list) {
        std::vector<QString> dyes;
        for (const auto& s : list)
            dyes.push_back(s.Dye);
        return dyes;
    };
    // Ascending peaks are APC 5, BV421 50 and PE 100. BV421 belongs to both assays yet is listed
    // once.
    const auto byPeak = db->DyeList(TSpectrumSortOrder::ssoPeakHeight, assays, {});
    EXPECT_EQ(ids(byPeak), (std::vector<QString>{"APC", "BV421", "PE"}));
    // Without assays the database's order applies: by dye text, then id.
    const auto all = db->DyeList(TSpectrumSortOrder::ssoPeakHeight, {}, {});
    EXPECT_EQ(ids(all), (std::vector<QString>{"APC", "BV421", "PE"}));
    // Limiting to A1 with a channel it has keeps both of its spectra. A channel A1 lacks gives
    // nothing.
    const auto owned = db->DyeList(TSpectrumSortOrder::ssoDye, {a1}, {"P2"});
    EXPECT_EQ(ids(owned), (std::vector<QString>{"APC", "BV421"}));
    EXPECT_TRUE(db->DyeList(TSpectrumSortOrder::ssoDye, {a1}, {"P9"}).empty());

    try {
        db->AddSpectrumToAssay(a2.ID, 4242);
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Spectrum 4242 not found.");
    }
    // An unknown assay id throws as well.
    EXPECT_THROW(db->AddSpectrumToAssay(77, s1[0].ID), lumora::Error);
}

TEST_F(SpectrumCollectionTest, DatabaseOrderIsBinaryAndSortOrdersDiffer) {
    Open();
    AddAssay("b-run", "X", {"P"}, {{"pe", {1}}, {"APC", {2}}}, nullptr);
    AddAssay("A-run", "Y", {"P"}, {{"FITC", {3}}}, nullptr);
    auto dyes = [&](TSpectrumSortOrder order) {
        QStringList out;
        for (const auto& s : db->FindSpectra("", "", "", {}, order))
            out.append(s.Dye);
        return out;
    };
    EXPECT_EQ(dyes(TSpectrumSortOrder::ssoDye), QStringList({"APC", "FITC", "pe"}));
    // ssoAssay puts A-run's FITC before b-run's spectra although A-run was added second, so the
    // key is not the assay id.
    EXPECT_EQ(dyes(TSpectrumSortOrder::ssoAssay), QStringList({"FITC", "APC", "pe"}));
    QStringList names;
    for (const auto& a : db->AssayList(TAssaySortOrder::asoDevice, {}))
        names.append(a.Description);
    // asoDevice orders by device, X before Y, which puts b-run first.
    EXPECT_EQ(names, QStringList({"b-run", "A-run"}));
}

TEST_F(SpectrumCollectionTest, FindAssaysByDyeAndDevice) {
    Open();
    AddAssay("A", "Dev", {"P"}, {{"FITC", {1}}}, nullptr);
    AddAssay("B", "Dev", {"P"}, {{"PE", {1}}}, nullptr);
    TAssayData empty;
    empty.Description = "C";
    empty.Device = "dev";
    // A derived assay may be stored with no spectra at all.
    db->AddDerivedAssay(empty, {});
    auto names = [](const std::vector<TAssayData>& list) {
        QStringList out;
        for (const auto& a : list)
            out.append(a.Description);
        return out;
    };
    // "DEV" matches both "Dev" and "dev". The dye filter keeps only A, the one assay with a FITC
    // spectrum.
    EXPECT_EQ(names(db->FindAssays("DEV", "fitc", "", {}, TAssaySortOrder::asoName)),
              QStringList({"A"}));
    EXPECT_EQ(names(db->FindAssays("DEV", "", "", {}, TAssaySortOrder::asoName)),
              QStringList({"A", "B", "C"}));
}

TEST_F(SpectrumCollectionTest, AFailedAddLeavesDatabaseAndRecordsUnchanged) {
    Open();
    TAssayData a;
    a.Description = "bad";
    a.Pars = {"P1"};
    std::vector<TSpectrumData> spectra(2);
    spectra[0].Data.SetSize(1);
    // The first spectrum is valid; the second has SV shorter than S, so Add fails on the second.
    spectra[1].Data.S = {1, 2};
    spectra[1].Data.SV = {1};
    try {
        db->Add(a, spectra);
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Spectrum data arrays must have equal length.");
    }
    // Nothing persists and no record is updated: the assay and the first spectrum keep id 0.
    EXPECT_EQ(db->Count(), 0);
    EXPECT_EQ(Column("SELECT count(*) FROM spectra"), QStringList({"0"}));
    EXPECT_EQ(a.ID, 0);
    EXPECT_TRUE(a.Spectra.empty());
    EXPECT_EQ(spectra[0].ID, 0);

    // A duplicate channel name breaks the key: nothing of the assay stays.
    a.Pars = {"P1", "P1"};
    // One valid spectrum remains, so only the duplicate channel can make this add fail.
    spectra.resize(1);
    EXPECT_THROW(db->Add(a, spectra), lumora::Error);
    EXPECT_EQ(db->Count(), 0);
}

TEST_F(SpectrumCollectionTest, UpdatesAndDeletes) {
    Open();
    std::vector<TSpectrumData> s1, s2;
    TAssayData a1 = AddAssay("A1", "D", {"P"}, {{"FITC", {1}}, {"PE", {2}}}, &s1);
    TAssayData a2 = AddAssay("A2", "D", {"P"}, {{"APC", {3}}}, &s2);
    TAssayData derived;
    derived.Description = "mix";
    // A derived assay links spectra owned by other runs and reports them in derived.Spectra.
    db->AddDerivedAssay(derived, {s1[0].ID, s2[0].ID});
    EXPECT_EQ(derived.Spectra, (std::vector<int64_t>{s1[0].ID, s2[0].ID}));

    a1.Description = "renamed";
    a1.Device = "E";
    db->UpdateAssay(a1);
    s1[0].Dye = "Fluorescein";
    db->UpdateSpectrum(s1[0]);
    // Both updates are visible to a case-insensitive search on the new device and dye.
    EXPECT_EQ(db->FindSpectra("e", "fluorescein", "", {}, TSpectrumSortOrder::ssoDye).size(), 1u);

    TAssayData missing = a1;
    missing.ID = 12345;
    try {
        db->UpdateAssay(missing);
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Assay 12345 not found.");
    }
    TSpectrumData missingSpectrum = s1[0];
    missingSpectrum.ID = 54321;
    EXPECT_THROW(db->UpdateSpectrum(missingSpectrum), lumora::Error);

    // Deleting A1 removes both spectra it owns, leaving A2, the derived assay and only APC.
    db->DeleteAssay(a1.ID);
    EXPECT_EQ(db->Count(), 2);
    EXPECT_EQ(Column("SELECT count(*) FROM spectra"), QStringList({"1"}));
    // The derived assay lost its link to the deleted spectrum.
    const auto derivedNow = db->FindAssays("", "", "", {}, TAssaySortOrder::asoName);
    ASSERT_EQ(derivedNow.size(), 2u);
    // Ordered by name, A2 comes before mix.
    EXPECT_EQ(derivedNow[1].Description, "mix");
    EXPECT_EQ(derivedNow[1].Spectra, std::vector<int64_t>{s2[0].ID});

    // Clear empties channel names and links as well as assays and spectra.
    db->Clear();
    EXPECT_EQ(db->Count(), 0);
    EXPECT_EQ(Column("SELECT (SELECT count(*) FROM spectra) + (SELECT count(*) FROM assay_pars) + "
                     "(SELECT count(*) FROM assay_spectra)"),
              QStringList({"0"}));
}

TEST_F(SpectrumCollectionTest, ADamagedBlobFailsTheListing) {
    Open();
    std::vector<TSpectrumData> s;
    AddAssay("A", "D", {"P"}, {{"FITC", {1}}}, &s);
    {
        // Raw SQL stores the damaged blob without passing through ToBlob's checks.
        SqliteQuery q(db->Connection(),
                      QStringLiteral("UPDATE spectra SET data_blob = :b WHERE id = :id"));
        q.BindBlob(":b", QByteArray::fromHex("01000000ffffff7f"));
        q.BindInt64(":id", s[0].ID);
        q.Run();
    }
    // One damaged row makes the whole listing throw rather than being skipped.
    EXPECT_THROW(db->FindSpectra("", "", "", {}, TSpectrumSortOrder::ssoDye), lumora::Error);
}

TEST_F(SpectrumCollectionTest, OutsideTextStaysData) {
    Open();
    const QString sly = "x' OR '1'='1";
    // Quoted text is stored as the description, device and channel name.
    AddAssay(sly, sly, {sly}, {{"FITC", {1}}}, nullptr);
    EXPECT_TRUE(db->FindSpectra(sly.toUpper(), "", "", {}, TSpectrumSortOrder::ssoDye).size() ==
                1u);
    // The device matches in upper case as a whole value, and the prefix "x" matches nothing.
    EXPECT_TRUE(db->FindSpectra("x", "", "", {}, TSpectrumSortOrder::ssoDye).empty());
    // The quoted channel name still selects its assay.
    EXPECT_EQ(db->AssayList(TAssaySortOrder::asoName, {sly})[0].Description, sly);
}

TEST_F(SpectrumCollectionTest, ModuleInstanceIsCreatedOnceAndFreed) {
    EXPECT_EQ(SpectrumCollectionInstance(), nullptr);
    // A failed open leaves the instance unset.
    EXPECT_THROW(OpenSpectrumCollectionInstance(dir.filePath("none.DB")), lumora::Error);
    EXPECT_EQ(SpectrumCollectionInstance(), nullptr);
    TSpectrumCollection& first = OpenSpectrumCollectionInstance(path);
    // Once created, later opens return the same object and ignore the new path.
    EXPECT_EQ(&OpenSpectrumCollectionInstance(dir.filePath("other.DB")), &first);
    FreeSpectrumCollectionInstance();
    // Freeing resets the instance, so later tests start without one.
    EXPECT_EQ(SpectrumCollectionInstance(), nullptr);
}

} // namespace
