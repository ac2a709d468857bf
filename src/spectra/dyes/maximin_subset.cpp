#include "spectra/dyes/maximin_subset.h"

#include "common/error.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <thread>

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

double VisibleRowFloor(const DoubleMatrix& m) {
    constexpr double kSmallest = 1e-12;
    constexpr double kShareOfLongest = 1e-2;
    double longest = 0;
    for (const DoubleVector& row : m) {
        const double length = VectorNorm(row);
        if (std::isfinite(length))
            longest = std::max(longest, length);
    }
    return std::max(kSmallest, kShareOfLongest * longest);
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

    ~CosineRows() {
        for (std::atomic<double*>& row : rows_)
            delete[] row.load();
    }
    CosineRows(const CosineRows&) = delete;
    CosineRows& operator=(const CosineRows&) = delete;

    // Safe from several threads at once: a row computed twice has the same bits either way and
    // the first one stored is kept.
    const double* Row(int x) {
        std::atomic<double*>& slot = rows_[static_cast<size_t>(x)];
        double* row = slot.load(std::memory_order_acquire);
        if (row)
            return row;
        std::unique_ptr<double[]> fresh = Compute(x);
        if (slot.compare_exchange_strong(row, fresh.get(), std::memory_order_acq_rel))
            return fresh.release();
        return row;
    }

private:
    // The vector type is four doubles wide; processors with 256-bit registers get a clone of
    // this function that uses them. Products and sums stay separate IEEE operations (no fused
    // multiply-add), so every clone gives the same bits.
    __attribute__((target_clones("avx2", "default"))) std::unique_ptr<double[]>
    Compute(int x) const {
        typedef double Quad __attribute__((vector_size(32)));
        std::vector<double> own(width_);
        const double* xBlock = &packed_[static_cast<size_t>(x / kBlock) * width_ * kBlock];
        for (size_t i = 0; i < width_; ++i)
            own[i] = xBlock[i * kBlock + x % kBlock];
        auto out = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(blocks_) * kBlock);
        for (int b = 0; b < blocks_; ++b) {
            const double* column = &packed_[static_cast<size_t>(b) * width_ * kBlock];
            Quad s0 = {0.0, 0.0, 0.0, 0.0}, s1 = s0;
            for (size_t i = 0; i < width_; ++i, column += kBlock) {
                const Quad a = {own[i], own[i], own[i], own[i]};
                Quad c0, c1;
                std::memcpy(&c0, column, sizeof c0);
                std::memcpy(&c1, column + 4, sizeof c1);
                s0 += a * c0;
                s1 += a * c1;
            }
            double* target = out.get() + static_cast<size_t>(b) * kBlock;
            std::memcpy(target, &s0, sizeof s0);
            std::memcpy(target + 4, &s1, sizeof s1);
        }
        out[static_cast<size_t>(x)] = 1.0;
        return out;
    }

    int count_;
    size_t width_;
    int blocks_;
    std::vector<double> packed_;
    std::vector<std::atomic<double*>> rows_;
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
    // The next pick is found while the nearest cosines are brought up to date, in index order.
    int best = -1;
    double bestValue = kLargest;
    for (int j = 0; j < n; ++j)
        if (!chosen[static_cast<size_t>(j)] && nearest[static_cast<size_t>(j)] < bestValue) {
            best = j;
            bestValue = nearest[static_cast<size_t>(j)];
        }
    for (int p = 1; p < m; ++p) {
        if (best < 0)
            throw Error("Failed to find next candidate.");
        const int picked = best;
        s.push_back(picked);
        chosen[static_cast<size_t>(picked)] = 1;
        const double* row = cos.Row(picked);
        best = -1;
        bestValue = kLargest;
        for (int j = 0; j < n; ++j) {
            if (chosen[static_cast<size_t>(j)])
                continue;
            double& near = nearest[static_cast<size_t>(j)];
            if (row[j] > near)
                near = row[j];
            if (near < bestValue) {
                best = j;
                bestValue = near;
            }
        }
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

    // Restarts are independent and share only the cosine rows: run each distinct start once,
    // spread over the cores, then take the results in restart order, where only a strictly
    // smaller score replaces the best so far (and the first failure in that order is raised).
    std::vector<int> startOf(static_cast<size_t>(Restarts));
    std::vector<int> starts;
    std::vector<int> task(static_cast<size_t>(c), -1);
    for (int g = 0; g < Restarts; ++g) {
        const int start = static_cast<int>((static_cast<int64_t>(g) * step) % c);
        startOf[static_cast<size_t>(g)] = start;
        if (task[static_cast<size_t>(start)] < 0) {
            task[static_cast<size_t>(start)] = static_cast<int>(starts.size());
            starts.push_back(start);
        }
    }
    struct Outcome {
        Selection selection;
        double score = kLargest;
        std::exception_ptr failure;
    };
    std::vector<Outcome> outcomes(starts.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t t = next++; t < starts.size(); t = next++) {
            Outcome& o = outcomes[t];
            try {
                o.selection = GreedyMaximinSelect(cos, M, starts[t]);
                o.score = MaxPairwiseCosine(cos, o.selection);
                if (Swap)
                    SwapImprove(cos, o.selection, o.score);
            } catch (...) {
                o.failure = std::current_exception();
            }
        }
    };
    // Small searches are over before threads would have started.
    const bool parallel = static_cast<int64_t>(c) * M >= 4000 && starts.size() > 1;
    const size_t helpers =
        parallel
            ? std::min<size_t>(starts.size(), std::max(1u, std::thread::hardware_concurrency())) - 1
            : 0;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (size_t k = 0; k < helpers; ++k)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();

    double bestScore = kLargest;
    const Selection* best = nullptr;
    for (int g = 0; g < Restarts; ++g) {
        const Outcome& o = outcomes[static_cast<size_t>(
            task[static_cast<size_t>(startOf[static_cast<size_t>(g)])])];
        if (o.failure)
            std::rethrow_exception(o.failure);
        if (o.score < bestScore) {
            best = &o.selection;
            bestScore = o.score;
        }
    }

    TSelectionResult result;
    if (best) {
        result.Indices.reserve(best->size());
        for (int p : *best)
            result.Indices.push_back(index[static_cast<size_t>(p)]);
    }
    result.MaxDot = bestScore;
    return result;
}

} // namespace lumora::spectra
