// The FCS writer: byte layout, data placement, ranges, the completion of the file and its
// failures, checked with a reader written from the standard's layout and with the npm reader.
#include "common/error.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"
#include "fcs/fcs_text_keywords.h"
#include "fcs/fcs_writer.h"
#include "fcs_file_check.h"
#include "gtest_qt.h"
#include "support/error_of.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using lumora::fcs::TEventList;
using lumora::fcs::TFCStream;
using lumora::fcs::TFCSWrite;
using lumora::fcs::TText;
using lumora::support::ErrorOf;

namespace {

// A seekable device that keeps only its first 64 KiB: room for files whose data lie beyond
// 100 MB without holding them.
class SparseDevice : public QIODevice {
public:
    // Opens itself read-write at construction; writeData keeps only bytes below kKept yet reports
    // every byte written and raises extent_, so size() and pos() behave as for a file of the full
    // length.
    SparseDevice() { open(QIODevice::ReadWrite); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return extent_; }
    QByteArray Head() const { return head_.left(int(std::min<qint64>(extent_, kKept))); }

protected:
    // Reads always fail; the tests look only at Head().
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        const qint64 at = pos();
        for (qint64 i = 0; i < len && at + i < kKept; ++i)
            head_[int(at + i)] = data[i];
        extent_ = std::max(extent_, at + len);
        return len;
    }

private:
    static constexpr qint64 kKept = 65536;
    QByteArray head_ = QByteArray(kKept, '\0');
    qint64 extent_ = 0;
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Declares P float parameters named c1..cP.
void DeclarePars(TFCSWrite& w, int p) {
    // $PnR starts as ten zeros so a test can see whether the writer replaced it.
    w.SetValue("$PAR", QString::number(p));
    for (int i = 1; i <= p; ++i) {
        const QString n = QString::number(i);
        w.SetValue("$P" + n + "B", "32");
        w.SetValue("$P" + n + "R", "0000000000");
        w.SetValue("$P" + n + "E", "0,0");
        w.SetValue("$P" + n + "N", "c" + n);
    }
}

// The keywords the readers found must be the writer's, in its order.
void ExpectSameText(const fcscheck::FcsContent& c, const TText& text, bool blankForEmpty) {
    ASSERT_EQ(int(c.text.size()), text.count());
    for (int i = 0; i < text.count(); ++i) {
        EXPECT_EQ(c.text[size_t(i)].first, text.Pair(i).first);
        // The writer puts a single space for an empty value and the npm reader returns that space,
        // so its checks pass true.
        const QString expected = text.Pair(i).second.isEmpty() && blankForEmpty
                                     ? QStringLiteral(" ")
                                     : text.Pair(i).second;
        EXPECT_EQ(c.text[size_t(i)].second, expected) << text.Pair(i).first.toStdString();
    }
}

} // namespace

TEST(FcsWriter, StartKeywordsInOrder) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFCSWrite w(&buffer, "3.2");
    // A writer on a device starts with these keys in this order, byte order 1,2,3,4, float data
    // and a $BEGINDATETIME with date, time and UTC offset; a device gives no file name.
    const QStringList keys = w.Text->Keys();
    EXPECT_EQ(keys, QStringList({"$BEGINDATA", "$ENDDATA", "$BEGINANALYSIS", "$ENDANALYSIS",
                                 "$BEGINSTEXT", "$ENDSTEXT", "$NEXTDATA", "$MODE", "$BYTEORD",
                                 "$DATATYPE", "$PAR", "$TOT", "$BEGINDATETIME"}));
    EXPECT_EQ(w.GetValue("$BYTEORD"), "1,2,3,4");
    EXPECT_EQ(w.GetValue("$DATATYPE"), "F");
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$")
                    .match(w.GetValue("$BEGINDATETIME"))
                    .hasMatch())
        << w.GetValue("$BEGINDATETIME").toStdString();
    EXPECT_TRUE(w.FileName.isEmpty());
}

TEST(FcsWriter, LayoutOfAWrittenFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Well_A1_PE.fcs");
    TText written;
    {
        TFCSWrite w(path, "3.2");
        // A writer on a path sets $FIL to the file's base name.
        EXPECT_EQ(w.GetValue("$FIL"), "Well_A1_PE.fcs");
        DeclarePars(w, 3);
        w.SetValue("$P2N", "405nm - 450/50");
        TEventList events(3);
        events.Add(std::vector<float>{1.5f, 2000.25f, -3.0f});
        events.Add(std::vector<float>{0.0f, 1e-7f, 3.4e38f});
        w.WriteData(events);
        written.Assign(w.Text.get());
    }
    const QByteArray bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 256);
    // The header holds the version padded to 10 bytes, then the TEXT start 256 right-aligned in 8;
    // bytes 42..57 hold two zero offsets and 58..255 are blank.
    EXPECT_EQ(bytes.left(10), QByteArray("FCS3.2    "));
    EXPECT_EQ(bytes.mid(10, 8), QByteArray("     256"));
    EXPECT_EQ(bytes.mid(42, 16), QByteArray("       0       0"));
    EXPECT_EQ(bytes.mid(58, 198), QByteArray(198, ' '));
    EXPECT_EQ(bytes[256], '/');

    const fcscheck::FcsContent c = fcscheck::ReadFcsByLayout(path);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    const QByteArray text = written.ToBytes();
    // textEnd is inclusive: a TEXT of n bytes from 256 ends at 255 + n.
    EXPECT_EQ(c.textEnd, 256 + text.size() - 1);
    EXPECT_EQ(bytes.mid(256, text.size()), text);
    // Data start at the 256-byte boundary one full block past the TEXT's own block: a textEnd of
    // 700 gives (2 + 2) * 256 = 1024, with spaces in the gap.
    EXPECT_EQ(c.dataStart, ((c.textEnd / 256) + 2) * 256);
    EXPECT_EQ(bytes.mid(c.textEnd + 1, c.dataStart - c.textEnd - 1),
              QByteArray(c.dataStart - c.textEnd - 1, ' '));
    // Two events of three 4-byte floats take 24 bytes; dataEnd is inclusive and the file ends
    // right after it.
    EXPECT_EQ(c.dataEnd, c.dataStart + 2 * 3 * 4 - 1);
    EXPECT_EQ(bytes.size(), c.dataEnd + 1);
    EXPECT_EQ(c.Value("$BEGINDATA"), QString::number(c.dataStart));
    EXPECT_EQ(c.Value("$ENDDATA"), QString::number(c.dataEnd));
    EXPECT_EQ(c.Value("$TOT"), "2");
    EXPECT_EQ(c.Value("$P2N"), "405nm - 450/50");
    ExpectSameText(c, written, false);
    ASSERT_EQ(c.events.size(), 2u);
    EXPECT_EQ(c.events[0], (std::vector<double>{1.5f, 2000.25f, -3.0f}));
    EXPECT_EQ(c.events[1], (std::vector<double>{0.0f, 1e-7f, 3.4e38f}));
    // Ranges: 1024 at least, else the rounded maximum.
    EXPECT_EQ(c.Value("$P1R"), "1024");
    // 2000.25 is written as 2000, above the 1024 floor.
    EXPECT_EQ(c.Value("$P2R"), "2000");
    // A maximum beyond a 64-bit integer stands as the largest one, which every reader parses.
    EXPECT_EQ(c.Value("$P3R"), "9223372036854775807");
}

TEST(FcsWriter, TheNpmReaderReadsTheSameFile) {
    // Fails instead of skipping when the npm reader cannot run.
    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath("mixed.fcs");
    TText written;
    TEventList events(4);
    for (int e = 0; e < 50; ++e) {
        auto v = events.AddEvent();
        // Values (e*4+p)/7 - 3 are fractional and partly negative, so only exact float storage
        // passes the comparison at the end.
        for (int p = 0; p < 4; ++p)
            v[size_t(p)] = float(e * 4 + p) / 7.0f - 3.0f;
    }
    {
        TFCSWrite w(path, "3.2");
        DeclarePars(w, 4);
        w.SetValue("$P4N", "488nm - 530/30");
        w.SetValue("$COM", "µ/x");
        // $COM carries a non-ASCII letter and a slash, and $EMPTY a value written as one space.
        w.SetValue("$EMPTY", "");
        w.WriteData(events);
        written.Assign(w.Text.get());
    }
    const fcscheck::FcsContent c = fcscheck::ReadFcsWithNpm(path);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    EXPECT_EQ(c.version, "FCS3.2");
    ExpectSameText(c, written, true);
    ASSERT_EQ(c.events.size(), 50u);
    for (int e = 0; e < 50; ++e)
        for (int p = 0; p < 4; ++p)
            ASSERT_EQ(c.events[size_t(e)][size_t(p)], double(events[e][size_t(p)]));
}

TEST(FcsWriter, RangeRule) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFCSWrite w(&buffer, "3.2");
    DeclarePars(w, 5);
    TEventList events(5);
    const float inf = std::numeric_limits<float>::infinity();
    // Per-parameter maxima over both events: 10 gives the 1024 floor, 1024.5 gives 1024, 1025.5
    // gives 1026 and 70000.2 gives 70000; the NaN in the second event leaves 1025.5 as the maximum
    // of parameter 3.
    events.Add(std::vector<float>{10.f, 1024.5f, 1025.5f, 70000.2f, 1.f});
    events.Add(std::vector<float>{-5.f, 3.f, std::numeric_limits<float>::quiet_NaN(), 5.f, inf});
    w.WriteData(events);
    EXPECT_EQ(w.GetValue("$P1R"), "1024");
    EXPECT_EQ(w.GetValue("$P2R"), "1024");
    EXPECT_EQ(w.GetValue("$P3R"), "1026");
    EXPECT_EQ(w.GetValue("$P4R"), "70000");
    // An infinite maximum: the largest 64-bit integer, which every reader parses.
    EXPECT_EQ(w.GetValue("$P5R"), "9223372036854775807");
}

TEST(FcsWriter, DoubleRangesWhenTheDataTypeIsD) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFCSWrite w(&buffer, "3.2");
    // A lower-case "d" counts as double data; GetRanges keeps each parameter's maximum over its
    // calls, so 5000.5 and 4000 give 5000, and 2 and 7000.5 give 7000.
    w.SetValue("$DATATYPE", "d");
    w.GetRanges(std::vector<double>{5000.5, 2.0});
    w.GetRanges(std::vector<double>{4000.0, 7000.5});
    w.SetRanges();
    EXPECT_EQ(w.GetValue("$P1R"), "5000");
    EXPECT_EQ(w.GetValue("$P2R"), "7000");
    // With integer data SetRanges leaves a present $PnR as it is, here even "x".
    w.SetValue("$DATATYPE", "I");
    w.SetValue("$P1R", "x");
    w.SetRanges();
    EXPECT_EQ(w.GetValue("$P1R"), "x");
}

TEST(FcsWriter, EmptyEventList) {
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.fcs");
    {
        TFCSWrite w(path, "3.2");
        DeclarePars(w, 2);
        // A file with no events: $TOT is 0 and the data segment is empty, ending one byte before
        // its start.
        w.WriteData(TEventList(2));
        // No events give no maxima, so the ten-zero range from DeclarePars stays.
        EXPECT_EQ(w.GetValue("$P1R"), "0000000000");
    }
    const fcscheck::FcsContent c = fcscheck::ReadFcsByLayout(path);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    EXPECT_EQ(c.Value("$TOT"), "0");
    EXPECT_EQ(c.dataEnd, c.dataStart - 1);
    EXPECT_EQ(c.Value("$ENDDATA"), QString::number(c.dataStart - 1));
    EXPECT_TRUE(c.events.empty());
}

TEST(FcsWriter, DataStartRule) {
    struct Case {
        int textSize;
        int dataStart;
    };
    // Traced through ((textEnd / 256) + 2) * 256 with textEnd = 255 + size: 500 ends at 755 and
    // 512 at 767, both giving 1024; 513 ends at 768, giving 1280; the lone delimiter ends at 256,
    // giving 768.
    for (const Case k : {Case{500, 1024}, Case{512, 1024}, Case{513, 1280}, Case{1, 768}}) {
        SCOPED_TRACE(k.textSize);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        TFCSWrite w(&buffer, "3.2");
        if (k.textSize == 1) {
            // A cleared store still writes its delimiter: one byte.
            w.Text->Clear();
        } else {
            // A TEXT that names its cytometer is measured as it will be written.
            Set_CYT(*w.Text, "C");
            w.SetValue("$COM", "x");
            // With "x" in $COM the store measures some size S; writing missing + 1 letters instead
            // adds missing bytes, so Size() becomes textSize exactly.
            const int64_t missing = k.textSize - w.Text->Size();
            ASSERT_GE(missing, 0);
            w.SetValue("$COM", QString(int(missing) + 1, 'x'));
        }
        ASSERT_EQ(w.Text->Size(), k.textSize);
        // BeginData writes the header and TEXT and leaves the device at the data start.
        w.BeginData();
        EXPECT_EQ(buffer.pos(), k.dataStart);
    }
}

TEST(FcsWriter, OffsetsBeyondTheHeaderDigits) {
    SparseDevice buffer;
    TFCSWrite w(&buffer, "3.2");
    // A TEXT that ends at byte 767, the last byte before the boundary: the grown offsets and
    // count must still fit in front of the data.
    Set_CYT(*w.Text, "C");
    w.SetValue("$COM", "x");
    // 512 - Size + 1 letters bring the TEXT to 512 bytes, so it ends at 767.
    w.SetValue("$COM", QString(int(512 - w.Text->Size()) + 1, 'x'));
    w.BeginData();
    ASSERT_EQ(buffer.pos(), 1024);
    // Stands for 100,000,000 data bytes without writing them; EndData then takes 2000000000 as
    // $TOT.
    buffer.seek(1024 + 100000000);
    w.EndData(2000000000);
    const QByteArray bytes = buffer.Head();
    // 100001023 needs nine digits, one more than the header's eight, so the data offsets at 26..41
    // are zeros and the real ones stand only in the TEXT.
    EXPECT_EQ(bytes.mid(26, 16), QByteArray("       0       0"));
    EXPECT_EQ(w.GetValue("$BEGINDATA"), "1024");
    EXPECT_EQ(w.GetValue("$ENDDATA"), "100001023");
    EXPECT_EQ(w.GetValue("$TOT"), "2000000000");
    // The TEXT, longer by the grown numbers, is rewritten at 256 and still ends before 1024.
    EXPECT_EQ(bytes.mid(256, int(w.Text->Size())), w.Text->ToBytes());
}

TEST(FcsWriter, EndDataCountsArraysOrTakesTheCount) {
    for (int given : {0, 10}) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        TFCSWrite w(&buffer, "3.2");
        w.BeginData();
        for (int i = 0; i < 3; ++i)
            w.WriteData(std::vector<float>{1.f, 2.f});
        w.EndData(given);
        // EndData(0) counts the arrays written since BeginData; any other count is taken as given.
        EXPECT_EQ(w.GetValue("$TOT"), given == 0 ? "3" : "10");
    }
}

TEST(FcsWriter, ValueFormsAreLittleEndian) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFCSWrite w(&buffer, "3.2");
    w.BeginData();
    const int64_t start = buffer.pos();
    w.WriteData(std::vector<uint32_t>{0x01020304u});
    w.WriteData(1.0f);
    w.WriteData(std::vector<double>{2.0});
    w.Write16(0xA1B2);
    w.Write32(0xC1C2C3C4u);
    w.Write64(0x0102030405060708ull);
    // Count rises for the three WriteData calls only, not for Write16, Write32 or Write64.
    EXPECT_EQ(w.Count, 3);
    // Every form is stored low byte first: 1.0f is 0x3f800000 and 2.0 is 0x4000000000000000.
    EXPECT_EQ(buffer.data().mid(int(start)), QByteArray::fromHex("04030201"
                                                                 "0000803f"
                                                                 "0000000000000040"
                                                                 "b2a1"
                                                                 "c4c3c2c1"
                                                                 "0807060504030201"));
}

TEST(FcsWriter, TimeParameterGetsLinearDisplay) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFCSWrite w(&buffer, "3.2");
    DeclarePars(w, 3);
    w.SetValue("$P3N", "time");
    w.SetValue("$P3R", "262144");
    w.SetValue("$P3DISPLAY", "LOG");
    w.SetValue("P3DISPLAY", "LOG");
    w.LinearTime();
    // The parameter named "time" in lower case is found; its range 262144 goes into $P3D and
    // $P3DISPLAY, while the vendor P3DISPLAY only becomes LIN.
    EXPECT_EQ(w.GetValue("$P3D"), "Linear,0,262144");
    EXPECT_EQ(w.GetValue("$P3DISPLAY"), "LIN,0,262144");
    EXPECT_EQ(w.GetValue("P3DISPLAY"), "LIN");
    double step = -1;
    // Without $TIMESTEP the call returns -1 and sets step to 0; with it, it returns 2 here and
    // hands back the step.
    EXPECT_EQ(w.TimeInTicks(step), -1);
    EXPECT_EQ(step, 0.0);
    w.SetValue("$TIMESTEP", "0.01");
    EXPECT_EQ(w.TimeInTicks(step), 2);
    EXPECT_EQ(step, 0.01);
}

TEST(FcsWriter, InheritTextDropsSegmentCompensationAndParameterKeys) {
    TText source;
    for (const auto& [k, v] :
         std::vector<std::pair<QString, QString>>{{"$BEGINDATA", "9999"},
                                                  {"$SPILLOVER", "2,a,b,1,0,0,1"},
                                                  {"$P1N", "FSC"},
                                                  {"#P1Label", "x"},
                                                  {"$CSV1FLAG", "1"},
                                                  {"$pk2", "5"},
                                                  {"$DFC1TO2", "0.1"},
                                                  {"$ORIGINALITY", "Original"},
                                                  {"$COM", "kept"},
                                                  {"$DATE", "05-Mar-2026"},
                                                  {"$BTIM", "10:00:00"}})
        source.Add(k, v);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFCSWrite w(&buffer, "3.2");
    w.SetValue("$FIL", "new.fcs");
    // $BEGINDATA is reset to 0, $SPILLOVER, the $P and #P keys, $CSV1FLAG, $pk2 and $DFC1TO2 are
    // dropped, $ORIGINALITY becomes DataModified and the writer's own $FIL stays.
    w.InheritText(source);
    for (const char* gone : {"$SPILLOVER", "$P1N", "#P1Label", "$CSV1FLAG", "$pk2", "$DFC1TO2"})
        EXPECT_FALSE(w.Text->ContainsKey(gone)) << gone;
    EXPECT_EQ(w.GetValue("$COM"), "kept");
    EXPECT_EQ(w.GetValue("$ORIGINALITY"), "DataModified");
    EXPECT_EQ(w.GetValue("$FIL"), "new.fcs");
    EXPECT_EQ(w.GetValue("$BEGINDATA"), "0");
    // $BEGINDATETIME is rebuilt from $DATE and $BTIM, and $BEGINDATA lands straight after the
    // inherited $BTIM.
    EXPECT_EQ(w.GetValue("$BEGINDATETIME"), "2026-03-05T10:00:00");
    EXPECT_EQ(w.Text->Keys().indexOf("$BEGINDATA"), w.Text->Keys().indexOf("$BTIM") + 1);
}

TEST(FcsWriter, CopyParAndFloatPar) {
    // The file had B as parameter 5; after a selection it is parameter 2 of the $P keys, while
    // the vendor keys keep the file's numbering.
    TText source;
    // Names A, X, C, D, B as $P1N..$P5N and maps them before the edits, so the map still gives B
    // index 4.
    for (const char* k : {"A", "X", "C", "D", "B"})
        source.Add("$P" + QString::number(source.count() + 1) + "N", k);
    source.par_count_before = 5;
    source.UpdateNameToIndBefore();
    source.Remove("$P5N");
    source.SetValue("$P2N", "B");
    source.Add("$p2r", "1024");
    source.Add("$P2DATATYPE", "I");
    source.Add("#P5Label", "vendor");
    source.Add("#P2Label", "not this one");
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFCSWrite w(&buffer, "3.2");
    // Source index 1 is written as $P1: the lower-case $p2r becomes $P1R, $P2DATATYPE is dropped,
    // #P1Label comes from #P5Label through the map's index for B, and B and E get the float values
    // 32 and 0,0.
    w.CopyPar(source, 1, 0);
    EXPECT_EQ(w.GetValue("$P1N"), "B");
    EXPECT_EQ(w.GetValue("$P1R"), "1024");
    EXPECT_EQ(w.GetValue("#P1Label"), "vendor");
    EXPECT_FALSE(w.Text->ContainsKey("$P1DATATYPE"));
    EXPECT_EQ(w.GetValue("$P1B"), "32");
    EXPECT_EQ(w.GetValue("$P1E"), "0,0");
}

TEST(FcsWriter, WritePar) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFCSWrite w(&buffer, "3.2");
    lumora::fcs::TPar32 par;
    par.par31.NumberOfBits = "10";
    par.DataType = 'I';
    // With integer data 10 bits are stored as 16, double data give 64 with the scale trimmed, and
    // with no parameter data type and an unreadable bit count the result is 32.
    w.WritePar(0, par);
    EXPECT_EQ(w.GetValue("$P1B"), "16");
    EXPECT_EQ(w.GetValue("$P1E"), "0,0");
    par.DataType = 'D';
    par.par31.Scale = " 4,1 ";
    w.WritePar(1, par);
    EXPECT_EQ(w.GetValue("$P2B"), "64");
    EXPECT_EQ(w.GetValue("$P2E"), "4,1");
    par.DataType = 0;
    par.par31.NumberOfBits = "x";
    w.Text->DataType = 'A';
    w.WritePar(2, par);
    EXPECT_EQ(w.GetValue("$P3B"), "32");
}

TEST(FcsWriter, TextThatGrowsIntoTheDataStopsTheFileAndLeavesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("grown.fcs");
    try {
        TFCSWrite w(path, "3.2");
        w.BeginData();
        w.WriteData(std::vector<float>{1.f});
        // BeginData already fixed the data start; a 600-byte $COM pushes the TEXT past it, EndData
        // throws with the path, and neither the file nor a part is left.
        w.SetValue("$COM", QString(600, 'x'));
        w.EndData(0);
        FAIL() << "no error";
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), path + " Text overlaps Data");
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(FcsWriter, AnUnfinishedFileNeverReplacesTheOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("old.fcs");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    {
        // Only EndData puts the new file in place; destroying the writer before it drops the part
        // and keeps the old content.
        TFCSWrite w(path, "3.2");
        w.BeginData();
        w.WriteData(std::vector<float>{1.f, 2.f});
    } // destroyed before EndData
    EXPECT_EQ(ReadAll(path), QByteArray("old content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"old.fcs"}));
    {
        // A complete save afterwards replaces the file as usual.
        TFCSWrite w(path, "3.2");
        w.WriteData(TEventList(1));
    }
    EXPECT_TRUE(ReadAll(path).startsWith("FCS3.2"));
}

TEST(FcsWriter, AFileThatCannotBeCreatedRaises) {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/folder/x.fcs");
    try {
        // The constructor already fails when the folder is missing; the message starts with the
        // quoted path.
        TFCSWrite w(path, "3.2");
        FAIL() << "no error";
    } catch (const lumora::Error& e) {
        EXPECT_TRUE(e.message().startsWith("Cannot create file \"" + path + "\"."))
            << e.message().toStdString();
    }
}

TEST(FcsWriter, EveryFileNamesItsCytometer) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.fcs"), named = dir.filePath("named.fcs");
    {
        TFCSWrite w(plain, "3.2");
        DeclarePars(w, 1);
        w.WriteData(TEventList(1));
    }
    {
        TFCSWrite w(named, "3.2");
        DeclarePars(w, 1);
        Set_CYT(*w.Text, "Spectro 5L");
        w.WriteData(TEventList(1));
    }
    // Without Set_CYT the writer adds its own $CYT, and a value set by the caller is kept; both
    // readers agree.
    EXPECT_EQ(fcscheck::ReadFcsByLayout(plain).Value("$CYT"), "Lumora");
    EXPECT_EQ(fcscheck::ReadFcsByLayout(named).Value("$CYT"), "Spectro 5L");
    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    const auto npm = fcscheck::ReadFcsWithNpm(QStringList{plain, named});
    EXPECT_EQ(npm[0].Value("$CYT"), "Lumora");
    EXPECT_EQ(npm[1].Value("$CYT"), "Spectro 5L");
}

// A key or value that begins with the delimiter cannot be told from a doubled delimiter: the
// TEXT is then written with another delimiter, and every reader reads each pair as it was.
TEST(FcsWriter, WordsBeginningWithTheDelimiterReadBackExactly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("slashes.fcs");
    TText written;
    TEventList events(2);
    events.Add(std::vector<float>{1.f, 2.f});
    {
        TFCSWrite w(path, "3.2");
        DeclarePars(w, 2);
        w.SetValue("$COM", "/lead");
        w.SetValue("$SLASH", "/");
        // Keys and values start or end with "/", or are just "/", and one value also holds "|".
        w.SetValue("FILENAME", "/home/user/a|b.fcs");
        w.SetValue("/KEY", "v");
        w.SetValue("$P2N", "405nm - 450/50");
        w.SetValue("$LAST", "end/");
        w.WriteData(events);
        written.Assign(w.Text.get());
    }
    const QByteArray bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 257);
    // The delimiter at byte 256 is not "/", since several words begin or end with it.
    EXPECT_NE(bytes[256], '/');
    const fcscheck::FcsContent layout = fcscheck::ReadFcsByLayout(path);
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    ExpectSameText(layout, written, false);
    EXPECT_EQ(layout.Value("$SLASH"), "/");
    EXPECT_EQ(layout.Value("$TOT"), "1");
    EXPECT_EQ(layout.events, (std::vector<std::vector<double>>{{1.0, 2.0}}));
    {
        TFCStream ours(path);
        ASSERT_FALSE(ours.badfile);
        const TText& t = *ours.dataset[0]->Text;
        // Iterating a TText yields key and value pairs; our reader must give back each one
        // unchanged.
        for (const auto& [key, value] : written)
            EXPECT_EQ(t.GetValue(key), value) << key.toStdString();
        EXPECT_EQ(ours.dataset[0]->GetRow(0), (std::vector<float>{1.f, 2.f}));
    }

    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    const fcscheck::FcsContent npm = fcscheck::ReadFcsWithNpm(path);
    ASSERT_TRUE(npm.error.isEmpty()) << npm.error.toStdString();
    ExpectSameText(npm, written, true);
    EXPECT_EQ(npm.events, (std::vector<std::vector<double>>{{1.0, 2.0}}));
}

TEST(FcsWriter, DelimiterChoice) {
    struct Case {
        std::vector<std::pair<QString, QString>> pairs;
        char delim;
    };
    // "/" is kept while it stands at no edge of a key or value, since inside a word it is doubled;
    // otherwise the first candidate occurring nowhere is taken, and when every one occurs, the
    // first standing at no edge.
    const std::vector<Case> cases = {
        {{{"$COM", "a/b"}}, '/'},   // inside a word: doubled, "/" stays
        {{{"$COM", "a//b"}}, '/'},  // two inside a word: still apart from the separators
        {{{"$COM", "/a"}}, '|'},    // at the front of a value
        {{{"/K", "a"}}, '|'},       // at the front of a key
        {{{"$COM", "a/"}}, '|'},    // at the end of a value
        {{{"K/", "a"}}, '|'},       // at the end of a key
        {{{"$COM", "/"}}, '|'},     // the whole value
        {{{"$COM", "/a|b"}}, '\\'}, // "|" occurs: the next candidate
        {{{"$COM", "a/"}, {"$X", "|b"}}, '\\'},
        // Every candidate occurs: the first at no edge of a word ("|" begins one).
        {{{"$COM", "b/"}, {"$X", "|\\!~^;#*&@%+=:?<>`'\"()*,-.:<=>[]_{}"}}, '\\'},
        // Every listed one occurs, and "$" does in the key: the next unused punctuation.
        {{{"$COM", "/a|b\\!~^;#*&@%+=:?<>`'\""}}, '('},
    };
    for (const Case& c : cases) {
        TText t;
        for (const auto& [k, v] : c.pairs)
            t.Add(k, v);
        // The chosen delimiter is also what ToBytes writes first.
        EXPECT_EQ(t.WriteDelimiter(), c.delim) << c.pairs[0].second.toStdString();
        EXPECT_EQ(t.ToBytes().front(), c.delim);
    }
    // With every candidate at the front or the end of some word, the file is refused with the
    // keyword's name.
    struct Refusal {
        QString before, after;
        const char* message;
    };
    for (const Refusal& r :
         {Refusal{"", "x",
                  "The value of the keyword \"$K47\" cannot be written: it begins with "
                  "the delimiter"},
          Refusal{"x", "",
                  "The value of the keyword \"$K47\" cannot be written: it ends with "
                  "the delimiter"}}) {
        // Puts every ASCII punctuation character from 33 to 126 at the front or the end of one
        // value, so no candidate is left; the expected message names $K47, the key holding "/",
        // and which edge blocks it.
        TText all;
        for (char d = 33; d < 127; ++d)
            if (!QChar(d).isLetterOrNumber())
                all.Add(QStringLiteral("$K%1").arg(int(d)), r.before + QChar(d) + r.after);
        EXPECT_EQ(ErrorOf([&] { all.ToBytes(); }), r.message);
    }
}

// Every run of delimiters in a TEXT: one separates, an even run inside a word stands for half
// as many. An odd run of three or more (an escaped delimiter beside a separating one) is split
// differently by different readers.
std::vector<int> DelimiterRuns(const QByteArray& text) {
    // Takes the TEXT's first byte as its delimiter and lists the length of each maximal run of it,
    // the leading one included.
    std::vector<int> runs;
    const char d = text.front();
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        while (j < text.size() && text[j] == d)
            ++j;
        if (j > i)
            runs.push_back(int(j - i));
        // Steps past a run, or one byte when there is none.
        i = std::max(j, i + 1);
    }
    return runs;
}

// A channel whose name begins or ends with "/" reads back as it was, with every parameter after
// it, in our reader, the layout reader and the npm reader, wherever the name stands: in the
// middle of the TEXT or as its last value.
TEST(FcsWriter, ChannelNamesWithTheDelimiterAtAnEdgeReadBackWithEveryParameter) {
    // Edge slashes, an inner slash, an inner pair and a name of two slashes alone; each goes once
    // to $P1N, inside the TEXT, and once to $P3N, giving ten files.
    const QStringList names = {"trail/", "/lead", "mid/dle", "two//in", "//"};
    QTemporaryDir dir;
    QStringList paths;
    std::vector<TText> written;
    for (const QString& name : names) {
        for (const bool last : {false, true}) {
            const QString path = dir.filePath(QStringLiteral("f%1.fcs").arg(paths.size()));
            TFCSWrite w(path, "3.2");
            w.SetValue("$CYT", "Spectro 5L");
            DeclarePars(w, 3);
            // Last: the name is the TEXT's last value.
            w.SetValue(last ? "$P3N" : "$P1N", name);
            TEventList events(3);
            events.Add(std::vector<float>{1.f, 2.f, 3.f});
            w.WriteData(events);
            written.emplace_back();
            written.back().Assign(w.Text.get());
            paths.append(path);
        }
    }
    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    // The npm reader takes all ten paths in one call and returns results in their order.
    const std::vector<fcscheck::FcsContent> npm = fcscheck::ReadFcsWithNpm(paths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const TText& text = written[size_t(i)];
        SCOPED_TRACE(text.GetValue("$P1N").toStdString() + " " +
                     text.GetValue("$P3N").toStdString());
        const QByteArray bytes = ReadAll(paths[i]);
        const fcscheck::FcsContent layout = fcscheck::ReadFcsByLayout(paths[i]);
        ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
        // Runs are counted over the TEXT bytes only, from textStart to the inclusive textEnd.
        for (const int run :
             DelimiterRuns(bytes.mid(layout.textStart, layout.textEnd - layout.textStart + 1)))
            EXPECT_TRUE(run == 1 || run % 2 == 0) << run;
        ExpectSameText(layout, text, false);
        ASSERT_TRUE(npm[size_t(i)].error.isEmpty()) << npm[size_t(i)].error.toStdString();
        ExpectSameText(npm[size_t(i)], text, true);
        EXPECT_EQ(npm[size_t(i)].events, (std::vector<std::vector<double>>{{1.0, 2.0, 3.0}}));
        TFCStream ours(paths[i]);
        ASSERT_FALSE(ours.badfile);
        const TText& read = *ours.dataset[0]->Text;
        for (const auto& [key, value] : text)
            EXPECT_EQ(read.GetValue(key), value) << key.toStdString();
        EXPECT_EQ(ours.dataset[0]->GetRow(0), (std::vector<float>{1.f, 2.f, 3.f}));
    }
}

TEST(FcsWriter, InfiniteMaximaGiveTheLargest64BitRange) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TFCSWrite w(&buffer, "3.2");
    DeclarePars(w, 3);
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity and 9.3e18, both above the largest 64-bit integer, give that integer; minus
    // infinity leaves the 1024 floor.
    w.GetRanges(std::vector<float>{inf, -inf, 9.3e18f});
    w.SetRanges();
    EXPECT_EQ(w.GetValue("$P1R"), "9223372036854775807");
    EXPECT_EQ(w.GetValue("$P2R"), "1024");
    EXPECT_EQ(w.GetValue("$P3R"), "9223372036854775807");
    // With DATATYPE D SetRanges takes the double maxima: 5e18 fits and is written out in full,
    // while infinity and 1e300 are capped.
    w.GetRanges(std::vector<double>{std::numeric_limits<double>::infinity(), 5e18, 1e300});
    w.SetValue("$DATATYPE", "D");
    w.SetRanges();
    EXPECT_EQ(w.GetValue("$P1R"), "9223372036854775807");
    EXPECT_EQ(w.GetValue("$P2R"), "5000000000000000000");
    EXPECT_EQ(w.GetValue("$P3R"), "9223372036854775807");
}

TEST(FcsWriter, ParameterNamesLoseTheirCommas) {
    // Each comma becomes an underscore; other characters, slashes included, stay.
    EXPECT_EQ(TFCSWrite::ParameterName("CD4,PE"), "CD4_PE");
    EXPECT_EQ(TFCSWrite::ParameterName(",a,"), "_a_");
    EXPECT_EQ(TFCSWrite::ParameterName("405nm - 450/50"), "405nm - 450/50");
}

// The writer names every parameter through ParameterName itself: a caller's comma in any $PnN
// (in any case of the key, set before or after BeginData) never reaches the file, and the
// commas of other keywords stay.
TEST(FcsWriter, ACallersCommaInAParameterNameNeverReachesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("commas.fcs");
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TFCSWrite file(path, "3.2");
        TFCSWrite stream(&buffer, "3.2");
        // The same calls go to a file writer and a device writer; $p2n is in lower case and $P3N
        // is set after BeginData, yet both must reach the file without commas.
        for (TFCSWrite* w : {&file, &stream}) {
            DeclarePars(*w, 3);
            w->SetValue("$P1N", "CD4,PE");
            w->SetValue("$COM", "a,b");
            w->SetValue("$p2n", ",x,");
            w->GetRanges(std::vector<float>{1.f, 2.f, 3.f});
            w->SetRanges();
            w->BeginData();
            w->SetValue("$P3N", "late,name");
            w->WriteData(std::vector<float>{1.f, 2.f, 3.f});
            w->EndData(0);
        }
    }
    // The device's bytes are saved to a file so the layout reader checks both outputs the same
    // way.
    const QString bufferPath = dir.filePath("buffer.fcs");
    QFile out(bufferPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(buffer.data());
    out.close();
    for (const QString& p : {path, bufferPath}) {
        SCOPED_TRACE(p.toStdString());
        const fcscheck::FcsContent c = fcscheck::ReadFcsByLayout(p);
        ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(c.Value("$P1N"), "CD4_PE");
        EXPECT_EQ(c.Value("$p2n"), "_x_");
        EXPECT_EQ(c.Value("$P3N"), "late_name");
        // Commas outside $PnN values, in $COM, $P1E and $BYTEORD, are untouched.
        EXPECT_EQ(c.Value("$COM"), "a,b");
        EXPECT_EQ(c.Value("$P1E"), "0,0");
        EXPECT_EQ(c.Value("$BYTEORD"), "1,2,3,4");
        EXPECT_EQ(c.events, (std::vector<std::vector<double>>{{1.0, 2.0, 3.0}}));
    }
}
