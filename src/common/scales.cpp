/*
 * Maps data values to display values and back for eight axis-scale kinds, lets a track bar set
 * each kind's one parameter, and hashes, compares and stores the record. The Init overloads copy
 * the data range into the record and then derive the coefficients each kind needs: a, b, c, Width
 * and order, or the Logicle setup. Transform and InvTransform pick a formula by scaletype and read
 * only those stored coefficients. Init, ChangeScaleType, SetLinearRange or SetOrder must therefore
 * run before transforming. Image feeds Hash; the stream methods write version 7 and read older
 * layouts.
 */
#include "common/scales.h"

#include "common/error.h"
#include "common/fmath.h"
#include "common/stream_tools.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace lumora::common {

namespace {

// The largest finite float; ClampToSingle and the saturating results use it as the limit.
constexpr double kMaxSingle = 3.4028234663852886e38;
constexpr double kLn10 = 2.302585092994046;
constexpr double kSqrtE = 1.6487212707001282;
constexpr double kTwoSqrtE = 3.2974425414002564;
constexpr double kLog10E = 0.43429448190325176;

// NaN compares false both ways and gives 0, so the error fallback in InvTransform returns 0 for a
// NaN input.
double Sign(double x) {
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

// Keeps a double within float range so the float cast that follows cannot overflow to an infinity;
// NaN passes through unchanged.
double ClampToSingle(double x) {
    if (x > kMaxSingle)
        return kMaxSingle;
    if (x < -kMaxSingle)
        return -kMaxSingle;
    return x;
}

// Any code outside 0..7 falls back to stLin.
TScaleType ValidScaleType(int code) {
    return code >= 0 && code <= 7 ? TScaleType(code) : stLin;
}

// Streams before version 7 numbered the kinds from 1.
TScaleType OldScaleType(int code) {
    // Old code 1 becomes stLin and 8 becomes stBiExp; 0 also maps to stLin, and 9 or more becomes
    // 8 or more, which ValidScaleType turns into stLin.
    return ValidScaleType(code > 0 ? code - 1 : 0);
}

// Relative tolerance of 1e-4 of the smaller magnitude, with an absolute floor of 1e-4: 1000 and
// 1000.05 differ by 0.05, below 0.1, so they match. Because NaN fails the comparison, a NaN field
// never matches, not even itself.
bool SameSingle(float x, float y) {
    const double ax = std::fabs(double(x)), ay = std::fabs(double(y));
    return std::fabs(double(x) - double(y)) <= std::max(std::min(ax, ay) * 1e-4, 1e-4);
}

bool SameDouble(double x, double y) {
    return std::fabs(x - y) <= std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
}

void AppendBytes(QByteArray& image, const void* data, size_t size) {
    // The image is little-endian on every host.
    const auto* bytes = static_cast<const unsigned char*>(data);
    // On a big-endian host the bytes are appended last to first, which gives the same
    // little-endian image.
    if constexpr (std::endian::native == std::endian::little) {
        image.append(reinterpret_cast<const char*>(bytes), qsizetype(size));
    } else {
        for (size_t i = size; i > 0; --i)
            image.append(char(bytes[i - 1]));
    }
}

void AppendDouble(QByteArray& image, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    AppendBytes(image, &bits, sizeof bits);
}

void AppendSingle(QByteArray& image, float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    AppendBytes(image, &bits, sizeof bits);
}

void AppendInt32(QByteArray& image, int32_t v) {
    AppendBytes(image, &v, sizeof v);
}

float SingleAt(const char* block, int offset) {
    uint32_t bits = 0;
    // Builds the value from the last byte down, so offset holds the least significant byte
    // whatever the host order. The block must hold offset + 4 bytes; nothing here checks that.
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | uint8_t(block[offset + i]);
    return std::bit_cast<float>(bits);
}

// Reads the same four bytes as SingleAt but reinterprets them as a signed integer.
int32_t Int32At(const char* block, int offset) {
    return std::bit_cast<int32_t>(std::bit_cast<uint32_t>(SingleAt(block, offset)));
}

} // namespace

QString ScaleTypeName(uint8_t type) {
    switch (type) {
    case stLin:
        return QStringLiteral("Linear");
    case stLog:
        return QStringLiteral("Log");
    case stLogPlusOne:
        return QStringLiteral("Bi-o-Log");
    case stLinLog:
        return QStringLiteral("LinLog");
    case stExpLog:
        return QStringLiteral("ExpLog");
    case stSqrLN:
        return QStringLiteral("Log^2");
    case stHyperlog:
        return QStringLiteral("Hyperlog");
    case stBiExp:
        return QStringLiteral("BiExp");
    default:
        return QString();
    }
}

namespace {
// Both directions validate first; the lumora::Error this raises is caught by Transform and
// InvTransform.
void CheckSqrLnParameters(double b, double c) {
    if (b < 0)
        throw Error("Base must be >= 0");
    if (c <= 0)
        throw Error("C must be > 0");
}
} // namespace

double SqrLn(double x, double b, double c) {
    CheckSqrLnParameters(b, c);
    const double d = x - b;
    // u solves u² − d·u − c = 0. For b = 1, c = 100 and x = 1: d = 0, f = 20, u = 10, and the
    // result is ln(11)² ≈ 5.75.
    const double f = std::sqrt(d * d + 4 * c);
    // Both are the positive root of u - c/u = d; the second form avoids cancellation.
    const double u = d >= 0 ? (d + f) / 2 : 2 * c / (f - d);
    const double l = std::log(b + u);
    return l * l;
}

double InvSqrLn(double y, double b, double c) {
    CheckSqrLnParameters(b, c);
    // With v = e^√y the square of ln v is y again, so only the non-negative branch of the square
    // root can be reached.
    double v = y > 0 ? std::exp(std::sqrt(y)) : b + 1e-6;
    // A v at or below b would make v − b zero or negative; nudging it just above b keeps the
    // division finite, and the result becomes a large negative value.
    if (v <= b)
        v = b + 1e-6;
    // This inverts SqrLn: with b + u = v, the forward relation u − c/u = x − b gives x = v − c/(v
    // − b).
    return v - c / (v - b);
}

// Kinds that set none of a, b, c or order keep their previous values, and Image, Hash and SameAs
// still see them.
void TScale::Init(const TMinMax& global, TScaleType newScaleType) {
    minval = global.Minimum;
    maxval = global.Maximum;
    NP = global.NP;
    Width = global.Width;
    negdecades = global.NegD;
    scaletype = newScaleType;
    switch (scaletype) {
    case stLog:
        if (negdecades <= 0)
            negdecades = 1;
        // These coefficients make log10(b + a/(c − v)) equal 0 with slope 1/ln10 at v = 1, so the
        // join with log10 is smooth. As v goes to −∞ the value tends to log10 b = −negdecades. For
        // negdecades 2: b = 0.01, a = 0.9801, c = 1.99.
        b = float(Exp10(-double(negdecades)));
        a = float((1.0 - b) * (1.0 - b));
        c = float(2.0 - b);
        break;
    case stLogPlusOne:
        // Same shape as stLog, with a in the role of b; a = 0 when no negative decades are given.
        a = negdecades <= 0 ? 0.0f : float(std::pow(10.0, -double(negdecades)));
        break;
    case stLinLog:
    case stExpLog:
        if (minval < 0) {
            // The linear segment through (minval, -log10(Width)) that meets log10 at Width
            // with the same slope.
            const double w = LambertW(-double(minval) / kTwoSqrtE);
            Width = float(kSqrtE * std::exp(w));
        } else {
            Width = 0.27182817f;
        }
        a = float(1.0 / (double(Width) * kLn10));
        b = float((double(minval) / double(Width) + 1.0) * -0.5 / kLn10);
        // stLinLog uses the linear segment; stExpLog then switches to the exponential one through
        // SetOrder(0), which derives a and b again from Width.
        order = 1;
        if (scaletype == stExpLog)
            SetOrder(0);
        break;
    case stSqrLN:
        // Fixed b = 1 and c = 100, so GetLinearRange reports √100 = 10.
        b = 1;
        c = 100;
        break;
    case stHyperlog:
        // For example, NP = −50 and maxval = 10000 give min(50, 10) = 10. A Width of 0 makes
        // Transform fall back to arcsinh10.
        if (NP < 0 && maxval > 0)
            Width = float(std::min(-double(NP), double(maxval) * 0.001));
        else
            Width = 0;
        break;
    case stBiExp:
        Logicle.Setup(maxval, 7, NP, 0);
        break;
    default:
        Width = 0;
        break;
    }
}

// NP comes from the data through NegativePercentile(d, 5). The bounds come from
// SingleVectorMinMax.
void TScale::Init(const SingleVector& d, float negDecades, float decades, TScaleType newScaleType) {
    TMinMax range;
    SingleVectorMinMax(d, range.Minimum, range.Maximum, false);
    range.NP = NegativePercentile(d, 5);
    range.PosD = decades;
    range.NegD = negDecades;
    range.Width = 0;
    Init(range, newScaleType);
}

// NP, NegD and Width take the defaults of a fresh TMinMax.
void TScale::Init(float minv, float maxv, TScaleType newScaleType) {
    TMinMax range;
    range.Minimum = minv;
    range.Maximum = maxv;
    Init(range, newScaleType);
}

// Rebuilds from the stored range and negdecades. Width is passed as 0, so a Width adjusted for the
// previous kind is dropped, while negdecades carries over.
void TScale::ChangeScaleType(TScaleType newScaleType) {
    TMinMax range;
    range.Minimum = minval;
    range.Maximum = maxval;
    range.NP = NP;
    range.Width = 0;
    range.PosD = maxval > 1 ? float(std::log10(double(maxval))) : 1.0f;
    range.NegD = negdecades;
    Init(range, newScaleType);
}

// Both branches give a segment that meets log10 at Width with equal value and slope. For Width 10
// and n = 1: a = 1/(10·ln10) ≈ 0.0434 and b = 1 − 0.4343 = 0.5657, so a·10 + b = 1 = log10 10.
void TScale::SetOrder(int32_t n) {
    order = n;
    // Without a positive Width (NaN included) only order changes and a and b are left as they
    // were.
    if (!(Width > 0))
        return;
    const double w = Width;
    const double l = std::log10(w);
    if (n == 0) {
        // a·e^(b·w) equals l = log10 w, and its slope a·b·e^(b·w) = b·l equals 1/(w·ln10), the
        // slope of log10 at w.
        b = float(1.0 / (w * kLn10 * l));
        a = float(l / std::exp(double(b) * w));
    } else {
        a = float(1.0 / (w * kLn10));
        b = float(l - kLog10E);
    }
}

float TScale::Linlog(float x) const {
    if (!(Width > 0))
        return 0;
    // At or below Width the segment chosen by order applies; above it the plain log10.
    if (x <= Width) {
        if (order == 0)
            return float(double(a) * std::exp(double(b) * double(x)));
        return float(double(a) * double(x) + double(b));
    }
    return float(std::log10(double(x)));
}

float TScale::InvLinLog(float y) const {
    if (!(Width > 0))
        return 0;
    const double l = std::log10(double(Width));
    // log10(Width) is the display value at the join, so the split here matches the split in
    // Linlog.
    if (y <= l) {
        if (order == 0)
            return float(std::log(double(y) / double(a)) / double(b));
        return float((double(y) - double(b)) / double(a));
    }
    return float(Exp10(y));
}

// Computes sinh(x·ln10) as (10^x − 10^−x)/2. Any |x| above 38 saturates to the largest float of
// x's sign instead of being evaluated.
float TScale::sinh10(float x) {
    if (std::fabs(x) > 38)
        return float(Sign(x) * kMaxSingle);
    return float((Exp10(x) - Exp10(-double(x))) / 2);
}

// Inverse of sinh10: with t = 10^x, s = (t − 1/t)/2 gives s + √(s² + 1) = t.
float TScale::arcsinh10(float x) {
    const double v = x;
    // The negative branch uses the function's odd symmetry so that −v + √(v² + 1) avoids the
    // cancellation that v + √(v² + 1) would suffer for large negative v.
    if (v < 0)
        return float(-std::log10(-v + std::sqrt(v * v + 1)));
    return float(std::log10(v + std::sqrt(v * v + 1)));
}

float TScale::Transform(float x) const {
    try {
        const double v = x;
        float result;
        switch (scaletype) {
        case stLog:
            result =
                float(v < 1 ? std::log10(double(b) + double(a) / (double(c) - v)) : std::log10(v));
            break;
        case stLogPlusOne: {
            const double pa = a;
            result =
                float(v < 1 ? std::log10(pa + (1 - pa) * (1 - pa) / (2 - pa - v)) : std::log10(v));
            break;
        }
        case stLinLog:
        case stExpLog:
            result = Linlog(x);
            break;
        case stSqrLN:
            result = float(SqrLn(v, b, c));
            break;
        case stHyperlog:
            if (Width == 0) {
                result = arcsinh10(x);
            } else {
                const double w = Width;
                // The value is 0 at v = 0 and near log10(|v|/w) for |v| much larger than w;
                // InvTransform's 2·w·sinh10(y) recovers |v| with its sign.
                result = float(Sign(v) *
                               std::log10((std::fabs(v) + std::sqrt(v * v + 4 * w * w)) / (2 * w)));
            }
            break;
        case stBiExp:
            result = Logicle.Transform(x);
            break;
        default:
            result = x;
            break;
        }
        // Any branch that ends in log10 of 0 would give −∞, and this reports it as 0.
        if (result == -std::numeric_limits<float>::infinity())
            result = 0;
        return result;
    } catch (const Error&) {
        // A lumora::Error from SqrLn, the Logicle or Exp10 leaves the value untransformed.
        return x;
    }
}

// Clamping first turns a huge double into ±largest float rather than an infinity.
double TScale::Transform(double x) const {
    return Transform(float(ClampToSingle(x)));
}

SingleVector TScale::Transform(const SingleVector& x) const {
    SingleVector result(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        result[i] = Transform(x[i]);
    return result;
}

DoubleMatrix TScale::Transform(const DoubleMatrix& m) const {
    // The first row fixes the width: longer rows are cut, and shorter rows keep 0 in their missing
    // cells. For rows of 3 and 2, the second result row ends in 0.
    const size_t cols = m.empty() ? 0 : m[0].size();
    DoubleMatrix result(m.size(), DoubleVector(cols));
    for (size_t i = 0; i < m.size(); ++i)
        for (size_t j = 0; j < cols && j < m[i].size(); ++j)
            result[i][j] = Transform(m[i][j]);
    return result;
}

SingleMatrix TScale::Transform(const SingleMatrix& m) const {
    const size_t cols = m.empty() ? 0 : m[0].size();
    SingleMatrix result(m.size(), SingleVector(cols));
    for (size_t i = 0; i < m.size(); ++i)
        for (size_t j = 0; j < cols && j < m[i].size(); ++j)
            result[i][j] = Transform(m[i][j]);
    return result;
}

float TScale::InvTransform(float y) const {
    try {
        switch (scaletype) {
        case stLog: {
            const float r = float(Exp10(y));
            if (r >= 1)
                return r;
            // b is the asymptote of the negative branch, so no finite data value reaches an r at
            // or below it; NP is returned as the floor.
            if (r <= b)
                return NP;
            // Solves r = b + a/(c − v). For negdecades 2 and y = −1: r = 0.1 and v = 1.99 −
            // 0.9801/0.09 = −8.9.
            return float(double(c) - double(a) / (double(r) - double(b)));
        }
        case stLogPlusOne: {
            const float r = float(Exp10(y));
            if (r >= 1 || r <= a)
                return r;
            // Solves r = a + (1 − a)²/(2 − a − v) for v.
            return float(((2.0 - a) * r - 1.0) / (double(r) - double(a)));
        }
        case stLinLog:
        case stExpLog:
            return InvLinLog(y);
        case stSqrLN:
            return float(InvSqrLn(y, b, c));
        case stHyperlog:
            if (Width == 0)
                return sinh10(y);
            return float(2.0 * double(Width) * double(sinh10(y)));
        case stBiExp:
            return Logicle.InvTransform(y);
        default:
            return y;
        }
    } catch (const Error&) {
        // An error saturates to the largest float with y's sign, or gives 0 for a zero or NaN y.
        return float(Sign(y) * kMaxSingle);
    }
}

double TScale::InvTransform(double y) const {
    return InvTransform(float(ClampToSingle(y)));
}

SingleVector TScale::InvTransform(const SingleVector& y) const {
    SingleVector result(y.size());
    for (size_t i = 0; i < y.size(); ++i)
        result[i] = InvTransform(y[i]);
    return result;
}

DoubleVector TScale::InvTransform(const DoubleVector& y) const {
    DoubleVector result(y.size());
    for (size_t i = 0; i < y.size(); ++i)
        result[i] = InvTransform(y[i]);
    return result;
}

// Unlike the matrix Transform, each row is converted at its own length, so ragged rows stay
// ragged.
DoubleMatrix TScale::InvTransform(const DoubleMatrix& m) const {
    DoubleMatrix result(m.size());
    for (size_t i = 0; i < m.size(); ++i)
        result[i] = InvTransform(m[i]);
    return result;
}

// Goes through the data values themselves: this scale's inverse, then the other scale's forward
// map.
SingleVector TScale::ConvertTo(const SingleVector& values, const TScale& other) const {
    return other.Transform(InvTransform(values));
}

DoubleVector TScale::ConvertTo(const DoubleVector& values, const TScale& other) const {
    // Values are narrowed to float first, so the result has float precision.
    SingleVector singles(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        singles[i] = float(values[i]);
    const SingleVector converted = ConvertTo(singles, other);
    return DoubleVector(converted.begin(), converted.end());
}

bool TScale::LinearRangeLimits(float& aMin, float& aMax) const {
    // Zeroing both first makes stLin and any unknown kind report false, since 0 > 0 fails.
    aMin = 0;
    aMax = 0;
    switch (scaletype) {
    case stLog:
    case stLogPlusOne:
        aMin = 0.1f;
        // For maxval 1e5 the bar reaches 5 negative decades; up to maxval 10 it stops at 1.
        aMax = maxval > 10 ? float(std::log10(double(maxval))) : 1.0f;
        break;
    case stLinLog:
    case stExpLog:
        aMin = 1.5f;
        aMax = maxval;
        break;
    case stSqrLN:
        aMin = 1;
        aMax = maxval;
        break;
    // With maxval ≤ 0, aMax is not above aMin and the kind has no range.
    case stHyperlog:
        aMin = float(double(maxval) * 0.001);
        aMax = maxval;
        break;
    case stBiExp:
        aMin = 0;
        aMax = float((Logicle.M - Logicle.A) / 2);
        break;
    default:
        break;
    }
    return aMax > aMin;
}

// stLin is excluded by the kind check even before its limits are checked.
bool TScale::HasLinearRange() const {
    float aMin, aMax;
    return scaletype >= 1 && scaletype <= 7 && LinearRangeLimits(aMin, aMax);
}

QString TScale::LinearRangeName() const {
    switch (scaletype) {
    case stLog:
    case stLogPlusOne:
        return QStringLiteral("Negative decades");
    case stLinLog:
    case stExpLog:
    case stSqrLN:
    case stHyperlog:
    case stBiExp:
        return QStringLiteral("Linear width");
    default:
        return QString();
    }
}

QString TScale::LinearRangeShortName() const {
    switch (scaletype) {
    case stLog:
    case stLogPlusOne:
        return QStringLiteral("neg");
    case stLinLog:
    case stExpLog:
    case stSqrLN:
    case stHyperlog:
    case stBiExp:
        return QStringLiteral("W");
    default:
        return QString();
    }
}

QString TScale::LinearRangeUnits() const {
    switch (scaletype) {
    case stLog:
    case stLogPlusOne:
    case stBiExp:
        return QStringLiteral("dec");
    default:
        return QString();
    }
}

// stLog and stLogPlusOne are left out because their parameter is already in decades, so the bar
// maps it linearly.
bool TScale::LinearRangeIsLog() const {
    return scaletype >= stLinLog && scaletype <= stBiExp;
}

float TScale::GetLinearRange() const {
    switch (scaletype) {
    case stLog:
    case stLogPlusOne:
        return negdecades;
    case stLinLog:
    case stExpLog:
    case stHyperlog:
        return Width;
    case stSqrLN:
        // Reports √c, matching SetLinearRange, which stores the square of the value.
        return c > 0 ? float(std::sqrt(double(c))) : 0.0f;
    case stBiExp:
        return float(Logicle.W);
    default:
        return 0;
    }
}

void TScale::SetLinearRange(float value) {
    float aMin, aMax;
    // Without valid limits the call changes nothing, and the value is clamped into them before it
    // is stored.
    if (!LinearRangeLimits(aMin, aMax))
        return;
    const float v = std::clamp(value, aMin, aMax);
    switch (scaletype) {
    case stLog:
        negdecades = v;
        b = float(Exp10(-double(v)));
        a = float((1.0 - b) * (1.0 - b));
        c = float(2.0 - b);
        break;
    case stLogPlusOne:
        negdecades = v;
        a = float(Exp10(-double(v)));
        break;
    case stLinLog:
    case stExpLog:
        Width = v;
        // Re-derives a and b for the new Width while keeping the current segment kind.
        SetOrder(order);
        break;
    case stSqrLN:
        c = float(double(v) * double(v));
        if (c <= 0)
            c = 1;
        break;
    case stHyperlog:
        Width = v;
        break;
    case stBiExp:
        Logicle.SetW(v);
        break;
    default:
        break;
    }
}

TLinearRangeInfo TScale::LinearRangeInfo() const {
    TLinearRangeInfo info;
    float aMin = 0, aMax = 0;
    const bool limits = LinearRangeLimits(aMin, aMax);
    // Name, ShortName, Units and Logarithmic are filled even when unavailable; Min, Max and Value
    // then stay 0.
    info.Available = HasLinearRange() && limits;
    info.Name = LinearRangeName();
    info.ShortName = LinearRangeShortName();
    info.Units = LinearRangeUnits();
    info.Logarithmic = LinearRangeIsLog();
    if (info.Available) {
        info.Min = aMin;
        info.Max = aMax;
        info.Value = std::clamp(GetLinearRange(), aMin, aMax);
    }
    return info;
}

float TScale::ParToBarFMX() const {
    if (!HasLinearRange())
        return 0;
    float aMin, aMax;
    LinearRangeLimits(aMin, aMax);
    const double v = std::clamp(GetLinearRange(), aMin, aMax);
    const double lo = aMin, hi = aMax;
    if (!LinearRangeIsLog())
        return float((v - lo) * 1000 / (hi - lo));
    // For stHyperlog with maxval 10000, lo = 10 and hi = 10000, a value of 100 lies at
    // log10(10)/log10(1000) = 1/3 of the bar, which is 333.3.
    if (lo > 0)
        return float(std::log10(v / lo) * 1000 / std::log10(hi / lo));
    // With lo = 0 (stBiExp), 0 maps to 0 and hi to log10(10)·1000 = 1000.
    return float(std::log10(9 * v / hi + 1) * 1000);
}

int32_t TScale::ParToBarVCL() const {
    const float position = ParToBarFMX();
    // The position lies in 0..1000 unless the record holds NaN; never turn that into an integer.
    if (!std::isfinite(position))
        return 0;
    // nearbyint rounds half to even in the default rounding mode.
    return int32_t(std::nearbyint(position));
}

void TScale::BarToPar(float position) {
    if (!HasLinearRange())
        return;
    float aMin, aMax;
    LinearRangeLimits(aMin, aMax);
    // Each case below inverts the matching formula of ParToBarFMX; SetLinearRange then clamps the
    // result into the limits again.
    const float p = float(double(std::clamp(position, 0.0f, 1000.0f)) / 1000);
    const double lo = aMin, hi = aMax;
    double v;
    if (!LinearRangeIsLog())
        v = lo + p * (hi - lo);
    else if (lo > 0)
        v = lo * Exp10(p * std::log10(hi / lo));
    else
        v = hi * (Exp10(p) - 1) / 9;
    SetLinearRange(float(v));
}

void TScale::BarToPar(int32_t position) {
    BarToPar(float(position));
}

QByteArray TScale::Image() const {
    QByteArray image;
    image.reserve(kImageSize);
    // 11 doubles (88 bytes), 6 floats (24), the kind byte (1), Width (4), order (4) and 5 floats
    // (20) add up to kImageSize, 141.
    for (double v : {Logicle.T, Logicle.W, Logicle.M, Logicle.A, Logicle.NegRange, Logicle.P,
                     Logicle.Ca, Logicle.Cc, Logicle.Cf, Logicle.X0, Logicle.X1})
        AppendDouble(image, v);
    for (float v : {minval, positivemin1, maxval, NP, decade, negdecades})
        AppendSingle(image, v);
    image.append(char(scaletype));
    AppendSingle(image, Width);
    AppendInt32(image, order);
    for (float v : {a, b, a1, b1, c})
        AppendSingle(image, v);
    return image;
}

// Bit-exact, whereas SameAs allows a tolerance and skips some Logicle fields. Two scales that
// SameAs accepts can therefore hash differently.
uint32_t TScale::Hash() const {
    uint32_t hash = 2166136261u;
    for (char byte : Image()) {
        hash ^= uint8_t(byte);
        hash *= 16777619u;
    }
    return hash;
}

bool TScale::SameAs(const TScale& other) const {
    if (scaletype != other.scaletype || order != other.order)
        return false;
    const float mine[] = {minval, positivemin1, maxval, NP, decade, negdecades, Width, a,
                          b,      a1,           b1,     c};
    const float theirs[] = {other.minval, other.positivemin1, other.maxval, other.NP,
                            other.decade, other.negdecades,   other.Width,  other.a,
                            other.b,      other.a1,           other.b1,     other.c};
    // Every float field is compared within the 1e-4 tolerance; the Logicle is compared only on the
    // six parameters below, within 1e-12.
    for (size_t i = 0; i < std::size(mine); ++i)
        if (!SameSingle(mine[i], theirs[i]))
            return false;
    const TLogicle& l = Logicle;
    const TLogicle& o = other.Logicle;
    const double lp[] = {l.T, l.W, l.M, l.A, l.NegRange, l.P};
    const double op[] = {o.T, o.W, o.M, o.A, o.NegRange, o.P};
    for (size_t i = 0; i < std::size(lp); ++i)
        if (!SameDouble(lp[i], op[i]))
            return false;
    return true;
}

void TScale::SaveToStream(QIODevice& stream) const {
    WriteInt32(stream, 7);
    // The Logicle writes its own layout; the 53 bytes that follow are 6 floats, the kind byte,
    // Width, order and 5 floats.
    Logicle.SaveToStream(stream);
    for (float v : {minval, positivemin1, maxval, NP, decade, negdecades})
        WriteSingle(stream, v);
    WriteByte(stream, uint8_t(scaletype));
    WriteSingle(stream, Width);
    WriteInt32(stream, order);
    for (float v : {a, b, a1, b1, c})
        WriteSingle(stream, v);
}

void TScale::LoadFromStream(QIODevice& stream) {
    int32_t version = 0;
    ReadInt32(stream, version);
    // These versions leave every field as it was after the version is read.
    if (version <= 2 || version == 4)
        return;
    if (version == 3) {
        // The old block has no length of its own; a short one is reported, not read past.
        constexpr int kOldBlock = 49;
        // Version 3 has no Logicle and no negdecades. The fields are packed without alignment: the
        // kind byte at 20 puts Width at 21, order at 25, and c at 45, ending at 49.
        CheckAvailable(stream, kOldBlock);
        const QByteArray bytes = ReadExactly(stream, kOldBlock);
        const char* block = bytes.constData();
        minval = SingleAt(block, 0);
        positivemin1 = SingleAt(block, 4);
        maxval = SingleAt(block, 8);
        NP = SingleAt(block, 12);
        decade = SingleAt(block, 16);
        scaletype = OldScaleType(uint8_t(block[20]));
        Width = SingleAt(block, 21);
        order = Int32At(block, 25);
        a = SingleAt(block, 29);
        b = SingleAt(block, 33);
        b1 = SingleAt(block, 41);
        c = SingleAt(block, 45);
        return;
    }
    Logicle.LoadFromStream(stream);
    // Version 5 lacks negdecades, so it needs 4 bytes fewer than the 53 of versions 6 and up. The
    // check raises before any field is read, but only after the Logicle has been loaded.
    CheckAvailable(stream, version == 5 ? 49 : 53);
    ReadSingle(stream, minval);
    ReadSingle(stream, positivemin1);
    ReadSingle(stream, maxval);
    ReadSingle(stream, NP);
    ReadSingle(stream, decade);
    if (version >= 6)
        ReadSingle(stream, negdecades);
    const uint8_t code = ReadByte(stream);
    // Versions 5 and 6 still number the kinds from 1; from version 7 on, an unknown code becomes
    // stLin.
    scaletype = version >= 7 ? ValidScaleType(uint8_t(code)) : OldScaleType(uint8_t(code));
    ReadSingle(stream, Width);
    ReadInt32(stream, order);
    ReadSingle(stream, a);
    ReadSingle(stream, b);
    ReadSingle(stream, a1);
    ReadSingle(stream, b1);
    ReadSingle(stream, c);
}

} // namespace lumora::common
