/*
 * Holds a table of floats, viewed as samples by features, behind a shared matrix. A transposed
 * flag says whether stored rows are samples or features, and every sample-and-feature accessor
 * swaps its indices when the flag is set. Per-sample IDs and Colors are kept at SampleCount
 * entries by AdjustIDs, which runs after each resize. Shape changes go through M(), which first
 * gives the object its own copy of a shared matrix. ClusterOf, ClusterCentersMapped and
 * PaintClusters read the assignments in clusters_, while K_means and BTree_K_means only return
 * their results.
 */
#include "common/data_matrix.h"

#include "common/colour_tools.h"
#include "common/error.h"
#include "common/index_arrays.h"
#include "common/matrices.h"
#include "common/parallel_loop.h"

#include <atomic>

namespace lumora::common {

void ZeroRows(SingleMatrix& m) {
    for (SingleVector& row : m)
        std::fill(row.begin(), row.end(), 0.0f);
}

TNSingleMatrix::TNSingleMatrix() : mat_(std::make_shared<SingleMatrix>()) {}

TNSingleMatrix::TNSingleMatrix(const TNSingleMatrix& src) : TNSingleMatrix() {
    *this = src;
}

TNSingleMatrix& TNSingleMatrix::operator=(const TNSingleMatrix& src) {
    if (this == &src)
        return *this;
    // SetMat renumbers IDs to 0..n-1, so the source IDs are saved first and restored only when
    // their count matches the new sample count. transposed_ is set before SetMat because
    // SampleCount, which sizes IDs and Colors, depends on it.
    const IntVector keptIDs = src.IDs;
    transposed_ = src.transposed_;
    // The copy gets a new matrix object of its own rather than sharing the one in src.
    SetMat(std::make_shared<SingleMatrix>(CopySingleMatrix(src.Stored())));
    if (int(keptIDs.size()) == SampleCount())
        IDs = keptIDs;
    Inds = src.Inds;
    clusters_.K = CopySingleMatrix(src.clusters_.K);
    clusters_.IDs = src.clusters_.IDs;
    Colors = src.Colors;
    return *this;
}

int TNSingleMatrix::RowCount() const {
    return int(Stored().size());
}

int TNSingleMatrix::ColCount() const {
    return Stored().empty() ? 0 : int(Stored()[0].size());
}

int TNSingleMatrix::SampleCount() const {
    // With transposed_ set, stored rows are features, so a stored 3 by 5 matrix then has 5 samples
    // and 3 features.
    return transposed_ ? ColCount() : RowCount();
}

int TNSingleMatrix::FeatureCount() const {
    return transposed_ ? RowCount() : ColCount();
}

float TNSingleMatrix::GetValue(int sample, int feature) const {
    return transposed_ ? Stored()[size_t(feature)][size_t(sample)]
                       : Stored()[size_t(sample)][size_t(feature)];
}

void TNSingleMatrix::SetValue(int sample, int feature, float value) {
    if (transposed_)
        Writable()[size_t(feature)][size_t(sample)] = value;
    else
        Writable()[size_t(sample)][size_t(feature)] = value;
}

// Uses raw stored coordinates: unlike SetValue, it ignores transposed_.
void TNSingleMatrix::SetCell(int row, int col, float value) {
    Writable()[size_t(row)][size_t(col)] = value;
}

SingleVector TNSingleMatrix::GetFeature(int feature) const {
    if (transposed_)
        return Stored()[size_t(feature)];
    SingleVector v(static_cast<size_t>(SampleCount()));
    for (size_t s = 0; s < v.size(); ++s)
        v[s] = Stored()[s][size_t(feature)];
    return v;
}

SingleVector TNSingleMatrix::GetSample(int sample) const {
    if (!transposed_)
        return Stored()[size_t(sample)];
    SingleVector v(static_cast<size_t>(FeatureCount()));
    for (size_t f = 0; f < v.size(); ++f)
        v[f] = Stored()[f][size_t(sample)];
    return v;
}

void TNSingleMatrix::SetFeature(int feature, const SingleVector& values) {
    // An out-of-range feature is ignored. Values beyond the sample count are dropped, and samples
    // beyond the values keep their old values.
    if (feature < 0 || feature >= FeatureCount())
        return;
    const int n = std::min(int(values.size()), SampleCount());
    for (int s = 0; s < n; ++s)
        SetValue(s, feature, values[size_t(s)]);
}

void TNSingleMatrix::AddFeature(const SingleVector& values) {
    // The sample count is unchanged, so IDs and Colors need no adjusting; M() first gives this
    // object its own matrix when it is shared.
    if (int(values.size()) != SampleCount())
        throw Error("New Feature Sample Count is wrooong");
    if (transposed_) {
        M().push_back(values);
    } else {
        SingleMatrix& m = M();
        for (size_t s = 0; s < m.size(); ++s)
            m[s].push_back(values[s]);
    }
}

void TNSingleMatrix::GetMinMax(int feature, float& min, float& max) const {
    SingleVectorMinMax(GetFeature(feature), min, max, false);
}

lumora::common::DoubleMatrix TNSingleMatrix::DoubleMatrix() const {
    const int samples = SampleCount(), features = FeatureCount();
    lumora::common::DoubleMatrix m(static_cast<size_t>(samples),
                                   DoubleVector(static_cast<size_t>(features)));
    for (int s = 0; s < samples; ++s)
        for (int f = 0; f < features; ++f)
            m[size_t(s)][size_t(f)] = GetValue(s, f);
    return m;
}

SingleMatrix& TNSingleMatrix::M() {
    // A shared matrix is copied before its shape changes, so the other holder keeps its shape.
    if (mat_.use_count() > 1)
        mat_ = std::make_shared<SingleMatrix>(*mat_);
    return *mat_;
}

void TNSingleMatrix::Resize(SingleMatrix& m, int rows, int cols) {
    m.resize(size_t(std::max(rows, 0)));
    for (SingleVector& row : m)
        row.resize(size_t(std::max(cols, 0)), 0.0f);
}

void TNSingleMatrix::SetSize(int rows, int cols) {
    Resize(M(), rows, cols);
    AdjustIDs();
}

void TNSingleMatrix::SetSize(int samples, int features, bool transposed) {
    transposed_ = transposed;
    if (transposed)
        Resize(M(), features, samples);
    else
        Resize(M(), samples, features);
    AdjustIDs();
}

void TNSingleMatrix::SetSizeLike(const TNSingleMatrix& src) {
    SetSize(src.SampleCount(), src.FeatureCount(), src.transposed_);
}

void TNSingleMatrix::SetColCount(int n) {
    // Stored columns are samples only when transposed, so only then can the sample count change
    // and need AdjustIDs.
    for (SingleVector& row : M())
        row.resize(size_t(std::max(n, 0)), 0.0f);
    if (transposed_)
        AdjustIDs();
}

void TNSingleMatrix::SetSampleCount(int n) {
    if (n == SampleCount())
        return;
    if (transposed_)
        Resize(M(), RowCount(), n);
    else
        Resize(M(), n, ColCount());
    AdjustIDs();
}

void TNSingleMatrix::SetMat(std::shared_ptr<SingleMatrix> m) {
    mat_ = m ? std::move(m) : std::make_shared<SingleMatrix>();
    ResetIDs();
}

TNSingleMatrix TNSingleMatrix::Transpose() const {
    TNSingleMatrix t;
    // Flipping the flag together with the storage keeps the logical view: GetValue(s, f) on the
    // result equals the same call on this. IDs and Colors are carried over, while Inds and the
    // cluster data start empty.
    t.transposed_ = !transposed_;
    t.mat_ = std::make_shared<SingleMatrix>(TransposeSingleMatrix(Stored()));
    t.IDs = IDs;
    t.Colors = Colors;
    return t;
}

void TNSingleMatrix::ResetIDs() {
    AdjustIDs();
    for (size_t s = 0; s < IDs.size(); ++s)
        IDs[s] = int32_t(s);
}

void TNSingleMatrix::AdjustIDs() {
    const size_t n = size_t(SampleCount());
    const size_t old = IDs.size();
    IDs.resize(n);
    // Surviving samples keep their IDs, new samples get their index, and samples dropped from the
    // end lose theirs. New Colors entries are 0.
    for (size_t s = old; s < n; ++s)
        IDs[s] = int32_t(s);
    Colors.resize(n, 0u);
}

TNSingleMatrix TNSingleMatrix::SubSpace(const IntVector& parIndexList, const IntVector& cellList) {
    const IntVector features = FilterRange(parIndexList, 0, FeatureCount() - 1);
    Inds = features;
    // Inds now records the filtered features as a side effect. The result is stored untransposed,
    // with fresh IDs 0..n-1 rather than this matrix's IDs; an empty cellList takes every sample in
    // order.
    TNSingleMatrix result;
    if (cellList.empty()) {
        result.SetSize(SampleCount(), int(features.size()));
        for (int s = 0; s < SampleCount(); ++s)
            for (size_t k = 0; k < features.size(); ++k)
                result.SetValue(s, int(k), GetValue(s, features[k]));
    } else {
        const IntVector cells = FilterRange(cellList, 0, SampleCount() - 1);
        result.SetSize(int(cells.size()), int(features.size()));
        for (size_t j = 0; j < cells.size(); ++j)
            for (size_t k = 0; k < features.size(); ++k)
                result.SetValue(int(j), int(k), GetValue(cells[j], features[k]));
    }
    return result;
}

void TNSingleMatrix::Normalize() {
    if (transposed_)
        StandardizeRows(Writable());
    else
        StandardizeColumns(Writable());
}

void TNSingleMatrix::Normalize(const IntVector& inds, DoubleVector& offset, DoubleVector& norm) {
    if (transposed_)
        StandardizeRows(Writable(), inds, offset, norm);
    else
        StandardizeColumns(Writable(), inds, offset, norm);
}

SingleMatrix TNSingleMatrix::SamplesAsRows() const {
    return transposed_ ? TransposeSingleMatrix(Stored()) : Stored();
}

TKmeansResult TNSingleMatrix::EveryStoredRow() const {
    TKmeansResult result;
    result.K = CopySingleMatrix(Stored());
    result.IDs = IntRange(0, SampleCount() - 1);
    return result;
}

TKmeansResult TNSingleMatrix::K_means(int k) const {
    const int n = SampleCount();
    if (k >= n)
        return EveryStoredRow();
    const SingleMatrix m = SamplesAsRows();
    // The first k entries of a random permutation pick k distinct samples as the starting centres,
    // so two runs can end with different clusters.
    const IntVector start = RandomPermutation(n);
    SingleMatrix centres;
    for (int c = 0; c < k; ++c)
        centres.push_back(m[size_t(start[size_t(c)])]);
    IntVector cluster = FilledIntArray(n, -1);
    const int features = FeatureCount();
    bool done;
    do {
        std::atomic<bool> unchanged{true};
        // Each iteration writes only its own cluster entry, so samples can be assigned in
        // parallel. The shared flag is only ever cleared, and it is read after the loop.
        ParallelFor(0, n, [&](int s) {
            float best = 3.4028235e38f;
            int32_t chosen = cluster[size_t(s)];
            for (int c = 0; c < k; ++c) {
                const float d = SquaredDistance(m[size_t(s)], centres[size_t(c)]);
                if (best > d) {
                    chosen = c;
                    best = d;
                }
            }
            if (chosen != cluster[size_t(s)]) {
                unchanged.store(false, std::memory_order_relaxed);
                cluster[size_t(s)] = chosen;
            }
        });
        // The flag is read before the centres are recomputed, so the final pass still recomputes
        // them: the returned centres are the means of the returned assignment.
        done = unchanged.load();
        ZeroRows(centres);
        IntVector counts(size_t(k), 0);
        for (int s = 0; s < n; ++s) {
            // A sample no centre came nearer to than the largest Single has no cluster yet.
            const int c = cluster[size_t(s)];
            if (c < 0)
                continue;
            SingleVector& centre = centres[size_t(c)];
            for (int f = 0; f < features && size_t(f) < centre.size(); ++f)
                centre[size_t(f)] = centre[size_t(f)] + m[size_t(s)][size_t(f)];
            ++counts[size_t(c)];
        }
        for (int c = 0; c < k; ++c)
            for (float& v : centres[size_t(c)])
                v = v / float(counts[size_t(c)]); // an empty cluster becomes NaN and stays empty
    } while (!done);
    TKmeansResult result;
    result.K = std::move(centres);
    result.IDs = std::move(cluster);
    return result;
}

TKmeansResult TNSingleMatrix::BTree_K_means(int k) const {
    if (k < SampleCount())
        return BisectingKMeans(SamplesAsRows(), k);
    return EveryStoredRow();
}

int TNSingleMatrix::ClusterOf(int index) const {
    if (index < 0 || size_t(index) >= clusters_.IDs.size())
        return -1;
    return clusters_.IDs[size_t(index)];
}

SingleMatrix TNSingleMatrix::ClusterCentersMapped(const SingleMatrix& mat) const {
    // mat holds one column per cluster, and transposing turns each column into a row to copy. A 4
    // by 3 mat gives 3 rows of length 4, and a sample in cluster 2 receives the third row.
    const SingleMatrix columns = TransposeSingleMatrix(mat);
    SingleMatrix result(static_cast<size_t>(SampleCount()));
    for (int s = 0; s < SampleCount(); ++s) {
        // A sample whose cluster names no column of mat gets an empty row.
        const int c = ClusterOf(s);
        if (c >= 0 && size_t(c) < columns.size())
            result[size_t(s)] = columns[size_t(c)];
    }
    return result;
}

void TNSingleMatrix::PaintClusters() {
    // AdjustIDs first makes Colors as long as the sample count. A sample without a cluster (-1)
    // takes palette entry 25 through PositiveMod, and the alpha byte is forced to 255 in every
    // case.
    AdjustIDs();
    for (int s = 0; s < SampleCount(); ++s)
        Colors[size_t(s)] = ClusterColor(ClusterOf(s)) | 0xFF000000u;
}

} // namespace lumora::common
