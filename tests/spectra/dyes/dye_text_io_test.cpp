/*
 * Tests the dye text import and export helpers on small files written into temporary folders. The
 * helpers covered are the CSV field splitter and number parser, curve scaling, number formatting,
 * importing CSV and single-curve text files into a TLumoraList, exporting a list as one CSV per
 * dye, and the peak lookup. WriteFile and ReadFile move raw bytes, so each test controls the exact
 * input, CRLF line ends included, and checks the exact output. Export tests first switch the
 * default locale to German, so dots in the expected files show that the written numbers do not
 * follow the locale.
 */
#include "common/error.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_text_io.h"
#include "support/locale_guard.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::spectra;

using lumora::support::LocaleGuard;

namespace {

// Writes the bytes to a file of that name inside dir and returns the full path. A failed open is
// reported as a test failure, but the path is still returned.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Reads the whole file as bytes, so export output can be compared byte for byte, line ends
// included.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

TEST(DyeTextIo, SplitAndParseCsvLines) {
    QString a, b, c;
    // A quoted field keeps its comma: "0,5" stays one field instead of splitting at the decimal
    // comma.
    FirstThreeCsvFields(u"\"500\",\"0,5\",1", a, b, c);
    EXPECT_EQ((QStringList{a, b, c}), (QStringList{"500", "0,5", "1"}));
    // Spaces around fields are trimmed, doubled quotes inside a quoted field become one quote, and
    // fields after the third are dropped.
    FirstThreeCsvFields(u" 1 , \"say \"\"hi\"\"\" ,3,4", a, b, c);
    EXPECT_EQ((QStringList{a, b, c}), (QStringList{"1", "say \"hi\"", "3"}));
    // A line with fewer than three fields leaves the missing ones empty.
    FirstThreeCsvFields(u"7", a, b, c);
    EXPECT_EQ((QStringList{a, b, c}), (QStringList{"7", "", ""}));

    double wl, ex, em;
    // A comma inside a quoted number is read as a decimal separator, so "0,5" parses as 0.5.
    EXPECT_TRUE(ParseCsvLine(u"\"500\",\"0,5\",1", wl, ex, em));
    EXPECT_EQ(wl, 500.0);
    EXPECT_EQ(ex, 0.5);
    EXPECT_EQ(em, 1.0);
    // Extra fields after the third do not make the line fail, even when they are not numbers.
    EXPECT_TRUE(ParseCsvLine(u"500,0.25,1,garbage", wl, ex, em));
    EXPECT_EQ(ex, 0.25);
    // Empty fields parse as zero, so a line of empty fields succeeds. A line of words such as the
    // CSV header fails.
    EXPECT_TRUE(ParseCsvLine(u",,", wl, ex, em));
    EXPECT_EQ(wl, 0.0);
    EXPECT_FALSE(ParseCsvLine(u"WL,Ex,Em", wl, ex, em));
}

TEST(DyeTextIo, ScaleToMax) {
    std::vector<float> v = {1, 4, 2};
    // The values are scaled so the largest one becomes the target. Here the maximum is 4 and the
    // target 100, a factor of 25, which gives 25, 100, 50. An all-zero vector stays zero, and an
    // empty vector stays empty.
    ScaleToMax(v, 100);
    EXPECT_EQ(v, (std::vector<float>{25, 100, 50}));
    std::vector<float> zero = {0, 0};
    ScaleToMax(zero, 100);
    EXPECT_EQ(zero, (std::vector<float>{0, 0}));
    std::vector<float> empty;
    ScaleToMax(empty, 1);
    EXPECT_TRUE(empty.empty());
}

TEST(DyeTextIo, FormatCsvNumber) {
    // Each case is value, decimals and expected text. The results fit rounding to five significant
    // digits and then printing the given decimals: 1234.5678 gives 1234.600, and 123456 switches
    // to exponent form with a three-digit exponent. -0.0001 prints without a minus sign.
    const std::tuple<double, int, const char*> cases[] = {
        {400, 1, "400.0"},          {100, 3, "100.000"},        {0.123456, 3, "0.123"},
        {12.34567, 3, "12.346"},    {1234.5678, 3, "1234.600"}, {0, 3, "0.000"},
        {123456, 1, "1.2346E+005"}, {-0.0001, 3, "0.000"},      {401.99999, 1, "402.0"},
    };
    for (auto [value, decimals, expected] : cases)
        EXPECT_EQ(FormatCsvNumber(value, decimals), expected) << value;
}

TEST(DyeTextIo, ImportsSpectraCsv) {
    QTemporaryDir dir;
    // The part of the file name before the first "_" names the dye, so FITC_Sigma gives FITC. The
    // CRLF header line is skipped.
    const QString file = WriteFile(dir, "FITC_Sigma.csv", "WL,Ex,Em\r\n490,0.9,0.1\r\n520,0,1\r\n");
    TLumoraList list;
    EXPECT_TRUE(AddFile(list, file));
    ASSERT_EQ(list.Count(), 1);
    const TQZSpectrum& dye = list[0];
    EXPECT_EQ(dye.Dye(), "FITC");
    // In this two-curve file, the point whose Ex value is 0 is left out of Ex, and the curve is
    // normalised to a peak of 1, so 0.9 becomes 1. Em keeps both points because neither value is
    // zero, and its peak is already 1.
    EXPECT_EQ(dye.ex.Count(), 1);
    EXPECT_EQ(dye.ex[0], (TPointF{490, 1}));
    EXPECT_EQ(dye.em.XValues(), (std::vector<float>{490, 520}));
    EXPECT_EQ(dye.em.YValues(), (std::vector<float>{0.1f, 1}));

    // The same dye again replaces its curves and keeps its names.
    list[0].AddSynonym("Fluorescein");
    list[0].CompactSynonyms();
    const QString again = WriteFile(dir, "FITC.csv", "500,1,0\n530,0,2\n");
    // Importing a dye already in the list updates the existing entry instead of adding one. Em
    // keeps only 530, since 500 has Em 0, and the value 2 is normalised to 1.
    EXPECT_TRUE(AddFile(list, again));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].Synonyms(), (QStringList{"FITC", "Fluorescein"}));
    EXPECT_EQ(list[0].em[0], (TPointF{530, 1}));
}

TEST(DyeTextIo, ImportsSingleCurveFiles) {
    QTemporaryDir dir;
    TLumoraList list;
    // A name ending in " ex" or " em" fills only that curve of the dye. The second file adds Em to
    // the same Cy5 entry and leaves its Ex alone.
    EXPECT_TRUE(AddFile(list, WriteFile(dir, "Cy5 ex.txt", "600\t0.5\n649\t1\n")));
    // The header line is skipped, the points come back sorted by wavelength, and the small
    // negative value becomes 0.
    EXPECT_TRUE(AddFile(list, WriteFile(dir, "Cy5 em.txt", "header\n700\t1\n650\t-0.01\n")));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].Dye(), "Cy5");
    EXPECT_EQ(list[0].em.XValues(), (std::vector<float>{650, 700}));
    EXPECT_EQ(list[0].em.YValues(), (std::vector<float>{0, 1}));
    EXPECT_EQ(list[0].ex.Count(), 2); // kept
    EXPECT_FALSE(list[0].BadWL);

    // Three columns: the last is the intensity; a vertical tail is collapsed.
    EXPECT_TRUE(AddFile(
        list, WriteFile(dir, "PE-Cy5.5 em.txt", "690, 3, 0.4\n700,9,0.5\n700,9,1\n700,9,0.45\n")));
    // Of the three points at 700, the one kept is the one closest in value to the 0.4 before it.
    // After normalising, that 0.45 is the peak and becomes 1.
    const TQZSpectrum& tandem = list[1];
    EXPECT_EQ(tandem.Dye(), "PE-Cy5.5");
    EXPECT_EQ(tandem.em.Count(), 2);
    EXPECT_EQ(tandem.em[1].Y, 1.0f); // 0.45 was closest to 0.4, then normalized

    // A CSV file with excitation values only is read as a single-curve file.
    EXPECT_TRUE(AddFile(list, WriteFile(dir, "X ex.csv", "400,1,0\n410,3,0\n")));
    EXPECT_EQ(list[2].Dye(), "X");
    // The third column is taken as the intensity, so the Ex values are the zeros of that column,
    // not the 1 and 3 of the middle column.
    EXPECT_EQ(list[2].ex.YValues(), (std::vector<float>{0, 0}));
}

TEST(DyeTextIo, ImportsNothingFromUnknownOrEmptyFiles) {
    QTemporaryDir dir;
    TLumoraList list;
    list.Add(std::make_unique<TQZSpectrum>(std::vector<TPointF>{{600, 1}},
                                           std::vector<TPointF>{{670, 1}}, "Cy5"));
    // "Cy5.txt" has no " ex" or " em" suffix and no "_" part, and it imports nothing.
    EXPECT_FALSE(AddFile(list, WriteFile(dir, "Cy5.txt", "600\t1\n")));
    // A file that gives no point leaves the dye as it was.
    EXPECT_FALSE(AddFile(list, WriteFile(dir, "Cy5 em.txt", "no numbers here\n")));
    // An empty file for a new dye does not create an entry.
    EXPECT_FALSE(AddFile(list, WriteFile(dir, "New em.txt", "")));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].em.Count(), 1);
    // A file that cannot be read raises and adds nothing.
    EXPECT_THROW(AddFile(list, dir.filePath("Gone em.txt")), lumora::Error);
    EXPECT_EQ(list.Count(), 1);
}

TEST(DyeTextIo, ExportWritesDotDecimalsAndStaysInFolder) {
    QTemporaryDir dir;
    TLumoraList list;
    list.Add(std::make_unique<TQZSpectrum>(std::vector<TPointF>{{400, 2}, {402, 4}},
                                           std::vector<TPointF>{{401, 1}, {402, 2}}, "PE/Cy7"));
    list.Add(
        std::make_unique<TQZSpectrum>(std::vector<TPointF>{}, std::vector<TPointF>{}, "Skipped"));
    // LocaleGuard keeps the German locale only for this scope, yet the expected file still uses
    // dot decimals and comma separators.
    const LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    // The mask selects dyes by position; the empty second dye is not exported.
    const bool mask[] = {true, false};
    // The curves are sampled at 400, 401 and 402 (the upper end included) and scaled so each peak
    // is 100. Ex reads 2, 3, 4 there, giving 50, 75, 100. Em is 0 at 400, which is outside its
    // points, then 1 and 2, giving 0, 50, 100.
    ExportTo(list, dir.path(), 400, 402, 1, 100, mask);
    // The "/" in PE/Cy7 is written as "-" in the file name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"PE-Cy7.csv"});
    EXPECT_EQ(ReadFile(dir.filePath("PE-Cy7.csv")),
              "WL,Ex,Em\r\n400.0,50.000,0.000\r\n401.0,75.000,50.000\r\n402.0,100.000,100.000\r\n");

    // The written file reads back as the same dye.
    TLumoraList back;
    // On reading back, the values are normalised again to a peak of 1, and the Em value 0 at 400
    // is dropped, so Em starts at 401.
    EXPECT_TRUE(AddFile(back, dir.filePath("PE-Cy7.csv")));
    EXPECT_EQ(back[0].ex.YValues(), (std::vector<float>{0.5f, 0.75f, 1}));
    EXPECT_EQ(back[0].em.XValues(), (std::vector<float>{401, 402}));
}

TEST(DyeTextIo, ExportedDyesWithASlashReadBackAsDyesOfTheirOwn) {
    // The import cuts a file's dye name at the first "_": a slash written as "_" would merge
    // every "LIVE/DEAD ..." dye into one dye "LIVE".
    QTemporaryDir dir;
    TLumoraList list;
    for (const char* name : {"LIVE/DEAD Fixable Aqua", "LIVE/DEAD Fixable Blue", "PE/Cy7"})
        list.Add(std::make_unique<TQZSpectrum>(std::vector<TPointF>{{400, 1}, {402, 1}},
                                               std::vector<TPointF>{{401, 1}, {402, 2}}, name));
    // An empty mask exports every dye.
    ExportTo(list, dir.path(), 400, 402, 1, 100, {});
    TLumoraList back;
    // The entries are sorted by name, so the read-back order, and the indices checked below, do
    // not depend on the file system.
    for (const QString& file : QDir(dir.path()).entryList(QDir::Files, QDir::Name))
        EXPECT_TRUE(AddFile(back, dir.filePath(file)));
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back[0].Dye(), "LIVE-DEAD Fixable Aqua");
    EXPECT_EQ(back[1].Dye(), "LIVE-DEAD Fixable Blue");
    EXPECT_EQ(back[2].Dye(), "PE-Cy7");
}

TEST(DyeTextIo, ExportGivesNamelessDyesVisibleFilesOfTheirOwn) {
    QTemporaryDir dir;
    TLumoraList list;
    // The names "", ".." and " . " give no usable file name. The expected files number them by
    // 1-based list position: 1, 2 and 4.
    for (const char* name : {"", "..", "FITC", " . "})
        list.Add(std::make_unique<TQZSpectrum>(std::vector<TPointF>{{400, 1}, {402, 1}},
                                               std::vector<TPointF>{{401, 1}, {402, 2}}, name));
    ExportTo(list, dir.path(), 400, 402, 1, 100, {});
    // Hidden files are listed too, so the check also proves that no dot file was written for the
    // nameless dyes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"FITC.csv", "Unnamed 1.csv", "Unnamed 2.csv", "Unnamed 4.csv"}));
    // A single dye on its own.
    QTemporaryDir single;
    // Exporting one dye directly gives "Unnamed" with no number.
    list[1].ExportTo(single.path(), 400, 402, 1, 100);
    EXPECT_EQ(QDir(single.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Unnamed.csv"});
}

TEST(DyeTextIo, ExEmPeaks) {
    TLumoraList list;
    list.Add(std::make_unique<TQZSpectrum>(std::vector<TPointF>{{490, 1}, {495, 1}},
                                           std::vector<TPointF>{{520, 1}}, "FITC"));
    QString ex = "x", em = "y";
    // The lookup matches "fitc" to FITC regardless of case. The two equal Ex maxima are reported
    // as the range 490-495.
    ExEmPeaks(list, "fitc", ex, em);
    EXPECT_EQ(ex, "490-495");
    EXPECT_EQ(em, "520");
    // An unknown dye sets both outputs to empty, replacing the earlier values.
    ExEmPeaks(list, "APC", ex, em);
    EXPECT_EQ(ex, "");
    EXPECT_EQ(em, "");
}
