#pragma once
// The logicle (biexponential) display transform: close to linear around zero and logarithmic for
// large values, so data with negative values can be shown on a log-like axis. Display values are
// in decades: data 0 sits at A + W and the top value T at M.
#include <QIODevice>
#include <vector>

namespace lumora::common {

// The p of W = 2p log10(p) / (p + 1) (1 for w <= 0), by Newton on ln p.
double SolveP(double w);

// Raises lumora::Error "Truncated Scales stream" when fewer than n bytes are left in the stream.
void CheckAvailable(QIODevice& stream, qint64 n);

struct TLogicle {
    // Parameters.
    double T = 0;        // top of scale, shown at display value M
    double W = 0;        // linearization width in decades
    double M = 0;        // total display width in decades
    double A = 0;        // additional negative decades
    double NegRange = 0; // negative data value W was derived from (kept for streaming)
    // Derived by Build.
    double P = 0;
    double Ca = 0;
    double Cc = 0;
    double Cf = 0;
    double X0 = 0;
    double X1 = 0;

    void Setup(double maxLinear, double totalDecades, double negRange, double extraNegDecades);
    void SetW(double width);
    void Build();
    bool IsBuilt() const { return Ca > 0; }

    // Display value to data value, S(y) = Ca 10^y - Cc 10^(-y/P) - Cf; y itself when not built.
    double Calc(double y) const;

    // Data value to display value (the inverse of S); x itself when not built.
    double Transform(double x) const;
    float Transform(float x) const;
    std::vector<double> Transform(const std::vector<double>& x) const;
    std::vector<float> Transform(const std::vector<float>& x) const;

    double InvTransform(double y) const { return Calc(y); }
    float InvTransform(float y) const;
    std::vector<double> InvTransform(const std::vector<double>& y) const;
    std::vector<float> InvTransform(const std::vector<float>& y) const;

    // Version 2: Int32 2, then T, W, M, A, NegRange and P as Doubles (52 bytes).
    void SaveToStream(QIODevice& stream) const;
    // Reads versions 0..2 (older ones carry two table blocks that are skipped); rebuilds the
    // coefficients. "Newer stream format TLogicle" for a later version. A damaged stream raises
    // lumora::Error; the fields read before the damage stay assigned (read into a fresh one).
    void LoadFromStream(QIODevice& stream);
};

} // namespace lumora::common
