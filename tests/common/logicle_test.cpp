/*
 * Tests the TLogicle transform. Setup derives M, W, P, X0, X1 and the C coefficients from its four
 * arguments, and Transform and Calc are checked as an inverse pair. Further checks cover SolveP,
 * the element-wise array overloads and the stream format. Version 2 writes an int32 version
 * followed by six doubles, and the loader also reads version 1, which is followed by table blocks.
 * The helpers write to and read from in-memory QBuffers, so byte layouts and error messages can be
 * compared directly.
 */
#include "common/error.h"
#include "common/logicle.h"
#include "common/stream_tools.h"
#include "gtest_qt.h"

#include <QBuffer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

// Runs the writer on an in-memory buffer and returns the bytes, so expected layouts built with
// WriteInt32/WriteDouble compare byte for byte.
QByteArray Written(const std::function<void(QIODevice&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return buffer.data();
}

// Reads from a copy because QBuffer needs a non-const array; endPos reports where the load
// stopped, which shows whether trailing data was left alone.
TLogicle Loaded(const QByteArray& bytes, qint64* endPos = nullptr) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TLogicle l;
    l.LoadFromStream(buffer);
    if (endPos)
        *endPos = buffer.pos();
    return l;
}

// Returns the thrown message, or an empty QString when the load succeeds.
QString LoadError(const QByteArray& bytes) {
    try {
        Loaded(bytes);
    } catch (const lumora::Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(Logicle, SetupForEighteenBitDataWithNegativeRange) {
    TLogicle l;
    l.Setup(262144, 7, -100, 0);
    EXPECT_NEAR(l.M, 5.4185399, 1e-7);
    EXPECT_EQ(l.A, 0.0);
    EXPECT_NEAR(l.W, 1.0, 1e-12);
    EXPECT_NEAR(l.P, 4.1682550, 1e-7);
    EXPECT_NEAR(l.X1, 1.0, 1e-12);
    // In this setup and in the one with A = 3 below, X1 equals W + A, and Transform(0) lands on
    // X1.
    EXPECT_NEAR(l.X0, 2.0, 1e-12);
    ASSERT_TRUE(l.IsBuilt());
    EXPECT_NEAR(l.Transform(0.0), 1.0, 1e-9);
    // The top of the data range, 262144, maps to exactly M, and Calc(M) maps it back.
    EXPECT_NEAR(l.Transform(262144.0), l.M, 1e-9);
    EXPECT_NEAR(l.Transform(-100.0), 0.23234, 5e-6);
    EXPECT_NEAR(l.Transform(1000.0), 2.95227, 5e-6);
    EXPECT_NEAR(l.Calc(0), -137.047, 5e-4);
    EXPECT_NEAR(l.Calc(l.M), 262144.0, 1e-6);
    // The inverse pair agrees across the whole axis, negative data included.
    for (double x : {-5000.0, -100.0, -1.0, 0.5, 37.0, 1e4, 2e5})
        EXPECT_NEAR(l.Calc(l.Transform(x)), x, 1e-9 * std::max(1.0, std::fabs(x))) << x;
    // The float overloads give the same curve as the double ones.
    EXPECT_NEAR(l.Transform(1000.0f), 2.95227f, 5e-6f);
    EXPECT_NEAR(l.InvTransform(float(l.M)), 262144.0f, 0.1f);
}

TEST(Logicle, DegenerateAndClampedParameters) {
    TLogicle zero;
    zero.Setup(0, 0, 0, 0);
    // With all-zero arguments, M falls back to 4.5 and T to 10^4.5; W = 0 gives P = SolveP(0) = 1
    // and Cf = 0.
    EXPECT_EQ(zero.M, 4.5);
    EXPECT_NEAR(zero.T, std::pow(10.0, 4.5), 1e-9);
    EXPECT_EQ(zero.W, 0.0);
    EXPECT_EQ(zero.P, 1.0);
    EXPECT_EQ(zero.Cf, 0.0);
    EXPECT_EQ(zero.Transform(0.0), 0.0);
    EXPECT_NEAR(zero.Transform(100.0), 2.0000434, 1e-7);

    TLogicle five;
    five.Setup(5, 7, 0, 0);
    // T = 5 gives log10(5) ≈ 0.7, yet M comes out as 1.0 while T stays 5.
    EXPECT_EQ(five.M, 1.0);
    EXPECT_EQ(five.T, 5.0);

    TLogicle huge;
    huge.Setup(1e40, 7, 0, 0);
    EXPECT_NEAR(huge.M, 40.0, 1e-12);
    EXPECT_NEAR(huge.Transform(1e40), 30.0, 1e-9);

    TLogicle extra;
    extra.Setup(1e6, 7, -10, 5);
    // The requested A of 5 ends as 3 for this T of 1e6.
    EXPECT_EQ(extra.A, 3.0);
    EXPECT_NEAR(extra.W, 0.5, 1e-12);
    EXPECT_NEAR(extra.X1, 3.5, 1e-12);

    TLogicle notBuilt;
    EXPECT_FALSE(notBuilt.IsBuilt());
    // An unbuilt transform passes values through unchanged in both directions.
    EXPECT_EQ(notBuilt.Transform(5.0), 5.0);
    EXPECT_EQ(notBuilt.Calc(5.0), 5.0);
}

TEST(Logicle, SolveP) {
    EXPECT_NEAR(SolveP(0.5), 2.2871992, 5e-8);
    // W = 1 gives the same P as the 18-bit setup above, where W is 1.
    EXPECT_NEAR(SolveP(1), 4.1682550, 5e-8);
    EXPECT_NEAR(SolveP(2), 12.096706, 5e-7);
    // A non-positive W gives P = 1.
    EXPECT_EQ(SolveP(0), 1.0);
    EXPECT_EQ(SolveP(-3), 1.0);
    // p solves W = 2p log10(p) / (p + 1).
    for (double w : {0.1, 0.5, 1.0, 2.0, 3.0}) {
        const double p = SolveP(w);
        EXPECT_NEAR(2 * p * std::log10(p) / (p + 1), w, 1e-12) << w;
    }
}

TEST(Logicle, ArrayFormsWorkElementByElement) {
    TLogicle l;
    l.Setup(262144, 7, -100, 0);
    const std::vector<double> x{-100, 0, 1000};
    const auto y = l.Transform(x);
    ASSERT_EQ(y.size(), 3u);
    EXPECT_EQ(y[1], l.Transform(0.0));
    EXPECT_EQ(l.InvTransform(y)[2], l.Calc(y[2]));
    // Each array element equals the scalar call on that element.
    const auto ys = l.Transform(std::vector<float>{1000.0f});
    EXPECT_EQ(ys[0], l.Transform(1000.0f));
}

TEST(Logicle, StreamBlockIsVersionTwoOfFiftyTwoBytes) {
    TLogicle l;
    l.Setup(262144, 7, -100, 0.25);
    const QByteArray expected = Written([&](QIODevice& s) {
        WriteInt32(s, 2);
        for (double v : {l.T, l.W, l.M, l.A, l.NegRange, l.P})
            WriteDouble(s, v);
    });
    const QByteArray bytes = Written([&](QIODevice& s) { l.SaveToStream(s); });
    // 4 bytes of version plus 6 doubles of 8 bytes each gives 52.
    EXPECT_EQ(bytes.size(), 52);
    EXPECT_EQ(bytes, expected);

    // Loading back rebuilds the derived Ca, Cc, Cf, X0 and X1 identically, although the block does
    // not store them.
    const TLogicle back = Loaded(bytes);
    for (auto [got, want] : {std::pair{back.T, l.T},
                             {back.W, l.W},
                             {back.M, l.M},
                             {back.A, l.A},
                             {back.NegRange, l.NegRange},
                             {back.Ca, l.Ca},
                             {back.Cc, l.Cc},
                             {back.Cf, l.Cf},
                             {back.X0, l.X0},
                             {back.X1, l.X1}})
        EXPECT_EQ(got, want);
}

TEST(Logicle, ReadsVersionOneWithTableBlocks) {
    // A version 1 table block: a flag byte, two int32s and two double arrays of equal length.
    auto table = [](QIODevice& s, int n) {
        WriteByte(s, 1);
        WriteInt32(s, 7);
        WriteInt32(s, 8);
        WriteDoubleArray(s, std::vector<double>(n, 1.5));
        WriteDoubleArray(s, std::vector<double>(n, 2.5));
    };
    const QByteArray bytes = Written([&](QIODevice& s) {
        WriteInt32(s, 1);
        WriteDouble(s, 262144);    // T
        WriteDouble(s, 1.0);       // W
        WriteDouble(s, 5.4185399); // M
        WriteDouble(s, -100);      // NegRange
        WriteDouble(s, 99);        // P, derived again from W
        table(s, 3);
        table(s, 0);
        WriteInt32(s, 12345); // the next record's data
    });
    qint64 end = 0;
    const TLogicle l = Loaded(bytes, &end);
    // The reader stops after the two table blocks and leaves the trailing int32 unread.
    EXPECT_EQ(end, bytes.size() - 4);
    // Version 1 carries no A, so A loads as 0, and P is recomputed from W = 1 rather than taken
    // from the written 99.
    EXPECT_EQ(l.A, 0.0);
    EXPECT_EQ(l.NegRange, -100.0);
    EXPECT_NEAR(l.P, 4.1682550, 1e-6);
    EXPECT_TRUE(l.IsBuilt());
}

TEST(Logicle, StreamErrors) {
    const QByteArray v3 = Written([](QIODevice& s) {
        WriteInt32(s, 3);
        for (int i = 0; i < 6; ++i)
            WriteDouble(s, 1);
    });
    // Version 3 is rejected as newer, even though its six doubles are complete.
    EXPECT_EQ(LoadError(v3), "Newer stream format TLogicle");
    // Three bytes are too few for the int32 version.
    EXPECT_EQ(LoadError(QByteArray(3, '\0')), "Truncated Scales stream");
    const QByteArray shortV2 = Written([](QIODevice& s) {
        WriteInt32(s, 2);
        for (int i = 0; i < 5; ++i)
            WriteDouble(s, 1);
    });
    // Version 2 with only five of its six doubles is reported as truncated.
    EXPECT_EQ(LoadError(shortV2), "Truncated Scales stream");
    const QByteArray v1WithoutTables = Written([](QIODevice& s) {
        WriteInt32(s, 1);
        for (int i = 0; i < 5; ++i)
            WriteDouble(s, 1);
        WriteByte(s, 0);
    });
    // A version 1 block whose stream ends after a single 0 flag byte is reported as truncated.
    EXPECT_EQ(LoadError(v1WithoutTables), "Truncated Scales stream");
}
