/*
 * Tests TQZSpectrum lists (TLumoraList) in several areas: the library stream layout, file reading
 * that takes a file whole or refuses it, name search, copying and merging, check marks, sorting
 * and the summed spectra. A library stream is a leading 32-bit 1, a dye count, then one
 * version-tagged block per dye. Small helpers build named dyes with peaked curves. Reference
 * routines re-derive the sorts and summed rows the plain way, so results can be compared exactly.
 * Tests that touch the reference library first set up the program folders and the error log, pair
 * every InitReferenceLibrary with DoneReferenceLibrary, and remove the database file before
 * closing the log and folders.
 */
#include "common/ascii_text.h"
#include "common/error.h"
#include "common/error_log.h"
#include "common/program_folders.h"
#include "common/stable_sort.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_name_search.h"
#include "support/byte_builder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using namespace lumora::spectra;

namespace {

// Builds an owned dye whose names come from comma-separated text, so "Alpha,A1" gives the dye name
// Alpha and the synonym A1. Both curves default to empty, for dyes with no excitation or emission.
std::unique_ptr<TQZSpectrum> Dye(const QString& names, std::vector<TPointF> ex = {},
                                 std::vector<TPointF> em = {}) {
    auto dye = std::make_unique<TQZSpectrum>(ex, em, QString());
    dye->SetSynonymsDelimitedText(names);
    return dye;
}

// Gives each dye's first name in list order and never the other synonyms, so a dye named
// "Alpha,A1" appears as "Alpha".
QStringList Names(const TLumoraList& list) {
    return list.DyesAsArray();
}

// Peaks at the given wavelengths, one point each side.
std::vector<TPointF> Peak(float wl) {
    // The middle point is the maximum, so the peak wavelength is wl and the curve spans wl - 10 to
    // wl + 10; Peak(500) gives 490, 500 and 510 with 0.1, 1 and 0.1.
    return {{wl - 10, 0.1f}, {wl, 1}, {wl + 10, 0.1f}};
}

} // namespace

TEST(DyeLibrary, EmptyLibraryStream) {
    // A leading 1 and a dye count of 0 with nothing after it: an empty library in stream form.
    QByteArray bytes = ByteBuilder().Int32(1).Int32(0).Bytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TLumoraList list;
    // This dye must be gone afterwards, showing that loading replaces the list rather than
    // appending to it.
    list.Add(Dye("old"));
    list.LoadFromStream(buffer);
    EXPECT_EQ(list.Count(), 0);
    // With no dyes, MinWL and MaxWL fall back to their starting bounds rather than keeping values
    // from the removed dye.
    EXPECT_EQ(list.MinWL(), 3.4e38f);
    EXPECT_EQ(list.MaxWL(), 0.0f);
    EXPECT_TRUE(list.TotalSpectrumEx().empty());
}

// Pins the exact bytes. After the leading 1 and the count, each dye is a version 5 block: the
// BadWL byte, four texts, a byte 1 marking a name list, the name count and the names. Emission
// points come before excitation points, which is why dye A's single excitation point is written
// second.
TEST(DyeLibrary, LibraryStreamBytes) {
    TLumoraList list;
    list.Add(Dye("A", {{1, 2}}));
    list.Add(Dye("B"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    list.SaveToStream(buffer);
    const QByteArray texts =
        ByteBuilder().Byte(0).String("").String("").String("").String("").Bytes();
    const QByteArray expected = ByteBuilder()
                                    .Int32(1)
                                    .Int32(2)
                                    .Int32(5)
                                    .Raw(texts)
                                    .Byte(1)
                                    .Int32(1)
                                    .String("A")
                                    .Points({})
                                    .Points({{1, 2}})
                                    .Int32(5)
                                    .Raw(texts)
                                    .Byte(1)
                                    .Int32(1)
                                    .String("B")
                                    .Points({})
                                    .Points({})
                                    .Bytes();
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    EXPECT_EQ(list.DBFile, ""); // not a file
}

// The version 1 block has only its two point lists, so its dye has no name. The version 4 block
// carries its name as the second of two strings after the four texts.
TEST(DyeLibrary, MixedVersionsAndDamagedFiles) {
    // A library of one version 1 and one version 4 block.
    const QByteArray bytes = ByteBuilder()
                                 .Int32(1)
                                 .Int32(2)
                                 .Int32(1)
                                 .Points({{500, 1}})
                                 .Points({})
                                 .Int32(4)
                                 .Byte(0)
                                 .String("")
                                 .String("")
                                 .String("")
                                 .String("")
                                 .String("")
                                 .String("Cy3")
                                 .Points({{570, 1}})
                                 .Points({{550, 1}})
                                 .Bytes();
    // QBuffer needs a non-const QByteArray, so the bytes are copied and the original stays whole
    // for the cut below.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TLumoraList list;
    list.LoadFromStream(buffer);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0].Dye(), "");
    EXPECT_EQ(list[1].Dye(), "Cy3");

    // Cut inside the second block: the first dye stays, the error goes on.
    QByteArray cut = bytes.left(bytes.size() - 3);
    // Dropping the last 3 bytes ends the stream inside the Cy3 block's final point list.
    QBuffer cutBuffer(&cut);
    cutBuffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(list.LoadFromStream(cutBuffer), lumora::Error);
    // A failed stream load keeps the dyes read before the damage, here the version 1 dye.
    EXPECT_EQ(list.Count(), 1);

    // A dye count far beyond the file ends in a read error, not in an allocation.
    QByteArray huge = ByteBuilder().Int32(1).Int32(0x7FFFFFFF).Bytes();
    QBuffer hugeBuffer(&huge);
    hugeBuffer.open(QIODevice::ReadOnly);
    EXPECT_THROW(list.LoadFromStream(hugeBuffer), lumora::Error);
    // The dye kept by the cut load above is gone too, so the list is emptied before anything is
    // read.
    EXPECT_EQ(list.Count(), 0);
}

TEST(DyeLibrary, FileRoundTripKeepsOrderAndSetsDBFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Lib.stream");
    TLumoraList list;
    list.Add(Dye("Zeta", Peak(400), Peak(450)));
    list.Add(Dye("Alpha,A1", Peak(500), Peak(520)));
    list[1].Smiles = "CCO";
    list.SaveToFile(file);
    EXPECT_EQ(list.DBFile, file);
    // DBFileName is the file name without folder or extension, so Lib.stream gives Lib.
    EXPECT_EQ(list.DBFileName(), "Lib");
    // Only the target exists afterwards, so saving leaves no other file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Lib.stream"});

    TLumoraList back;
    back.LoadFromFile(file);
    // Loading keeps the saved order; Zeta is not sorted after Alpha.
    EXPECT_EQ(Names(back), (QStringList{"Zeta", "Alpha"}));
    EXPECT_EQ(back[1].Synonyms(), (QStringList{"Alpha", "A1"}));
    EXPECT_EQ(back[1].Smiles, "CCO");
    EXPECT_EQ(back[0].ex.XValues(), list[0].ex.XValues());
    EXPECT_EQ(back.DBFile, file);

    // A missing file leaves the list and its file name as they were.
    EXPECT_THROW(back.LoadFromFile(dir.filePath("missing.stream")), lumora::Error);
    // Failing to open throws before the list is touched, so both dyes and DBFile survive.
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(back.DBFile, file);
    // An unwritable target leaves the old file whole.
    EXPECT_THROW(list.SaveToFile(dir.filePath("no/such/folder/x.stream")), lumora::Error);
}

// A library file holds the list whole. The reference library read at start-up and every other
// reading of a file take and refuse the same files: an empty list only for a file that ends with
// its count of 0 or less.
TEST(DyeLibrary, AFileIsReadWholeOrRefused) {
    using namespace lumora::common;
    TLumoraList two;
    two.Add(Dye("Zeta", Peak(400), Peak(450)));
    two.Add(Dye("Alpha", Peak(500), Peak(520)));
    QByteArray whole;
    {
        QBuffer out(&whole);
        out.open(QIODevice::WriteOnly);
        two.SaveToStream(out);
    }
    // Skipping the leading 1 and the count (8 bytes) leaves just the two dye blocks, ready to be
    // glued after other counts.
    const QByteArray dyes = whole.mid(8);
    // Each case is a file image and the count reading it must yield, or refusal. The last case
    // appends one zero byte to an otherwise valid file, so a single stray byte is enough to refuse
    // it.
    const struct {
        const char* what;
        QByteArray bytes;
        int count; // -1: refused
    } cases[] = {
        {"count 0", ByteBuilder().Int32(1).Int32(0).Bytes(), 0},
        {"count -1", ByteBuilder().Int32(1).Int32(-1).Bytes(), 0},
        {"whole", whole, 2},
        {"count 0 with the dyes after it", ByteBuilder().Int32(1).Int32(0).Raw(dyes).Bytes(), -1},
        {"count -1 with the dyes after it", ByteBuilder().Int32(1).Int32(-1).Raw(dyes).Bytes(), -1},
        {"count 1 with two dyes", ByteBuilder().Int32(1).Int32(1).Raw(dyes).Bytes(), -1},
        {"a byte after the last dye", whole + QByteArray(1, '\0'), -1},
    };
    // Folders().DB is where the reference library is read from, so each case is written there.
    // Folders and log must be set up first, and DataDir created so that the write succeeds.
    InitProgramFolders();
    InitErrorLog();
    const QString db = Folders().DB;
    QDir().mkpath(Folders().DataDir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        f.close();

        TLumoraList list;
        if (c.count < 0) {
            try {
                list.LoadFromFile(db);
                ADD_FAILURE() << "read as " << list.Count() << " dyes";
            } catch (const lumora::Error& e) {
                // A refused file reports the same message as a damaged stream, kStreamReadError.
                EXPECT_EQ(e.message(), kStreamReadError);
            }
        } else {
            list.LoadFromFile(db);
            EXPECT_EQ(list.Count(), c.count);
            EXPECT_EQ(list.DBFile, db);
        }

        // The start-up reading of the same file must not throw; a refused file leaves an empty
        // reference, hence max(count, 0).
        InitReferenceLibrary();
        EXPECT_EQ(ReferenceLibrary()->Count(), std::max(c.count, 0));
        // A copy is handed out only for a file the reference took as it stands. The empty
        // reference left by a refused file is never offered as that file's contents.
        const auto copy = CopyOfReferenceLibrary(db);
        EXPECT_EQ(copy != nullptr, c.count >= 0) << "a refused file is not the program's library";
        // Done runs before the next case, so each Init starts with no reference and reads the
        // newly written file.
        DoneReferenceLibrary();
    }
    QFile::remove(db);
    DoneErrorLog();
    DoneProgramFolders();
}

TEST(DyeLibrary, SearchByName) {
    TLumoraList list;
    list.Add(Dye("FITC,Fluorescein"));
    list.Add(Dye("Alexa Fluor 488,AF488"));
    list.Add(Dye("Alexa Fluor 488 Plus"));
    list.Add(Dye("PE"));
    // A comma-separated query matches when any part equals any synonym, ignoring case and the
    // space after the comma. The list is walked in order, so FITC at index 0 wins over PE at index
    // 3.
    EXPECT_EQ(list.IndexOf("PE, fluorescein"), 0);
    EXPECT_EQ(list.IndexOf("af488"), 1);
    EXPECT_EQ(list.IndexOf("APC"), -1);
    EXPECT_EQ(list.GetSpectrum("APC"), nullptr);
    EXPECT_EQ(list.ExcitationLevel("APC", 488), -1.0);
    // The second argument caps the matches: 2 returns two of the three dyes containing "fluor",
    // while 0 returns all three. Each match comes back as its full comma-separated synonym text.
    EXPECT_EQ(list.Find("fluor", 2).size(), 2);
    EXPECT_EQ(list.Find("fluor", 0),
              (QStringList{"FITC,Fluorescein", "Alexa Fluor 488,AF488", "Alexa Fluor 488 Plus"}));
    // Compacting drops case, spaces and hyphens, so "alexa-fluor 488" equals the compacted "Alexa
    // Fluor 488" exactly and does not pick the longer "Alexa Fluor 488 Plus". FindMatchCompacted
    // returns the matching synonym itself.
    EXPECT_EQ(FindMatchCompactedIndex(list, "alexa-fluor 488"), 1);
    EXPECT_EQ(FindMatchCompacted(list, "alexa-fluor 488"), "Alexa Fluor 488");
    EXPECT_EQ(FindMatchCompactedIndex(list, "BV421"), -1);
    // The longest synonym contained wins; the earlier dye on equal lengths.
    EXPECT_EQ(FindContainsCompactedIndex(list, "anti-CD3 Alexa Fluor 488 Plus"), 2);
    // The query holds the compacted AF488, which is returned rather than the dye's first name.
    EXPECT_EQ(FindContainsCompacted(list, "CD8 AF488"), "AF488");
    list.Add(Dye("Fluorescein"));
    // With a later dye also named Fluorescein, the earlier dye at index 0 still wins.
    EXPECT_EQ(FindMatchCompactedIndex(list, "FLUORESCEIN"), 0);
    // The result is dye 0's first name, FITC, rather than its Fluorescein synonym or the later dye
    // of that name.
    EXPECT_EQ(FindSimilar(list, "Fluorescein isothiocyanate"), "FITC");
    double distance = 0;
    // Among the candidates, the one nearest a dye name is returned and its distance written back.
    // One character short of Alexa Fluor 488 stays under 0.1.
    EXPECT_EQ(FindClosest(list, {"xyz", "Alexa Fluor 48"}, distance), "Alexa Fluor 48");
    EXPECT_LT(distance, 0.1);
}

TEST(DyeLibrary, AssignAddOrSetReplace) {
    TLumoraList list;
    list.Add(Dye("FITC", Peak(490), Peak(520)));
    list.DBFile = "/x/y.stream";
    TLumoraList copy;
    // Assign copies deeply, so the changes below leave the source alone; DBFile is copied as well.
    copy.Assign(&list);
    copy[0].SetDye("Changed");
    copy[0].ex.Reset();
    EXPECT_EQ(list[0].Dye(), "FITC");
    EXPECT_EQ(list[0].ex.Count(), 3);
    EXPECT_EQ(copy.DBFile, "/x/y.stream");
    EXPECT_THROW(copy.Assign(nullptr), lumora::Error);

    const std::vector<TPointF> ex = {{400, 1}}, em = {{450, 1}};
    const std::vector<TPointF> newEx = {{480, 0.5f}, {495, 1}},
                               newEm = {{510, 0.2f}, {520, 1}, {560, 0.1f}};
    // An existing name is found ignoring case. Both curves are replaced by the new points, the
    // stored spelling FITC is kept, and its index is returned.
    EXPECT_EQ(list.AddOrSet(newEx, newEm, "fitc"), 0);
    EXPECT_EQ(list[0].Dye(), "FITC");
    const auto points = [](const TQZPointList& curve) {
        return std::vector<TPointF>(curve.Points().begin(), curve.Points().end());
    };
    EXPECT_EQ(points(list[0].ex), newEx);
    EXPECT_EQ(points(list[0].em), newEm);
    // A second call replaces again rather than merging, so the excitation curve shrinks to its one
    // point.
    EXPECT_EQ(list.AddOrSet(ex, em, "fitc"), 0);
    EXPECT_EQ(list[0].ex.Count(), 1);
    // A name not in the list is appended and its new index, 1, is returned.
    EXPECT_EQ(list.AddOrSet(ex, em, "BV421"), 1);
    EXPECT_EQ(list[1].Dye(), "BV421");
    // Replace rewrites every dye's names and the compacted forms follow, so the search below finds
    // the new name.
    list.Replace("BV", "Brilliant Violet ");
    EXPECT_EQ(list[1].Dye(), "Brilliant Violet 421");
    EXPECT_EQ(FindMatchCompactedIndex(list, "brilliant violet 421"), 1);
}

TEST(DyeLibrary, NonOwningSelection) {
    TLumoraList owner;
    owner.Add(Dye("A"));
    owner.Add(Dye("B"));
    {
        // A list built with false holds references: AddRef adds the owner's dyes and Delete only
        // drops them from the selection. After the selection goes out of scope, the owner still
        // holds A and B.
        TLumoraList selection(false);
        selection.AddRef(owner.Items(1));
        selection.Delete(0);
        selection.AddRef(owner.Items(0));
        selection.AddOrSet({}, {}, "C"); // made by the selection itself, freed with it
        EXPECT_EQ(selection.Count(), 2);
    }
    EXPECT_EQ(Names(owner), (QStringList{"A", "B"}));
}

TEST(DyeLibrary, CheckMarks) {
    TLumoraList list;
    for (const char* name : {"A", "B", "C", "D"})
        list.Add(Dye(name, {}, Peak(520)));
    const int inds[] = {2};
    // Check takes indices here. The names form below matches ignoring case and skips a name not in
    // the list without an error.
    list.Check(inds);
    list.Check(QStringList{"a", "missing"});
    // Marks from both calls add up, and the checked indices come back in list order, 0 before 2.
    EXPECT_EQ(list.CheckedInds(), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.CheckedDyesArray(), (QStringList{"A", "C"}));
    EXPECT_EQ(list.CheckedToArray().size(), 2u);
    EXPECT_EQ(list.CheckedColors().size(), 2u);
    EXPECT_EQ(list.CheckedColors()[0], list[0].Color());
    const int order[] = {3, 1};
    // ToArray follows the order it is given, so index 3 comes first, whatever the check marks are.
    EXPECT_EQ(list.ToArray(order)[0], list.Items(3));
    list.CheckAll(false);
    EXPECT_TRUE(list.CheckedInds().empty());
}

TEST(DyeLibrary, SortDirectionsAndTies) {
    TLumoraList list;
    list.Add(Dye("beta", Peak(500)));
    list.Add(Dye("Alpha", Peak(500.03f))); // the same peak within the tolerance
    list.Add(Dye("Gamma", Peak(405)));
    list.Add(Dye("Delta")); // no excitation curve: key 0
    list.SortByDye(true);
    // The flag true gives names from Z to A, ignoring case (Gamma, Delta, beta, Alpha); false
    // gives A to Z.
    EXPECT_EQ(Names(list), (QStringList{"Gamma", "Delta", "beta", "Alpha"}));
    list.SortByDye(false);
    EXPECT_EQ(Names(list), (QStringList{"Alpha", "beta", "Delta", "Gamma"}));
    list.SortByExPeakWl(false);
    // The flag false sorts by excitation peak from low to high: Delta's empty curve keys as 0,
    // then Gamma at 405. Alpha at 500.03 and beta at 500 tie within the tolerance and fall back to
    // name order, Alpha first.
    EXPECT_EQ(Names(list), (QStringList{"Delta", "Gamma", "Alpha", "beta"}));
    list.SortByExPeakWl(true);
    // The flag true reverses the keys, but ties still go A to Z, so Alpha stays before beta.
    EXPECT_EQ(Names(list), (QStringList{"Alpha", "beta", "Gamma", "Delta"}));
    list.SortByExMinWl(false);
    // The lowest excitation wavelengths are 395 for Gamma, 490.03 for Alpha and 490 for beta, and
    // the last two tie again.
    EXPECT_EQ(Names(list), (QStringList{"Delta", "Gamma", "Alpha", "beta"}));

    // Stores each dye's excitation value at 495 nm in its ExValue, the key the next sort uses.
    list.SetExValue(495);
    list.SortByExWl(0, true); // wl is not used: the stored values count
    // beta's peak lies 0.03 nm nearer 495, so its value is slightly higher and it leads. Gamma's
    // curve ends at 415 and Delta has none, so those two tie.
    EXPECT_EQ(Names(list).front(), "beta");
    EXPECT_EQ(Names(list), (QStringList{"beta", "Alpha", "Delta", "Gamma"})); // ties A to Z
}

TEST(DyeLibrary, SortByEmission) {
    TLumoraList list;
    list.Add(Dye("PE", {}, Peak(575)));
    list.Add(Dye("FITC", {}, Peak(520)));
    list.Add(Dye("APC", {}, Peak(660)));
    list.SortByEmPeakWl(false);
    // The flag false orders emission peaks from low to high: 520, 575, 660.
    EXPECT_EQ(Names(list), (QStringList{"FITC", "PE", "APC"}));
    list.SortByEmMinWl(true);
    // The flag true orders the lowest emission wavelengths from high to low: 650, 565, 510.
    EXPECT_EQ(Names(list), (QStringList{"APC", "PE", "FITC"}));
}

TEST(DyeLibrary, TotalSpectrum) {
    TLumoraList list;
    list.Add(Dye("A", {{350, 1}, {352, 3}}));
    auto rows = list.TotalSpectrumEx();
    ASSERT_EQ(rows.size(), 2u);
    // The rows are wavelengths and summed values, in 1 nm steps from the lowest point up to but
    // not including the highest. So 350 and 352 give 350 and 351, and the value at 351 is halfway
    // between 1 and 3.
    EXPECT_EQ(rows[0], (std::vector<float>{350, 351}));
    EXPECT_EQ(rows[1], (std::vector<float>{1, 2}));

    list.Add(Dye("B", {{351, 10}, {360, 10}}));
    list.Add(Dye("C")); // adds zeros
    rows = list.TotalSpectrumEx();
    // B extends the range to 360, which is again left out, so 350 to 359 makes 10 entries.
    ASSERT_EQ(rows[0].size(), 10u);
    EXPECT_EQ(rows[0].back(), 359.0f);
    // A curve adds 0 outside its points. At 350 only A counts (1); at 351, A's 2 plus B's 10 make
    // 12; at 355, past A's last point, only B's 10 remains.
    EXPECT_EQ(rows[1][0], 1.0f);
    EXPECT_EQ(rows[1][1], 12.0f);
    EXPECT_EQ(rows[1][5], 10.0f);

    const auto em = list.TotalSpectrumEm(); // no emission anywhere: two empty rows
    ASSERT_EQ(em.size(), 2u);
    EXPECT_TRUE(em[0].empty() && em[1].empty());
}

namespace {

// The summed spectrum sampled dye by dye, wavelength by wavelength, over the whole range.
std::vector<std::vector<float>> SummedByValue(const TLumoraList& list, bool excitation) {
    // With no dyes there is no range to walk, matching the empty TotalSpectrumEx of an empty
    // library.
    if (list.Count() == 0)
        return {};
    const float from = excitation ? list.MinWLex() : list.MinWLem();
    const float to = excitation ? list.MaxWLex() : list.MaxWLem();
    std::vector<std::vector<float>> rows(2);
    // Walks from the lowest wavelength up to but not including the highest, in 1 nm float steps,
    // the same half-open range the summed rows use.
    for (float w = from; w < to; w = float(w + 1.0f)) {
        rows[0].push_back(w);
        float sum = 0;
        for (int d = 0; d < list.Count(); ++d) {
            const TQZPointList& curve = excitation ? list[d].ex : list[d].em;
            const float v = curve.Value(w);
            // The first dye's value is taken as it stands rather than added to 0, because 0 + (-0)
            // gives +0 and the rows are compared bit for bit. The float casts keep each step
            // rounded to float.
            sum = d == 0 ? v : float(sum + v);
        }
        rows[1].push_back(sum);
        // Above 2^24 (16777216), adding 1 no longer changes a float, so the loop stops there
        // instead of running forever.
        if (float(w + 1.0f) == w)
            break;
    }
    return rows;
}

// Compares each value by its bits, so a NaN equals a NaN with the same bits and -0 differs from
// +0, the reverse of what a float ASSERT_EQ does.
void ExpectSameRows(const std::vector<std::vector<float>>& a,
                    const std::vector<std::vector<float>>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t r = 0; r < a.size(); ++r) {
        ASSERT_EQ(a[r].size(), b[r].size()) << "row " << r;
        for (size_t i = 0; i < a[r].size(); ++i)
            ASSERT_EQ(std::memcmp(&a[r][i], &b[r][i], sizeof(float)), 0)
                << "row " << r << " index " << i << ": " << a[r][i] << " vs " << b[r][i];
    }
}

} // namespace

TEST(DyeLibrary, TotalSpectrumIsTheSumOfEveryCurveForSaneLibraries) {
    // A fixed seed makes all 20 rounds the same on every run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> wl(200, 1200);
    std::uniform_real_distribution<float> y(0, 1);
    for (int round = 0; round < 20; ++round) {
        TLumoraList list;
        // 1 to 40 dyes, each curve with 0 to 49 points, so empty curves occur too.
        const int dyes = 1 + int(rng() % 40);
        for (int d = 0; d < dyes; ++d) {
            std::vector<TPointF> ex, em;
            for (auto* curve : {&ex, &em}) {
                const int n = int(rng() % 50);
                // Wavelengths are rounded to half nanometres, e.g. 437.3 becomes 437.5. About two
                // curves in three are then sorted, and the rest keep their random order.
                for (int i = 0; i < n; ++i)
                    curve->push_back({std::round(wl(rng) * 2) / 2, y(rng)});
                if (rng() % 3 != 0) // most curves in order, some not
                    std::sort(curve->begin(), curve->end(),
                              [](const TPointF& a, const TPointF& b) { return a.X < b.X; });
            }
            list.Add(std::make_unique<TQZSpectrum>(ex, em, QString("D%1").arg(d)));
        }
        SCOPED_TRACE(round);
        // Both summed rows must equal the plain walk in SummedByValue exactly.
        ExpectSameRows(list.TotalSpectrumEx(), SummedByValue(list, true));
        ExpectSameRows(list.TotalSpectrumEm(), SummedByValue(list, false));
    }
}

TEST(DyeLibrary, TotalSpectrumStaysWithinTheOpticalRange) {
    // One stray point far outside any optical range, and an unsorted curve: the work stays
    // bounded by the range a spectrum can be drawn in.
    TLumoraList list;
    list.Add(Dye("Far", {{400, 1}, {1e9f, 1}}, {{-3e7f, 0}, {500, 1}}));
    std::vector<TPointF> unsorted;
    // 7919 shares no factor with 1000, so i * 7919 % 1000 visits each of 0 to 999 once. Every
    // wavelength from 300 to 1299 therefore occurs exactly once, in scrambled order.
    for (int i = 0; i < 1000; ++i)
        unsorted.push_back({float((i * 7919) % 1000) + 300.0f, float(i % 10) / 10});
    list.Add(std::make_unique<TQZSpectrum>(unsorted, unsorted, "Unsorted"));
    const auto ex = list.TotalSpectrumEx();
    ASSERT_EQ(ex.size(), 2u);
    // 300 starts the range, and the 1e9 point lifts its top only to kSummedSpectrumMaxWL. That
    // bound is left out like every top, so the count is the bound minus 300.
    ASSERT_EQ(ex[0].size(), size_t(kSummedSpectrumMaxWL - 300));
    EXPECT_EQ(ex[0].front(), 300.0f);
    EXPECT_EQ(ex[0].back(), kSummedSpectrumMaxWL - 1);
    EXPECT_EQ(ex[1].size(), ex[0].size());
    const auto em = list.TotalSpectrumEm();
    ASSERT_EQ(em[0].size(), size_t(500)); // 0 up to the highest emission wavelength, 500
    // The -3e7 point pulls the start of the emission range down only to kSummedSpectrumMinWL.
    EXPECT_EQ(em[0].front(), kSummedSpectrumMinWL);
    // Inside the range the values are the curves' own.
    const size_t at450 = size_t(450 - 300);
    EXPECT_EQ(ex[0][at450], 450.0f);
    EXPECT_EQ(ex[1][at450], float(list[0].ex.Value(450) + list[1].ex.Value(450)));
}

TEST(DyeLibrary, TotalSpectrumWithOneDyeReachingFarOut) {
    // A damaged wavelength: the range stops at the highest drawable wavelength, and every sum is
    // still the sum of every dye's value there, also of dyes whose points are out of order.
    TLumoraList list;
    list.Add(Dye("A", {{350, 1}, {352, 3}}));
    list.Add(Dye("Far", {{355, 2}, {2000000, 4}}));
    list.Add(Dye("Unsorted", {{360, 1}, {358, 5}, {370, 1}}));
    list.Add(Dye("Reversed", {{400, 1}, {390, 1}}));
    const auto rows = list.TotalSpectrumEx();
    ASSERT_EQ(rows.size(), 2u);
    // The range runs from A's 350 up to, but not including, kSummedSpectrumMaxWL, because Far's
    // 2000000 lies beyond it.
    ASSERT_EQ(rows[0].size(), size_t(kSummedSpectrumMaxWL - 350));
    ASSERT_EQ(rows[1].size(), rows[0].size());
    EXPECT_EQ(rows[0][10], 360.0f);
    // Every index below 100 is checked, then every 9973rd, to sample the long tail without walking
    // all of it.
    for (size_t i = 0; i < rows[0].size(); i += i < 100 ? 1 : 9973) {
        float sum = 0;
        for (const TQZSpectrum* dye : list)
            sum += dye->ex.Value(rows[0][i]);
        ASSERT_EQ(rows[1][i], sum) << rows[0][i];
    }
    // Only Far's curve reaches this far, so the last sum is its value alone.
    EXPECT_FLOAT_EQ(rows[1].back(), list[1].ex.Value(kSummedSpectrumMaxWL - 1));
}

TEST(DyeLibrary, ReferenceLibraryAtStartUp) {
    using namespace lumora::common;
    InitProgramFolders();
    InitErrorLog();
    const QString db = Folders().DB;
    ASSERT_FALSE(db.isEmpty());
    QDir().mkpath(Folders().DataDir);

    QFile::remove(db);
    // With no database file the reference is an empty list rather than nullptr; Done then sets it
    // back to nullptr.
    InitReferenceLibrary();
    ASSERT_NE(ReferenceLibrary(), nullptr);
    EXPECT_EQ(ReferenceLibrary()->Count(), 0);
    DoneReferenceLibrary();
    EXPECT_EQ(ReferenceLibrary(), nullptr);

    TLumoraList lib;
    lib.Add(Dye("FITC", Peak(490), Peak(520)));
    lib.SaveToFile(db);
    InitReferenceLibrary();
    EXPECT_EQ(ReferenceLibrary()->Count(), 1);
    DoneReferenceLibrary();

    // A damaged default library: empty reference, an error line in the log, no exception.
    QFile file(db);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A count of 3 followed by only the start of one block.
    file.write(ByteBuilder().Int32(1).Int32(3).Int32(5).Byte(0).Bytes());
    file.close();
    // Counting the lines first lets the check see exactly one line added by the damaged read.
    const int before = LogLines()->Count();
    EXPECT_NO_THROW(InitReferenceLibrary());
    EXPECT_EQ(ReferenceLibrary()->Count(), 0);
    EXPECT_EQ(LogLines()->Count(), before + 1);
    EXPECT_TRUE(LogLines()->GetText().contains("ERROR: "));
    DoneReferenceLibrary();

    // Damage after one good dye block: still an empty reference, not the dye read before it.
    lib.Add(Dye("PE", Peak(565), Peak(575)));
    lib.SaveToFile(db);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Cutting 5 bytes ends the file inside the PE block, the last one written, after a whole FITC
    // block.
    ASSERT_TRUE(file.resize(file.size() - 5));
    file.close();
    EXPECT_NO_THROW(InitReferenceLibrary());
    EXPECT_EQ(ReferenceLibrary()->Count(), 0);
    EXPECT_EQ(LogLines()->Count(), before + 2);
    // Nor the damaged file's name: a later Save cannot replace that file with what was read.
    EXPECT_EQ(ReferenceLibrary()->DBFile, "");
    const qint64 damagedSize = QFileInfo(db).size();
    // Save may throw with no file name; either way, the damaged file's size must stay as it was.
    try {
        ReferenceLibrary()->Save();
    } catch (const lumora::Error&) {
    }
    EXPECT_EQ(QFileInfo(db).size(), damagedSize);
    DoneReferenceLibrary();
    QFile::remove(db);
    DoneErrorLog();
    DoneProgramFolders();
}

namespace {

// Two libraries hold the same dyes in the same order: names, fields and every point bit for bit.
void ExpectSameDyes(const TLumoraList& a, const TLumoraList& b) {
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a[i].Synonyms(), b[i].Synonyms()) << i;
        EXPECT_EQ(a[i].CompactedSynonyms(), b[i].CompactedSynonyms()) << i;
        EXPECT_EQ(a[i].BadWL, b[i].BadWL) << i;
        EXPECT_EQ(a[i].Smiles, b[i].Smiles) << i;
        EXPECT_EQ(a[i].IUPAC, b[i].IUPAC) << i;
        // Loops over both curves through member pointers, so emission and excitation get the same
        // checks.
        for (auto curve : {&TQZSpectrum::ex, &TQZSpectrum::em}) {
            const auto pa = (a[i].*curve).Points();
            const auto pb = (b[i].*curve).Points();
            ASSERT_EQ(pa.size(), pb.size()) << i;
            // Points are compared by their bytes, so a NaN wavelength counts as equal to itself.
            EXPECT_EQ(std::memcmp(pa.data(), pb.data(), pa.size_bytes()), 0) << i;
            // Values are also compared at a few fixed wavelengths, among them 300.5, below where
            // every excitation curve starts at 350.
            for (float wl : {300.5f, 420.0f, 455.25f, 600.0f})
                EXPECT_EQ((a[i].*curve).Value(wl), (b[i].*curve).Value(wl)) << i << " " << wl;
        }
    }
}

// Curves of many shapes: sorted, out of wavelength order, with a NaN, empty.
TLumoraList VariedLibrary(int n) {
    // Seed 11 makes the library the same on each run. Each curve gets 0 to 299 points: excitation
    // rises in 0.5 nm steps from 350, and emission rises from 400 except for every seventh dye,
    // whose emission falls from 700. Every eleventh dye with points gets a NaN wavelength
    // mid-excitation; every fifth is BadWL and every third has a Smiles text.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    TLumoraList list;
    for (int i = 0; i < n; ++i) {
        std::vector<TPointF> ex, em;
        const int points = int(u(random) * 300);
        for (int k = 0; k < points; ++k) {
            ex.push_back({350.0f + float(k) * 0.5f, u(random)});
            em.push_back({i % 7 == 0 ? 700.0f - float(k) : 400.0f + float(k), u(random)});
        }
        if (i % 11 == 0 && !ex.empty())
            ex[ex.size() / 2].X = std::nanf("");
        auto dye = Dye(QStringLiteral("Dye %1,D%1,Other name %1").arg(i), ex, em);
        dye->BadWL = i % 5 == 0;
        dye->Smiles = i % 3 == 0 ? QStringLiteral("C%1O").arg(i) : QString();
        list.Add(std::move(dye));
    }
    return list;
}

} // namespace

TEST(DyeLibrary, FileAndStreamFormsAgree) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Varied.stream");
    TLumoraList list = VariedLibrary(120);
    QByteArray streamed;
    {
        QBuffer buffer(&streamed);
        buffer.open(QIODevice::WriteOnly);
        list.SaveToStream(buffer);
    }
    list.SaveToFile(file);
    EXPECT_EQ(list.DBFile, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes SaveToStream writes, so both forms share one layout.
    EXPECT_EQ(f.readAll(), streamed);

    TLumoraList fromFile;
    fromFile.LoadFromFile(file);
    QBuffer buffer(&streamed);
    buffer.open(QIODevice::ReadOnly);
    TLumoraList fromStream;
    fromStream.LoadFromStream(buffer);
    // Both readings agree with each other and with the list written, NaN points and falling
    // emission curves included.
    ExpectSameDyes(fromFile, fromStream);
    ExpectSameDyes(fromFile, list);
}

TEST(DyeLibrary, TheProgramsLibraryStartsAsACopyOfTheReferenceWhileTheFileIsUnchanged) {
    using namespace lumora::common;
    InitProgramFolders();
    InitErrorLog();
    const QString db = Folders().DB;
    QDir().mkpath(Folders().DataDir);
    VariedLibrary(40).SaveToFile(db);

    // Before InitReferenceLibrary there is nothing to copy.
    EXPECT_EQ(CopyOfReferenceLibrary(db), nullptr); // no reference yet
    InitReferenceLibrary();
    // The copy has the same dyes as a fresh load of the file, carries the file as DBFile and owns
    // its own dye objects, so deleting from it leaves the reference at 40.
    auto copy = CopyOfReferenceLibrary(db);
    ASSERT_NE(copy, nullptr);
    TLumoraList loaded;
    loaded.LoadFromFile(db);
    ExpectSameDyes(*copy, loaded);
    EXPECT_EQ(copy->DBFile, db);
    EXPECT_NE(copy->Items(0), ReferenceLibrary()->Items(0)); // its own dyes
    copy->Delete(0);
    EXPECT_EQ(ReferenceLibrary()->Count(), 40);
    // Only the path the reference was read from qualifies.
    EXPECT_EQ(CopyOfReferenceLibrary(db + "x"), nullptr); // another file

    // The file replaced since: read afresh.
    VariedLibrary(41).SaveToFile(db);
    // The reference still holds the 40 dyes read before, so once the file is rewritten no copy is
    // given.
    EXPECT_EQ(CopyOfReferenceLibrary(db), nullptr);
    DoneReferenceLibrary();

    // A reference put in place later is not the file as loaded.
    InitReferenceLibrary();
    ASSERT_NE(CopyOfReferenceLibrary(db), nullptr);
    // Replacing the reference with another list breaks its tie to the file, and after Done there
    // is nothing left to copy.
    ReplaceReferenceLibrary(std::make_unique<TLumoraList>());
    EXPECT_EQ(CopyOfReferenceLibrary(db), nullptr);
    DoneReferenceLibrary();
    EXPECT_EQ(CopyOfReferenceLibrary(db), nullptr);
    QFile::remove(db);
    DoneErrorLog();
    DoneProgramFolders();
}

// The sorts by a key break ties by name as comparing the names themselves does: the same order as
// the straightforward sort, for names that differ only in case, repeat, hold non-ASCII letters or
// are prefixes of each other, and keys that tie within the tolerance.
TEST(DyeLibrary, KeySortsGiveTheOrderOfTheStraightforwardSort) {
    // Seed 5 fixes 400 names and peaks. The stems differ in case, hold non-ASCII letters, are
    // prefixes of each other or are empty, and two names in three get a number from 0 to 19.
    std::mt19937 random(5);
    const QStringList stems = {"pe", "PE", "Pe-Cy7", "pe-cy7", "APC", "apc-R700", "ä",
                               "Ä",  "BV", "bv421",  "b",      "",    "z"};
    TLumoraList list;
    for (int i = 0; i < 400; ++i) {
        const QString name = stems[int(random() % stems.size())] +
                             (random() % 3 == 0 ? QString() : QString::number(random() % 20));
        // Peaks fall in clusters 0.02 nm apart, e.g. 400.00 to 400.14, near 400, 450 and 500, so
        // many keys tie within the tolerance.
        const float peak = 400.0f + float(random() % 8) * 0.02f + float(random() % 3) * 50.0f;
        list.Add(Dye(name.isEmpty() ? QStringLiteral(" ") : name, Peak(peak), Peak(peak + 30)));
    }
    // The plain version is a stable merge sort of the current order by key. With the flag true it
    // compares r before l, so larger keys come first; ties fall back to AsciiCompareText on the
    // names, A to Z in both directions.
    auto straightforward = [&](auto key, bool ascending) {
        std::vector<TQZSpectrum*> dyes(list.begin(), list.end());
        lumora::common::StableMergeSort(dyes, [&](TQZSpectrum* l, TQZSpectrum* r) {
            const int byKey =
                ascending ? CompareSingle(key(*r), key(*l)) : CompareSingle(key(*l), key(*r));
            return byKey != 0 ? byKey : lumora::common::AsciiCompareText(l->Dye(), r->Dye());
        });
        return dyes;
    };
    // The list's order after its own sort, compared by pointer, so dyes with equal names must land
    // in the same places.
    auto current = [&] { return std::vector<TQZSpectrum*>(list.begin(), list.end()); };
    for (bool ascending : {true, false}) {
        for (float wl : {400.0f, 395.0f, 450.0f}) {
            // Each round starts from the order the previous sort left, and the plain sort starts
            // from that same order, so even full ties must end alike.
            list.SetExValue(wl);
            const auto want = straightforward([](TQZSpectrum& d) { return d.ExValue; }, ascending);
            list.SortByExWl(wl, ascending);
            EXPECT_EQ(current(), want) << wl;
        }
        const auto want =
            straightforward([](TQZSpectrum& d) { return d.em.MaxPeakWL(); }, ascending);
        list.SortByEmPeakWl(ascending);
        EXPECT_EQ(current(), want);
    }
}
