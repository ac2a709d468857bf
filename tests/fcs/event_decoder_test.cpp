// The block decoder against the value-by-value one on random events: every integer width and
// byte order, 32-bit and 64-bit floats in both orders (with bit patterns that are not finite),
// ranges, the time step and the PRISM parameter, and a selection of columns.
#include "fcs/event_decoder.h"
#include "fcs/fcs_dataset.h"
#include "fcs/fcs_stream.h"
#include "fcs_build.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

using fcsbuild::BuildDataSet;
using fcsbuild::DataSetSpec;
using fcsbuild::MemoryFile;
using fcsbuild::Pars;
using lumora::fcs::TDataCursor;
using lumora::fcs::TEventDecoder;
using lumora::fcs::TFCStream;

namespace {

struct Layout {
    const char* name;
    QByteArray type;
    QByteArray byteord;
    int bits;
};

// Random bytes, with some values made into floats that are not finite or are large.
QByteArray RandomData(std::mt19937& engine, int events, int width, const Layout& l) {
    QByteArray data(events * width * (l.bits / 8), '\0');
    std::uniform_int_distribution<int> byte(0, 255);
    for (char& c : data)
        c = char(byte(engine));
    std::uniform_int_distribution<int> pick(0, 9);
    const int w = l.bits / 8;
    for (int i = 0; i + w <= data.size(); i += w) {
        if (l.type == "F" && pick(engine) == 0) {
            const uint32_t specials[] = {0x7F800000u, 0xFF800000u, 0x7FC00001u, 0x7F7FFFFFu};
            uint32_t u = specials[size_t(pick(engine)) % 4];
            if (l.byteord == "4,3,2,1")
                u = __builtin_bswap32(u);
            std::memcpy(data.data() + i, &u, 4);
        } else if (l.type == "D" && pick(engine) == 0) {
            const double specials[] = {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity()};
            uint64_t u;
            std::memcpy(&u, &specials[size_t(pick(engine)) % 4], 8);
            if (l.byteord.startsWith("8"))
                u = __builtin_bswap64(u);
            std::memcpy(data.data() + i, &u, 8);
        }
    }
    return data;
}

} // namespace

TEST(FcsEventDecoder, BlockDecodingGivesTheValuesOfThePlainDecoder) {
    const Layout layouts[] = {
        {"I8", "I", "1,2,3,4", 8},
        {"I16 little", "I", "1,2", 16},
        {"I16 big", "I", "2,1", 16},
        {"I24 little", "I", "1,2,3,4", 24},
        {"I24 big", "I", "4,3,2,1", 24},
        {"I32 little", "I", "1,2,3,4", 32},
        {"I32 big", "I", "4,3,2,1", 32},
        {"F little", "F", "1,2,3,4", 32},
        {"F big", "F", "4,3,2,1", 32},
        {"D little", "D", "1,2,3,4,5,6,7,8", 64},
        {"D big", "D", "8,7,6,5,4,3,2,1", 64},
    };
    std::mt19937 engine(7);
    const int events = 300, width = 5;
    for (const Layout& l : layouts) {
        for (const char* timestep : {"", "0.25", "-2"})
            for (const char* wide : {"4294967296", "2147483648"}) {
                const std::string what =
                    std::string(l.name) + ", time step '" + timestep + "', range " + wide;
                // Ranges: none (24-bit mask), a power of two, one above it, a full word or 31 bits.
                QList<std::pair<QByteArray, QByteArray>> extra{
                    {"$P1R", "1024"}, {"$P2R", "1025"}, {"$P4R", wide}, {"$P5R", "300"}};
                if (*timestep)
                    extra.append(std::pair<QByteArray, QByteArray>("$TIMESTEP", timestep));
                DataSetSpec s;
                s.pairs = Pars(l.type, l.byteord, events,
                               {{"FSC", l.bits},
                                {"PRISM", l.bits},
                                {"Time", l.bits},
                                {"B1", l.bits},
                                {"B2", l.bits}},
                               extra);
                s.data = RandomData(engine, events, width, l);
                MemoryFile f(BuildDataSet(s));
                TFCStream r(f.buffer, "mem.fcs", {}, 0, false);
                ASSERT_EQ(r.Count(), 1) << what;
                const lumora::fcs::TText& text = *r.dataset[0]->Text;
                TEventDecoder dec(text, text.pars, false, false);
                ASSERT_TRUE(dec.Fast()) << what;
                const auto readAt = [&s](int64_t pos, char* buffer, int64_t count) {
                    const int64_t n = std::min<int64_t>(count, s.data.size() - pos);
                    std::memcpy(buffer, s.data.constData() + pos, size_t(n));
                    return n;
                };
                // Every column, a selection in another order, and a column of no parameter.
                for (const std::vector<int32_t>& sources :
                     {std::vector<int32_t>{0, 1, 2, 3, 4}, std::vector<int32_t>{4, 2, -1, 0}}) {
                    TDataCursor cur(readAt, 0, s.data.size());
                    std::vector<std::vector<float>> plain(sources.size());
                    std::vector<float> row(width);
                    for (int e = 0; e < events; ++e) {
                        dec.Event(cur, row.data());
                        for (size_t c = 0; c < sources.size(); ++c)
                            plain[c].push_back(
                                sources[c] < 0 ? 0.0f
                                               : TEventDecoder::Stored(row[size_t(sources[c])]));
                    }
                    dec.SetColumns(sources);
                    std::vector<std::vector<float>> block(sources.size());
                    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data.constData());
                    // Blocks of uneven sizes, so that block boundaries fall anywhere.
                    for (int e = 0; e < events;) {
                        const int m = std::min(events - e, 1 + e % 97);
                        dec.DecodeBlock(bytes + e * dec.EventBytes(), size_t(m), block);
                        e += m;
                    }
                    for (size_t c = 0; c < sources.size(); ++c) {
                        ASSERT_EQ(block[c].size(), size_t(events)) << what;
                        // Bit for bit: the sign of a zero counts too.
                        EXPECT_EQ(std::memcmp(block[c].data(), plain[c].data(), events * 4), 0)
                            << what << ", column " << c;
                    }
                }
            }
    }
}

TEST(FcsEventDecoder, IntegerByteOrderFollowsTheStatedDirection) {
    // 24-bit values under a byte order stated for 32-bit words keep its direction; a true
    // permutation of the value's own bytes is applied as it stands.
    DataSetSpec s;
    s.pairs = Pars("I", "4,3,2,1", 1, {{"A", 24}});
    s.data = QByteArray("\x01\x02\x03", 3);
    MemoryFile f(BuildDataSet(s));
    TFCStream r(f.buffer, "mem.fcs", {}, 0, false);
    const lumora::fcs::TText& t = *r.dataset[0]->Text;
    EXPECT_EQ(TEventDecoder::IntegerOrder(t, 3), TEventDecoder::Order::Big);
    EXPECT_EQ(TEventDecoder::IntegerOrder(t, 4), TEventDecoder::Order::Big);
    EXPECT_EQ(TEventDecoder::IntegerOrder(t, 2), TEventDecoder::Order::Big);
    s.pairs = Pars("I", "3,4,1,2", 1, {{"A", 32}});
    s.data = QByteArray(4, '\0');
    MemoryFile g(BuildDataSet(s));
    TFCStream q(g.buffer, "mem.fcs", {}, 0, false);
    EXPECT_EQ(TEventDecoder::IntegerOrder(*q.dataset[0]->Text, 4), TEventDecoder::Order::Other);
}
