/*
 * Normalises each signature row, then derives pairwise cosines from the Gram matrix of the unit
 * rows, their angles through SimilarityOfCosines, each row's linear dependency and the effective
 * rank; SimilarityOfCosines also accepts cosines computed elsewhere.
 */
#include "common/signature_similarity.h"

#include "common/math_tools.h"
#include "common/matrix_algebra.h"

namespace lumora::common {

SignatureSimilarity CompareSignatures(const DoubleMatrix& signatures) {
    const DoubleMatrix unit = NormalizeRows(signatures);
    SignatureSimilarity result = SimilarityOfCosines(GramMatrix(unit), LinearDependency(unit));
    result.EffectiveRank = EffectiveRank(unit);
    return result;
}

SignatureSimilarity SimilarityOfCosines(const DoubleMatrix& cosine,
                                        const DoubleVector& dependency) {
    SignatureSimilarity result;
    result.Cosine = cosine;
    result.Angle = AngleMatrix(cosine);
    result.Dependency = dependency;
    return result;
}

} // namespace lumora::common
