/*
 * Chooses `wanted` input rows whose unit vectors have the smallest largest pairwise cosine. Rows
 * too short are dropped and the rest normalized, and their full cosine matrix is built. Each
 * restart runs a greedy pass from a spread-out start, optionally followed by single swaps, and the
 * lowest score wins. The helpers work on positions in the normalized set; only SelectMaximinSubset
 * maps them back to input rows through index.
 */
#pragma once
// The maximin selection written step by step in its plainest form, with the full cosine matrix
// and a trial score recomputed from every pair. Tests and the benchmark compare the shipped,
// faster SelectMaximinSubset against it result for result, bit for bit.
#include "common/error.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace maximin_reference {

using Matrix = std::vector<std::vector<double>>;

// Indices are input row numbers in selection order. MaxDot is the largest pairwise cosine of the
// chosen set, or -1 when only one row was wanted.
struct Result {
    std::vector<int32_t> Indices;
    double MaxDot = 0;
};

inline double DotProduct(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

inline double VectorNorm(const std::vector<double>& a) {
    return std::sqrt(DotProduct(a, a));
}

// A row whose length equals minNorm exactly is dropped too. index[k] is the input row of unit[k],
// so index rises.
inline void NormalizeUsableRows(const Matrix& m, double minNorm, Matrix& unit,
                                std::vector<int32_t>& index) {
    unit.clear();
    index.clear();
    for (size_t r = 0; r < m.size(); ++r) {
        const double length = VectorNorm(m[r]);
        if (length > minNorm) {
            std::vector<double> row(m[r].size());
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = m[r][i] / length;
            unit.push_back(row);
            index.push_back(static_cast<int32_t>(r));
        }
    }
}

inline Matrix CosineMatrix(const Matrix& unit) {
    const size_t n = unit.size();
    Matrix c(n, std::vector<double>(n, 0.0));
    for (size_t j = 0; j < n; ++j) {
        c[j][j] = 1.0;
        for (size_t k = j + 1; k < n; ++k)
            c[j][k] = c[k][j] = DotProduct(unit[j], unit[k]);
    }
    return c;
}

// Fewer than two members score -1, which is below any cosine of unit vectors.
inline double MaxPairwiseCosine(const Matrix& c, const std::vector<int>& s) {
    if (s.size() < 2)
        return -1.0;
    double max = std::numeric_limits<double>::lowest();
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t j = i + 1; j < s.size(); ++j)
            if (c[s[i]][s[j]] > max)
                max = c[s[i]][s[j]];
    return max;
}

// nearest[j] is the largest cosine from candidate j to any chosen member. Each step takes the
// unchosen candidate with the smallest value; the strict comparison gives ties to the lowest
// position.
inline std::vector<int> GreedyMaximinSelect(const Matrix& c, int m, int start) {
    const int n = static_cast<int>(c.size());
    std::vector<double> nearest(n);
    std::vector<bool> chosen(n, false);
    for (int j = 0; j < n; ++j)
        nearest[j] = c[j][start];
    std::vector<int> s{start};
    chosen[start] = true;
    for (int p = 1; p < m; ++p) {
        int best = -1;
        double bestValue = std::numeric_limits<double>::max();
        for (int j = 0; j < n; ++j)
            if (!chosen[j] && nearest[j] < bestValue) {
                best = j;
                bestValue = nearest[j];
            }
        // Only reached when m exceeds n, since any unchosen candidate's cosine is below double's
        // maximum.
        if (best < 0)
            throw lumora::Error("Failed to find next candidate.");
        s.push_back(best);
        chosen[best] = true;
        for (int j = 0; j < n; ++j)
            if (!chosen[j] && c[j][best] > nearest[j])
                nearest[j] = c[j][best];
    }
    return s;
}

// Takes the first single replacement of a member by an outsider that lowers the score, then
// rescans from member 0. It stops when no swap lowers the score; each trial recomputes all pairs.
inline void SwapImprove(const Matrix& c, std::vector<int>& s, double& score) {
    const int n = static_cast<int>(c.size());
    std::vector<bool> in(n, false);
    for (int x : s)
        in[x] = true;
    bool improved = true;
    while (improved) {
        improved = false;
        for (size_t i = 0; i < s.size() && !improved; ++i)
            for (int r = 0; r < n && !improved; ++r) {
                if (in[r])
                    continue;
                std::vector<int> trial = s;
                trial[i] = r;
                const double x = MaxPairwiseCosine(c, trial);
                if (x < score) {
                    in[s[i]] = false;
                    in[r] = true;
                    s = trial;
                    score = x;
                    improved = true;
                }
            }
    }
}

inline Result SelectMaximinSubset(const Matrix& m, int wanted, int restarts, bool swap,
                                  double minNorm) {
    Matrix unit;
    std::vector<int32_t> index;
    NormalizeUsableRows(m, minNorm, unit, index);
    const int c = static_cast<int>(unit.size());
    if (wanted < 1)
        throw lumora::Error("M must be >= 1.");
    if (c < wanted)
        throw lumora::Error(
            QString("Not enough non-zero vectors: need %1, found %2.").arg(wanted).arg(c));
    if (restarts < 1)
        restarts = 1;
    const Matrix cos = CosineMatrix(unit);
    // With 10 usable rows and 3 restarts, step is 3 and the starts are 0, 3 and 6. With 12
    // restarts, step is 1 and the starts wrap modulo 10, so starts 0 and 1 run twice.
    int step = c / restarts;
    if (step < 1)
        step = 1;
    double bestScore = std::numeric_limits<double>::max();
    std::vector<int> best;
    for (int g = 0; g < restarts; ++g) {
        const int start = (g * step) % c;
        std::vector<int> s = GreedyMaximinSelect(cos, wanted, start);
        double score = MaxPairwiseCosine(cos, s);
        if (swap)
            SwapImprove(cos, s, score);
        // The strict comparison keeps the earliest restart among equal scores.
        if (score < bestScore) {
            best = s;
            bestScore = score;
        }
    }
    Result result;
    for (int p : best)
        result.Indices.push_back(index[p]);
    result.MaxDot = bestScore;
    return result;
}

} // namespace maximin_reference
