#pragma once
// Statistics of a histogram over a range of its bins: the bins whose centres lie within x1..x2
// (or the bin indices n1..n2), weighted by their counts. Read-only except OutcastLocation, which
// sorts the histogram's index lists. Nothing here raises.
#include "common/simple_histo.h"

#include <vector>

namespace lumora::common {

// The highest count in x1..x2 and, in x0, its bin's centre (the first on equal counts); 0 and
// x0 = x1 when no centre lies there.
double IntervalMax(const TSimplehistogram& h, double x1, double x2, double& x0);
// The centres and counts of the bins in x1..x2; both empty when there are none.
void GetInterval(const TSimplehistogram& h, double x1, double x2, std::vector<double>& x0,
                 std::vector<double>& y0);
// A leading 0, then each centre in x1..x2 repeated as often as its rounded count.
std::vector<double> GetSortedValues(const TSimplehistogram& h, double x1, double x2);
// The counts of the bins nearest to x1..x2 (clamped to the histogram's range), summed.
double IntervalCount(const TSimplehistogram& h, double x1, double x2);
// IntervalCount as a percentage of Total; 0 for an empty histogram.
double IntervalPercent(const TSimplehistogram& h, double x1, double x2);
// The count-weighted mean centre in x1..x2.
double IntervalAverage(const TSimplehistogram& h, double x1, double x2);
// The weighted mean and, in sigma, the sample standard deviation of the bins n1..n2 (or of those
// in x1..x2, the bounds in either order), bins without counts left out.
double IntervalAverageAndSigma(const TSimplehistogram& h, int n1, int n2, double& sigma);
double IntervalAverageAndSigma(const TSimplehistogram& h, double x1, double x2, double& sigma);
// The same in two passes over n1..n2; sigma 0 for a total weight of 1 or less.
double IntervalAverageAndSigma1(const TSimplehistogram& h, int n1, int n2, double& sigma);
// The total count, the weighted mean and the sample variance of the bins in x1..x2.
void IntervalStats(const TSimplehistogram& h, double x1, double x2, double& aCount, double& mean,
                   double& variance);
// The coefficient of variation (sigma / |mean|) in x1..x2; 0 for a mean of 0.
double CV(const TSimplehistogram& h, double x1, double x2);
// The coefficient of variation after cutting percent / 2 of the events off each end (the first
// and last bins not counted); left and right (or their centres x1 and x2) are the bins kept.
double AutoCV(const TSimplehistogram& h, double percent, int& left, int& right);
double AutoCV(const TSimplehistogram& h, double percent, double& x1, double& x2);
// The same, cutting percent of the events from whichever end has the smaller bin.
double AutoCVSimm(const TSimplehistogram& h, double percent, double& x1, double& x2);
// The mean position of the values in the lowest bins that hold fraction of Total, each bin
// weighted by its centre; sorts the index lists by centre. 0 without index lists.
double OutcastLocation(TSimplehistogram& h, double fraction);

} // namespace lumora::common
