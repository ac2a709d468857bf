#pragma once
// Clustering of the rows of a Single matrix (one row per sample): two-means splitting and the
// bisecting k-means that reaches K clusters by splitting the widest cluster again and again.
#include "common/numeric_arrays.h"

namespace lumora::common {

struct TKmeansResult {
    SingleMatrix K;   // one centre per cluster
    IntVector IDs;    // the cluster of each sample, in sample order
    IntVector Counts; // samples per cluster
};

// Sum of (a[i] - b[i])^2 over the length of a, accumulated in double.
float SquaredDistance(const SingleVector& a, const SingleVector& b);

// Two-means split; the flag of a sample is true for the second group. Starting centres are two
// different rows drawn from the run-time generator. Raises lumora::Error
// "Bypolar K_Means Number of Samples is less then 2!" for fewer than two rows.
BoolVector BypolarKMeans(const SingleMatrix& mat, int& count1, int& count2, SingleVector& c1,
                         SingleVector& c2, double& spread1, double& spread2);

// At most k clusters; stops early when no cluster has a spread left to split. Raises
// lumora::Error "Number of Clusters Must be more then 1" for k <= 1.
TKmeansResult BisectingKMeans(const SingleMatrix& mat, int k);

} // namespace lumora::common
