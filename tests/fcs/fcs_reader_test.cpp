// Reading FCS files: header and segments, every data type and byte order, versions, chained
// data sets, thinning, logarithmic data, and damaged files that must fail cleanly.
#include "common/error.h"
#include "common/error_log.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_error.h"
#include "fcs/fcs_stream.h"
#include "fcs/fcs_writer.h"
#include "fcs_build.h"
#include "fcs_file_check.h"
#include "gtest_qt.h"
#include "support/error_of.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using fcsbuild::BuildDataSet;
using fcsbuild::Bytes;
using fcsbuild::DataSetSpec;
using fcsbuild::MemoryFile;
using fcsbuild::Pars;
using lumora::fcs::EFCSBadFile;
using lumora::fcs::TDataSet;
using lumora::fcs::TFCStream;
using lumora::fcs::TText;

namespace {

// Opens an in-memory file under the name mem.fcs, with an optional parameter selection, a thinning
// value and a first event number. Damaged files opened this way raise the bad-file error, while
// the path constructor used elsewhere reports badfile instead.
std::unique_ptr<TFCStream> Open(MemoryFile& f, const QStringList& parList = {},
                                int32_t decimate = 0, int32_t firstCell = 0) {
    return std::make_unique<TFCStream>(f.buffer, "mem.fcs", parList, decimate, true,
                                       lumora::common::TOnProgress2{}, firstCell);
}

// Collects one row per sample, in order, so whole event tables can be compared with EXPECT_EQ.
std::vector<std::vector<float>> Events(const TDataSet& ds) {
    std::vector<std::vector<float>> rows;
    for (int k = 0; k < ds.data.SampleCount(); ++k)
        rows.push_back(ds.GetRow(k));
    return rows;
}

// Packs each value into its given number of bits, most significant bit first, filling every byte
// from its top bit down. A zero byte is appended whenever a new byte begins, so the last byte is
// padded with zero bits. Example: {1,10} then {1023,10} gives 0x00, 0x7F, 0xF0.
QByteArray PackBits(const std::vector<std::pair<uint32_t, int>>& values) {
    QByteArray out;
    int bit = 0;
    for (auto [v, bits] : values)
        for (int i = bits - 1; i >= 0; --i) {
            if (bit % 8 == 0)
                out.append('\0');
            if ((v >> i) & 1)
                out[out.size() - 1] = char(uchar(out.back()) | (0x80 >> (bit % 8)));
            ++bit;
        }
    return out;
}

} // namespace

TEST(FcsReader, ReadsWhatOurWriterWrote) {
    QTemporaryDir dir;
    const QString path = dir.filePath("w.fcs");
    {
        // The writer lives in its own block, so it is destroyed, and the file finished, before
        // TFCStream reads it.
        lumora::fcs::TFCSWrite w(path, "3.2");
        w.SetValue("$PAR", "3");
        for (int i = 1; i <= 3; ++i) {
            const QString n = QString::number(i);
            w.SetValue("$P" + n + "B", "32");
            w.SetValue("$P" + n + "E", "0,0");
            w.SetValue("$P" + n + "N", "c" + n);
        }
        // $P2S is the stain of the second parameter. ParName_Stain(1) joins it to $P2N with a
        // blank.
        w.SetValue("$P2S", "CD4 PE");
        lumora::fcs::TEventList events(3);
        events.Add(std::vector<float>{1.5f, 2000.25f, -3.0f});
        // Extreme floats such as 1e-7 and 3.4e38 must come back exactly, because the comparison
        // below is exact equality.
        events.Add(std::vector<float>{0.0f, 1e-7f, 3.4e38f});
        w.WriteData(events);
    }
    TFCStream f(path);
    ASSERT_FALSE(f.badfile);
    ASSERT_EQ(f.Count(), 1);
    EXPECT_EQ(f.Version(0), "3.2");
    EXPECT_EQ(f.ParCount(), 3);
    EXPECT_EQ(f.ParName_Stain(1), "c2 CD4 PE");
    EXPECT_EQ(Events(*f.dataset[0]),
              (std::vector<std::vector<float>>{{1.5f, 2000.25f, -3.0f}, {0.0f, 1e-7f, 3.4e38f}}));
    // Without a first event number, ids count from 0.
    EXPECT_EQ(f.dataset[0]->data.IDs, (std::vector<int32_t>{0, 1}));
}

TEST(FcsReader, EveryDataTypeOurWriterMakes) {
    // The writer's value forms are little-endian; the TEXT states type and widths.
    struct Case {
        const char* name;
        const char* type;
        int bits;
        std::function<void(lumora::fcs::TFCSWrite&)> write;
        std::vector<std::vector<float>> events;
    } cases[] = {
        {"16-bit integers",
         "I",
         16,
         [](auto& w) {
             // Four 16-bit values followed by EndData(2) are read back as two events of two
             // parameters.
             for (uint16_t v : {1u, 65535u, 300u, 0u})
                 w.Write16(v);
             w.EndData(2);
         },
         {{1, 65535}, {300, 0}}},
        {"32-bit integers",
         "I",
         32,
         [](auto& w) {
             // 4000000000 is past the signed 32-bit range. It must come back as 4e9, so the words
             // are taken as unsigned.
             const std::vector<uint32_t> a{7, 4000000000u}, b{0, 12};
             w.WriteData(std::span<const uint32_t>(a));
             w.WriteData(std::span<const uint32_t>(b));
             w.EndData(0);
         },
         {{7, 4e9f}, {0, 12}}},
        {"doubles",
         "D",
         64,
         [](auto& w) {
             const std::vector<double> a{1.5, -2.25}, b{1e30, 0};
             w.WriteData(std::span<const double>(a));
             w.WriteData(std::span<const double>(b));
             w.EndData(0);
         },
         {{1.5f, -2.25f}, {1e30f, 0}}},
        {"floats one by one",
         "F",
         32,
         [](auto& w) {
             for (float v : {0.5f, -1.0f, 3e38f, 1e-7f})
                 w.WriteData(v);
             w.EndData(2);
         },
         {{0.5f, -1.0f}, {3e38f, 1e-7f}}},
    };
    for (const Case& c : cases) {
        QBuffer out;
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        {
            lumora::fcs::TFCSWrite w(&out, "3.1");
            // The TEXT states the type and each parameter's width. Every case shares the same
            // keys.
            w.SetValue("$DATATYPE", c.type);
            w.SetValue("$PAR", "2");
            for (const char* n : {"1", "2"}) {
                w.SetValue(QStringLiteral("$P%1N").arg(n), QStringLiteral("c%1").arg(n));
                w.SetValue(QStringLiteral("$P%1B").arg(n), QString::number(c.bits));
                w.SetValue(QStringLiteral("$P%1E").arg(n), "0,0");
                // A $PnR of 2^32 leaves all 32 bits of a word. A smaller range would mask the
                // values, as the masked cases of the next test show.
                w.SetValue(QStringLiteral("$P%1R").arg(n), "4294967296");
            }
            // BeginData comes after every SetValue and before the case writes its values.
            w.BeginData();
            c.write(w);
        }
        // The writer leaves the buffer at its end, so reading starts again from byte 0.
        out.seek(0);
        TFCStream f(out, "w.fcs");
        ASSERT_EQ(f.Count(), 1) << c.name;
        EXPECT_EQ(Events(*f.dataset[0]), c.events) << c.name;
    }
}

TEST(FcsReader, DataTypesByteOrdersAndVersions) {
    struct Case {
        const char* name;
        QByteArray version;
        QList<std::pair<QByteArray, QByteArray>> pairs;
        QByteArray data;
        std::vector<std::vector<float>> expected;
    };
    // Cases worth tracing. The orders 2,1 and 4,3,2,1 are big-endian. In "I16 big masked", 0xFFFF
    // masked by range 1000 is 1023, and 0x0401 masked by 1024 is 1. The ASCII case splits " 12 7x
    // 1 3" into fields of 3 and 2 characters, and the unreadable "x 1" reads as 0. A NaN float
    // reads as 0. A $PnDATATYPE overrides $DATATYPE for its one parameter.
    const Case cases[] = {
        {"I16 little",
         "3.1",
         Pars("I", "1,2", 2, {{"A", 16}, {"B", 16}}),
         Bytes<uint16_t>({1, 2, 300, 65535}),
         {{1, 2}, {300, 65535}}},
        {"I16 big masked",
         "3.0",
         Pars("I", "2,1", 2, {{"A", 16}, {"B", 16}}, {{"$P1R", "1000"}, {"$P2R", "1024"}}),
         Bytes<uint16_t>({1, 2, 0xFFFF, 0x0401}, true),
         {{1, 2}, {1023, 1}}},
        // Masked by $PnR like every other integer path: 65535 with a range of 1000 is 1023.
        {"I16 little masked",
         "3.1",
         Pars("I", "1,2", 1, {{"A", 16}}, {{"$P1R", "1000"}}),
         Bytes<uint16_t>({0xFFFF}),
         {{1023}}},
        // 66051 = 0x010203; without $PnR the mask keeps 24 bits.
        {"I24 big",
         "3.1",
         Pars("I", "4,3,2,1", 1, {{"A", 24}, {"B", 24}}),
         QByteArray("\x01\x02\x03\x00\x00\x07", 6),
         {{66051, 7}}},
        {"I24 little",
         "3.1",
         Pars("I", "1,2,3,4", 1, {{"A", 24}, {"B", 24}}),
         QByteArray("\x03\x02\x01\x07\x00\x00", 6),
         {{66051, 7}}},
        {"I24 big, three-entry order",
         "3.1",
         Pars("I", "3,2,1", 1, {{"A", 24}}),
         QByteArray("\x01\x02\x03", 3),
         {{66051}}},
        // A list-mode word 0x0200002E with a range of 1024 is 46, whatever the path.
        {"I32 little masked",
         "3.0",
         Pars("I", "1,2,3,4", 2, {{"A", 32}, {"B", 32}}, {{"$P1R", "1024"}, {"$P2R", "1024"}}),
         Bytes<uint32_t>({0x0200002E, 1023, 1024, 0xFFFFFFFF}),
         {{46, 1023}, {0, 1023}}},
        {"I32 big",
         "2.0",
         Pars("I", "4,3,2,1", 1, {{"A", 32}, {"B", 32}}),
         Bytes<uint32_t>({70000, 5}, true),
         {{70000, 5}}},
        {"I8 and I32 mixed widths",
         "3.1",
         Pars("I", "1,2,3,4", 1, {{"A", 8}, {"B", 32}}),
         QByteArray("\x07") + Bytes<uint32_t>({123456}),
         {{7, 123456}}},
        {"I10 packed",
         "3.1",
         Pars("I", "1,2", 3, {{"A", 10}, {"B", 10}}),
         PackBits({{1, 10}, {1023, 10}, {512, 10}, {3, 10}, {9, 10}, {17, 10}}),
         {{1, 1023}, {512, 3}, {9, 17}}},
        {"F little",
         "3.2",
         Pars("F", "1,2,3,4", 2, {{"A", 32}, {"B", 32}}),
         Bytes<float>({1.5f, -2.f, 3.25f, 1e6f}),
         {{1.5f, -2.f}, {3.25f, 1e6f}}},
        {"F big",
         "3.0",
         Pars("F", "4,3,2,1", 1, {{"A", 32}, {"B", 32}}),
         Bytes<float>({1.5f, -2.f}, true),
         {{1.5f, -2.f}}},
        {"D little",
         "3.1",
         Pars("D", "1,2,3,4,5,6,7,8", 1, {{"A", 64}, {"B", 64}}),
         Bytes<double>({0.5, 1e10}),
         {{0.5f, 1e10f}}},
        {"D big",
         "3.1",
         Pars("D", "8,7,6,5,4,3,2,1", 1, {{"A", 64}}),
         Bytes<double>({-7.25}, true),
         {{-7.25f}}},
        {"A fixed width",
         "2.0",
         Pars("A", "1,2,3,4", 2, {{"A", 3}, {"B", 2}}),
         QByteArray(" 12 7x 1 3"),
         {{12, 7}, {0, 3}}},
        {"F not a number",
         "3.1",
         Pars("F", "1,2,3,4", 1, {{"A", 32}}),
         Bytes<float>({std::numeric_limits<float>::quiet_NaN()}),
         {{0}}},
        {"mixed own types",
         "3.2",
         Pars("F", "1,2,3,4", 1, {{"A", 32}, {"B", 16}}, {{"$P2DATATYPE", "I"}}),
         Bytes<float>({2.5f}) + Bytes<uint16_t>({9}),
         {{2.5f, 9}}},
    };
    // Each case is built as one data set. It must read without badfile, report its version and
    // leave no message.
    for (const Case& c : cases) {
        DataSetSpec s;
        s.version = c.version;
        s.pairs = c.pairs;
        s.data = c.data;
        MemoryFile f(BuildDataSet(s));
        auto r = Open(f);
        ASSERT_FALSE(r->badfile) << c.name;
        EXPECT_EQ(r->Version(0), QString(c.version)) << c.name;
        EXPECT_EQ(Events(*r->dataset[0]), c.expected) << c.name;
        EXPECT_TRUE(r->dataset[0]->Messages.isEmpty()) << c.name;
    }
}

TEST(FcsReader, BlankHeaderOffsetsFallBackToTheText) {
    DataSetSpec s;
    s.pairs = Pars("F", "1,2,3,4", 2, {{"A", 32}});
    s.data = Bytes<float>({4.f, 5.f});
    // The header's DATA offsets are left blank, so the reader must take $BEGINDATA and $ENDDATA
    // from the TEXT. The header's DATA start, as read, stays 0.
    s.headerOffsets = false;
    MemoryFile f(BuildDataSet(s));
    auto r = Open(f);
    EXPECT_EQ(r->dataset[0]->Header->bounds[1].start, 0);
    EXPECT_EQ(Events(*r->dataset[0]), (std::vector<std::vector<float>>{{4.f}, {5.f}}));
}

TEST(FcsReader, AcsMagicIsReadAndOtherMagicIsNot) {
    DataSetSpec s;
    s.pairs = Pars("F", "1,2,3,4", 1, {{"A", 32}});
    s.data = Bytes<float>({4.f});
    QByteArray bytes = BuildDataSet(s);
    // Only the three magic bytes change; the rest is a valid data set.
    bytes.replace(0, 3, "ACS");
    MemoryFile acs(bytes);
    EXPECT_FALSE(Open(acs)->badfile);
    bytes.replace(0, 3, "XYZ");
    MemoryFile other(bytes);
    // The error log is set up before the bad open, so its text can be checked, and it is closed
    // afterwards.
    lumora::common::InitErrorLog();
    auto r = Open(other);
    EXPECT_TRUE(r->badfile);
    // A file refused by its magic gets no TEXT at all, and even this form reports badfile without
    // raising.
    EXPECT_EQ(r->dataset[0]->Text, nullptr);
    const QString log = lumora::common::LogLines()->GetText();
    EXPECT_TRUE(log.contains("ERROR: File mem.fcs does not look like FCS file!"))
        << log.toStdString();
    lumora::common::DoneErrorLog();
}

TEST(FcsReader, ChainedDataSets) {
    DataSetSpec a;
    a.version = "3.0";
    a.pairs = Pars("F", "1,2,3,4", 1, {{"A", 32}});
    a.data = Bytes<float>({1.f});
    // Built once with a placeholder $NEXTDATA only to learn the first set's size. It is built
    // again with that size, so the second set starts right after it.
    const qsizetype firstSize = BuildDataSet(a, 1).size();
    DataSetSpec b = a;
    b.data = Bytes<float>({2.f});
    MemoryFile f(BuildDataSet(a, firstSize) + BuildDataSet(b));
    auto r = Open(f);
    ASSERT_EQ(r->Count(), 2);
    EXPECT_EQ(r->dataset[1]->Offset, firstSize);
    EXPECT_EQ(Events(*r->dataset[1]), (std::vector<std::vector<float>>{{2.f}}));
    EXPECT_EQ(r->Version(1), "3.0");
    // An index past the last data set gives an empty version.
    EXPECT_EQ(r->Version(5), "");
    // A $NEXTDATA past the end or onto garbage keeps the data sets read so far.
    MemoryFile past(BuildDataSet(a, 1000000));
    EXPECT_EQ(Open(past)->Count(), 1);
    MemoryFile garbage(BuildDataSet(a, firstSize) + QByteArray(100, 'x'));
    auto g = Open(garbage);
    EXPECT_EQ(g->Count(), 1);
    // Garbage after the first set does not mark the whole file bad.
    EXPECT_FALSE(g->badfile);
}

TEST(FcsReader, ThinningAndNumbering) {
    DataSetSpec s;
    std::initializer_list<float> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    s.pairs = Pars("F", "1,2,3,4", 10, {{"A", 32}});
    s.data = Bytes<float>(ten);
    {
        MemoryFile f(BuildDataSet(s));
        // A first event number of 1 shifts every id by one.
        auto r = Open(f, {}, 0, 1);
        EXPECT_EQ(r->dataset[0]->data.IDs, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
    {
        MemoryFile f(BuildDataSet(s));
        // A thinning value of 2 keeps one event in three: here events 0, 3 and 6, with ids 1, 4
        // and 7.
        auto r = Open(f, {}, 2, 1);
        EXPECT_EQ(r->dataset[0]->data.IDs, (std::vector<int32_t>{1, 4, 7}));
        EXPECT_EQ(Events(*r->dataset[0]), (std::vector<std::vector<float>>{{0}, {3}, {6}}));
    }
    std::vector<float> many(10000);
    for (int i = 0; i < 10000; ++i)
        many[size_t(i)] = float(i);
    s.pairs = Pars("F", "1,2,3,4", 10000, {{"A", 32}});
    // The float vector's memory is copied as is. That matches the stated 1,2,3,4 order on a
    // little-endian host.
    s.data = QByteArray(reinterpret_cast<const char*>(many.data()), 40000);
    MemoryFile f(BuildDataSet(s));
    // A thinning value of -1000 on 10000 events keeps every tenth event, 1000 rows. Ids count from
    // 0, so the last one is 9990.
    auto r = Open(f, {}, -1000, 0);
    const auto rows = Events(*r->dataset[0]);
    ASSERT_EQ(rows.size(), 1000u);
    for (size_t k = 0; k < rows.size(); ++k)
        ASSERT_EQ(rows[k][0], float(k * 10)) << k;
    EXPECT_EQ(r->dataset[0]->data.IDs.back(), 9990);
}

TEST(FcsReader, SelectionDecodesWithTheWidthsOfEveryFileParameter) {
    DataSetSpec s;
    s.pairs = Pars("I", "1,2,3,4", 1, {{"A", 8}, {"B", 32}, {"C", 16}});
    s.data = QByteArray("\x05") + Bytes<uint32_t>({99999}) + Bytes<uint16_t>({7});
    MemoryFile f(BuildDataSet(s));
    // The selection lists C before A, yet the row gives A then C: selected parameters keep the
    // file's order. B's 32 bits still have to be skipped between them.
    auto r = Open(f, {"C", "A"});
    EXPECT_EQ(r->ParCount(), 2);
    EXPECT_EQ(Events(*r->dataset[0]), (std::vector<std::vector<float>>{{5, 7}}));
}

TEST(FcsReader, LogarithmicIntegersBecomeLinear) {
    DataSetSpec s;
    s.pairs = Pars("I", "1,2", 1, {{"A", 16}}, {{"$P1R", "1024"}});
    // The pair at position 7 becomes $P1E 4,1: four decades with an offset of 1.
    s.pairs.replace(7, {"$P1E", "4,1"});
    s.data = Bytes<uint16_t>({512});
    MemoryFile f(BuildDataSet(s));
    auto r = Open(f);
    const TDataSet& ds = *r->dataset[0];
    // With range 1024, the value is 1 × 10^(4 × 512 / 1024) = 10^2 = 100.
    EXPECT_FLOAT_EQ(Events(ds)[0][0], 100.f);
    // After conversion the TEXT reads as linear ($P1E 0.0,0.0), and $P1D records the logarithmic
    // scale.
    EXPECT_EQ(ds.Text->GetValue("$P1E"), "0.0,0.0");
    EXPECT_EQ(ds.Text->GetValue("$P1D"), "Logarithmic,4,0.1");
    EXPECT_TRUE(ds.logpar[0]);
}

// The PRISM parameter keeps its low six bits, also when a selection leaves it at another
// index than in the file (the values are decoded in the file's numbering).
TEST(FcsReader, PrismIsMaskedAfterASelection) {
    DataSetSpec s;
    // Byte order 2,1: every value goes through the single-value decoder.
    s.pairs = Pars("I", "2,1", 1, {{"A", 16}, {"PRISM", 16}, {"C", 16}},
                   {{"$P1R", "65536"}, {"$P2R", "65536"}, {"$P3R", "65536"}});
    // 0x1FF has bits above the low six, and masked it is 63. The range 65536 alone would keep it
    // whole, so the 63 comes from the PRISM rule.
    s.data = Bytes<uint16_t>({1000, 0x1FF, 7}, true);
    MemoryFile all(BuildDataSet(s));
    EXPECT_EQ(Events(*Open(all)->dataset[0]), (std::vector<std::vector<float>>{{1000, 63, 7}}));
    MemoryFile some(BuildDataSet(s));
    auto r = Open(some, {"PRISM", "C"});
    // After the selection, PRISM is the first parameter, so its index is 0.
    EXPECT_EQ(r->dataset[0]->Text->prizmpar, 0);
    EXPECT_EQ(Events(*r->dataset[0]), (std::vector<std::vector<float>>{{63, 7}}));
    MemoryFile others(BuildDataSet(s));
    // Without PRISM in the selection, A keeps 1000: only the PRISM parameter is cut to six bits.
    EXPECT_EQ(Events(*Open(others, {"A", "C"})->dataset[0]),
              (std::vector<std::vector<float>>{{1000, 7}}));
}

TEST(FcsReader, TimeStepAndTimeParameter) {
    DataSetSpec s;
    s.pairs = Pars("F", "1,2,3,4", 1, {{"FSC", 32}, {"Time", 32}}, {{"$TIMESTEP", "0.5"}});
    s.data = Bytes<float>({3.f, 8.f});
    MemoryFile f(BuildDataSet(s));
    auto r = Open(f);
    // The Time value 8, times the $TIMESTEP 0.5, reads as 4. FSC is unchanged.
    EXPECT_EQ(Events(*r->dataset[0]), (std::vector<std::vector<float>>{{3.f, 4.f}}));
    EXPECT_EQ(r->dataset[0]->TimePar(), 1);
    EXPECT_FALSE(r->dataset[0]->logpar[1]);
}

TEST(FcsReader, ReadUBWalksBitsAcrossBytes) {
    // 0xB4 0x80 is 10110100 10000000. Three-bit reads give 101 = 5, then 101 = 5, then the last
    // two bits of the first byte with the first bit of the second, 001 = 1.
    MemoryFile f(QByteArray("\xB4\x80", 2));
    // Not an FCS file, but the primitives work on any stream.
    TFCStream s(f.buffer, "x");
    s.SetPosition(0);
    EXPECT_EQ(s.ReadUB(3), 5u);
    EXPECT_EQ(s.ReadUB(3), 5u);
    EXPECT_EQ(s.ReadUB(3), 1u);
    s.SetPosition(0);
    // ReadInt(0) gives 0.
    EXPECT_EQ(s.ReadInt(0), 0);
}

TEST(FcsReader, DamagedFilesFailCleanly) {
    DataSetSpec s;
    s.pairs = Pars("F", "1,2,3,4", 2, {{"A", 32}, {"B", 32}});
    s.data = Bytes<float>({1, 2, 3, 4});
    s.analysis = "ANALYSIS";
    const QByteArray good = BuildDataSet(s);
    const qsizetype textStart = 58;
    // The DATA start is found from the bytes of the first float, 1.
    const qsizetype dataStart = good.indexOf(Bytes<float>({1}));
    const qsizetype analysisStart = good.size() - 8;

    // Cut at every length: at the header, TEXT, DATA and ANALYSIS boundaries and between them.
    ASSERT_EQ(good.mid(textStart, 1), "/");
    ASSERT_EQ(good.mid(analysisStart), "ANALYSIS");
    std::vector<std::pair<std::string, QByteArray>> damaged;
    // A file cut inside its header or TEXT is damaged; one cut inside DATA keeps the events
    // before the cut (FcsReader.EventsThatEndEarlyKeepWhatWasRead).
    for (qsizetype cut = 3; cut < dataStart; ++cut)
        damaged.push_back({"truncated at " + std::to_string(cut), good.left(cut)});
    // Replaces one of the header's 8-character offset fields, right-justified with blanks. Fields
    // 0 and 1 are the TEXT start and end, 2 and 3 the DATA, 4 and 5 the ANALYSIS.
    auto header = [&](int field, const QByteArray& value) {
        QByteArray b = good;
        b.replace(10 + field * 8, 8, value.rightJustified(8, ' '));
        return b;
    };
    // Each of these values breaks a rule for the TEXT segment: past the file, negative, inside the
    // 58-byte header, ending before it starts, or not a number.
    damaged.push_back({"text end past the file", header(1, "99999999")});
    damaged.push_back({"text start negative", header(0, "-5")});
    damaged.push_back({"text start in header", header(0, "10")});
    damaged.push_back({"text end before start", header(1, "57")});
    damaged.push_back({"header field not a number", header(2, "12x")});
    // Replaces the values of keys already in the pairs. A key that is not present is not added.
    auto withPairs = [&](QList<std::pair<QByteArray, QByteArray>> extra) {
        DataSetSpec d = s;
        for (const auto& [k, v] : extra)
            for (auto& p : d.pairs)
                if (p.first == k)
                    p.second = v;
        return BuildDataSet(d);
    };
    // A $TOT past the 32-bit range and a parameter count of two billion must both be refused as
    // bad files.
    damaged.push_back({"count beyond Int32", withPairs({{"$TOT", "99999999999999"}})});
    damaged.push_back({"huge parameter count", withPairs({{"$PAR", "2000000000"}})});
    // Blank header offsets leave DATA to $BEGINDATA / $ENDDATA: damage there counts the same.
    auto textOffset = [&](const QByteArray& key, long long value) {
        // header(2, "") blanks the DATA start field, and the DATA end field is blanked here, so
        // DATA comes from the TEXT. The 10 bytes after "/key/" (the key plus two delimiters) then
        // take the new value, with negative numbers right-justified by hand.
        QByteArray b = header(2, "").replace(10 + 3 * 8, 8, QByteArray(8, ' '));
        const qsizetype at = b.indexOf("/" + key + "/") + key.size() + 2;
        b.replace(at, 10,
                  value < 0 ? QByteArray::number(value).rightJustified(10, ' ')
                            : fcsbuild::Padded(value));
        return b;
    };
    damaged.push_back({"blank header, $ENDDATA past the file", textOffset("$ENDDATA", 99999999)});
    damaged.push_back({"blank header, $BEGINDATA in the text", textOffset("$BEGINDATA", 60)});
    damaged.push_back({"blank header, $BEGINDATA in the header", textOffset("$BEGINDATA", 20)});
    damaged.push_back({"blank header, $BEGINDATA negative", textOffset("$BEGINDATA", -100)});
    damaged.push_back(
        {"blank header, $ENDDATA before $BEGINDATA", textOffset("$ENDDATA", dataStart - 5)});
    damaged.push_back(
        {"blank header, DATA over ANALYSIS", textOffset("$ENDDATA", analysisStart + 3)});
    // With both the header and the TEXT giving a DATA start of 0, no valid place for the data
    // remains.
    damaged.push_back({"zero header and text offsets", textOffset("$BEGINDATA", 0)});

    // Every damaged file that still says FCS raises the bad-file error with a reason.
    for (const auto& [name, bytes] : damaged) {
        MemoryFile f(bytes);
        try {
            // A read that returns, or that raises any other lumora error, is a failure.
            Open(f);
            ADD_FAILURE() << name << ": read without error";
        } catch (const EFCSBadFile& e) {
            EXPECT_FALSE(e.message().isEmpty()) << name;
        } catch (const lumora::Error& e) {
            ADD_FAILURE() << name << ": not a bad-file error: " << e.message().toStdString();
        }
    }
    // Fewer bytes than the magic: not an FCS file.
    for (qsizetype cut : {0, 1, 2}) {
        MemoryFile f(good.left(cut));
        // Shorter than the three magic bytes: reported as badfile, not raised.
        EXPECT_TRUE(Open(f)->badfile) << cut;
    }
    // The file form never raises; it reports badfile.
    QTemporaryDir dir;
    for (const auto& [name, bytes] : damaged) {
        const QString path = dir.filePath("bad.fcs");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // The path constructor, given the same bytes, reports badfile and raises nothing, and so
        // does a file that does not exist.
        EXPECT_TRUE(TFCStream(path).badfile) << name;
    }
    EXPECT_TRUE(TFCStream(dir.filePath("missing.fcs")).badfile);

    // Header offsets that disagree with the TEXT's: the data are where the TEXT says.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, QByteArray>>{
             {"data end past the file", header(3, "9999999")},
             {"data overlaps text", header(2, "60")},
             {"analysis past the file", header(5, "9999999")},
             {"analysis overlaps data", header(4, QByteArray::number(dataStart))},
             // Float data are 32-bit values whatever $PnB says.
             {"huge bit width", withPairs({{"$P1B", "2000000000"}})}}) {
        // The TEXT's offsets win over header ones that point past the file or into another
        // segment. A float parameter's $PnB is not used for decoding. So all four values come
        // back, with no message.
        MemoryFile f(bytes);
        auto r = Open(f);
        EXPECT_EQ(Events(*r->dataset[0]), (std::vector<std::vector<float>>{{1, 2}, {3, 4}}))
            << name;
        EXPECT_TRUE(r->dataset[0]->Messages.isEmpty()) << name;
    }
    // Fewer events than $TOT states: those there are read, and the reader says the file is bad.
    for (const auto& [name, bytes, kept] : std::vector<std::tuple<std::string, QByteArray, size_t>>{
             {"more events than bytes", withPairs({{"$TOT", "3"}}), 2},
             {"huge event count", withPairs({{"$TOT", "2147483647"}}), 2},
             {"blank header, DATA too short", textOffset("$ENDDATA", dataStart + 10), 1}}) {
        // A $TOT of 3 or of 2147483647 over 16 DATA bytes keeps the two whole events. A DATA
        // segment of 11 bytes keeps one 8-byte event. Each of them gets the message "Bad FCS
        // File".
        MemoryFile f(bytes);
        auto r = Open(f);
        const TDataSet& ds = *r->dataset[0];
        const std::vector<std::vector<float>> both{{1, 2}, {3, 4}};
        EXPECT_EQ(Events(ds), std::vector<std::vector<float>>(both.begin(), both.begin() + kept))
            << name;
        EXPECT_EQ(ds.EventCount(), int(kept)) << name;
        EXPECT_EQ(ds.Messages, QStringList{"Bad FCS File"}) << name;
    }

    // Not damage: a header DATA start of 0 or below takes $BEGINDATA, and a list-mode $TOT of 0
    // or below counts the events the DATA segment holds.
    MemoryFile negativeStart(header(2, "-1"));
    // header(2, "-1") falls back to $BEGINDATA, so both events are found.
    EXPECT_EQ(Open(negativeStart)->dataset[0]->EventCount(), 2);
    // With $TOT -5, the 16 DATA bytes at 8 per event count as 2 events.
    MemoryFile negativeTot(withPairs({{"$TOT", "-5"}}));
    EXPECT_EQ(Events(*Open(negativeTot)->dataset[0]),
              (std::vector<std::vector<float>>{{1, 2}, {3, 4}}));
}

TEST(FcsReader, EventsThatEndEarlyKeepWhatWasRead) {
    // Three events of two parameters, 8 bytes each, in every decoding path: whole-byte floats
    // and integers (one block read), packed integers (bit by bit) and thinning (event by event).
    struct Case {
        const char* name;
        QList<std::pair<QByteArray, QByteArray>> pairs;
        QByteArray data;
        int32_t decimate;
        std::vector<std::vector<float>> all;
    };
    const Case cases[] = {
        {"floats",
         Pars("F", "1,2,3,4", 3, {{"A", 32}, {"B", 32}}),
         Bytes<float>({1, 2, 3, 4, 5, 6}),
         0,
         {{1, 2}, {3, 4}, {5, 6}}},
        {"integers",
         Pars("I", "4,3,2,1", 3, {{"A", 32}, {"B", 32}}),
         Bytes<uint32_t>({1, 2, 3, 4, 5, 6}, true),
         0,
         {{1, 2}, {3, 4}, {5, 6}}},
        {"packed integers",
         Pars("I", "1,2", 3, {{"A", 12}, {"B", 12}}),
         PackBits({{1, 12}, {2, 12}, {3, 12}, {4, 12}, {5, 12}, {6, 12}}),
         0,
         {{1, 2}, {3, 4}, {5, 6}}},
        {"thinned floats",
         Pars("F", "1,2,3,4", 3, {{"A", 32}, {"B", 32}}),
         Bytes<float>({1, 2, 3, 4, 5, 6}),
         -3,
         {{1, 2}, {3, 4}, {5, 6}}},
    };
    for (const Case& c : cases) {
        DataSetSpec s;
        s.pairs = c.pairs;
        s.data = c.data;
        const QByteArray whole = BuildDataSet(s);
        // Bytes per event: 8 for the whole-byte cases, and 3 for the packed 12-bit pairs (72 bits
        // in 9 bytes), so every cut leaves a known number of whole events.
        const qsizetype eventBytes = c.data.size() / 3;
        // Every cut, from nothing up to the whole DATA segment, is tried one byte at a time from
        // the end.
        for (qsizetype missing = 0; missing <= c.data.size(); ++missing) {
            const std::string what =
                std::string(c.name) + ", " + std::to_string(missing) + " bytes missing";
            MemoryFile f(whole.left(whole.size() - missing));
            auto r = Open(f, {}, c.decimate);
            // Missing DATA bytes never set badfile, unlike a cut inside the header or TEXT.
            ASSERT_FALSE(r->badfile) << what;
            const TDataSet& ds = *r->dataset[0];
            // Only whole events survive: with 24 float bytes and 5 missing, 19 / 8 = 2 events are
            // kept.
            const size_t kept = size_t((c.data.size() - missing) / eventBytes);
            const std::vector<std::vector<float>> expected(c.all.begin(), c.all.begin() + kept);
            EXPECT_EQ(Events(ds), expected) << what;
            EXPECT_EQ(ds.EventCount(), int(kept)) << what;
            EXPECT_EQ(ds.data.IDs.size(), kept) << what;
            // Any missing byte adds the message, even when the cut leaves only whole events.
            EXPECT_EQ(ds.Messages, missing == 0 ? QStringList() : QStringList{"Bad FCS File"})
                << what;
        }
    }
}

TEST(FcsReader, SaveAsMovesTheDataPastAGrownText) {
    DataSetSpec s;
    s.pairs = Pars("F", "1,2,3,4", 2, {{"A", 32}});
    s.data = Bytes<float>({1.5f, 2.5f});
    s.analysis = "NOTES";
    const QByteArray original = BuildDataSet(s);
    MemoryFile f(original);
    auto r = Open(f);
    // The DATA start before the change; the copy must put it 13 bytes later.
    const int64_t dataStart = r->dataset[0]->DataStart();
    r->dataset[0]->Text->SetValue("$COM", "0123456"); // 4 + 7 + 2 delimiters: 13 bytes more
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.fcs");
    r->SaveAs(path);

    TFCStream saved(path);
    ASSERT_FALSE(saved.badfile);
    const TDataSet& ds = *saved.dataset[0];
    // Both the header's DATA start and $BEGINDATA move by the 13 bytes the TEXT grew.
    EXPECT_EQ(ds.Header->bounds[1].start, dataStart + 13);
    EXPECT_EQ(ds.Text->GetValue("$BEGINDATA").toLongLong(), dataStart + 13);
    EXPECT_EQ(ds.Text->GetValue("$COM"), "0123456");
    EXPECT_EQ(Events(ds), (std::vector<std::vector<float>>{{1.5f}, {2.5f}}));
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray bytes = back.readAll();
    // The ANALYSIS segment moves too and keeps its bytes.
    EXPECT_EQ(bytes.mid(ds.AnalysisStart(), 5), "NOTES");
    // The first 18 bytes, the version and the TEXT start field, are unchanged.
    EXPECT_EQ(bytes.left(18), original.left(18));
}

TEST(FcsReader, SaveAsKeepsAChainWhole) {
    DataSetSpec a;
    a.pairs = Pars("F", "1,2,3,4", 1, {{"A", 32}});
    a.data = Bytes<float>({1.f});
    // The first set's size, learned with a placeholder $NEXTDATA, places the second set right
    // after it.
    const qsizetype firstSize = BuildDataSet(a, 1).size();
    DataSetSpec b = a;
    b.version = "3.2";
    b.data = Bytes<float>({2.f});
    const QByteArray original = BuildDataSet(a, firstSize) + BuildDataSet(b);
    MemoryFile f(original);
    QTemporaryDir dir;
    const QString path = dir.filePath("chain.fcs");
    Open(f)->SaveAs(path);
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // The copy is the source byte for byte, but for the cytometer that FCS 3.2 requires.
    DataSetSpec named = b;
    named.pairs.append(std::pair<QByteArray, QByteArray>("$CYT", "Lumora"));
    // Only the second set, an FCS 3.2 one, gains $CYT. The first set, its $NEXTDATA included, is
    // the source byte for byte.
    EXPECT_EQ(back.readAll(), BuildDataSet(a, firstSize) + BuildDataSet(named));
}

// A copy keeps the source's TEXT bytes and so its delimiter: a keyword set since reading whose
// key or value begins or ends with the delimiter cannot be written unambiguously (its doubled
// byte would stand beside a separating one). The save is refused with the keyword's name and
// leaves no file.
TEST(FcsReader, SaveAsRefusesAWordWithTheDelimiterAtAnEdge) {
    struct Case {
        QString key, value;
        const char* message;
    };
    for (const Case& c :
         {Case{"$COM", "note/",
               "The value of the keyword \"$COM\" cannot be written: it ends with the delimiter"},
          Case{"$COM", "/note",
               "The value of the keyword \"$COM\" cannot be written: it begins with the "
               "delimiter"},
          Case{"$OP/", "me",
               "The keyword \"$OP/\" cannot be written: it ends with the delimiter"}}) {
        SCOPED_TRACE(c.message);
        DataSetSpec s;
        s.pairs = Pars("F", "1,2,3,4", 1, {{"A", 32}});
        s.data = Bytes<float>({1.5f});
        MemoryFile f(BuildDataSet(s));
        auto r = Open(f);
        // The built set's delimiter is "/", so each key or value here has it at an edge.
        r->dataset[0]->Text->SetValue(c.key, c.value);
        QTemporaryDir dir;
        EXPECT_EQ(lumora::support::ErrorOf([&] { r->SaveAs(dir.filePath("copy.fcs")); }),
                  c.message);
        // No file of any kind may remain, hidden ones included.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

namespace {

QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_TRUE needs a void function. The file is closed when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every data set of a file read whole: its events.
std::vector<std::vector<std::vector<float>>> AllEvents(const QString& path) {
    // Reads through the path constructor, with no selection and no thinning.
    TFCStream r(path);
    std::vector<std::vector<std::vector<float>>> all;
    for (const auto& ds : r.dataset)
        all.push_back(Events(*ds));
    return all;
}

} // namespace

// A copy holds the source's DATA bytes, so it keeps the TEXT that describes them: logarithmic
// parameters with their real $PnE, every parameter and every event, whatever the reader that
// made the copy selected, thinned or converted.
TEST(FcsReader, SaveAsWritesTheTextOfTheCopiedData) {
    DataSetSpec s;
    s.version = "3.2";
    s.pairs = Pars("I", "1,2", 3, {{"A", 16}, {"B", 16}}, {{"$P1R", "1024"}, {"$P2R", "1024"}});
    // The pair at position 7 becomes $P1E 4,0.1024: four decades with an offset of 0.1024.
    s.pairs.replace(7, {"$P1E", "4,0.1024"});
    s.data = Bytes<uint16_t>({512, 7, 256, 8, 0, 9});
    QTemporaryDir dir;
    const QString source = dir.filePath("source.fcs"), copy = dir.filePath("copy.fcs");
    WriteFileBytes(source, BuildDataSet(s));
    {
        // 0.1024 * 10^(4 * v / 1024): 10.24, 1.024, 0.1024.
        const auto read = AllEvents(source);
        ASSERT_EQ(read.size(), 1u);
        ASSERT_EQ(read[0].size(), 3u);
        EXPECT_NEAR(read[0][0][0], 10.24, 1e-5);
        EXPECT_NEAR(read[0][1][0], 1.024, 1e-6);
        EXPECT_NEAR(read[0][2][0], 0.1024, 1e-7);
    }
    {
        // This reader selects only A and passes a thinning value of 1, so what it holds differs
        // from the source; the copy must not differ.
        TFCStream r(source, {"A"}, 1);
        ASSERT_FALSE(r.badfile);
        ASSERT_EQ(r.ParCount(), 1);
        // As read, $P1E is already linear, yet the copy's TEXT must still carry 4,0.1024 for its
        // raw DATA.
        EXPECT_EQ(r.dataset[0]->Text->GetValue("$P1E"), "0.0,0.0");
        r.dataset[0]->Text->SetValue("$OP", "me");
        r.SaveAs(copy);
    }
    TFCStream back(copy);
    ASSERT_FALSE(back.badfile);
    const TText& t = *back.dataset[0]->Text;
    // The copy's own TEXT keeps the logarithmic $PnE (the reader converts again on reading).
    EXPECT_TRUE(ReadFileBytes(copy).contains("/$P1E/4,0.1024/"));
    // Reading the copy converts again, so its parsed $P1E is linear, like the source's.
    EXPECT_EQ(t.GetValue("$P1E"), "0.0,0.0");
    // Both parameters and all three events of the source stay described despite the selection. $OP
    // is the edit, and $CYT is added for FCS 3.2.
    EXPECT_EQ(t.GetValue("$PAR"), "2");
    EXPECT_EQ(t.GetValue("$TOT"), "3");
    EXPECT_EQ(t.GetValue("$OP"), "me");
    EXPECT_EQ(t.GetValue("$CYT"), "Lumora");
    EXPECT_EQ(AllEvents(copy), AllEvents(source));

    // The npm reader must be present: without it this fails rather than being skipped.
    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    const auto npm = fcscheck::ReadFcsWithNpm(QStringList{source, copy});
    ASSERT_TRUE(npm[0].error.isEmpty()) << npm[0].error.toStdString();
    ASSERT_TRUE(npm[1].error.isEmpty()) << npm[1].error.toStdString();
    EXPECT_EQ(npm[1].Value("$P1E"), "4,0.1024");
    EXPECT_FALSE(npm[0].events.empty());
    // An outside reader sees the same events in the source and the copy, plus the raw $P1E, so the
    // DATA bytes were copied unchanged.
    EXPECT_EQ(npm[1].events, npm[0].events);
}

// Two data sets with padding between them, the first one's TEXT grown past its data: the copy
// packs them, moves the first one's DATA and points $NEXTDATA at the second.
TEST(FcsReader, SaveAsRepacksAChainWithGrownTextAndPadding) {
    DataSetSpec a;
    a.pairs = Pars("F", "1,2,3,4", 2, {{"A", 32}, {"B", 32}});
    a.data = Bytes<float>({1.f, 2.f, 3.f, 4.f});
    a.analysis = "NOTES";
    // The size of the first set, learned with a placeholder $NEXTDATA.
    const qsizetype firstSize = BuildDataSet(a, 1).size();
    DataSetSpec b;
    b.pairs = Pars("I", "2,1", 1, {{"C", 16}}, {{"$P1R", "65536"}});
    b.data = Bytes<uint16_t>({300}, true);
    const QByteArray padding(100, ' ');
    QTemporaryDir dir;
    const QString source = dir.filePath("chain.fcs"), copy = dir.filePath("copy.fcs");
    // The first set's $NEXTDATA skips the 100 blanks of padding before the second set.
    WriteFileBytes(source, BuildDataSet(a, firstSize + padding.size()) + padding + BuildDataSet(b));
    {
        TFCStream r(source);
        ASSERT_EQ(r.Count(), 2);
        // 300 characters of $COM push the first set's TEXT past where its DATA began.
        r.dataset[0]->Text->SetValue("$COM", QString(300, 'c'));
        r.SaveAs(copy);
    }
    const QByteArray bytes = ReadFileBytes(copy);
    TFCStream back(copy);
    ASSERT_EQ(back.Count(), 2);
    const TDataSet& first = *back.dataset[0];
    const TDataSet& second = *back.dataset[1];
    EXPECT_EQ(first.Text->GetValue("$COM"), QString(300, 'c'));
    // The first set's DATA now starts after its TEXT ends, and the header offset agrees.
    EXPECT_GT(first.DataStart(), first.Header->bounds[0].stop);
    EXPECT_EQ(first.Header->bounds[1].start, first.DataStart());
    EXPECT_EQ(bytes.mid(first.AnalysisStart(), 5), "NOTES");
    // The padding is gone: the first set's $NEXTDATA points right after its ANALYSIS, where the
    // second set starts, and the second set's 0 ends the chain.
    EXPECT_EQ(first.OffsetToNextDataSet(), first.AnalysisStop() + 1);
    EXPECT_EQ(second.Offset, first.AnalysisStop() + 1);
    EXPECT_EQ(second.OffsetToNextDataSet(), 0);
    EXPECT_EQ(Events(first), (std::vector<std::vector<float>>{{1.f, 2.f}, {3.f, 4.f}}));
    EXPECT_EQ(Events(second), (std::vector<std::vector<float>>{{300.f}}));
    // The file ends with the second set's DATA, whose positions count from that set's own offset.
    EXPECT_EQ(bytes.size(), second.Offset + second.DataStop() + 1);

    // The first data set as a reader of the standard's layout sees it.
    const QString firstOnly = dir.filePath("first.fcs");
    // Only the first set, with its ANALYSIS, is kept, so the layout reader sees it alone.
    WriteFileBytes(firstOnly, bytes.left(second.Offset));
    const fcscheck::FcsContent c = fcscheck::ReadFcsByLayout(firstOnly);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    EXPECT_EQ(c.events, (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(c.Value("$NEXTDATA").toLongLong(), second.Offset);
}

TEST(FcsReader, SecondDataSetOfAListModeFileIsMaskedByItsRange) {
    // A float data set, then 32-bit list-mode words whose high bits are not part of the value.
    DataSetSpec a;
    a.pairs = Pars("F", "1,2,3,4", 1, {{"A", 32}});
    a.data = Bytes<float>({1.f});
    const qsizetype firstSize = BuildDataSet(a, 1).size();
    DataSetSpec b;
    b.pairs =
        Pars("I", "1,2,3,4", 2, {{"FSC", 32}, {"SSC", 32}}, {{"$P1R", "1024"}, {"$P2R", "262144"}});
    b.data = Bytes<uint32_t>({0x0200002E, 0x00040005, 0x8000FFFF, 262143});
    MemoryFile f(BuildDataSet(a, firstSize) + BuildDataSet(b));
    auto r = Open(f);
    ASSERT_EQ(r->Count(), 2);
    // 0x0200002E & 1023 = 46; 0x00040005 & 262143 = 5; 0x8000FFFF & 1023 = 1023.
    EXPECT_EQ(Events(*r->dataset[1]), (std::vector<std::vector<float>>{{46, 5}, {1023, 262143}}));
    EXPECT_EQ(Events(*r->dataset[0]), (std::vector<std::vector<float>>{{1}}));
}

TEST(FcsReader, KeywordsInAnyCase) {
    // Every keyword of the standard written in lower case, one in mixed case.
    DataSetSpec s;
    // Every key is lowered except $TimeStep, which stays in mixed case.
    for (auto [key, value] : Pars("F", "1,2,3,4", 2, {{"FSC-A", 32}, {"SSC-A", 32}},
                                  {{"$P2S", "CD4"}, {"$TimeStep", "0.5"}}))
        s.pairs.append(
            std::pair<QByteArray, QByteArray>(key == "$TimeStep" ? key : key.toLower(), value));
    s.data = Bytes<float>({1.f, 2.f, 3.f, 4.f});
    QByteArray bytes = BuildDataSet(s);
    // The builder writes the offset keywords itself, so they are lowered in the finished bytes.
    for (const char* key : {"$BEGINDATA", "$ENDDATA", "$BEGINANALYSIS", "$ENDANALYSIS"})
        bytes.replace(QByteArray("/") + key + "/",
                      QByteArray("/") + QByteArray(key).toLower() + "/");
    ASSERT_TRUE(bytes.contains("/$p1n/FSC-A/"));
    MemoryFile f(bytes);
    auto r = Open(f);
    ASSERT_EQ(r->Count(), 1);
    const TDataSet& ds = *r->dataset[0];
    EXPECT_EQ(r->ParName(0), "FSC-A");
    // The lower-case $p2n and $p2s are found as standard keywords, and the mixed-case $TimeStep is
    // stored as $TIMESTEP.
    EXPECT_EQ(r->ParName_Stain(1), "SSC-A CD4");
    EXPECT_EQ(ds.Text->GetValue("$TIMESTEP"), "0.5");
    EXPECT_EQ(Events(ds), (std::vector<std::vector<float>>{{1, 2}, {3, 4}}));
    // Keywords outside the standard keep their spelling.
    DataSetSpec v = s;
    // #P1Label is not a standard keyword, so its spelling is kept.
    v.pairs.append(std::pair<QByteArray, QByteArray>("#P1Label", "forward"));
    MemoryFile g(BuildDataSet(v));
    EXPECT_EQ(Open(g)->dataset[0]->Text->GetValue("#P1Label"), "forward");
}

TEST(FcsReader, HeaderOffsetsThatDisagreeWithTheTextReadTheText) {
    DataSetSpec s;
    s.pairs = Pars("I", "1,2", 3, {{"A", 16}, {"B", 16}});
    s.data = Bytes<uint16_t>({1, 2, 3, 4, 5, 6});
    const QByteArray good = BuildDataSet(s);
    // DATA is the last segment here: 12 bytes (3 events × 2 parameters × 2 bytes) ending on the
    // last byte.
    const long long dataStart = good.size() - s.data.size();
    const long long dataEnd = good.size() - 1;
    auto withHeaderData = [&](long long start, long long end) {
        QByteArray b = good;
        // Bytes 26 to 41 hold the header's DATA start and end, 8 characters each.
        b.replace(26, 16, fcsbuild::Field8(start) + fcsbuild::Field8(end));
        return b;
    };
    const std::vector<std::vector<float>> all{{1, 2}, {3, 4}, {5, 6}};
    // Each header pair is off by one or two bytes, or starts inside the TEXT. The reader uses the
    // TEXT's offsets and reports nothing.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, QByteArray>>{
             {"end one past the file", withHeaderData(dataStart, dataEnd + 1)},
             {"both one byte on", withHeaderData(dataStart + 1, dataEnd + 1)},
             {"start inside the TEXT", withHeaderData(dataStart - 8, dataEnd)},
             {"a segment two bytes short", withHeaderData(dataStart + 2, dataEnd)}}) {
        MemoryFile f(bytes);
        auto r = Open(f);
        ASSERT_FALSE(r->badfile) << name;
        EXPECT_EQ(r->dataset[0]->DataStart(), dataStart) << name;
        EXPECT_EQ(Events(*r->dataset[0]), all) << name;
        EXPECT_TRUE(r->dataset[0]->Messages.isEmpty()) << name;
    }
    // TEXT offsets that cannot be right leave the header's in charge.
    QByteArray wrongText = good;
    const qsizetype at = wrongText.indexOf("/$ENDDATA/") + 10;
    // A $ENDDATA 50 bytes past the file cannot be right, so the header's correct offsets are used.
    wrongText.replace(at, 10, fcsbuild::Padded(dataEnd + 50));
    MemoryFile f(wrongText);
    EXPECT_EQ(Events(*Open(f)->dataset[0]), all);
}

TEST(FcsReader, TheNpmReaderSeesTheRawWordsOfTheMaskedFixture) {
    const QString missing = fcscheck::NpmReaderMissing();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    // 16-bit words with $PnR 1024: the outside reader gives the stored words (it applies no
    // range), which shows the fixture holds 65535 and 5; our reader masks them to 10 bits.
    DataSetSpec s;
    s.pairs = Pars("I", "1,2", 2, {{"A", 16}}, {{"$P1R", "1024"}});
    s.data = Bytes<uint16_t>({65535, 5});
    const QByteArray bytes = BuildDataSet(s);
    QTemporaryDir dir;
    const QString path = dir.filePath("masked.fcs");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // The single-path form runs node once, for this one file.
    const fcscheck::FcsContent c = fcscheck::ReadFcsWithNpm(path);
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    EXPECT_EQ(c.Value("$P1R"), "1024");
    EXPECT_EQ(c.events, (std::vector<std::vector<double>>{{65535}, {5}}));
    TFCStream f(path);
    ASSERT_FALSE(f.badfile);
    // 0xFFFF masked by range 1024 is 1023. 5 is below the range and stays unchanged.
    EXPECT_EQ(Events(*f.dataset[0]), (std::vector<std::vector<float>>{{1023}, {5}}));
}
