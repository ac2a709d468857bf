/*
 * Count-weighted statistics over a slice of a histogram's bins, with Xvalue holding bin centres
 * and Yvalue their counts. Selection turns a centre range into a run of bin indices, and most
 * functions then sum over that run. RunningMeanSigma supplies a one-pass weighted mean and sample
 * standard deviation for the sigma and CV functions. AutoCV and AutoCVSimm choose their own run by
 * trimming counts off the tails before taking the coefficient of variation. OutcastLocation is the
 * only function that changes the histogram: it reorders its index lists.
 */
#include "common/histo_intervals.h"

#include "common/rounding.h"

#include <algorithm>
#include <cmath>

namespace lumora::common {

namespace {

// The bins whose centres lie within x1..x2; false when none does.
bool Selection(const TSimplehistogram& h, double x1, double x2, int& first, int& last) {
    const int count = h.Count();
    first = 0;
    // first is the first bin whose centre is at least x1. The test is negated so that a NaN centre
    // fails it and is passed over. The run then ends before the first later centre above x2, which
    // matches the range only when centres ascend.
    while (first < count && !(h.Xvalue[size_t(first)] >= x1))
        ++first;
    if (first >= count)
        return false;
    last = count - 1;
    for (int i = first + 1; i < count; ++i)
        if (h.Xvalue[size_t(i)] > x2) {
            last = i - 1;
            break;
        }
    return true;
}

double RunningMeanSigma(const TSimplehistogram& h, int first, int last, double& sigma) {
    // Clamping lets callers pass indices past either end. An empty or inverted range leaves w at
    // 0, which gives mean 0 and sigma 0.
    first = std::max(first, 0);
    last = std::min(last, h.Count() - 1);
    double w = 0, mean = 0, s = 0;
    for (int i = first; i <= last; ++i) {
        const double c = h.Yvalue[size_t(i)];
        // Bins with zero, negative or NaN counts are skipped, so w only grows and the division
        // below never sees 0. Example: centres 1 and 3 with count 1 each take mean to 1 and then
        // 2, and s to 0 + 1*2*(3-2) = 2, so sigma = sqrt(2/1).
        if (!(c > 0))
            continue;
        const double x = h.Xvalue[size_t(i)];
        w += c;
        const double d = x - mean;
        mean += c / w * d;
        s += c * d * (x - mean);
    }
    sigma = w > 1 ? std::sqrt(s / (w - 1)) : 0.0;
    return mean;
}

} // namespace

double IntervalMax(const TSimplehistogram& h, double x1, double x2, double& x0) {
    int best = -1;
    for (int i = 0; i < h.Count(); ++i) {
        const double c = h.Xvalue[size_t(i)];
        // The strict greater-than keeps the earliest bin on ties. Since the centre is tested
        // directly, without Selection, centres need not be sorted here.
        if (x1 <= c && c <= x2 && (best < 0 || h.Yvalue[size_t(i)] > h.Yvalue[size_t(best)]))
            best = i;
    }
    if (best < 0) {
        x0 = x1;
        return 0;
    }
    x0 = h.Xvalue[size_t(best)];
    return h.Yvalue[size_t(best)];
}

void GetInterval(const TSimplehistogram& h, double x1, double x2, std::vector<double>& x0,
                 std::vector<double>& y0) {
    x0.clear();
    y0.clear();
    int first, last;
    if (!Selection(h, x1, x2, first, last))
        return;
    x0.assign(h.Xvalue.begin() + first, h.Xvalue.begin() + last + 1);
    y0.assign(h.Yvalue.begin() + first, h.Yvalue.begin() + last + 1);
}

std::vector<double> GetSortedValues(const TSimplehistogram& h, double x1, double x2) {
    std::vector<double> result{0.0};
    int first, last;
    if (!Selection(h, x1, x2, first, last))
        return result;
    for (int i = first; i <= last; ++i) {
        // A count that rounds to 0 or below adds nothing.
        const int32_t repeats = RoundCount(h.Yvalue[size_t(i)]);
        for (int32_t r = 0; r < repeats; ++r)
            result.push_back(h.Xvalue[size_t(i)]);
    }
    return result;
}

double IntervalCount(const TSimplehistogram& h, double x1, double x2) {
    const int count = h.Count();
    if (count == 0 || h.Total == 0)
        return 0;
    // Maps x1..x2 onto indices by straight interpolation between the first and last centres, which
    // assumes evenly spaced centres. Example: 11 bins centred 0..100 with x1 = 14 and x2 = 32 give
    // p1 = 10*14/100 = 1.4 and p2 = 3.2, so bins 1 to 3 are summed.
    const double c0 = h.Xvalue.front(), cn = h.Xvalue.back();
    // With one distinct centre the interpolation would divide by zero, so the first bin's count is
    // returned whatever the range.
    if (count == 1 || c0 == cn)
        return h.Yvalue[0];
    const double lo = c0 > x1 ? c0 : x1;
    const double hi = cn < x2 ? cn : x2;
    const double p1 = (count - 1) * (lo - c0) / (cn - c0);
    const double p2 = (count - 1) * (hi - c0) / (cn - c0);
    if (!std::isfinite(p1) || !std::isfinite(p2))
        return 0;
    // Bounds beyond the centres are clamped to the ends. A range wholly outside the centres, or an
    // inverted one, gives i1 > i2 and a sum of 0.
    const int i1 = std::max(RoundCount(p1), 0);
    const int i2 = std::min(RoundCount(p2), count - 1);
    double sum = 0;
    for (int i = i1; i <= i2; ++i)
        sum += h.Yvalue[size_t(i)];
    return sum;
}

double IntervalPercent(const TSimplehistogram& h, double x1, double x2) {
    if (h.Total == 0)
        return 0;
    return IntervalCount(h, x1, x2) * 100 / h.Total;
}

double IntervalAverage(const TSimplehistogram& h, double x1, double x2) {
    int first, last;
    double sxc = 0, sc = 0;
    if (Selection(h, x1, x2, first, last))
        for (int i = first; i <= last; ++i) {
            sxc += h.Xvalue[size_t(i)] * h.Yvalue[size_t(i)];
            sc += h.Yvalue[size_t(i)];
        }
    // With a zero total count the division is skipped and the unscaled sum is returned.
    return sc == 0 ? sxc : sxc / sc;
}

double IntervalAverageAndSigma(const TSimplehistogram& h, int n1, int n2, double& sigma) {
    return RunningMeanSigma(h, n1, n2, sigma);
}

double IntervalAverageAndSigma(const TSimplehistogram& h, double x1, double x2, double& sigma) {
    if (x1 > x2)
        std::swap(x1, x2);
    int first, last;
    if (!Selection(h, x1, x2, first, last)) {
        sigma = 0;
        return 0;
    }
    return RunningMeanSigma(h, first, last, sigma);
}

double IntervalAverageAndSigma1(const TSimplehistogram& h, int n1, int n2, double& sigma) {
    n1 = std::max(n1, 0);
    n2 = std::min(n2, h.Count() - 1);
    // Unlike RunningMeanSigma, this keeps zero and negative counts in the sums. For a total weight
    // of exactly 1, sxc is already the mean.
    double w = 0, sxc = 0;
    for (int i = n1; i <= n2; ++i) {
        w += h.Yvalue[size_t(i)];
        sxc += h.Xvalue[size_t(i)] * h.Yvalue[size_t(i)];
    }
    sigma = 0;
    if (w <= 1)
        return sxc;
    const double mean = sxc / w;
    double sq = 0;
    for (int i = n1; i <= n2; ++i)
        sq += (h.Xvalue[size_t(i)] - mean) * (h.Xvalue[size_t(i)] - mean) * h.Yvalue[size_t(i)];
    sigma = std::sqrt(sq / (w - 1));
    return mean;
}

void IntervalStats(const TSimplehistogram& h, double x1, double x2, double& aCount, double& mean,
                   double& variance) {
    aCount = 0;
    mean = 0;
    variance = 0;
    int first, last;
    if (!Selection(h, x1, x2, first, last))
        return;
    for (int i = first; i <= last; ++i) {
        aCount += h.Yvalue[size_t(i)];
        mean += h.Xvalue[size_t(i)] * h.Yvalue[size_t(i)];
    }
    // At a total count of 1 or less, mean keeps the raw weighted sum and variance stays 0. When
    // the count is exactly 1, that raw sum is the mean itself.
    if (aCount > 1) {
        mean /= aCount;
        for (int i = first; i <= last; ++i)
            variance +=
                (h.Xvalue[size_t(i)] - mean) * (h.Xvalue[size_t(i)] - mean) * h.Yvalue[size_t(i)];
        variance /= aCount - 1;
    }
}

double CV(const TSimplehistogram& h, double x1, double x2) {
    double sigma;
    const double mean = IntervalAverageAndSigma(h, x1, x2, sigma);
    // fabs keeps the ratio positive for a negative mean.
    return mean != 0 ? sigma / std::fabs(mean) : 0.0;
}

double AutoCV(const TSimplehistogram& h, double percent, int& left, int& right) {
    const int count = h.Count();
    left = 0;
    right = 0;
    if (count == 0)
        return 0;
    // t is half of percent of the counts in the inner bins, and each side is trimmed by that
    // amount. The scans start at bin 1 and count - 2, so the end bins always lie outside the kept
    // run.
    const double t = percent / 200 * (h.Total - h.Yvalue[0] - h.Yvalue[size_t(count - 1)]);
    double s = 0;
    int l = 1;
    for (; l < count; ++l) {
        s += h.Yvalue[size_t(l)];
        if (s >= t) {
            // Example: with t = 10 and counts 9 and 6 in bins 1 and 2, the scan stops at bin 2
            // with s = 15. Since 15 - 10 = 5 exceeds 10 - 15 + 9 = 4, left becomes 1.
            if (l > 0 && s - t > t - s + h.Yvalue[size_t(l - 1)])
                --l;
            break;
        }
    }
    s = 0;
    int r = count - 2;
    for (; r >= 0; --r) {
        s += h.Yvalue[size_t(r)];
        if (s >= t) {
            if (r < count - 1 && s - t > t - s + h.Yvalue[size_t(r + 1)])
                ++r;
            break;
        }
    }
    left = l;
    right = r;
    // If either scan never reaches t, the bounds cross (l = count or r = -1) and 0 is returned.
    if (r <= l)
        return 0;
    double sigma;
    const double mean = RunningMeanSigma(h, l, r, sigma);
    // A mean of zero or below is returned as it is, in place of a ratio.
    return mean > 0 ? sigma / mean : mean;
}

double AutoCV(const TSimplehistogram& h, double percent, double& x1, double& x2) {
    int l, r;
    const double result = AutoCV(h, percent, l, r);
    if (l < r) {
        x1 = h.Xvalue[size_t(l)];
        x2 = h.Xvalue[size_t(r)];
    }
    return result;
}

double AutoCVSimm(const TSimplehistogram& h, double percent, double& x1, double& x2) {
    const int count = h.Count();
    if (count < 2)
        return 0;
    // Here the whole percent is cut, one bin at a time, from the end whose next bin holds fewer
    // counts (the right end on ties). The bin at which the trimmed sum reaches t is kept.
    const double t = percent / 100 * (h.Total - h.Yvalue[0] - h.Yvalue[size_t(count - 1)]);
    int l = 1, r = count - 2;
    double s = 0;
    while (l < count && r >= 0 && r > l) {
        if (h.Yvalue[size_t(r)] > h.Yvalue[size_t(l)]) {
            s += h.Yvalue[size_t(l)];
            if (s >= t)
                break;
            ++l;
        } else {
            s += h.Yvalue[size_t(r)];
            if (s >= t)
                break;
            --r;
        }
    }
    double sigma;
    const double mean = RunningMeanSigma(h, l, r, sigma);
    x1 = h.Xvalue[size_t(l)];
    x2 = h.Xvalue[size_t(r)];
    return mean > 0 ? sigma / mean : mean;
}

double OutcastLocation(TSimplehistogram& h, double fraction) {
    if (!h.Indices || h.Indices->empty())
        return 0;
    // stable_sort keeps lists with equal centres in their current order.
    std::stable_sort(h.Indices->begin(), h.Indices->end(),
                     [](const TIndexList& x, const TIndexList& y) { return x.XValue < y.XValue; });
    // b is the number of items to reach. last is the first list at which the running item count
    // gets there.
    const int64_t b = RoundCount(fraction * h.Total);
    size_t last = 0;
    int64_t sum = 0;
    for (size_t i = 0; i < h.Indices->size(); ++i) {
        sum += int64_t((*h.Indices)[i].Items.size());
        if (sum >= b) {
            last = i;
            break;
        }
    }
    // Each list adds its centre times the sum of its positions, over its centre times its size.
    // Example: centre 1 with position 4 and centre 3 with position 8 give (4 + 24) / (1 + 3) = 7.
    double a = 0, bb = 0;
    for (size_t i = 0; i <= last; ++i) {
        const TIndexList& list = (*h.Indices)[i];
        double positions = 0;
        for (int32_t p : list.Items)
            positions += p;
        a += list.XValue * positions;
        bb += list.XValue * double(list.Items.size());
    }
    return bb == 0 ? a : a / bb;
}

} // namespace lumora::common
