/*
 * Tests IniFile, which reads an INI file and edits it in place. Writes keep existing lines,
 * comments and order, section and key names match in ASCII case only, and values are the trimmed
 * raw text after the first "=". The tests also cover number and boolean parsing, two objects
 * sharing one file, missing files, UTF-8 and Windows-1252 input, and failures that leave the file
 * and later reads unchanged. Update gathers several edits into one store. The fixture gives each
 * test a new temporary folder with byte-level Put and Get.
 */
#include "common/error.h"
#include "common/ini_file.h"
#include "gtest_qt.h"
#include "support/error_of.h"
#include "support/full_disk.h"
#include "support/locale_guard.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumora::common::IniFile;
using lumora::support::ErrorOf;
using lumora::support::FileSizeLimit;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // The fixture never creates the file, so a test that never calls Put starts without one.
    QString Path() const { return dir.filePath("test.ini"); }
    void Put(const QByteArray& bytes) const {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Get() const {
        QFile f(Path());
        // A missing file reads as empty bytes, which the no-file test depends on.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(IniFileTest, WritesKeepFileOrderAndExistingLines) {
    Put("; settings\n[B]\nz=1\n\n[A]\ny=2\n");
    IniFile ini(Path());
    // "b" finds section B, and the new key goes right after z=1, before the blank line.
    ini.WriteString(u"b", u"NEW", u"x"); // new key: after the last key of B
    // "Y" finds the existing key "y", and the line keeps its lowercase "y".
    ini.WriteString(u"A", u"Y", u"3");   // existing key keeps its spelling and place
    ini.WriteString(u"C", u"k", u"v");   // new section at the end
    EXPECT_EQ(Get(), QByteArray("; settings\n[B]\nz=1\nNEW=x\n\n[A]\ny=3\n[C]\nk=v\n"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"B", "A", "C"}));
    EXPECT_EQ(ini.ReadSection(u"B"), QStringList({"z", "NEW"}));
}

TEST_F(IniFileTest, NamesMatchInAnyAsciiCaseOnly) {
    Put("[QZLasers]\nWLs=405,488\n[Straße]\nÄ=1\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString(u"qzlasers", u"wls", "-"), "405,488");
    EXPECT_EQ(ini.ReadString(u"QZLASERS", u"WLS", "-"), "405,488");
    // The non-ASCII ß is not folded to "SS", so this section is not found.
    EXPECT_TRUE(ini.SectionExists(u"STRASSE") == false);
    EXPECT_EQ(ini.ReadString(u"Straße", u"ä", "-"), "-"); // non-ASCII letters do not fold
    EXPECT_EQ(ini.ReadString(u"Straße", u"Ä", "-"), "1");
}

TEST_F(IniFileTest, ValuesAreVerbatimAfterFirstEqualsAndTrimmed) {
    // Blanks, a tab and a CR around the key and value are trimmed. The value keeps its inner "=",
    // quotes and ";" as plain text.
    Put("[S]\n  key  =  a=b, \"c\" ;d \t\r\nempty=\nlist=405,488,561\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString(u"S", u"key", "-"), "a=b, \"c\" ;d");
    EXPECT_EQ(ini.ReadString(u"S", u"empty", "-"), "");
    EXPECT_TRUE(ini.ValueExists(u"S", u"empty"));
    EXPECT_FALSE(ini.ValueExists(u"S", u"missing"));
    EXPECT_EQ(ini.ReadString(u"S", u"missing", "dflt"), "dflt");
    // Writing to a section that does not exist appends it at the end. A fresh object then reads it
    // using other letter cases.
    ini.WriteString(u"QZLasers", u"WLs", u"405,488,561");
    IniFile again(Path());
    EXPECT_EQ(again.ReadString(u"qzlasers", u"wls", ""), "405,488,561");
    EXPECT_EQ(again.ReadSectionValues(u"S"),
              QStringList({"key=a=b, \"c\" ;d", "empty=", "list=405,488,561"}));
}

TEST_F(IniFileTest, WholeSectionReadsAgreeWithKeyByKeyReads) {
    // Repeated keys and sections in other letter cases read as their first line; non-ASCII
    // letters do not fold.
    Put("[B]\nx=1\nX=2\n\u00c4=3\n\u00e4=4\ny=5\n[b]\nx=9\nz=6\n[C]\n[B]\nw=7\n");
    IniFile ini(Path());
    // "[b]" and the second "[B]" fold into B, which is listed once.
    EXPECT_EQ(ini.ReadSections(), QStringList({"B", "C"}));
    const QStringList keys = ini.ReadSection(u"b");
    // Only the first [B] block counts. X=2 is hidden behind x=1, z and w from the later blocks are
    // not listed, and Ä and ä stay separate keys.
    EXPECT_EQ(keys, QStringList({"x", "\u00c4", "\u00e4", "y"}));
    const auto entries = ini.ReadSectionEntries(u"B");
    ASSERT_EQ(entries.size(), keys.size());
    // Each whole-section entry must equal the ReadString result for the same key.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(entries[i].first, keys[i]);
        EXPECT_EQ(entries[i].second, ini.ReadString(u"B", keys[i], "-"));
    }
    EXPECT_EQ(ini.ReadSectionValues(u"B"), QStringList({"x=1", "\u00c4=3", "\u00e4=4", "y=5"}));
    // C exists with no keys, and a missing section gives the same empty result.
    EXPECT_TRUE(ini.ReadSectionEntries(u"C").isEmpty());
    EXPECT_TRUE(ini.ReadSectionEntries(u"missing").isEmpty());
}

TEST_F(IniFileTest, IntegersAndBooleansReadTheClassicWay) {
    struct Case {
        const char* text;
        int asInteger; // default 7
        bool asBool;   // default true
    };
    // Integers accept decimal, "0x" hex and "$" hex, and "$FFFFFFFF" wraps to -1 in 32 bits. Text
    // that is out of range, non-numeric or has trailing characters gives the default 7. For
    // booleans, only the number 0 reads as false, and any non-integer text, "false" included,
    // gives the default true.
    const Case cases[] = {
        {"12", 12, true},
        {"-5", -5, true},
        {"0", 0, false},
        {"0x1F", 31, true},
        {"$ff", 255, true},
        {"$FFFFFFFF", -1, true},
        {"True", 7, true},
        {"false", 7, true},
        {"", 7, true},
        {"1.5", 7, true},
        {"2147483647", 2147483647, true},
        {"2147483648", 7, true},
        {"-2147483648", -2147483647 - 1, true},
        {"12abc", 7, true},
        {"-", 7, true},
    };
    for (const Case& c : cases) {
        Put(QByteArray("[S]\nk=") + c.text + "\n");
        IniFile ini(Path());
        EXPECT_EQ(ini.ReadInteger(u"S", u"k", 7), c.asInteger) << c.text;
        EXPECT_EQ(ini.ReadBool(u"S", u"k", true), c.asBool) << c.text;
    }
    IniFile ini(Path());
    EXPECT_FALSE(ini.ReadBool(u"S", u"missing", false));
    EXPECT_TRUE(ini.ReadBool(u"S", u"missing", true));
    // Booleans are written as 1 and 0 and read back through the same integer rule.
    ini.WriteBool(u"S", u"on", true);
    ini.WriteBool(u"S", u"off", false);
    ini.WriteInteger(u"S", u"n", -42);
    EXPECT_TRUE(Get().endsWith("on=1\noff=0\nn=-42\n"));
    EXPECT_TRUE(ini.ReadBool(u"S", u"on", false));
    EXPECT_FALSE(ini.ReadBool(u"S", u"off", true));
}

TEST_F(IniFileTest, FloatsFollowTheUserLocale) {
    IniFile ini(Path());
    // Written with the default locale, whose decimal point is a dot.
    ini.WriteFloat(u"S", u"f", 1.5);
    EXPECT_EQ(ini.ReadString(u"S", u"f", ""), "1.5");
    double g, f;
    QString text;
    {
        // The guard sets the default locale for this block and restores it afterwards.
        const lumora::support::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
        ini.WriteFloat(u"S", u"g", 0.25);
        g = ini.ReadFloat(u"S", u"g", -1);
        f = ini.ReadFloat(u"S", u"f", -1); // "1.5" is no number in German
        text = ini.ReadString(u"S", u"g", "");
    }
    EXPECT_EQ(text, "0,25");
    EXPECT_EQ(g, 0.25);
    EXPECT_EQ(f, -1);
    EXPECT_EQ(ini.ReadFloat(u"S", u"missing", 2.5), 2.5);
    // Once the German locale is gone, "1.5" parses again.
    EXPECT_EQ(ini.ReadFloat(u"S", u"f", -1), 1.5);
}

TEST_F(IniFileTest, TwoObjectsOnOneFileSeeEachOthersWrites) {
    IniFile first(Path());
    IniFile second(Path());
    EXPECT_FALSE(second.SectionExists(u"S"));
    for (int i = 0; i < 20; ++i) { // same size every time, faster than the clock may tick
        // The objects write in turn, and each one must see the other's latest value right away.
        first.WriteInteger(u"S", u"k", i % 10);
        ASSERT_EQ(second.ReadInteger(u"S", u"k", -1), i % 10);
        second.WriteInteger(u"S", u"j", i % 10);
        ASSERT_EQ(first.ReadInteger(u"s", u"J", -1), i % 10);
    }
    EXPECT_EQ(first.ReadSection(u"S"), QStringList({"k", "j"}));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    Put("[A]\na=1\nb=2\n\n[B]\nc=3\n[a]\nd=4\n");
    IniFile ini(Path());
    // "B" matches key b in the first [A] block, and d in the later [a] block stays.
    ini.DeleteKey(u"A", u"B");
    EXPECT_EQ(ini.ReadSectionValues(u"a"), QStringList({"a=1"}));
    ini.DeleteKey(u"B", u"c"); // the first key of its section
    EXPECT_FALSE(ini.ValueExists(u"B", u"c"));
    // Deleting the only key of B leaves its header with no keys.
    EXPECT_EQ(Get(), QByteArray("[A]\na=1\n\n[B]\n[a]\nd=4\n"));
    ini.WriteString(u"B", u"c", u"3");
    // Every block named A in any case is removed with all its lines, and c=3 remains under B.
    ini.EraseSection(u"a");
    EXPECT_FALSE(ini.SectionExists(u"A"));
    EXPECT_EQ(Get(), QByteArray("[B]\nc=3\n"));
    // Deleting in or erasing a missing section leaves the file byte for byte unchanged.
    ini.DeleteKey(u"nothing", u"x");
    ini.EraseSection(u"nothing");
    EXPECT_EQ(Get(), QByteArray("[B]\nc=3\n"));
}

TEST_F(IniFileTest, RepeatedNamesAreListedOnceAndCommentsAreNoEntries) {
    // Lines starting with ";", after optional blanks, are comments and not keys. The [LASER] block
    // and K=2 repeat earlier names and are ignored.
    Put("[Laser]\nk=1\n;k2=3\nK=2\n  ; c=4\n[LASER]\nk=5\nm=6\n[Other]\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadSections(), QStringList({"Laser", "Other"}));
    EXPECT_EQ(ini.ReadSection(u"laser"), QStringList({"k"}));
    EXPECT_EQ(ini.ReadSectionValues(u"Laser"), QStringList({"k=1"}));
    EXPECT_EQ(ini.ReadString(u"Laser", u"k", "-"), "1");
    EXPECT_FALSE(ini.ValueExists(u"Laser", u";k2"));
    EXPECT_FALSE(ini.ValueExists(u"Laser", u"; c"));
}

TEST_F(IniFileTest, CrLfFileIsRewrittenWithPlainLines) {
    Put("[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n");
    IniFile ini(Path());
    ini.WriteString(u"S", u"c", u"3");
    // The rewrite uses LF line ends throughout.
    EXPECT_EQ(Get(), QByteArray("[S]\na=1\nc=3\n\n[T]\nb=2\n"));
    IniFile again(Path());
    EXPECT_EQ(again.ReadSectionValues(u"S"), QStringList({"a=1", "c=3"}));
    EXPECT_EQ(again.ReadString(u"T", u"b", "-"), "2");
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreatedByReads) {
    IniFile ini(Path());
    EXPECT_EQ(ini.FileName(), Path());
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_TRUE(ini.ReadSection(u"S").isEmpty());
    // Erasing and deleting in a missing file do not create it.
    ini.EraseSection(u"S");
    ini.DeleteKey(u"S", u"k");
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(IniFileTest, ReadsUtf8WithBomOrWindows1252AndWritesUtf8) {
    Put("\xEF\xBB\xBF[S]\nname=Caf\xC3\xA9\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString(u"S", u"name", ""), QString::fromUtf8("Café"));
    // The rewrite drops the byte order mark and writes the new value as UTF-8.
    ini.WriteString(u"S", u"more", u"µ");
    EXPECT_EQ(Get(), QByteArray("[S]\nname=Caf\xC3\xA9\nmore=\xC2\xB5\n"));
    // This content is not valid UTF-8 and is read as Windows-1252. The same object picks up the
    // changed file.
    Put("[S]\r\nname=Caf\xE9\r\n");
    EXPECT_EQ(ini.ReadString(u"S", u"name", ""), QString::fromUtf8("Café"));
}

TEST_F(IniFileTest, WriteIntoMissingFolderFailsAndLeavesNoFile) {
    IniFile ini(dir.filePath("no/such/folder/x.ini"));
    // The file and the system's reason.
    EXPECT_EQ(ErrorOf([&] { ini.WriteString(u"S", u"k", u"v"); }),
              QStringLiteral("Cannot create file \"%1\". No such file or directory")
                  .arg(dir.filePath("no/such/folder/x.ini")));
    // The failed write does not create the missing folders either.
    EXPECT_FALSE(QDir(dir.filePath("no")).exists());
    EXPECT_TRUE(ini.ReadSections().isEmpty()); // the failed write is not shown either
}

TEST_F(IniFileTest, AFailedWriteChangesNothingThatIsReadAfterwards) {
    Put("[S]\nk=1\n");
    IniFile ini(Path());
    QString error;
    {
        const FileSizeLimit limit(4); // smaller than the file: the rewrite fails part-way
        error = ErrorOf([&] { ini.WriteString(u"S", u"k", u"2"); });
    }
    EXPECT_EQ(error, QStringLiteral("Cannot write file \"%1\". File too large").arg(Path()));
    // Both the file on disk and the object's reads keep k=1.
    EXPECT_EQ(Get(), QByteArray("[S]\nk=1\n"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", "-"), "1");
}

TEST_F(IniFileTest, AnUpdateIsStoredOnceWithAllItsEdits) {
    Put("; kept\n[Header]\nDeviceName=Old\n[488]\n530=30\n");
    IniFile ini(Path());
    // A second object on the same file shows what readers outside the update see.
    const IniFile other(Path());
    // The edits inside the lambda stay in the object, and the file is stored once after the lambda
    // returns.
    ini.Update([&](IniFile& f) {
        f.WriteString(u"Header", u"DeviceName", u"New");
        f.WriteString(u"488", u"580", u"20");
        f.WriteString(u"640", u"670", u"30");
        f.DeleteKey(u"488", u"530");
        // The edits read back through the object, while the file is still the old one.
        EXPECT_EQ(f.ReadString(u"Header", u"DeviceName", "-"), "New");
        EXPECT_EQ(f.ReadSections(), QStringList({"Header", "488", "640"}));
        EXPECT_EQ(other.ReadString(u"Header", u"DeviceName", "-"), "Old");
        EXPECT_EQ(Get(), QByteArray("; kept\n[Header]\nDeviceName=Old\n[488]\n530=30\n"));
    });
    // The comment line survives, 530 is gone, 580 is added to [488] and [640] is appended.
    EXPECT_EQ(Get(),
              QByteArray("; kept\n[Header]\nDeviceName=New\n[488]\n580=20\n[640]\n670=30\n"));
    EXPECT_EQ(other.ReadString(u"640", u"670", "-"), "30");
}

TEST_F(IniFileTest, AnUpdateThatFailsStoresNothing) {
    Put("[S]\nk=1\n");
    IniFile ini(Path());
    // A throw from the lambda drops every edit and reaches the caller.
    EXPECT_THROW(ini.Update([](IniFile& f) {
        f.WriteString(u"S", u"k", u"2");
        throw lumora::Error("stopped");
    }),
                 lumora::Error);
    EXPECT_EQ(Get(), QByteArray("[S]\nk=1\n"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", "-"), "1");
    {
        // A failed final store also drops every edit.
        const FileSizeLimit limit(4);
        EXPECT_EQ(ErrorOf([&] { ini.Update([](IniFile& f) { f.WriteString(u"S", u"k", u"3"); }); }),
                  QStringLiteral("Cannot write file \"%1\". File too large").arg(Path()));
    }
    EXPECT_EQ(Get(), QByteArray("[S]\nk=1\n"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", "-"), "1");
    ini.WriteString(u"S", u"k", u"4"); // writes go through again afterwards
    EXPECT_EQ(Get(), QByteArray("[S]\nk=4\n"));
}

TEST_F(IniFileTest, ManySectionsAndKeysReadTheirFirstOccurrence) {
    QByteArray text;
    // 3000 blocks use 1500 names, so each name S0 to S1499 appears twice. The first block named Sn
    // holds k=n and a repeated K=x.
    for (int i = 0; i < 3000; ++i)
        text += "[S" + QByteArray::number(i % 1500) + "]\nk=" + QByteArray::number(i) + "\nK=x\n";
    Put(text);
    const IniFile ini(Path());
    // "K" matches the block's first key, k=0, so the repeated K=x is never read.
    EXPECT_EQ(ini.ReadString(u"s0", u"K", "-"), "0");
    EXPECT_EQ(ini.ReadString(u"S1499", u"k", "-"), "1499");
    // No block named S1500 exists, so the default comes back.
    EXPECT_EQ(ini.ReadString(u"S1500", u"k", "-"), "-");
    EXPECT_EQ(ini.ReadSections().size(), 1500);
}

} // namespace
