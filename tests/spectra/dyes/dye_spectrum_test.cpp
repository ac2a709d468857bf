/*
 * Tests TQZSpectrum, a single dye record, in several areas: its synonyms and their compacted
 * forms, name search and replacement, deep copies, curve ranges and colour, and band areas under a
 * filter. It also covers the dye block format, written as version 5 and read back from version 0
 * or less up to versions beyond 5. Read and Write move one record through an in-memory buffer.
 * Read also expects the block to use up the buffer exactly, so a reader that stops early is
 * caught.
 */
#include "common/error.h"
#include "gtest_qt.h"
#include "spectra/dyes/dye_spectrum.h"
#include "support/byte_builder.h"
#include "support/files.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::spectra;

namespace {

TQZSpectrum Read(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TQZSpectrum dye;
    dye.LoadFromStream(buffer);
    EXPECT_TRUE(buffer.atEnd());
    return dye;
}

QByteArray Write(const TQZSpectrum& dye) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    dye.SaveToStream(buffer);
    return bytes;
}

// Turns a braced list into the std::vector of points the constructors take.
std::vector<TPointF> P(std::initializer_list<TPointF> points) {
    return points;
}

} // namespace

TEST(DyeSpectrum, NewRecord) {
    TQZSpectrum dye;
    EXPECT_EQ(dye.Dye(), "");
    EXPECT_EQ(dye.SynonymCount(), 0);
    // A new record reports the same starting bounds as an empty library.
    EXPECT_EQ(dye.MinWLex(), 3.4e38f);
    EXPECT_EQ(dye.MaxWLex(), 0.0f);
    EXPECT_EQ(dye.Color(), 0xFF000000u);
}

TEST(DyeSpectrum, NamesAndCompactedNames) {
    TQZSpectrum dye;
    dye.SetDye("Alexa Fluor 488");
    EXPECT_EQ(dye.Synonyms(), QStringList{"Alexa Fluor 488"});
    // Compacting upper-cases and drops spaces, so "Alexa Fluor 488" becomes "ALEXAFLUOR488".
    EXPECT_EQ(dye.CompactedSynonyms(), QStringList{"ALEXAFLUOR488"});
    dye.AddSynonym("AF488");
    dye.CompactSynonyms();
    // SetDye replaces only the first synonym and its compacted form; AF488 stays second.
    dye.SetDye("Alexa 488");
    EXPECT_EQ(dye.Synonyms(), (QStringList{"Alexa 488", "AF488"}));
    EXPECT_EQ(dye.CompactedSynonyms(), (QStringList{"ALEXA488", "AF488"}));
    // Indices below 0 or past the end give an empty string.
    EXPECT_EQ(dye.GetSynonym(-1), "");
    EXPECT_EQ(dye.GetSynonym(2), "");
    EXPECT_EQ(dye.GetSynonym(1), "AF488");

    // Setting past the end pads with empty synonyms, so index 4 on a list of two first adds two
    // empty ones.
    dye.SetSynonym(4, "X");
    EXPECT_EQ(dye.Synonyms(), (QStringList{"Alexa 488", "AF488", "", "", "X"}));
    // With index -1 the text ends up in the last position.
    dye.SetSynonym(-1, "Y");
    EXPECT_EQ(dye.Synonyms().back(), "Y");
    dye.SetSynonymsDelimitedText("FITC, Fluorescein");
    // Splitting at commas keeps the space after a comma in the synonym, so the delimited text
    // comes back unchanged; the compacted form drops that space.
    EXPECT_EQ(dye.Synonyms(), (QStringList{"FITC", " Fluorescein"}));
    EXPECT_EQ(dye.SynonymsDelimitedText(), "FITC, Fluorescein");
    EXPECT_EQ(dye.CompactedSynonyms(), (QStringList{"FITC", "FLUORESCEIN"}));
}

TEST(DyeSpectrum, SearchByName) {
    TQZSpectrum dye;
    dye.SetSynonymsDelimitedText("Alexa Fluor 488,AF488,Alexa 488");
    // Contains compares whole synonyms, ignoring case and surrounding spaces, against each
    // comma-separated part of the query. "Alexa" alone is no whole synonym, and the empty part
    // after "FITC," meets no empty synonym here.
    EXPECT_TRUE(dye.Contains(" af488 "));
    EXPECT_TRUE(dye.Contains("FITC, alexa 488"));
    EXPECT_FALSE(dye.Contains("Alexa"));
    EXPECT_FALSE(dye.Contains("FITC,"));
    // Match looks for the text inside any synonym and returns the whole delimited text; an empty
    // query matches nothing.
    EXPECT_EQ(dye.Match("fluor"), "Alexa Fluor 488,AF488,Alexa 488");
    EXPECT_EQ(dye.Match(""), "");
    EXPECT_EQ(dye.Match("PE"), "");
    // MatchCompacted compacts the query, needs a whole compacted synonym, and returns that
    // synonym.
    EXPECT_EQ(dye.MatchCompacted("ALEXAFLUOR488"), "Alexa Fluor 488");
    EXPECT_EQ(dye.MatchCompacted("alexa488"), "Alexa 488");
    // ContainsCompacted returns the synonym whose compacted form appears inside the query, e.g.
    // AF488 within ANTICD4AF488.
    EXPECT_EQ(dye.ContainsCompacted("ALEXAFLUOR488CONJUGATE"), "Alexa Fluor 488");
    EXPECT_EQ(dye.ContainsCompacted("ANTICD4AF488"), "AF488");
    EXPECT_EQ(dye.ContainsCompacted("PE"), "");

    TQZSpectrum withEmpty;
    withEmpty.SetSynonymsDelimitedText("FITC,");
    EXPECT_TRUE(withEmpty.Contains("PE,"));          // the empty part meets the empty synonym
    EXPECT_EQ(withEmpty.ContainsCompacted("X"), ""); // an empty compacted synonym never matches
    TQZSpectrum emptyFirst;
    emptyFirst.SetSynonymsDelimitedText(",FITC");
    // An empty first synonym is passed over rather than ending the search, so FITC after it is
    // still found.
    EXPECT_EQ(emptyFirst.ContainsCompacted("ANTICD4FITC"), "FITC");
}

TEST(DyeSpectrum, Replace) {
    TQZSpectrum dye;
    dye.SetDye("Alexa Fluor 488");
    dye.AddSynonym("ALEXA 488");
    // Replacement ignores case, so "ALEXA 488" changes too, and the compacted forms are rebuilt.
    dye.Replace("alexa", "AF");
    EXPECT_EQ(dye.Synonyms(), (QStringList{"AF Fluor 488", "AF 488"}));
    EXPECT_EQ(dye.CompactedSynonyms(), (QStringList{"AFFLUOR488", "AF488"}));
    // An empty search text changes nothing.
    dye.Replace("", "X");
    EXPECT_EQ(dye.Dye(), "AF Fluor 488");
}

TEST(DyeSpectrum, ContainsMatchAndReplaceFoldTheSameLetters) {
    TQZSpectrum dye;
    dye.SetSynonymsDelimitedText(QString::fromUtf8("\u00c4lexa 488,\u00c9osine Y"));
    const QString typed = QString::fromUtf8("\u00e4lexa 488"); // as typed in the find box
    EXPECT_TRUE(dye.Contains(typed));
    EXPECT_EQ(dye.Match(typed), dye.SynonymsDelimitedText());
    EXPECT_EQ(dye.Match(QString::fromUtf8("\u00e9osine")), dye.SynonymsDelimitedText());
    EXPECT_EQ(dye.Match(QString::fromUtf8("\u00f6")), "");
    // Replace folds letters the same way and leaves synonyms without a match, here the second one,
    // untouched.
    dye.Replace(QString::fromUtf8("\u00e4lexa"), "AF");
    EXPECT_EQ(dye.Synonyms(), (QStringList{"AF 488", QString::fromUtf8("\u00c9osine Y")}));
    EXPECT_EQ(dye.CompactedSynonyms()[0], "AF488");
    // Several occurrences, left to right, none overlapping.
    TQZSpectrum twice;
    twice.SetDye(QString::fromUtf8("\u00dcb-\u00fcb-\u00fc"));
    twice.Replace(QString::fromUtf8("\u00fcb"), "x");
    EXPECT_EQ(twice.Dye(), QString::fromUtf8("x-x-\u00fc"));
}

TEST(DyeSpectrum, AssignIsDeep) {
    TQZSpectrum source(P({{480, 1}}), P({{520, 1}, {540, 0.5f}}), "FITC");
    source.IUPAC = "iupac";
    source.Checked = true;
    source.ExValue = 0.7f;
    // MaxPeakWL is asked before copying and the source is reset after, so the copy's 520 must come
    // from its own points.
    source.em.MaxPeakWL();
    TQZSpectrum copy;
    copy.Assign(&source);
    source.em.Reset();
    source.SetDye("Other");
    EXPECT_EQ(copy.Dye(), "FITC");
    EXPECT_EQ(copy.em.Count(), 2);
    EXPECT_EQ(copy.em.MaxPeakWL(), 520.0f);
    EXPECT_TRUE(copy.Checked);
    // Checked, ExValue and IUPAC are copied as well, although the stream form drops the first two.
    EXPECT_EQ(copy.ExValue, 0.7f);
    EXPECT_EQ(copy.IUPAC, "iupac");
    EXPECT_THROW(copy.Assign(nullptr), lumora::Error);
    // AssignSpectrum replaces both curves and keeps the names; an empty list leaves the emission
    // curve empty.
    copy.AssignSpectrum(P({{1, 1}}), {});
    EXPECT_EQ(copy.ex.Count(), 1);
    EXPECT_TRUE(copy.em.IsEmpty());
    EXPECT_EQ(copy.Dye(), "FITC");
}

TEST(DyeSpectrum, CurvesAndColour) {
    TQZSpectrum dye(P({{350, 0.2f}, {495, 1}}), P({{500, 0.1f}, {520, 1}, {600, 0.1f}}), "FITC");
    // MinWL and MaxWL span both curves: 350 from excitation and 600 from emission.
    EXPECT_EQ(dye.MinWL(), 350.0f);
    EXPECT_EQ(dye.MaxWL(), 600.0f);
    EXPECT_EQ(dye.MinWLem(), 500.0f);
    const auto color = dye.Color();
    EXPECT_EQ(color >> 24, 0xFFu);
    EXPECT_EQ((color >> 8) & 0xFF, 255u); // a green dye
    dye.ex.SetY(1, 4);
    // Normalize divides by the maximum: after the second excitation point is set to 4, 0.2 becomes
    // 0.05 and 4 becomes 1.
    dye.Normalize();
    EXPECT_EQ(dye.ex.YValues(), (std::vector<float>{0.05f, 1}));
}

// Version 5 as written: exact bytes.
TEST(DyeSpectrum, WritesVersion5ByteForByte) {
    TQZSpectrum dye(P({{488, 0.5f}}), P({{520, 1}, {530, 0.25f}}), "FITC");
    dye.AddSynonym("Fluorescein");
    dye.CompactSynonyms();
    dye.BadWL = true;
    dye.Smiles = "C";
    const QByteArray expected = ByteBuilder()
                                    .Int32(5)
                                    .Byte(1)
                                    .String("")
                                    .String("C")
                                    .String("")
                                    .String("")
                                    .Byte(1)
                                    .Int32(2)
                                    .String("FITC")
                                    .String("Fluorescein")
                                    .Points({{520, 1}, {530, 0.25f}})
                                    .Points({{488, 0.5f}})
                                    .Bytes();
    // Write order: version 5, the BadWL byte, four texts (the second is Smiles), a byte 1 for a
    // present name list, the name count and the names, then emission points and lastly excitation
    // points.
    EXPECT_EQ(Write(dye).toHex(), expected.toHex());
    // The first 15 bytes: a 32-bit version, the one-byte flag, an empty string as a zero length,
    // and "C" as a length of 1 followed by two bytes, so the length counts characters rather than
    // bytes.
    EXPECT_EQ(QByteArray::fromHex("05000000"
                                  "01"
                                  "00000000"
                                  "01000000"
                                  "4300"),
              expected.left(4 + 1 + 4 + 6));
}

TEST(DyeSpectrum, Version5RoundTrip) {
    TQZSpectrum dye(P({{488, 0.5f}, {300, 0.1f}}), P({{520, 1}}), "PE/Cy7");
    dye.AddSynonym("PE-Cyanine7");
    dye.CompactSynonyms();
    dye.IUPAC = "ä-Name";
    dye.Formula = "C10H12";
    dye.PubChem = "https://pubchem.example/123";
    dye.Checked = true;
    dye.ExValue = 3;
    const TQZSpectrum back = Read(Write(dye));
    EXPECT_EQ(back.Synonyms(), dye.Synonyms());
    // Compacted names are rebuilt on reading, dropping the slash and the hyphen: PECY7 and
    // PECYANINE7.
    EXPECT_EQ(back.CompactedSynonyms(), (QStringList{"PECY7", "PECYANINE7"}));
    EXPECT_EQ(back.IUPAC, dye.IUPAC);
    EXPECT_EQ(back.Formula, dye.Formula);
    EXPECT_EQ(back.PubChem, dye.PubChem);
    EXPECT_EQ(back.ex.XValues(), dye.ex.XValues()); // unsorted points keep their order
    EXPECT_EQ(back.em.YValues(), dye.em.YValues());
    // Checked and ExValue are not in the block, so they read back as false and 0.
    EXPECT_FALSE(back.Checked);
    EXPECT_EQ(back.ExValue, 0.0f);
}

TEST(DyeSpectrum, ReadsEveryOlderVersion) {
    // Version 1: no flag, no texts, no names; unsorted curves are sorted and BadWL ends False.
    const TQZSpectrum v1 =
        Read(ByteBuilder().Int32(1).Points({{520, 1}, {500, 0.5f}}).Points({{490, 1}}).Bytes());
    EXPECT_EQ(v1.em.XValues(), (std::vector<float>{500, 520}));
    EXPECT_FALSE(v1.BadWL);
    EXPECT_EQ(v1.SynonymCount(), 0);

    // Version 0 or less reads like version 1 but leaves the points as they are.
    const TQZSpectrum v0 =
        Read(ByteBuilder().Int32(0).Points({{520, 1}, {500, 0.5f}}).Points({}).Bytes());
    EXPECT_EQ(v0.em.XValues(), (std::vector<float>{520, 500}));

    // Version 2: the flag (any non-zero byte is True).
    const TQZSpectrum v2 = Read(ByteBuilder().Int32(2).Byte(7).Points({}).Points({}).Bytes());
    EXPECT_TRUE(v2.BadWL);

    // Version 3: texts, still no name.
    const TQZSpectrum v3 = Read(ByteBuilder()
                                    .Int32(3)
                                    .Byte(0)
                                    .String("iupac")
                                    .String("smiles")
                                    .String("formula")
                                    .String("link")
                                    .Points({{500, 1}})
                                    .Points({})
                                    .Bytes());
    EXPECT_EQ(v3.Smiles, "smiles");
    EXPECT_EQ(v3.PubChem, "link");
    EXPECT_EQ(v3.Dye(), "");
    EXPECT_EQ(v3.em.Count(), 1);

    // Version 4: two strings, the second is the name.
    TQZSpectrum v4 = Read(ByteBuilder()
                              .Int32(4)
                              .Byte(0)
                              .String("")
                              .String("")
                              .String("")
                              .String("")
                              .String("ignored")
                              .String("Cy5")
                              .Points({})
                              .Points({{649, 1}})
                              .Bytes());
    // The first of the two strings is skipped, and only the second becomes the name.
    EXPECT_EQ(v4.Synonyms(), QStringList{"Cy5"});
    EXPECT_EQ(v4.CompactedSynonyms(), QStringList{"CY5"});
    EXPECT_EQ(v4.ex.MaxPeakWL(), 649.0f);

    // Version 5 with an absent list; a later version reads as version 5.
    const QByteArray texts =
        ByteBuilder().Byte(0).String("").String("").String("").String("").Bytes();
    const TQZSpectrum noList =
        Read(ByteBuilder().Int32(5).Raw(texts).Byte(0).Points({}).Points({}).Bytes());
    // A 0 byte in place of the list flag means no names follow.
    EXPECT_EQ(noList.SynonymCount(), 0);
    const TQZSpectrum v9 = Read(ByteBuilder()
                                    .Int32(9)
                                    .Raw(texts)
                                    .Byte(1)
                                    .Int32(1)
                                    .String("APC")
                                    .Points({{660, 1}})
                                    .Points({})
                                    .Bytes());
    EXPECT_EQ(v9.Dye(), "APC");
}

TEST(DyeSpectrum, DamagedBlocksRaiseReadErrors) {
    const QByteArray good = ByteBuilder()
                                .Int32(5)
                                .Byte(0)
                                .String("")
                                .String("")
                                .String("")
                                .String("")
                                .Byte(1)
                                .Int32(1)
                                .String("FITC")
                                .Points({{520, 1}, {530, 0.5f}})
                                .Points({{490, 1}})
                                .Bytes();
    // Every cut inside the block is an error, also one inside a point list.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        QByteArray bytes = good.left(cut);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TQZSpectrum dye;
        // Cuts inside a string shorten it (the string reader's own rule) and then fail later.
        EXPECT_THROW(dye.LoadFromStream(buffer), lumora::Error) << "cut at " << cut;
    }
    // A huge point count is refused before anything is allocated.
    QByteArray huge = ByteBuilder().Int32(1).Int32(0x7FFFFFFF).Bytes();
    // After version 1, the next 32 bits count the first curve's points, and 0x7FFFFFFF of them is
    // claimed with no bytes left.
    QBuffer buffer(&huge);
    buffer.open(QIODevice::ReadOnly);
    TQZSpectrum dye;
    try {
        dye.LoadFromStream(buffer);
        FAIL();
    } catch (const lumora::Error& e) {
        // The same message text that FromDyeFile passes on for a cut file.
        EXPECT_EQ(e.message(), "Stream Read Error");
    }
}

TEST(DyeSpectrum, BandArea) {
    // Excitation 0.5 at 488 nm; emission a flat 1 from 500 to 700 nm.
    TQZSpectrum dye(P({{400, 0}, {488, 0.5f}, {500, 0}}), P({{500, 1}, {700, 1}}), "X");
    // The filter text gives the laser, 488 nm, and a 30 nm band around 530: the excitation value
    // at 488, 0.5, times the flat emission over 515 to 545.
    EXPECT_FLOAT_EQ(dye.BandArea(TQZFilter(u"FL1 488nm 530/30")), 0.5f * 30);
    // A long pass from 600 counts up to where emission ends at 700, 100 nm; a short pass below 550
    // counts from where emission begins at 500, 50 nm.
    EXPECT_FLOAT_EQ(dye.BandArea(TQZFilter(u"FL1 488nm 600/LP")), 0.5f * 100);
    EXPECT_FLOAT_EQ(dye.BandArea(TQZFilter(u"FL1 488nm 550/SP")), 0.5f * 50);
    // At 561 nm the excitation curve, which ends at 500, gives nothing; a name with no laser and
    // no band gives 0.
    EXPECT_EQ(dye.BandArea(TQZFilter(u"FL1 561nm 530/30")), 0.0f);
    EXPECT_EQ(dye.BandArea(TQZFilter(u"Blue-A")), 0.0f);
    // A long pass reaches far into the infrared: up to 10000 nm, not further.
    const TQZSpectrum nir(P({{480, 1}, {500, 1}}), P({{600, 1}, {12000, 1}}), "NIR");
    // Emission runs to 12000, but the long pass stops at 10000: 9200 nm at an excitation of 1.
    EXPECT_FLOAT_EQ(nir.BandArea(TQZFilter(u"FL1 488nm 800/LP")), 10000 - 800);
}

TEST(DyeSpectrum, FromDyeFileReadsOneBlockAndReportsFailures) {
    QTemporaryDir dir;
    TQZSpectrum fitc(P({{450, 0.2f}, {495, 1}}), P({{500, 0.1f}, {519, 1}, {600, 0.3f}}),
                     QStringLiteral("FITC"));
    fitc.Formula = QStringLiteral("C21H11NO5S");
    const QByteArray bytes = Write(fitc);
    const QString file = dir.filePath(QStringLiteral("fitc.dye"));
    ASSERT_TRUE(lumora::support::WriteFile(file, bytes));
    QStringList messages;
    const auto show = [&](const QString& m) { messages << m; };

    // A good file gives no message, and the record writes back byte for byte.
    const TQZSpectrum back = TQZSpectrum::FromDyeFile(file, show);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(back.Dye(), "FITC");
    EXPECT_EQ(back.Formula, "C21H11NO5S");
    EXPECT_EQ(Write(back), bytes);

    // An empty path gives an empty record without a message.
    EXPECT_EQ(TQZSpectrum::FromDyeFile(QString(), show).SynonymCount(), 0) << "no name: empty";
    EXPECT_TRUE(messages.isEmpty());

    // Cut inside the emission curve: the message, and the dye as far as it was read.
    const QString cut = dir.filePath(QStringLiteral("cut.dye"));
    ASSERT_TRUE(lumora::support::WriteFile(cut, bytes.left(bytes.size() - 4)));
    // A cut file reports through the callback instead of throwing, and returns what was read
    // before the cut, name included.
    const TQZSpectrum part = TQZSpectrum::FromDyeFile(cut, show);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Stream Read Error");
    EXPECT_EQ(part.Dye(), "FITC");

    // A missing file gives a message beginning "Cannot open file" and an empty record.
    const TQZSpectrum none = TQZSpectrum::FromDyeFile(dir.filePath(QStringLiteral("no.dye")), show);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith("Cannot open file")) << messages[1].toStdString();
    EXPECT_EQ(none.SynonymCount(), 0);
}
