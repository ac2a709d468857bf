#pragma once
// How alike the per-channel signatures of several dyes are, the figures the spillover matrix
// shows: the cosine of every pair, the angle between them in degrees, how well each signature
// is fitted by the others (its linear dependency) and the effective rank of the set. Pure
// functions of their input; Qt Core only, any thread.
#include "common/numeric_arrays.h"

namespace lumora::common {

struct SignatureSimilarity {
    // n x n: cosines (clamped to [-1, 1] for the angles) and angles in degrees.
    DoubleMatrix Cosine;
    DoubleMatrix Angle;
    // One per signature: the inner product of its unit row with its best fit from the others
    // (0 where there are too few channels to fit).
    DoubleVector Dependency;
    // exp of the entropy of the normalised squared singular values of the unit rows; 0 for none.
    double EffectiveRank = 0;
};

// signatures: one row per dye, any scale (each row is made unit length first; a zero row stays
// zero).
SignatureSimilarity CompareSignatures(const DoubleMatrix& signatures);

// The figures of cosines and dependencies computed elsewhere: the angles derived from cosine,
// no effective rank.
SignatureSimilarity SimilarityOfCosines(const DoubleMatrix& cosine, const DoubleVector& dependency);

} // namespace lumora::common
