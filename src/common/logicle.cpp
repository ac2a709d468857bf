/*
 * Implements the logicle display scale. Setup turns user-facing limits into T, M, W and A. Build,
 * which Setup, SetW and LoadFromStream all end with, derives P, X0, X1 and the coefficients Ca, Cc
 * and Cf. Ca > 0 marks a usable scale, and every mapping returns its input unchanged otherwise.
 * Calc maps a display value to data in closed form, while Transform inverts it by a bracketed
 * Newton search; streams store six parameters and rebuild on load.
 */
#include "common/logicle.h"

#include "common/error.h"
#include "common/fmath.h"
#include "common/stream_tools.h"

#include <algorithm>
#include <cmath>

namespace lumora::common {

namespace {

constexpr double kLn10 = 2.302585092994046;

// The exponential inside the inverse search: plain e^(v ln 10) with the argument capped.
double Pow10Capped(double v) {
    // Capping at 300 keeps the search's function values finite instead of overflowing to infinity.
    return std::exp(std::min(v, 300.0) * kLn10);
}

// A table block of the version-1 stream; its contents are not used any more.
void SkipOldLogicleBlock(QIODevice& stream) {
    // 9 bytes are the kind byte plus the two Int32 fields.
    CheckAvailable(stream, 9);
    uint8_t kind = 0;
    ReadByte(stream, kind);
    ReadExactly(stream, 8); // two Int32 fields
    std::vector<double> table;
    ReadDoubleArray(stream, table);
    ReadDoubleArray(stream, table);
}

} // namespace

void CheckAvailable(QIODevice& stream, qint64 n) {
    RequireBytes(stream, n, "Truncated Scales stream");
}

double SolveP(double w) {
    if (w <= 0)
        return 1.0;
    // Newton on d = ln p for f(d) = d - x - x e^-d. Since 0 < e^-d < 1, the root lies between x
    // and 2x, so the search starts at 2x and never lets d fall below x. It stops when the step is
    // below 1e-15 relative, or after 60 steps.
    const double x = w * 1.151292546497023;
    double d = 2 * x;
    for (int i = 0; i < 60; ++i) {
        const double e = std::exp(-d);
        const double s = (d - x - x * e) / (x * e + 1);
        d = d - s;
        if (d < x)
            d = x;
        if (std::fabs(s) <= (std::fabs(d) + 1) * 1e-15)
            break;
    }
    return std::exp(d);
}

void TLogicle::Setup(double maxLinear, double totalDecades, double negRange,
                     double extraNegDecades) {
    // Non-positive total decades fall back to 4.5.
    if (totalDecades <= 0)
        totalDecades = 4.5;
    // Without a linear top, T is 10^M. With one, M follows from T but is at least one decade; for
    // example, 262144 gives M of about 5.42.
    if (maxLinear <= 0) {
        M = totalDecades;
        T = Exp10(M);
    } else {
        T = maxLinear;
        M = std::log10(T);
        if (M < 1)
            M = 1;
    }
    A = extraNegDecades;
    NegRange = negRange;
    if (NegRange != 0)
        W = (M - std::log10(T / std::fabs(NegRange))) / 2;
    else
        W = 0;
    Build();
}

void TLogicle::SetW(double width) {
    W = width;
    Build();
}

void TLogicle::Build() {
    // Cleared first so every early return leaves the scale unbuilt (Ca 0).
    Ca = Cc = Cf = X0 = X1 = 0;
    if (T <= 0 || M <= 0)
        return;
    // Capped at 30 decades so Exp10(m) stays finite.
    const double m = std::min(M, 30.0);
    A = std::clamp(A, 0.0, m / 2);
    // Written out rather than std::clamp: the upper limit may fall below 0 for odd parameters.
    W = std::max(0.0, std::min(W, (m - A) / 2));
    // P always comes from W here, so a P read from a stream is replaced.
    P = SolveP(W);
    // These make S(X1) = 0, so data 0 sits at X1 = A + W; Transform measures its search from X0.
    X1 = A + W;
    X0 = A + 2 * W;
    const double xt = X0 * (1 + 1 / P);
    const double xn = xt - X1 / P;
    const double xm = xt - m / P;
    // With Cc and Cf as below, S(m) = Ca d, so Ca = T / d puts T at m. A d that is not positive,
    // or is NaN, leaves the scale unbuilt.
    const double d = Exp10(m) - Exp10(X1) + (Exp10(xn) - Exp10(xm));
    if (!(d > 0))
        return;
    Ca = T / d;
    Cc = Ca * Exp10(xt);
    Cf = Ca * (Exp10(X1) - Exp10(xn));
    if (!std::isfinite(Ca) || !std::isfinite(Cc) || !std::isfinite(Cf) || Ca <= 0)
        Ca = Cc = Cf = 0;
}

double TLogicle::Calc(double y) const {
    if (!IsBuilt())
        return y;
    // Exponents are capped at 300, so a large y gives a huge finite value rather than infinity.
    return Ca * Exp10(std::min(y, 300.0)) - Cc * Exp10(std::min(-y / P, 300.0)) - Cf;
}

double TLogicle::Transform(double x) const {
    if (!IsBuilt())
        return x;
    const double s = Ca * Exp10(X0);
    if (s <= 0)
        return x;
    // With these coefficients, S(X0 + u) = s (10^u - 10^(-u/P)) - Cf. The search therefore solves
    // 10^u - 10^(-u/P) = z and returns X0 + u; data -Cf gives z 0 and sits at X0.
    const double z = (x + Cf) / s;
    if (z == 0)
        return X0;
    double lo, hi;
    // The bounds come from that equation: for z > 0, 10^u lies between z and z + 1. For z < 0, u
    // is negative and 10^(-u/P) lies between -z and 1 - z.
    if (z > 0) {
        lo = std::max(std::log10(z), 0.0);
        hi = std::log10(z + 1);
    } else {
        lo = -P * std::log10(1 - z);
        hi = std::min(-P * std::log10(-z), 0.0);
    }
    // For extreme z the bracket can collapse in rounding; its lower end is then returned.
    if (lo >= hi)
        return X0 + lo;
    double u = (lo + hi) / 2;
    for (int pass = 0; pass < 60; ++pass) {
        const double e1 = Pow10Capped(u);
        const double e2 = Pow10Capped(-u / P);
        const double f = e1 - e2 - z;
        if (f == 0)
            break;
        // Keeps the root bracketed, since a positive f means u is above the root.
        if (f > 0)
            hi = u;
        else
            lo = u;
        const double tol = (std::fabs(u) + 1) * 1e-15;
        const double slope = (e1 + e2 / P) * kLn10;
        if (slope > 0) {
            const double step = f / slope;
            if (std::fabs(step) <= tol)
                break;
            // A Newton step is kept only when it lands strictly inside the bracket; otherwise the
            // next try is the midpoint.
            const double next = u - step;
            if (next > lo && next < hi) {
                u = next;
                continue;
            }
        }
        if (hi - lo <= tol)
            break;
        u = (lo + hi) / 2;
    }
    return X0 + u;
}

float TLogicle::Transform(float x) const {
    return float(Transform(double(x)));
}

std::vector<double> TLogicle::Transform(const std::vector<double>& x) const {
    std::vector<double> result(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        result[i] = Transform(x[i]);
    return result;
}

std::vector<float> TLogicle::Transform(const std::vector<float>& x) const {
    std::vector<float> result(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        result[i] = Transform(x[i]);
    return result;
}

float TLogicle::InvTransform(float y) const {
    return float(Calc(double(y)));
}

std::vector<double> TLogicle::InvTransform(const std::vector<double>& y) const {
    std::vector<double> result(y.size());
    for (size_t i = 0; i < y.size(); ++i)
        result[i] = Calc(y[i]);
    return result;
}

std::vector<float> TLogicle::InvTransform(const std::vector<float>& y) const {
    std::vector<float> result(y.size());
    for (size_t i = 0; i < y.size(); ++i)
        result[i] = InvTransform(y[i]);
    return result;
}

void TLogicle::SaveToStream(QIODevice& stream) const {
    WriteInt32(stream, 2);
    WriteDouble(stream, T);
    WriteDouble(stream, W);
    WriteDouble(stream, M);
    WriteDouble(stream, A);
    WriteDouble(stream, NegRange);
    WriteDouble(stream, P);
}

void TLogicle::LoadFromStream(QIODevice& stream) {
    CheckAvailable(stream, 4);
    int32_t version = 0;
    ReadInt32(stream, version);
    if (version > 2)
        throw Error("Newer stream format TLogicle");
    // Version 2 holds six Doubles (48 bytes); any version below 2 lacks A, so it holds five (40).
    CheckAvailable(stream, version == 2 ? 48 : 40);
    ReadDouble(stream, T);
    ReadDouble(stream, W);
    ReadDouble(stream, M);
    if (version == 2)
        ReadDouble(stream, A);
    else
        A = 0;
    ReadDouble(stream, NegRange);
    // Read to advance the stream, but Build recomputes P from W.
    ReadDouble(stream, P);
    if (version < 2) {
        SkipOldLogicleBlock(stream);
        SkipOldLogicleBlock(stream);
    }
    // The coefficients are not stored, so they are always rebuilt here.
    Build();
}

} // namespace lumora::common
