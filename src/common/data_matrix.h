#pragma once
// A table of Single values as samples by features, stored either way round: one stored row per
// sample, or transposed, one stored row per feature. All access by (sample, feature) goes through
// the record, so callers need not know the layout. Copying a record copies its values (its
// clustering's counts and its scaler excepted); SetMat shares the given matrix instead.
#include "common/bisecting_kmeans.h"
#include "common/math_tools.h"
#include "common/numeric_arrays.h"

#include <cstdint>
#include <memory>

namespace lumora::common {

// Sets every value to 0, each row keeping its length.
void ZeroRows(SingleMatrix& m);

class TNSingleMatrix {
public:
    TNSingleMatrix();
    TNSingleMatrix(const TNSingleMatrix& src);
    TNSingleMatrix& operator=(const TNSingleMatrix& src);
    TNSingleMatrix(TNSingleMatrix&&) noexcept = default;
    TNSingleMatrix& operator=(TNSingleMatrix&&) noexcept = default;

    int RowCount() const;
    int ColCount() const;
    int SampleCount() const;
    int FeatureCount() const;
    bool Transposed() const { return transposed_; }
    // The stored matrix (shared with whoever handed it to SetMat).
    const std::shared_ptr<SingleMatrix>& Mat() const { return mat_; }

    float GetValue(int sample, int feature) const;
    void SetValue(int sample, int feature, float value);
    void SetCell(int row, int col, float value);
    SingleVector GetFeature(int feature) const;
    SingleVector GetSample(int sample) const;
    // A feature outside the table does nothing; writes min(length, SampleCount) samples.
    void SetFeature(int feature, const SingleVector& values);
    // Raises lumora::Error "New Feature Sample Count is wrooong" unless there is one value per
    // sample; the table is then unchanged.
    void AddFeature(const SingleVector& values);
    void GetMinMax(int feature, float& min, float& max) const;
    lumora::common::DoubleMatrix DoubleMatrix() const;

    // Resizing keeps the values that still fit, fills new places with 0 and keeps one ID and
    // one colour per sample.
    void SetSize(int rows, int cols);
    void SetSize(int samples, int features, bool transposed);
    void SetSizeLike(const TNSingleMatrix& src);
    void SetColCount(int n);
    void SetSampleCount(int n);
    void SetMat(std::shared_ptr<SingleMatrix> m);
    TNSingleMatrix Transpose() const;
    void ResetIDs();
    void AdjustIDs();

    // The listed features (that exist, in order) of all samples or of the listed ones; stores the
    // features taken in Inds.
    TNSingleMatrix SubSpace(const IntVector& parIndexList, const IntVector& cellList);
    void Normalize();
    void Normalize(const IntVector& inds, DoubleVector& offset, DoubleVector& norm);

    // Lloyd's k-means from k random samples; the bisecting form splits the widest cluster.
    TKmeansResult K_means(int k) const;
    TKmeansResult BTree_K_means(int k) const;
    int ClusterOf(int index) const;
    SingleMatrix ClusterCentersMapped(const SingleMatrix& mat) const;
    void PaintClusters();

    IntVector IDs;
    IntVector Inds;
    std::vector<uint32_t> Colors;
    TScaler Scaler;

private:
    SingleMatrix& M(); // the stored matrix, made unshared before a resize
    SingleMatrix& Writable() { return *mat_; }
    const SingleMatrix& Stored() const { return *mat_; }
    SingleMatrix SamplesAsRows() const;
    TKmeansResult EveryStoredRow() const;
    static void Resize(SingleMatrix& m, int rows, int cols);

    bool transposed_ = false;
    std::shared_ptr<SingleMatrix> mat_;
    TKmeansResult clusters_;
};

} // namespace lumora::common
