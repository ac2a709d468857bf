/*
 * Tests TNSingleMatrix, a samples-by-features float table with per-sample IDs and colours. It is
 * stored sample-major or, when transposed, feature-major, but all access uses sample and feature
 * indices whatever the layout. The tests cover sizing, feature and sample access, sub-spaces,
 * copying versus sharing via SetMat, normalising and k-means clustering.
 */
#include "common/colour_tools.h"
#include "common/data_matrix.h"
#include "common/error.h"
#include "gtest_qt.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

// Samples as rows.
TNSingleMatrix Table(const SingleMatrix& rows, bool transposed = false) {
    // Fills the table through SetValue(sample, feature), so the same rows fill either layout.
    TNSingleMatrix t;
    t.SetSize(int(rows.size()), rows.empty() ? 0 : int(rows[0].size()), transposed);
    for (size_t s = 0; s < rows.size(); ++s)
        for (size_t f = 0; f < rows[s].size(); ++f)
            t.SetValue(int(s), int(f), rows[s][f]);
    return t;
}

} // namespace

TEST(DataMatrix, SizesInEitherLayout) {
    TNSingleMatrix t;
    EXPECT_EQ(t.SampleCount(), 0);
    EXPECT_EQ(t.FeatureCount(), 0);
    // An empty feature is accepted on an empty table. A feature of the wrong length throws and
    // leaves the count unchanged.
    t.AddFeature({});
    EXPECT_EQ(t.RowCount(), 0);
    try {
        t.AddFeature({1, 2});
        ADD_FAILURE() << "accepted";
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "New Feature Sample Count is wrooong");
    }
    EXPECT_EQ(t.FeatureCount(), 0);

    for (bool transposed : {false, true}) {
        TNSingleMatrix m;
        // SetSize numbers IDs 0..n−1 and gives each sample one colour. RowCount counts stored
        // rows, which are features when transposed.
        m.SetSize(3, 2, transposed);
        EXPECT_EQ(m.SampleCount(), 3);
        EXPECT_EQ(m.FeatureCount(), 2);
        EXPECT_EQ(m.RowCount(), transposed ? 2 : 3);
        EXPECT_EQ(m.IDs, (IntVector{0, 1, 2}));
        EXPECT_EQ(m.Colors.size(), 3u);
        m.SetValue(2, 1, 5);
        EXPECT_EQ(m.GetValue(2, 1), 5.0f);
        // Transpose swaps the storage layout but keeps every logical value.
        const TNSingleMatrix other = m.Transpose();
        EXPECT_EQ(other.Transposed(), !transposed);
        EXPECT_EQ(other.GetValue(2, 1), 5.0f);
        EXPECT_EQ(other.SampleCount(), 3);
        m.AddFeature({7, 8, 9});
        EXPECT_EQ(m.FeatureCount(), 3);
        EXPECT_EQ(m.GetFeature(2), (SingleVector{7, 8, 9}));
        EXPECT_EQ(m.GetSample(2), (SingleVector{0, 5, 9}));
    }

    TNSingleMatrix empty;
    empty.SetSize(0, 0, true);
    empty.AddFeature({});
    EXPECT_EQ(empty.RowCount(), 1); // transposed: an empty stored row
}

TEST(DataMatrix, FeaturesSamplesAndSubSpaces) {
    TNSingleMatrix t = Table({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // SetFeature ignores an out-of-range index and uses only as many values as there are samples.
    t.SetFeature(7, {1, 1, 1});
    t.SetFeature(0, {10, 20, 30, 40});
    EXPECT_EQ(t.GetFeature(0), (SingleVector{10, 20, 30}));
    float lo, hi;
    t.GetMinMax(2, lo, hi);
    EXPECT_EQ(lo, 3.0f);
    EXPECT_EQ(hi, 9.0f);
    const DoubleMatrix d = t.DoubleMatrix();
    EXPECT_EQ(d[1][2], 6.0);

    // Out-of-range indices are dropped, and the kept feature indices are left in Inds. The result
    // renumbers IDs from 0.
    const TNSingleMatrix features = t.SubSpace({1, 9, 0}, {});
    EXPECT_EQ(t.Inds, (IntVector{1, 0}));
    EXPECT_EQ(features.SampleCount(), 3);
    EXPECT_EQ(features.GetSample(1), (SingleVector{5, 20}));
    const TNSingleMatrix cells = t.SubSpace({0}, {2, 99, 0});
    EXPECT_EQ(cells.GetFeature(0), (SingleVector{30, 10}));
    EXPECT_EQ(cells.IDs, (IntVector{0, 1}));

    // Growing adds zero samples with new IDs; shrinking keeps the first samples and trims Colors.
    t.SetSampleCount(5);
    EXPECT_EQ(t.IDs, (IntVector{0, 1, 2, 3, 4}));
    EXPECT_EQ(t.GetSample(4), (SingleVector{0, 0, 0}));
    t.SetSampleCount(2);
    EXPECT_EQ(t.SampleCount(), 2);
    EXPECT_EQ(t.GetSample(1), (SingleVector{20, 5, 6}));
    EXPECT_EQ(t.Colors.size(), 2u);
}

TEST(DataMatrix, CopiesCopyAndSetMatShares) {
    TNSingleMatrix a = Table({{1, 2}, {3, 4}});
    a.IDs = {7, 8};
    // A plain copy is deep, IDs included.
    TNSingleMatrix b = a;
    b.SetValue(0, 0, 99);
    EXPECT_EQ(a.GetValue(0, 0), 1.0f);
    EXPECT_EQ(b.IDs, (IntVector{7, 8}));

    auto shared = std::make_shared<SingleMatrix>(SingleMatrix{{1, 2}, {3, 4}});
    TNSingleMatrix c;
    c.IDs = {5};
    // SetMat shares the given matrix, so writes show on both sides, and it resets IDs to 0..n−1.
    c.SetMat(shared);
    EXPECT_EQ(c.IDs, (IntVector{0, 1}));
    c.SetValue(1, 1, 42);
    EXPECT_EQ((*shared)[1][1], 42.0f);
    (*shared)[0][0] = -1;
    EXPECT_EQ(c.GetValue(0, 0), -1.0f);
}

TEST(DataMatrix, Normalize) {
    TNSingleMatrix t = Table({{1, 10}, {3, 10}});
    // Each feature is centred and divided by the length of its centred values: 1 and 3 become −1
    // and 1, divided by √2.
    t.Normalize();
    EXPECT_NEAR(t.GetValue(0, 0), -std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(t.GetValue(1, 0), std::sqrt(0.5), 1e-6);
    TNSingleMatrix u = Table({{1, 10}, {3, 20}}, true);
    DoubleVector offset, norm;
    // This overload normalises only the listed features and returns each one's offset (the mean,
    // here 15) and norm.
    u.Normalize({1}, offset, norm);
    EXPECT_EQ(offset, (DoubleVector{15}));
    EXPECT_NEAR(u.GetValue(0, 1), -std::sqrt(0.5), 1e-6);
    EXPECT_EQ(u.GetValue(0, 0), 1.0f); // feature 0 untouched
}

TEST(DataMatrix, KMeans) {
    const TNSingleMatrix three = Table({{1, 1}, {2, 2}, {3, 3}});
    // With as many clusters as samples, each sample becomes its own centre.
    const TKmeansResult all = three.K_means(3);
    EXPECT_EQ(all.IDs, (IntVector{0, 1, 2}));
    EXPECT_EQ(all.K, (SingleMatrix{{1, 1}, {2, 2}, {3, 3}}));

    for (bool transposed : {false, true}) {
        const TNSingleMatrix t = Table({{0}, {0.1f}, {10}, {10.1f}}, transposed);
        for (int run = 0; run < 10; ++run) {
            // Every run must split the two tight groups the same way, with centres at the group
            // means 0.05 and 10.05. K_means leaves Counts empty, while BTree_K_means fills them.
            const TKmeansResult r = t.K_means(2);
            ASSERT_EQ(r.K.size(), 2u);
            EXPECT_TRUE(r.Counts.empty());
            EXPECT_EQ(r.IDs[0], r.IDs[1]);
            EXPECT_EQ(r.IDs[2], r.IDs[3]);
            EXPECT_NE(r.IDs[0], r.IDs[2]);
            EXPECT_NEAR(r.K[size_t(r.IDs[0])][0], 0.05f, 1e-6);
            EXPECT_NEAR(r.K[size_t(r.IDs[2])][0], 10.05f, 1e-5);
        }
        const TKmeansResult b = t.BTree_K_means(2);
        EXPECT_EQ(b.Counts, (IntVector{2, 2}));
    }
    // A sample that no centre comes nearer to than the largest Single keeps no cluster.
    const TNSingleMatrix far = Table({{0}, {1}, {std::numeric_limits<float>::infinity()}});
    // The infinite sample is farther than any centre, so at least one ID is -1.
    const TKmeansResult r = far.K_means(1);
    EXPECT_EQ(r.IDs.size(), 3u);
    EXPECT_TRUE(std::count(r.IDs.begin(), r.IDs.end(), -1) >= 1);
}

TEST(DataMatrix, ClustersAndColours) {
    TNSingleMatrix t = Table({{1}, {2}});
    // With no clustering, each sample takes the opaque colour of cluster -1 and ClusterOf gives
    // -1. Mapped centres give one empty row per sample.
    t.PaintClusters();
    EXPECT_EQ(t.Colors[0], ClusterColor(-1) | 0xFF000000u);
    EXPECT_EQ(t.ClusterOf(0), -1);
    EXPECT_EQ(t.ClusterCentersMapped({{1, 2}}), (SingleMatrix{{}, {}}));
    SingleMatrix m{{1, 2}};
    ZeroRows(m);
    EXPECT_EQ(m, (SingleMatrix{{0, 0}}));
}
