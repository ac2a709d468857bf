/*
 * Tests the in-memory spectrum record: peak height, mass center and SNR of the signal, the means
 * of the spread arrays, the binary blob form of the four data arrays, and the multi-key sort of
 * spectrum lists. WithSignal builds records with only S and B set. Spectrum also sets the fields
 * the sort reads (id, dye, assay, analyte, date). Blob tests write with ToBlob and read back with
 * FromBlob. They check the byte layout and that a damaged blob throws and leaves the target's
 * arrays unchanged.
 */
#include "common/error.h"
#include "gtest_qt.h"
#include "spectra/device_functions/measured_spectrum.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace lumora::spectra;

namespace {

// Every field except S and B keeps its default value.
TSpectrumData WithSignal(std::vector<double> s, std::vector<double> b = {}) {
    TSpectrumData d;
    d.Data.S = std::move(s);
    d.Data.B = std::move(b);
    return d;
}

TEST(MeasuredSpectrumTest, PeakStatistics) {
    const double inf = std::numeric_limits<double>::infinity();
    // In these rows the peak is the first maximum of S, and the mass center is its index over the
    // length of S: index 1 of 4 gives 0.25, index 1 of 3 gives 1/3. SNR is the peak over B at that
    // same index, so 3 / 2 = 1.5.
    const struct {
        std::vector<double> s, b;
        double peak, massCenter, snr;
    } cases[] = {
        {{1, 3, 3, 2}, {1, 2, 1, 1}, 3, 0.25, 1.5}, // first of equal maxima
        {{5}, {0}, 5, 0, inf},
        {{0}, {0}, 0, 0, 0},
        {{5, 1}, {2}, 5, 0, 0}, // background shorter than the signal
        {{}, {}, 0, 0, 0},
        {{-4, -2, -3}, {1, -1e-13, 1}, -2, 1.0 / 3, inf},
    };
    for (const auto& c : cases) {
        const TSpectrumData d = WithSignal(c.s, c.b);
        EXPECT_EQ(d.PeakHeight(), c.peak);
        EXPECT_DOUBLE_EQ(d.MassCenter(), c.massCenter);
        // SNR is compared exactly. A zero background gives infinity, and so does -1e-13. A zero
        // peak, a B shorter than S or an empty S gives 0.
        EXPECT_EQ(d.SNR(), c.snr);
    }
}

TEST(MeasuredSpectrumTest, MeanSpreads) {
    TSpectrumData d;
    EXPECT_EQ(d.MeanSD_S(), 0);
    EXPECT_EQ(d.MeanSD_B(), 0);
    // The expected values are plain means: (1 + 2 + 6) / 3 = 3 for SV and 0.5 for BV. Both are 0
    // while the arrays are empty.
    d.Data.SV = {1, 2, 6};
    d.Data.BV = {0.5};
    EXPECT_EQ(d.MeanSD_S(), 3);
    EXPECT_EQ(d.MeanSD_B(), 0.5);
}

TEST(MeasuredSpectrumTest, BlobLayout) {
    TDataArrays a;
    // An empty set writes only the 8-byte header: a little-endian 32-bit version of 1, then a
    // 32-bit count of 0.
    EXPECT_EQ(a.ToBlob(), QByteArray::fromHex("0100000000000000"));
    a.S = {1, 2};
    a.SV = {3, 4};
    a.B = {5, 6};
    a.BV = {7, 8};
    const QByteArray blob = a.ToBlob();
    // 8 header bytes plus 4 arrays × 2 values × 8 bytes gives 72. The arrays follow in the order
    // S, SV, B, BV, so the doubles read 1 to 8.
    ASSERT_EQ(blob.size(), 72);
    EXPECT_EQ(qFromLittleEndian<int32_t>(blob.constData()), 1);
    EXPECT_EQ(qFromLittleEndian<int32_t>(blob.constData() + 4), 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(qFromLittleEndian<double>(blob.constData() + 8 + 8 * i), i + 1);

    // back starts with a stale S, which shows that FromBlob replaces the arrays rather than
    // appending to them.
    TDataArrays back;
    back.S = {9};
    back.FromBlob(blob);
    EXPECT_EQ(back.S, a.S);
    EXPECT_EQ(back.SV, a.SV);
    EXPECT_EQ(back.B, a.B);
    EXPECT_EQ(back.BV, a.BV);

    back.FromBlob(QByteArray::fromHex("0700000000000000")); // version not checked
    // A count of 0 empties all four arrays, including those filled by the read above.
    EXPECT_EQ(back.GetSize(), 0);
    EXPECT_TRUE(back.BV.empty());
}

TEST(MeasuredSpectrumTest, DamagedBlobsRaiseAndKeepTheArrays) {
    TDataArrays a;
    a.SetSize(3);
    // good has a valid header and three values per array. Dropping its last byte leaves the final
    // double incomplete.
    const QByteArray good = a.ToBlob();
    const QByteArray cases[] = {
        good.left(good.size() - 1),              // cut short
        QByteArray::fromHex("01000000ffffffff"), // negative count
        QByteArray::fromHex("01000000ffffff7f"), // huge count, nothing behind it
        QByteArray::fromHex("010000"),           // no count
    };
    for (const QByteArray& blob : cases) {
        TDataArrays target;
        target.S = {42};
        // The hex dump in the failure message names the case that did not throw.
        EXPECT_THROW(target.FromBlob(blob), lumora::Error) << blob.toHex().constData();
        // The throw comes before anything is assigned, so the old S survives.
        EXPECT_EQ(target.S, std::vector<double>{42});
    }
}

TEST(MeasuredSpectrumTest, WritingNeedsTheSpreadArraysAsLongAsTheSignal) {
    TDataArrays a;
    a.S = {1, 2};
    a.SV = {1, 2};
    a.B = {1};
    a.BV = {1, 2};
    // ToBlob rejects arrays of unequal length; here B has one value while S has two.
    EXPECT_THROW(a.ToBlob(), lumora::Error);
}

TSpectrumData Spectrum(int64_t id, QString dye, double peak, int64_t assay = 1,
                       QString analyte = {}, double date = 0) {
    // A signal of {0, peak} makes PeakHeight equal to peak, so each argument sets one sort key
    // directly.
    TSpectrumData d = WithSignal({0, peak});
    d.ID = id;
    d.Dye = std::move(dye);
    d.MasterAssayID = assay;
    d.Analyte = std::move(analyte);
    d.DateTime = date;
    return d;
}

std::vector<int64_t> Ids(const std::vector<TSpectrumData>& list) {
    std::vector<int64_t> ids;
    for (const auto& s : list)
        ids.push_back(s.ID);
    return ids;
}

TEST(MeasuredSpectrumTest, SortByKeysAndTieBreaks) {
    const std::vector<TSpectrumData> list = {
        Spectrum(1, "fitc", 10, 2),      Spectrum(2, "FITC", 10, 1),
        Spectrum(3, "APC", 30, 3),       Spectrum(4, "apc", 20, 3, "CD4"),
        Spectrum(5, "_x", 30, 1, {}, 5), Spectrum(6, "_x", 30, 1, {}, 4),
        Spectrum(7, "PE", NAN, 1)};
    // Each inverse row is the exact reverse of the ascending row. Among equal folded dye names,
    // the expected rows put the upper-case spelling first (3 before 4, 2 before 1) and the earlier
    // date first (6 before 5). A NaN peak sorts below every number.
    const struct {
        TSpectrumSortOrder order;
        bool inverse;
        std::vector<int64_t> ids;
    } cases[] = {
        // "_" sorts after the letters once they are folded to upper case.
        {TSpectrumSortOrder::ssoDye, false, {3, 4, 2, 1, 7, 6, 5}},
        {TSpectrumSortOrder::ssoDye, true, {5, 6, 7, 1, 2, 4, 3}},
        {TSpectrumSortOrder::ssoAssay, false, {2, 7, 6, 5, 1, 3, 4}},
        {TSpectrumSortOrder::ssoPeakHeight, true, {5, 6, 3, 4, 1, 2, 7}},
    };
    for (const auto& c : cases) {
        std::vector<TSpectrumData> sorted = list;
        // With a null name function, ssoAssay orders by MasterAssayID: assay 1 (2, 7, 6, 5), then
        // 2, then 3.
        TDyeArrayHelper::Sort(sorted, c.order, nullptr, c.inverse);
        EXPECT_EQ(Ids(sorted), c.ids) << int(c.order) << c.inverse;
    }
}

TEST(MeasuredSpectrumTest, SortByAssayNameWhenANameFunctionIsGiven) {
    std::vector<TSpectrumData> list = {Spectrum(1, "A", 1, 1), Spectrum(2, "A", 1, 2),
                                       Spectrum(3, "A", 1, 3)};
    const TGetAssayNameFunc name = [](int64_t id) {
        return id == 1 ? QString("zeta") : id == 2 ? QString("Alpha") : QString("beta");
    };
    // With a name function, the assay key is the returned name. Alpha (2), beta (3), zeta (1)
    // therefore replaces the id order 1, 2, 3.
    TDyeArrayHelper::Sort(list, TSpectrumSortOrder::ssoAssay, name);
    EXPECT_EQ(Ids(list), (std::vector<int64_t>{2, 3, 1}));
}

} // namespace
