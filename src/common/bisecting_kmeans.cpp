/*
 * Splits the rows of a matrix into clusters by repeated two-means. BypolarKMeans seeds two centres
 * from distinct random rows. It then alternates a parallel assignment of each row to the nearer
 * centre with a serial recomputation of both centres, until no flag changes, and reports counts
 * and spreads. BisectingKMeans starts from one such split and keeps re-splitting the cluster with
 * the largest spread, numbering the new half next, until it has k clusters or no spread is
 * positive.
 */
#include "common/bisecting_kmeans.h"

#include "common/error.h"
#include "common/parallel_loop.h"
#include "common/random_numbers.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace lumora::common {

// The sum runs over the shorter of the two lengths, so extra elements in either vector are
// ignored. Summing in double keeps rounding down until the final conversion to float.
float SquaredDistance(const SingleVector& a, const SingleVector& b) {
    const size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    return float(sum);
}

namespace {

// Adds only over the shared length, and centre keeps its own size. After seeding, that size is the
// length of a seed row.
void AddInto(SingleVector& centre, const SingleVector& row) {
    const size_t n = std::min(centre.size(), row.size());
    for (size_t k = 0; k < n; ++k)
        centre[k] = centre[k] + row[k];
}

void DivideBy(SingleVector& centre, int count) {
    for (float& v : centre)
        v = v / float(count);
}

// Returns the sample standard deviation around the centre: the square root of the summed squared
// distances divided by count - 1. For example, two rows at squared distances 1 and 3 give sqrt(4 /
// 1) = 2. A group of 0 or 1 rows gives 0.
double Spread(const SingleMatrix& mat, const std::vector<uint8_t>& flags, bool group,
              const SingleVector& centre, int count) {
    if (count <= 1)
        return 0;
    double sum = 0;
    for (size_t p = 0; p < mat.size(); ++p)
        if (bool(flags[p]) == group)
            sum += SquaredDistance(mat[p], centre);
    return std::sqrt(sum / (count - 1));
}

} // namespace

BoolVector BypolarKMeans(const SingleMatrix& mat, int& count1, int& count2, SingleVector& c1,
                         SingleVector& c2, double& spread1, double& spread2) {
    const int n = int(mat.size());
    if (n < 2)
        throw Error("Bypolar K_Means Number of Samples is less then 2!");
    if (n == 2) {
        c1 = mat[0];
        c2 = mat[1];
        count1 = count2 = 1;
        spread1 = spread2 = 0;
        return BoolVector{false, true};
    }
    // j is redrawn until it differs from i; with n of at least 3 here, another index always
    // exists.
    const int i = RuntimeRandomBelow(n);
    int j;
    do {
        j = RuntimeRandomBelow(n);
    } while (j == i);
    c1 = mat[size_t(i)];
    c2 = mat[size_t(j)];

    // Bytes, not vector<bool>: every iteration of the parallel loop writes its own flag.
    std::vector<uint8_t> flags(size_t(n), 0);
    bool done;
    do {
        std::atomic<bool> unchanged{true};
        ParallelFor(0, n, [&](int p) {
            const float d1 = SquaredDistance(mat[size_t(p)], c1);
            const float d2 = SquaredDistance(mat[size_t(p)], c2);
            const uint8_t flag = d1 > d2; // a tie or NaN stays in the first group
            if (flag != flags[size_t(p)]) {
                unchanged.store(false, std::memory_order_relaxed);
                flags[size_t(p)] = flag;
            }
        });
        // done is read before the centres are recomputed, so the last pass still rebuilds them
        // from the final flags. The returned centres are therefore always the means of the
        // returned groups.
        done = unchanged.load();
        std::fill(c1.begin(), c1.end(), 0.0f);
        std::fill(c2.begin(), c2.end(), 0.0f);
        count1 = count2 = 0;
        for (int p = 0; p < n; ++p) {
            if (flags[size_t(p)]) {
                AddInto(c2, mat[size_t(p)]);
                ++count2;
            } else {
                AddInto(c1, mat[size_t(p)]);
                ++count1;
            }
        }
        // An empty group, for example when every row ties, keeps an all-zero centre instead of
        // dividing by zero.
        if (count1 > 0)
            DivideBy(c1, count1);
        if (count2 > 0)
            DivideBy(c2, count2);
    } while (!done);

    spread1 = Spread(mat, flags, false, c1, count1);
    spread2 = Spread(mat, flags, true, c2, count2);
    return BoolVector(flags.begin(), flags.end());
}

TKmeansResult BisectingKMeans(const SingleMatrix& mat, int k) {
    if (k <= 1)
        throw Error("Number of Clusters Must be more then 1");
    TKmeansResult result;
    result.IDs.assign(mat.size(), 0);
    int count1, count2;
    SingleVector c1, c2;
    double spread1, spread2;
    const BoolVector flags = BypolarKMeans(mat, count1, count2, c1, c2, spread1, spread2);
    for (size_t p = 0; p < mat.size(); ++p)
        result.IDs[p] = flags[p] ? 1 : 0;
    result.K = {c1, c2};
    result.Counts = {count1, count2};
    std::vector<double> spreads{spread1, spread2};
    // last is the highest cluster number in use, and each pass adds one. The loop therefore ends
    // with last == k - 1, which means k clusters.
    int last = 1;
    while (k > 2 && last < k - 1) {
        int widest = -1;
        double best = 0;
        // Only a strictly positive spread qualifies, so clusters of one row or of identical rows
        // are never split. This also means BypolarKMeans always receives at least two rows here.
        for (int c = 0; c <= last; ++c)
            if (spreads[size_t(c)] > best) {
                best = spreads[size_t(c)];
                widest = c;
            }
        if (widest < 0)
            break;
        SingleMatrix rows;
        IntVector rowIndex;
        for (size_t p = 0; p < mat.size(); ++p)
            if (result.IDs[p] == widest) {
                rows.push_back(mat[p]);
                rowIndex.push_back(int(p));
            }
        const BoolVector split = BypolarKMeans(rows, count1, count2, c1, c2, spread1, spread2);
        ++last;
        // The first half keeps the old cluster number and the second half becomes cluster last. K,
        // spreads and Counts are updated in the same order, so index c refers to the same cluster
        // in all three.
        result.K[size_t(widest)] = c1;
        spreads[size_t(widest)] = spread1;
        result.Counts[size_t(widest)] = count1;
        result.K.push_back(c2);
        spreads.push_back(spread2);
        result.Counts.push_back(count2);
        for (size_t r = 0; r < rows.size(); ++r)
            if (split[r])
                result.IDs[size_t(rowIndex[r])] = last;
    }
    return result;
}

} // namespace lumora::common
