#include "spectra/maximin_subset.h"

#include "common/error.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace lumora::spectra {

using common::DoubleMatrix;
using common::DoubleVector;

double DotProduct(const DoubleVector& a, const DoubleVector& b) {
    const size_t n = std::min(a.size(), b.size());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

double VectorNorm(const DoubleVector& a) {
    return std::sqrt(DotProduct(a, a));
}

void NormalizeUsableRows(const DoubleMatrix& m, double minNorm, DoubleMatrix& unitRows,
                         std::vector<int32_t>& rowIndices) {
    unitRows.clear();
    rowIndices.clear();
    for (size_t r = 0; r < m.size(); ++r) {
        const double length = VectorNorm(m[r]);
        if (!(length > minNorm))
            continue;
        DoubleVector unit(m[r].size());
        for (size_t i = 0; i < unit.size(); ++i)
            unit[i] = m[r][i] / length;
        unitRows.push_back(std::move(unit));
        rowIndices.push_back(static_cast<int32_t>(r));
    }
}

namespace {

constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr int kBlock = 8;

using Selection = std::vector<int>;

// The cosines between kept rows, one row of the cosine matrix at a time and only for the rows
// the search visits (chosen rows and swap candidates). Every entry is bit for bit the dot
// product of the two unit rows summed in index order; the diagonal is 1.
class CosineRows {
public:
    explicit CosineRows(const DoubleMatrix& unit)
        : count_(static_cast<int>(unit.size())), width_(unit.empty() ? 0 : unit[0].size()),
          blocks_((count_ + kBlock - 1) / kBlock), rows_(static_cast<size_t>(count_)) {
        for (const DoubleVector& row : unit)
            width_ = std::max(width_, row.size());
        // Blocks of kBlock rows stored column by column: the dot products of one row with a
        // whole block run side by side, each still summed in index order.
        packed_.assign(static_cast<size_t>(blocks_) * width_ * kBlock, 0.0);
        for (int j = 0; j < count_; ++j) {
            const DoubleVector& row = unit[static_cast<size_t>(j)];
            double* block = &packed_[static_cast<size_t>(j / kBlock) * width_ * kBlock];
            for (size_t i = 0; i < row.size(); ++i)
                block[i * kBlock + j % kBlock] = row[i];
        }
    }

    int Count() const { return count_; }

    const double* Row(int x) {
        std::unique_ptr<double[]>& row = rows_[static_cast<size_t>(x)];
        if (!row)
            row = Compute(x);
        return row.get();
    }

private:
    std::unique_ptr<double[]> Compute(int x) const {
        // Two doubles per vector: element-wise products and sums, the same IEEE operations as
        // one dot product after another.
        typedef double Pair __attribute__((vector_size(16)));
        std::vector<double> own(width_);
        const double* xBlock = &packed_[static_cast<size_t>(x / kBlock) * width_ * kBlock];
        for (size_t i = 0; i < width_; ++i)
            own[i] = xBlock[i * kBlock + x % kBlock];
        auto out = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(blocks_) * kBlock);
        for (int b = 0; b < blocks_; ++b) {
            const double* column = &packed_[static_cast<size_t>(b) * width_ * kBlock];
            Pair s0 = {0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
            for (size_t i = 0; i < width_; ++i, column += kBlock) {
                const Pair a = {own[i], own[i]};
                Pair c0, c1, c2, c3;
                std::memcpy(&c0, column, sizeof c0);
                std::memcpy(&c1, column + 2, sizeof c1);
                std::memcpy(&c2, column + 4, sizeof c2);
                std::memcpy(&c3, column + 6, sizeof c3);
                s0 += a * c0;
                s1 += a * c1;
                s2 += a * c2;
                s3 += a * c3;
            }
            double* target = out.get() + static_cast<size_t>(b) * kBlock;
            std::memcpy(target, &s0, sizeof s0);
            std::memcpy(target + 2, &s1, sizeof s1);
            std::memcpy(target + 4, &s2, sizeof s2);
            std::memcpy(target + 6, &s3, sizeof s3);
        }
        out[static_cast<size_t>(x)] = 1.0;
        return out;
    }

    int count_;
    size_t width_;
    int blocks_;
    std::vector<double> packed_;
    std::vector<std::unique_ptr<double[]>> rows_;
};

// The largest cosine between two members; entries that are not numbers are passed over.
double MaxPairwiseCosine(CosineRows& cos, const Selection& s) {
    if (s.size() < 2)
        return -1.0;
    double max = kLowest;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const double* row = cos.Row(s[i]);
        for (size_t j = i + 1; j < s.size(); ++j)
            if (row[s[j]] > max)
                max = row[s[j]];
    }
    return max;
}

// Farthest-point selection: each next row has the smallest largest cosine to the rows chosen so
// far (the lowest index among equals).
Selection GreedyMaximinSelect(CosineRows& cos, int m, int start) {
    const int n = cos.Count();
    const double* first = cos.Row(start);
    std::vector<double> nearest(first, first + n);
    std::vector<char> chosen(static_cast<size_t>(n), 0);
    Selection s{start};
    s.reserve(static_cast<size_t>(m));
    chosen[static_cast<size_t>(start)] = 1;
    for (int p = 1; p < m; ++p) {
        int best = -1;
        double bestValue = kLargest;
        for (int j = 0; j < n; ++j)
            if (!chosen[static_cast<size_t>(j)] && nearest[static_cast<size_t>(j)] < bestValue) {
                best = j;
                bestValue = nearest[static_cast<size_t>(j)];
            }
        if (best < 0)
            throw Error("Failed to find next candidate.");
        s.push_back(best);
        chosen[static_cast<size_t>(best)] = 1;
        const double* row = cos.Row(best);
        for (int j = 0; j < n; ++j)
            if (!chosen[static_cast<size_t>(j)] && row[j] > nearest[static_cast<size_t>(j)])
                nearest[static_cast<size_t>(j)] = row[j];
    }
    return s;
}

// First-improvement single swaps: scanning positions in order and rows in order, the first
// trial whose score is strictly lower is taken and the scan starts again. A trial can only beat
// the score when the position it replaces belongs to every pair that holds the current maximum;
// other positions are passed over without trials. A trial's score is the maximum over the pairs
// that keep their members, and the new row's cosines to the other members, stopped as soon as
// it reaches the current score.
void SwapImprove(CosineRows& cos, Selection& s, double& score) {
    const int n = cos.Count();
    const int m = static_cast<int>(s.size());
    if (m < 2)
        return;
    std::vector<char> member(static_cast<size_t>(n), 0);
    for (int x : s)
        member[static_cast<size_t>(x)] = 1;
    std::vector<const double*> rows(static_cast<size_t>(m));
    for (;;) {
        // Every trial scores at least the lowest Double: nothing can beat that.
        if (!(score > kLowest))
            return;
        for (int a = 0; a < m; ++a)
            rows[static_cast<size_t>(a)] = cos.Row(s[static_cast<size_t>(a)]);
        // Positions common to every pair at the maximum (at most two).
        int candidates[2] = {-1, -1};
        bool anyPair = false;
        for (int a = 0; a + 1 < m; ++a)
            for (int b = a + 1; b < m; ++b) {
                if (!(rows[static_cast<size_t>(a)][s[static_cast<size_t>(b)]] == score))
                    continue;
                if (!anyPair) {
                    candidates[0] = a;
                    candidates[1] = b;
                    anyPair = true;
                } else {
                    for (int& c : candidates)
                        if (c != a && c != b)
                            c = -1;
                }
            }
        std::vector<int> positions;
        if (anyPair) {
            for (int c : candidates)
                if (c >= 0)
                    positions.push_back(c);
        } else {
            for (int a = 0; a < m; ++a)
                positions.push_back(a);
        }

        bool accepted = false;
        for (int i : positions) {
            double kept = kLowest;
            for (int a = 0; a + 1 < m; ++a) {
                if (a == i)
                    continue;
                const double* row = rows[static_cast<size_t>(a)];
                for (int b = a + 1; b < m; ++b)
                    if (b != i && row[s[static_cast<size_t>(b)]] > kept)
                        kept = row[s[static_cast<size_t>(b)]];
            }
            if (!(kept < score))
                continue;
            for (int r = 0; r < n && !accepted; ++r) {
                if (member[static_cast<size_t>(r)])
                    continue;
                double x = kept;
                bool better = true;
                for (int j = 0; j < m; ++j) {
                    if (j == i)
                        continue;
                    const double v = rows[static_cast<size_t>(j)][r];
                    if (v > x) {
                        x = v;
                        if (!(x < score)) {
                            better = false;
                            break;
                        }
                    }
                }
                if (!better)
                    continue;
                member[static_cast<size_t>(s[static_cast<size_t>(i)])] = 0;
                member[static_cast<size_t>(r)] = 1;
                s[static_cast<size_t>(i)] = r;
                score = x;
                accepted = true;
            }
            if (accepted)
                break;
        }
        if (!accepted)
            return;
    }
}

} // namespace

TSelectionResult SelectMaximinSubset(const DoubleMatrix& m, int M, int Restarts, bool Swap,
                                     double MinNorm) {
    DoubleMatrix unit;
    std::vector<int32_t> index;
    NormalizeUsableRows(m, MinNorm, unit, index);
    const int c = static_cast<int>(unit.size());
    if (M < 1)
        throw Error("M must be >= 1.");
    if (c < M)
        throw Error(
            QStringLiteral("Not enough non-zero vectors: need %1, found %2.").arg(M).arg(c));
    if (Restarts < 1)
        Restarts = 1;
    CosineRows cos(unit);
    const int step = std::max(1, c / Restarts);

    // Restarts from the same start, or whose greedy pass ends in the same selection, end alike.
    std::map<int, Selection> greedyByStart;
    std::map<Selection, std::pair<Selection, double>> improved;
    double bestScore = kLargest;
    Selection best;
    for (int g = 0; g < Restarts; ++g) {
        const int start = static_cast<int>((static_cast<int64_t>(g) * step) % c);
        auto known = greedyByStart.find(start);
        if (known == greedyByStart.end())
            known = greedyByStart.emplace(start, GreedyMaximinSelect(cos, M, start)).first;
        auto done = improved.find(known->second);
        if (done == improved.end()) {
            Selection s = known->second;
            double score = MaxPairwiseCosine(cos, s);
            if (Swap)
                SwapImprove(cos, s, score);
            done = improved.emplace(known->second, std::make_pair(std::move(s), score)).first;
        }
        if (done->second.second < bestScore) {
            best = done->second.first;
            bestScore = done->second.second;
        }
    }

    TSelectionResult result;
    result.Indices.reserve(best.size());
    for (int p : best)
        result.Indices.push_back(index[static_cast<size_t>(p)]);
    result.MaxDot = bestScore;
    return result;
}

} // namespace lumora::spectra
