/*
 * Checks TScale, the axis transform behind each scale kind. It covers the values its setup derives
 * from a range or from data, the forward and inverse transforms and how they saturate, and the
 * linear-range parameter and its slider position. It also covers the 141-byte image and its hash,
 * tolerance comparison, and stream saving and loading across versions and damaged input. Expected
 * streams and images are built field by field with the stream writers into in-memory buffers. Byte
 * layouts are therefore checked against an independent description, not against SaveToStream
 * itself.
 */
#include "common/error.h"
#include "common/math_tools.h"
#include "common/scales.h"
#include "common/stream_tools.h"
#include "gtest_qt.h"

#include <QBuffer>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace lumora::common;

namespace {

constexpr float kMaxSingle = std::numeric_limits<float>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

QByteArray Written(const std::function<void(QIODevice&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    return buffer.data();
}

// QBuffer reads through a pointer to a non-const array, hence the copy.
void LoadInto(TScale& s, const QByteArray& bytes) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    s.LoadFromStream(buffer);
}

// Returns the message of a thrown lumora::Error, or an empty string when the load succeeds.
QString LoadError(TScale& s, const QByteArray& bytes) {
    try {
        LoadInto(s, bytes);
    } catch (const lumora::Error& e) {
        return e.message();
    }
    return QString();
}

TMinMax Range(float min, float max, float np = 0, float negD = 0) {
    TMinMax r;
    r.Minimum = min;
    r.Maximum = max;
    r.NP = np;
    r.NegD = negD;
    return r;
}

TScale Scale(const TMinMax& range, TScaleType type) {
    TScale s;
    s.Init(range, type);
    return s;
}

// The scale fields after the logicle block, written field by field as a version-7 stream has them.
void WriteScaleTail(QIODevice& s, const TScale& v, bool withNegDecades, uint8_t kind) {
    // With negdecades this tail is 5*4 + 4 + 1 + 4 + 4 + 5*4 = 53 bytes; version 5 leaves
    // negdecades out.
    for (float f : {v.minval, v.positivemin1, v.maxval, v.NP, v.decade})
        WriteSingle(s, f);
    if (withNegDecades)
        WriteSingle(s, v.negdecades);
    WriteByte(s, kind);
    WriteSingle(s, v.Width);
    WriteInt32(s, v.order);
    for (float f : {v.a, v.b, v.a1, v.b1, v.c})
        WriteSingle(s, f);
}

void WriteLogicleBlock(QIODevice& s, const TLogicle& l) {
    // The logicle block carries its own version, 2, then six Doubles: 52 bytes.
    WriteInt32(s, 2);
    for (double d : {l.T, l.W, l.M, l.A, l.NegRange, l.P})
        WriteDouble(s, d);
}

TScale Sample() {
    // Every tail field gets a distinct non-default value, so a field read or written in the wrong
    // slot changes the bytes.
    TScale s = Scale(Range(-100, 262144, -50, 2), stBiExp);
    s.positivemin1 = 0.5f;
    s.decade = 6;
    s.Width = 1.25f;
    s.order = -3;
    s.a = 1.5f;
    s.b = -2.5f;
    s.a1 = 3.5f;
    s.b1 = 4.5f;
    s.c = 5.5f;
    return s;
}

} // namespace

TEST(Scales, TypeNames) {
    const char* names[] = {"Linear", "Log",   "Bi-o-Log", "LinLog",
                           "ExpLog", "Log^2", "Hyperlog", "BiExp"};
    // Codes 0 to 7 have names; anything above gives an empty string.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ScaleTypeName(uint8_t(i)), QString::fromLatin1(names[i]));
    EXPECT_EQ(ScaleTypeName(8), QString());
    EXPECT_EQ(ScaleTypeName(255), QString());
}

TEST(Scales, ZeroRecordIsLinearAndHasTheKnownHash) {
    const TScale zero;
    // A default record is all zero bytes, which reads as the linear kind with code 0. Both
    // transforms are therefore the identity over the whole Single range.
    EXPECT_EQ(zero.Image(), QByteArray(141, '\0'));
    EXPECT_EQ(zero.Hash(), 3210637551u);
    for (float x : {-1e30f, -3.0f, 0.0f, 42.5f, kMaxSingle}) {
        EXPECT_EQ(zero.Transform(x), x);
        EXPECT_EQ(zero.InvTransform(x), x);
    }
    EXPECT_FALSE(zero.HasLinearRange());
}

TEST(Scales, ImageLaysTheFieldsOutWithoutGaps) {
    const TScale s = Sample();
    const QByteArray expected = Written([&](QIODevice& out) {
        const TLogicle& l = s.Logicle;
        for (double d : {l.T, l.W, l.M, l.A, l.NegRange, l.P, l.Ca, l.Cc, l.Cf, l.X0, l.X1})
            WriteDouble(out, d);
        for (float f : {s.minval, s.positivemin1, s.maxval, s.NP, s.decade, s.negdecades})
            WriteSingle(out, f);
        WriteByte(out, 7);
        WriteSingle(out, s.Width);
        WriteInt32(out, s.order);
        for (float f : {s.a, s.b, s.a1, s.b1, s.c})
            WriteSingle(out, f);
    });
    // 11 Doubles, six Singles, the kind byte, Width, order and five more Singles: 88 + 24 + 1 + 4
    // + 4 + 20 = 141 bytes.
    ASSERT_EQ(expected.size(), 141);
    EXPECT_EQ(s.Image(), expected);
    // The hash is 32-bit FNV-1a over the image bytes.
    uint32_t hash = 2166136261u;
    for (char byte : expected)
        hash = (hash ^ uint8_t(byte)) * 16777619u;
    EXPECT_EQ(s.Hash(), hash);
    TScale other = s;
    other.a1 = 3.75f; // a spare field still counts
    EXPECT_NE(other.Hash(), s.Hash());
}

TEST(Scales, LogWithNegativeDecades) {
    const TScale s = Scale(Range(-10, 100000, -5), stLog);
    // The derived coefficients follow b = 10^-negdecades, a = (1 - b)^2 and c = 2 - b, which here
    // give 0.1, 0.81 and 1.9.
    EXPECT_EQ(s.negdecades, 1.0f);
    EXPECT_EQ(s.b, 0.1f);
    EXPECT_EQ(s.a, 0.81f);
    EXPECT_EQ(s.c, 1.9f);
    EXPECT_EQ(s.Transform(1.0f), 0.0f);
    EXPECT_NEAR(s.Transform(0.0f), -0.27875f, 5e-6);
    EXPECT_NEAR(s.Transform(-1e30f), -1.0f, 5e-7);
    EXPECT_NEAR(s.Transform(1000.0f), 3.0f, 1e-6);
    EXPECT_NEAR(s.InvTransform(2.0f), 100.0f, 1e-4);
    EXPECT_EQ(s.InvTransform(-1.5f), -5.0f); // at or below b: the stored NP
    EXPECT_NEAR(s.InvTransform(s.Transform(0.25f)), 0.25f, 1e-6);
    // Log returns infinity here, unlike Hyperlog and SqrLN below, which stop at the largest
    // Single.
    EXPECT_EQ(s.InvTransform(39.0f), kInf); // 10^39 is beyond the Single range
    // The Double forms clamp to the Single range first.
    EXPECT_EQ(s.Transform(1e300), double(s.Transform(kMaxSingle)));
    EXPECT_NEAR(s.InvTransform(2.0), 100.0, 1e-4);
}

TEST(Scales, LogPlusOne) {
    const TScale s = Scale(Range(-10, 100000, 0, 2), stLogPlusOne);
    // a is 10^-NegD, 0.01 here.
    EXPECT_EQ(s.a, float(std::pow(10.0, -2.0)));
    EXPECT_EQ(s.Transform(1.0f), 0.0f);
    EXPECT_NEAR(s.InvTransform(s.Transform(0.3f)), 0.3f, 1e-5);
    EXPECT_NEAR(s.Transform(-1e30f), -2.0f, 1e-6); // tends to log10(a)
    const TScale none = Scale(Range(-10, 100000, 0, 0), stLogPlusOne);
    EXPECT_EQ(none.a, 0.0f);
    EXPECT_EQ(none.negdecades, 0.0f); // not corrected, unlike stLog
}

TEST(Scales, LinLogFromNegativeMinimum) {
    const TScale s = Scale(Range(-100, 1000), stLinLog);
    EXPECT_FLOAT_EQ(s.Width, 20.024412f);
    EXPECT_FLOAT_EQ(s.a, 0.021688251f);
    EXPECT_FLOAT_EQ(s.b, 0.86726534f);
    EXPECT_EQ(s.order, 1);
    // The negative minimum and Width land at mirrored heights, plus and minus 1.30156.
    EXPECT_NEAR(s.Transform(-100.0f), -1.30156f, 5e-6);
    EXPECT_NEAR(s.Transform(s.Width), 1.30156f, 5e-6);
    EXPECT_NEAR(s.InvTransform(s.Transform(-37.0f)), -37.0f, 1e-4);
    EXPECT_NEAR(s.InvTransform(2.0f), 100.0f, 1e-4);

    // ExpLog: the exponential segment meets log10 at Width with the same slope.
    const TScale e = Scale(Range(-100, 1000), stExpLog);
    EXPECT_EQ(e.order, 0);
    const double l = std::log10(double(e.Width));
    EXPECT_NEAR(e.Linlog(e.Width), l, 1e-5);
    EXPECT_NEAR(e.InvLinLog(e.Linlog(5.0f)), 5.0f, 1e-4);
}

TEST(Scales, LinLogFromNonNegativeMinimumJumps) {
    const TScale s = Scale(Range(0, 1000), stLinLog);
    // From a non-negative minimum the curve jumps at Width: about 0.217 at Width itself and about
    // -0.566 at the next Single above it.
    EXPECT_EQ(s.Width, 0.27182817f);
    EXPECT_FLOAT_EQ(s.b, -0.21714725f);
    EXPECT_NEAR(s.Transform(s.Width), 0.21714725f, 1e-6);
    EXPECT_NEAR(s.Transform(std::nextafter(s.Width, 1.0f)), -0.56571f, 1e-5);
}

TEST(Scales, SqrLnAndHyperlog) {
    const TScale q = Scale(Range(-10, 100000), stSqrLN);
    EXPECT_EQ(q.b, 1.0f);
    EXPECT_EQ(q.c, 100.0f);
    EXPECT_NEAR(q.Transform(1.0f), 5.74990f, 5e-6);
    EXPECT_NEAR(q.Transform(0.0f), 5.53456f, 5e-6);
    EXPECT_NEAR(q.InvTransform(q.Transform(1000.0f)), 1000.0f, 1000 * 1e-6);

    const TScale h = Scale(Range(-200, 100000, -50), stHyperlog);
    // Width is min(-NP, maxval / 1000) = min(50, 100) = 50; with NP 0 further down it becomes 0.
    EXPECT_EQ(h.Width, 50.0f);
    EXPECT_NEAR(h.Transform(50.0f), 0.20899f, 5e-6);
    EXPECT_NEAR(h.Transform(-50.0f), -0.20899f, 5e-6);
    EXPECT_EQ(h.Transform(0.0f), 0.0f);
    EXPECT_NEAR(h.InvTransform(h.Transform(1234.0f)), 1234.0f, 0.01f);

    const TScale h0 = Scale(Range(0, 100000), stHyperlog);
    EXPECT_EQ(h0.Width, 0.0f);
    // Past the range, the inverse stops at the largest Single of the matching sign.
    EXPECT_EQ(h0.InvTransform(39.0f), kMaxSingle);
    EXPECT_EQ(h0.InvTransform(-39.0f), -kMaxSingle);
    EXPECT_NEAR(h0.InvTransform(h0.Transform(-500.0f)), -500.0f, 1e-3);
}

TEST(Scales, SqrLnChecksAreCaughtByTheTransforms) {
    try {
        SqrLn(1, -1, 100);
        ADD_FAILURE();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Base must be >= 0");
    }
    try {
        InvSqrLn(1, 1, 0);
        ADD_FAILURE();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "C must be > 0");
    }
    // Transform and InvTransform catch the error instead. The forward value comes back unchanged,
    // and the inverse saturates by sign, with 0 staying 0.
    TScale s;
    s.scaletype = stSqrLN;
    s.b = 1;
    s.c = 0; // as a damaged stream could leave it
    EXPECT_EQ(s.Transform(7.0f), 7.0f);
    EXPECT_EQ(s.InvTransform(2.0f), kMaxSingle);
    EXPECT_EQ(s.InvTransform(-2.0f), -kMaxSingle);
    EXPECT_EQ(s.InvTransform(0.0f), 0.0f);
}

TEST(Scales, BiExpUsesTheLogicle) {
    const TScale s = Scale(Range(-1000, 262144, -100), stBiExp);
    TLogicle l;
    // The logicle is built with the same arguments the scale uses, so coefficients and transforms
    // must match exactly.
    l.Setup(262144, 7, -100, 0);
    EXPECT_EQ(s.Logicle.Ca, l.Ca);
    EXPECT_EQ(s.Transform(1000.0f), l.Transform(1000.0f));
    EXPECT_EQ(s.InvTransform(2.0f), l.InvTransform(2.0f));
    float lo, hi;
    EXPECT_TRUE(s.LinearRangeLimits(lo, hi));
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, float((l.M - l.A) / 2));
    // For BiExp the parameter is the logicle's W; setting it rebuilds derived coefficients such as
    // Ca.
    EXPECT_EQ(s.GetLinearRange(), 1.0f);
    TScale w = s;
    w.SetLinearRange(0.5f);
    EXPECT_EQ(w.Logicle.W, 0.5);
    EXPECT_NE(w.Logicle.Ca, s.Logicle.Ca);
}

TEST(Scales, LinearRangeParameter) {
    TScale s = Scale(Range(-10, 1000), stLog);
    float lo, hi;
    EXPECT_TRUE(s.LinearRangeLimits(lo, hi));
    EXPECT_EQ(lo, 0.1f);
    EXPECT_EQ(hi, 3.0f);
    // 5 lies above the upper limit of 3, so negdecades is clamped to 3 and b, a and c are rebuilt
    // from it, with b = 0.001.
    s.SetLinearRange(5);
    EXPECT_EQ(s.negdecades, 3.0f);
    EXPECT_EQ(s.b, 0.001f);
    EXPECT_EQ(s.a, float((1.0 - double(0.001f)) * (1.0 - double(0.001f))));
    EXPECT_EQ(s.c, float(2.0 - double(0.001f)));
    const TLinearRangeInfo info = s.LinearRangeInfo();
    EXPECT_TRUE(info.Available);
    EXPECT_EQ(info.Name, "Negative decades");
    EXPECT_EQ(info.ShortName, "neg");
    EXPECT_EQ(info.Units, "dec");
    EXPECT_FALSE(info.Logarithmic);
    EXPECT_EQ(info.Value, 3.0f);

    TScale w = Scale(Range(-10, 10000), stLinLog);
    w.SetLinearRange(100);
    EXPECT_EQ(w.Width, 100.0f);
    // ParToBarFMX gives the position as a float and ParToBarVCL rounds it, 476.97 giving 477;
    // BarToPar maps a position back to Width.
    EXPECT_NEAR(w.ParToBarFMX(), 476.97f, 0.005f);
    EXPECT_EQ(w.ParToBarVCL(), 477);
    const float position = w.ParToBarFMX();
    w.Width = 3;
    w.BarToPar(position);
    EXPECT_NEAR(w.Width, 100.0f, 100 * 1e-5);
    EXPECT_EQ(w.LinearRangeName(), "Linear width");
    EXPECT_EQ(w.LinearRangeShortName(), "W");
    EXPECT_EQ(w.LinearRangeUnits(), "");

    // Hyperlog runs its bar from maxval/1000 upward, SqrLN's parameter is the root of c.
    TScale q = Scale(Range(-10, 10000), stSqrLN);
    // c is 100 for this range, so the parameter is 10; setting 20 stores 400.
    EXPECT_EQ(q.GetLinearRange(), 10.0f);
    q.SetLinearRange(20);
    EXPECT_EQ(q.c, 400.0f);

    // No range: linear, or an upper limit not above the lower.
    for (TScale none : {Scale(Range(0, 10000), stLin), Scale(Range(0, 1.5f), stLinLog)}) {
        EXPECT_FALSE(none.HasLinearRange());
        EXPECT_EQ(none.ParToBarFMX(), 0.0f);
        const uint32_t before = none.Hash();
        none.BarToPar(500.0f);
        none.SetLinearRange(7);
        EXPECT_EQ(none.Hash(), before);
        EXPECT_FALSE(none.LinearRangeInfo().Available);
        EXPECT_EQ(none.LinearRangeInfo().Value, 0.0f);
    }
}

TEST(Scales, SetUpFromDataAndChangeOfKind) {
    SingleVector d{-1, -2, -3, -4, -5, 0, 10, 1000};
    TScale s;
    s.Init(d, 2, 4, stLog);
    EXPECT_EQ(s.minval, -5.0f);
    EXPECT_EQ(s.maxval, 1000.0f);
    // Init from data takes minval and maxval from the extremes and NP from NegativePercentile(d,
    // 5).
    EXPECT_EQ(s.NP, NegativePercentile(d, 5));
    EXPECT_EQ(s.negdecades, 2.0f);
    s.ChangeScaleType(stHyperlog);
    EXPECT_EQ(s.scaletype, stHyperlog);
    // maxval / 1000 is 1 here and -NP is at least that, so Width takes 1.
    EXPECT_EQ(s.Width, 1.0f); // min(-NP, maxval / 1000)

    TScale two;
    // The two-value form sets the limits only and leaves NP at 0.
    two.Init(-3, 50, stLinLog);
    EXPECT_EQ(two.minval, -3.0f);
    EXPECT_EQ(two.NP, 0.0f);
}

TEST(Scales, ArrayAndMatrixForms) {
    const TScale s = Scale(Range(-10, 1000), stLog);
    const SingleVector x{0.5f, 10, 100};
    const SingleVector y = s.Transform(x);
    ASSERT_EQ(y.size(), 3u);
    EXPECT_EQ(y[1], s.Transform(10.0f));
    EXPECT_EQ(s.InvTransform(y)[2], s.InvTransform(y[2]));
    const DoubleMatrix m{{1, 10}, {100, 1000}};
    const DoubleMatrix t = s.Transform(m);
    EXPECT_EQ(t[1][1], s.Transform(1000.0));
    EXPECT_EQ(s.InvTransform(t)[1][0], s.InvTransform(t[1][0]));
    const TScale lin;
    // ConvertTo inverts through this scale and applies the target's forward transform. Into the
    // identity it is just the inverse, and out of it 100 becomes log10(100) = 2.
    EXPECT_EQ(s.ConvertTo(y, lin)[2], s.InvTransform(y[2]));
    EXPECT_NEAR(lin.ConvertTo(DoubleVector{100.0}, s)[0], 2.0, 1e-6);
}

TEST(Scales, SameAsUsesTolerances) {
    const TScale a = Sample();
    TScale b = a;
    EXPECT_TRUE(a.SameAs(b));
    // SameAs allows small differences on the Single fields: 5e-5 passes, 0.01 fails.
    b.minval += 0.00005f;
    EXPECT_TRUE(a.SameAs(b));
    b.minval = a.minval + 0.01f;
    EXPECT_FALSE(a.SameAs(b));
    b = a;
    b.Logicle.Ca *= 2; // derived coefficients are not compared
    EXPECT_TRUE(a.SameAs(b));
    // A change of 1e-9 in a logicle parameter is already enough to fail.
    b.Logicle.W += 1e-9;
    EXPECT_FALSE(a.SameAs(b));
    b = a;
    b.order = 1;
    EXPECT_FALSE(a.SameAs(b));
}

TEST(Scales, StreamVersionSevenIsByteExactAndRoundTrips) {
    const TScale s = Sample();
    const QByteArray expected = Written([&](QIODevice& out) {
        WriteInt32(out, 7);
        WriteLogicleBlock(out, s.Logicle);
        WriteScaleTail(out, s, true, 7);
    });
    const QByteArray bytes = Written([&](QIODevice& out) { s.SaveToStream(out); });
    // 4 bytes of version, 52 of logicle block and 53 of tail: 109.
    EXPECT_EQ(bytes.size(), 109);
    EXPECT_EQ(bytes, expected);
    TScale back;
    LoadInto(back, bytes);
    EXPECT_EQ(back.Image(), s.Image()); // the logicle rebuilds its coefficients
}

TEST(Scales, OlderStreams) {
    const TScale s = Sample();
    for (int version : {1, 2, 4}) {
        // Versions 1, 2 and 4 read nothing past the version number, so a record that starts as
        // Sample keeps its image.
        TScale r = Sample();
        LoadInto(r, Written([&](QIODevice& out) { WriteInt32(out, version); }));
        EXPECT_EQ(r.Image(), s.Image()) << version;
    }

    // Version 6: the old kind numbering (3 is stLogPlusOne).
    TScale v6;
    LoadInto(v6, Written([&](QIODevice& out) {
                 WriteInt32(out, 6);
                 WriteLogicleBlock(out, s.Logicle);
                 WriteScaleTail(out, s, true, 3);
             }));
    EXPECT_EQ(v6.scaletype, stLogPlusOne);
    EXPECT_EQ(v6.negdecades, s.negdecades);
    EXPECT_EQ(v6.c, s.c);

    // Version 5 has no negdecades; kind code 0 stays stLin.
    TScale v5;
    // Set beforehand, so the check can see that version 5 leaves negdecades alone.
    v5.negdecades = 9;
    LoadInto(v5, Written([&](QIODevice& out) {
                 WriteInt32(out, 5);
                 WriteLogicleBlock(out, s.Logicle);
                 WriteScaleTail(out, s, false, 0);
             }));
    EXPECT_EQ(v5.scaletype, stLin);
    EXPECT_EQ(v5.negdecades, 9.0f);
    EXPECT_EQ(v5.a1, s.a1);
    EXPECT_EQ(v5.order, s.order);

    // Version 7 with an unknown kind reads as stLin; later versions read as 7.
    TScale v9;
    LoadInto(v9, Written([&](QIODevice& out) {
                 WriteInt32(out, 9);
                 WriteLogicleBlock(out, s.Logicle);
                 WriteScaleTail(out, s, true, 9);
             }));
    // Kind 9 is unknown, so it falls back to stLin, while the other fields, Width among them,
    // still read in the version-7 layout.
    EXPECT_EQ(v9.scaletype, stLin);
    EXPECT_EQ(v9.Width, s.Width);

    // Version 3: one 49-byte block, kind in the old numbering, a1 and the logicle untouched.
    TScale v3;
    // a1 and negdecades are set beforehand to show they survive; the 99 written in a1's slot is
    // skipped.
    v3.a1 = 8;
    v3.negdecades = 4;
    LoadInto(v3, Written([&](QIODevice& out) {
                 // Five Singles, the kind byte, Width, order and five more Singles, with no
                 // logicle block before them.
                 WriteInt32(out, 3);
                 for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
                     WriteSingle(out, f);
                 WriteByte(out, 4); // stLinLog
                 WriteSingle(out, 6);
                 WriteInt32(out, 1);
                 for (float f : {7.0f, 8.0f, 99.0f, 10.0f, 11.0f})
                     WriteSingle(out, f);
             }));
    EXPECT_EQ(v3.minval, 1.0f);
    EXPECT_EQ(v3.decade, 5.0f);
    EXPECT_EQ(v3.scaletype, stLinLog);
    EXPECT_EQ(v3.Width, 6.0f);
    EXPECT_EQ(v3.order, 1);
    EXPECT_EQ(v3.a, 7.0f);
    EXPECT_EQ(v3.b, 8.0f);
    EXPECT_EQ(v3.a1, 8.0f);
    EXPECT_EQ(v3.b1, 10.0f);
    EXPECT_EQ(v3.c, 11.0f);
    EXPECT_EQ(v3.negdecades, 4.0f);
    // The logicle was never read, so it keeps the default T of 0.
    EXPECT_EQ(v3.Logicle.T, 0.0);
}

TEST(Scales, DamagedStreams) {
    const TScale s = Sample();
    TScale r;
    EXPECT_EQ(LoadError(r, Written([&](QIODevice& out) {
                            WriteInt32(out, 7);
                            WriteLogicleBlock(out, s.Logicle);
                        })),
              "Truncated Scales stream");
    EXPECT_EQ(r.Logicle.T, s.Logicle.T); // what was read stays assigned
    // Two bytes are too few for the version Int32 itself.
    EXPECT_EQ(LoadError(r, QByteArray(2, '\0')), "Stream Read Error (integer)");
    EXPECT_EQ(LoadError(r, Written([](QIODevice& out) {
                            WriteInt32(out, 3);
                            WriteSingle(out, 1);
                        })),
              "Truncated Scales stream");
    // A logicle block version above 2 is refused.
    EXPECT_EQ(LoadError(r, Written([](QIODevice& out) {
                            WriteInt32(out, 7);
                            WriteInt32(out, 3);
                        })),
              "Newer stream format TLogicle");
}
