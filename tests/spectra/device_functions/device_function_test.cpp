/*
 * Checks the spectral grid helpers and TDeviceFunction against hand-computed values. Spectra are
 * sampled onto a 701-point row where index i stands for 300 + i nm. The tests pin how that row is
 * scaled to its peak, extended past a red end, read back by wavelength and cut by channel filters.
 * Channel geometry is laser, band low and band high; each channel's filter is built from it and
 * combined with excitation inputs and gains in Predict and SpectrumMatrix. Later tests cover
 * borrowing excitation from reference curves when a dye's curve starts above a laser, the maximin
 * dye subset search, and the locale-aware Summary text.
 */
#include "common/error.h"
#include "gtest_qt.h"
#include "spectra/device_functions/device_function.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_spectrum.h"
#include "spectra/dyes/maximin_subset.h"
#include "support/locale_guard.h"
#include "support/synthetic_dye.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace lumora::spectra;

namespace {

// Quiet NaN written into a grid row, to check that GridValueAt lets it through instead of
// interpolating around it.
const double kNaN = std::nan("");

// Adds the points in the order given, so tests can feed unsorted or repeated wavelengths.
TQZPointList Curve(std::initializer_list<std::pair<float, float>> points) {
    TQZPointList list;
    for (const auto& [x, y] : points)
        list.Add(x, y);
    return list;
}

TQZPointList Bell(float from, float to, float peak, float width) {
    return lumora::support::GaussianCurve(from, to, peak, width);
}

std::unique_ptr<TQZSpectrum> Dye(const QString& name, TQZPointList ex, TQZPointList em) {
    return lumora::support::SyntheticDye(name, std::move(ex), std::move(em));
}

TEST(SpectralGridTest, SmallHelpers) {
    // Sigmoid is expected to return exactly 0 at -501 but stay positive at -499, so there is a
    // hard cutoff between them.
    EXPECT_EQ(Sigmoid(-501), 0);
    EXPECT_EQ(Sigmoid(0), 0.5);
    EXPECT_GT(Sigmoid(-499), 0);
    // The length-3 and length-2 vectors give 1, so entries past the shorter length are left out; a
    // zero vector gives 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(CosineSimilarity({1, 0, 5}, {1, 0}), 1);
    EXPECT_EQ(CosineSimilarity({0, 0}, {1, 1}), 0);
    EXPECT_DOUBLE_EQ(CosineSimilarity({1, 0}, {1, 1}), 1 / std::sqrt(2.0));
    EXPECT_TRUE(std::isnan(MedianOrNaN({})));
    EXPECT_EQ(MedianOrNaN({3, 1, 2}), 2);
    // An even count averages the two middle values: sorted 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5.
    EXPECT_EQ(MedianOrNaN({4, 1, 3, 2}), 2.5);
    EXPECT_TRUE(std::isnan(MeanOrNaN({})));
    EXPECT_EQ(MeanOrNaN({1, 2, 6}), 3);
}

TEST(SpectralGridTest, SampleOnGrid) {
    // A null list and an all-zero list both give a row of 701 zeros rather than NaNs.
    EXPECT_EQ(SampleOnGrid(nullptr), GridRow(701, 0.0));
    const TQZPointList zeros = Curve({{400, 0}, {500, 0}});
    EXPECT_EQ(SampleOnGrid(&zeros), GridRow(701, 0.0));

    const TQZPointList band = Curve({{600, 1}, {450, 2}, {500, 8}}); // unsorted on purpose
    // Values are linearly interpolated and divided by the peak, 8 here. So 450 nm gives 2/8 =
    // 0.25, 475 nm (index 175) gives (2 + 8) / 2 / 8 = 0.625, and 600 nm gives 1/8 = 0.125.
    // Outside 450 to 600 nm the row is zero.
    const GridRow row = SampleOnGrid(&band);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(row[size_t(i)], 0) << i;
    for (int i = 301; i < 701; ++i)
        EXPECT_EQ(row[size_t(i)], 0) << i;
    EXPECT_EQ(row[200], 1);     // 500 nm, the maximum
    EXPECT_EQ(row[150], 0.25);  // 450 nm
    EXPECT_EQ(row[175], 0.625); // halfway up
    EXPECT_EQ(row[300], 0.125); // 600 nm

    // Two points at one wavelength: no division by zero.
    const TQZPointList step = Curve({{400, 1}, {410, 2}, {410, 4}, {420, 4}});
    const GridRow stepRow = SampleOnGrid(&step);
    for (double v : stepRow)
        EXPECT_TRUE(std::isfinite(v));
    // Index 105 is 405 nm, between 400 nm (1) and the first 410 nm point (2): 1.5 divided by the
    // peak 4 gives 0.375.
    EXPECT_EQ(stepRow[105], 0.375);
}

TEST(SpectralGridTest, RedTail) {
    // Ends at exactly 1000 nm or below 301 nm, or on a value below 0.0001: no tail.
    const TQZPointList to1000 = Curve({{900, 1}, {1000, 1}});
    EXPECT_EQ(SampleEmissionWithTail(&to1000), SampleOnGrid(&to1000));
    const TQZPointList low = Curve({{280, 1}, {300.5f, 1}});
    EXPECT_EQ(SampleEmissionWithTail(&low), SampleOnGrid(&low));
    const TQZPointList fading = Curve({{500, 1}, {600, 0.00005f}});
    EXPECT_EQ(SampleEmissionWithTail(&fading), SampleOnGrid(&fading));

    // A gentle measured slope is replaced by -0.025 per nm; a steep one is kept.
    for (const double measured : {-0.01, -0.05}) {
        TQZPointList list;
        for (int w = 580; w <= 600; ++w)
            list.Add(float(w), float(std::exp(measured * (w - 600))));
        const GridRow row = SampleEmissionWithTail(&list);
        // The tail slope is the steeper of the measured one and -0.025: -0.01 becomes -0.025,
        // while -0.05 stays.
        const double used = std::min(measured, -0.025);
        const double head = row[300];
        EXPECT_NEAR(row[301] / head, std::exp(used), 1e-6) << measured;
        EXPECT_NEAR(row[340] / head, std::exp(40 * used), 1e-6) << measured;
        // The tail stops at the first value below 0.0001.
        const int end = int(std::floor(std::log(0.0001 / head) / used)) + 300;
        EXPECT_GE(row[size_t(end)], 0.0001);
        EXPECT_EQ(row[size_t(end + 1)], 0);
    }
    // Near the end of the grid the tail never passes index 700.
    const TQZPointList late = Curve({{900, 0.5f}, {990, 1}});
    // The list ends at 990 nm (index 690) and rises toward its end, so the -0.025 slope applies.
    // That tail is still far above 0.0001 at 1000 nm and must be cut at index 700.
    const GridRow lateRow = SampleEmissionWithTail(&late);
    EXPECT_EQ(lateRow.size(), 701u);
    EXPECT_GT(lateRow[700], 0);
}

TEST(SpectralGridTest, ScanPointsAndGridValue) {
    double start, stop, peakWL, peakHeight;
    const TQZPointList list = Curve({{500, 2}, {450, 5}, {480, 5}, {600, 1}});
    // Start and stop are the lowest and highest wavelengths whatever the list order; of the two
    // points at height 5, the test expects 450 nm as the peak.
    EXPECT_TRUE(ScanPoints(&list, start, stop, peakWL, peakHeight));
    EXPECT_EQ(start, 450);
    EXPECT_EQ(stop, 600);
    EXPECT_EQ(peakWL, 450);
    EXPECT_EQ(peakHeight, 5);
    // On null the scan returns false and leaves start at infinity.
    EXPECT_FALSE(ScanPoints(nullptr, start, stop, peakWL, peakHeight));
    EXPECT_EQ(start, INFINITY);

    GridRow row(701);
    for (int i = 0; i < 701; ++i)
        row[size_t(i)] = i;
    // Readable wavelengths run from 300 up to, but not including, 1000; 999.5 interpolates indices
    // 699 and 700.
    EXPECT_TRUE(std::isnan(GridValueAt(row, 1000)));
    EXPECT_TRUE(std::isnan(GridValueAt(row, 299.9)));
    EXPECT_EQ(GridValueAt(row, 999.5), 699.5);
    EXPECT_EQ(GridValueAt(row, 300), 0);
    row[10] = kNaN;
    // 310.5 nm falls between indices 10 and 11, so the NaN at index 10 carries into the result.
    EXPECT_TRUE(std::isnan(GridValueAt(row, 310.5)));
}

TEST(DeviceFunctionTest, UntrainedFilters) {
    // A: the band 500 to 520 nm, widened by 30 nm on each side, gives 470 to 550 nm, so First is
    // 170 with 81 points. B lies wholly below 300 nm and C wholly above 1000 nm, so both filters
    // are empty. D spans the whole grid.
    TDeviceFunction f("Dev", "", {"A", "B", "C", "D"},
                      {{488, 500, 520}, {405, 200, 230}, {640, 1100, 1200}, {640, -10, 2000}});
    EXPECT_EQ(f.ChannelCount(), 4);
    EXPECT_EQ(f.Gain, std::vector<double>(4, 1.0));
    EXPECT_EQ(f.First[0], 170);
    ASSERT_EQ(f.Filter[0].size(), 81u);
    // Index 30 is 500 nm, the low edge, where that edge's factor is 0.5. The far edge, 20 nm away,
    // gives Sigmoid(20/4), so each edge is a sigmoid with a 4 nm scale.
    EXPECT_DOUBLE_EQ(f.Filter[0][30], 0.5 * Sigmoid(5)); // the band edge at 500 nm
    // Index 40 is 510 nm, 10 nm inside both edges: Sigmoid(10/4) twice.
    EXPECT_DOUBLE_EQ(f.Filter[0][40], Sigmoid(2.5) * Sigmoid(2.5));
    EXPECT_TRUE(f.Filter[1].empty());
    EXPECT_TRUE(f.Filter[2].empty());
    // Every filter stays on the grid, an empty one beyond it too.
    for (int c = 0; c < 4; ++c)
        EXPECT_LE(f.First[size_t(c)] + int(f.Filter[size_t(c)].size()), 701) << c;
    EXPECT_EQ(f.First[3], 0);
    EXPECT_EQ(f.Filter[3].size(), 701u);

    GridRow em(701, 1.0);
    // An empty filter gives a response of 0 whatever the emission.
    EXPECT_EQ(f.ChannelResponse(1, em), 0);
    TTrainingSet ts;
    ts.Dyes = {"x", "y"};
    ts.Ex = {{1, 1, 1, 0}, {0, 0.5, 0, 0}};
    ts.Em = {em, em};
    ts.Target = {{}, {}};
    f.Gain = {2, 1e9, 3, 1e9};
    // Predict multiplies each dye's excitation input, the channel gain and the channel response.
    // The 1e9 gains on B and D show that an empty filter or a zero input still gives exactly 0.
    const DoubleMatrix p = f.Predict(ts);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_DOUBLE_EQ(p[0][0], 2 * f.ChannelResponse(0, em));
    EXPECT_EQ(p[0][1], 0);
    EXPECT_EQ(p[0][3], 0); // no excitation: 0 whatever the gain
    // Dye y is excited only on B, whose filter is empty, so its whole row is zero.
    EXPECT_EQ(p[1], (std::vector<double>{0, 0, 0, 0}));

    // Subset keeps the order given and allows repeats.
    const TTrainingSet sub = ts.Subset({1, 1, 0});
    EXPECT_EQ(sub.Dyes, QStringList({"y", "y", "x"}));
    EXPECT_EQ(sub.Ex[2], ts.Ex[0]);
}

TEST(DeviceFunctionTest, FilterTouchingTheGridAtOnePointKeepsIt) {
    // Widened by 30 nm, the first band ends at 300 nm and the second starts at 1000 nm.
    const TDeviceFunction f("Dev", "", {"UV", "IR"}, {{355, 200, 270}, {785, 1030, 1100}});
    EXPECT_EQ(f.First, (std::vector<int32_t>{0, 700}));
    ASSERT_EQ(f.Filter[0].size(), 1u);
    ASSERT_EQ(f.Filter[1].size(), 1u);
    EXPECT_DOUBLE_EQ(f.Filter[0][0], Sigmoid(100.0 / 4) * Sigmoid(-30.0 / 4));
    EXPECT_DOUBLE_EQ(f.Filter[1][0], Sigmoid(-30.0 / 4) * Sigmoid(100.0 / 4));
}

TEST(DeviceFunctionTest, CaptionAndSameDevice) {
    TDeviceFunction f;
    // A default function has no fit scores yet, so they read as NaN.
    EXPECT_TRUE(std::isnan(f.BandFit) && std::isnan(f.CVMedian));
    EXPECT_TRUE(f.Completes);
    f.Device = "Aurora";
    EXPECT_EQ(f.Caption(), "Aurora");
    // The caption joins device and serial number with a space and keeps the serial's trailing
    // space.
    f.SN = "U123 ";
    EXPECT_EQ(f.Caption(), "Aurora U123 ");
    // SameDevice ignores surrounding spaces and letter case but does not fold accents, so ä does
    // not match a.
    EXPECT_TRUE(f.SameDevice(" aurora", "u123"));
    EXPECT_FALSE(f.SameDevice("aurora", "U124"));
    EXPECT_FALSE(f.SameDevice("äurora", "U123"));
}

TEST(DeviceFunctionTest, ExcitationInputs) {
    // Measured excitation from 450 nm: 488 nm is read off the curve, 640 nm is past its end.
    auto dye = Dye("D", Curve({{450, 1}, {500, 3}, {550, 4}, {600, 2}}), Bell(480, 700, 560, 20));
    const std::vector<TChannelGeometry> geometry{
        {488, 500, 520}, {488, 600, 620}, {640, 660, 680}, {405, 420, 440}};
    std::vector<double> ex;
    GridRow em;
    // Inputs are the excitation curve read at the laser and divided by its peak of 4. Both 488 nm
    // channels share one value; 640 nm lies past the curve's 600 nm end and 405 nm before its 450
    // nm start.
    ComputeDyeInputs(*dye, geometry, ex, em, true, nullptr);
    ASSERT_EQ(ex.size(), 4u);
    EXPECT_DOUBLE_EQ(ex[0], double(dye->ex.Value(488.0f)) / 4);
    EXPECT_EQ(ex[1], ex[0]);
    EXPECT_EQ(ex[2], 0);
    EXPECT_EQ(ex[3], 0); // below the measured range and nothing to borrow from

    auto dark = Dye("dark", Curve({{450, 0}, {500, 0}}), Bell(480, 700, 560, 20));
    // A curve with no height gives zero input on every channel.
    ComputeDyeInputs(*dark, geometry, ex, em, true, nullptr);
    EXPECT_EQ(ex, std::vector<double>(4, 0.0));
}

// A library of excitation curves measured from 350 nm with peaks spread over 450-540 nm.
std::unique_ptr<TLumoraList> ReferenceCurves(int count, double widthStep = 0) {
    // Dye i has its excitation peak at 480 + 2i nm and a width of 25 + widthStep·i. Every curve is
    // measured from 350 nm, so each can be read at 405 nm.
    auto library = std::make_unique<TLumoraList>();
    for (int i = 0; i < count; ++i)
        library->Add(Dye(QString("R%1").arg(i),
                         Bell(350, 700, float(480 + 2 * i), float(25 + widthStep * i)),
                         Bell(500, 700, 600, 20)));
    return library;
}

TEST(DeviceFunctionTest, BorrowedExcitation) {
    const auto library = ReferenceCurves(8, 3);
    const TExcitationReference ref(library.get());
    EXPECT_EQ(ref.Count(), 8);
    const TQZPointList measured = Bell(450, 700, 484, 31);
    const GridRow ex = SampleOnGrid(&measured);

    // Borrow gives NaN when the laser is not below the measured start of 450 nm, and also for the
    // half-nanometre window 450 to 450.5.
    EXPECT_TRUE(std::isnan(ref.Borrow(ex, 450, 700, 450)));
    EXPECT_TRUE(std::isnan(ref.Borrow(ex, 450, 700, 488)));
    EXPECT_TRUE(std::isnan(ref.Borrow(ex, 450, 450.5, 405))); // empty window

    // Six or more matches: the median of the five closest.
    std::vector<std::pair<double, double>> matches; // distance, value
    // The distance is recomputed here as the root mean square difference over indices 150 to 250
    // (450 to 550 nm, 101 points); each match carries its curve's value at 405 nm.
    for (int i = 0; i < 8; ++i) {
        const TQZPointList r = Bell(350, 700, float(480 + 2 * i), float(25 + 3 * i));
        GridRow y = SampleOnGrid(&r);
        double sum = 0;
        for (int k = 150; k <= 250; ++k)
            sum += (y[size_t(k)] - ex[size_t(k)]) * (y[size_t(k)] - ex[size_t(k)]);
        matches.push_back({std::sqrt(sum / 101), GridValueAt(y, 405)});
    }
    // stable_sort keeps library order among equal distances, so the five closest are fixed.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<double> closest;
    for (int i = 0; i < 5; ++i)
        closest.push_back(matches[size_t(i)].second);
    EXPECT_DOUBLE_EQ(ref.Borrow(ex, 450, 700, 405), MedianOrNaN(closest));

    // Up to five matches: the median of all of them.
    const auto few = ReferenceCurves(4, 3);
    const TExcitationReference fewRef(few.get());
    std::vector<double> all;
    for (int i = 0; i < 4; ++i) {
        const TQZPointList r = Bell(350, 700, float(480 + 2 * i), float(25 + 3 * i));
        all.push_back(GridValueAt(SampleOnGrid(&r), 405));
    }
    EXPECT_DOUBLE_EQ(fewRef.Borrow(ex, 450, 700, 405), MedianOrNaN(all));

    // Two channels on one laser get one value, borrowed once.
    auto dye = Dye("D", Bell(450, 700, 484, 31), Bell(480, 700, 560, 20));
    std::vector<double> inputs;
    GridRow em;
    // Both channels share the 405 nm laser and get one borrowed value; the dye's curve starts at
    // 450 nm, above that laser.
    ComputeDyeInputs(*dye, {{405, 420, 440}, {405, 450, 470}}, inputs, em, true, &ref);
    EXPECT_DOUBLE_EQ(inputs[0], ref.Borrow(ex, 450, 700, 405));
    EXPECT_EQ(inputs[1], inputs[0]);
    // With the fifth argument false nothing is borrowed, and the input below the measured range
    // stays 0.
    ComputeDyeInputs(*dye, {{405, 420, 440}}, inputs, em, false, &ref);
    EXPECT_EQ(inputs[0], 0); // an old function does not borrow
}

// Dyes of many shapes, some measured only from far above the lowest laser.
std::vector<std::unique_ptr<TQZSpectrum>> ManyDyes(int count, unsigned seed) {
    // Seeded so the set is reproducible. Half the excitation curves start at 300 nm and the rest
    // 10 to 50 nm below their peak. About 30% of emission curves stop 30 nm past their peak
    // instead of at 900 nm.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::unique_ptr<TQZSpectrum>> dyes;
    for (int i = 0; i < count; ++i) {
        const float exPeak = float(380 + 300 * u(random));
        const float start = u(random) < 0.5 ? 300.0f : exPeak - float(10 + 40 * u(random));
        const float emPeak = exPeak + float(15 + 80 * u(random));
        const float stop = u(random) < 0.3 ? emPeak + 30 : 900;
        dyes.push_back(Dye(QString("D%1").arg(i),
                           Bell(start, 800, exPeak, float(15 + 30 * u(random))),
                           Bell(emPeak - 40, stop, emPeak, float(10 + 30 * u(random)))));
    }
    return dyes;
}

TEST(DeviceFunctionTest, SignalMatrixMatchesThePlainPath) {
    const auto reference = ManyDyes(150, 7);
    TLumoraList library(false);
    for (const auto& d : reference)
        library.AddRef(d.get());
    std::vector<TChannelGeometry> geometry;
    QStringList pars;
    // Each laser gets 20 nm bands every 40 nm, from 10 nm above the laser up to 820 nm; each
    // channel is named by its 1-based position.
    for (double laser : {355.0, 405.0, 488.0, 561.0, 640.0})
        for (double lo = laser + 10; lo < 820; lo += 40) {
            geometry.push_back({laser, lo, lo + 20});
            pars << QString::number(geometry.size());
        }
    geometry.push_back({355, 380, 400}); // a laser seen again after others
    pars << "again";
    TDeviceFunction f("Dev", "1", pars, geometry);
    f.Reference = &library;
    const auto dyes = ManyDyes(120, 11);
    std::vector<const TQZSpectrum*> list;
    for (const auto& d : dyes)
        list.push_back(d.get());

    // The fast matrix must equal the plain one, and Predict for each dye, exactly rather than
    // within a tolerance.
    const DoubleMatrix fast = f.SpectrumMatrix(list);
    const DoubleMatrix plain = f.SpectrumMatrixPlain(list);
    ASSERT_EQ(fast.size(), list.size());
    EXPECT_EQ(fast, plain); // bit for bit
    const auto ref = f.MakeExcitationReference(list);
    ASSERT_NE(ref, nullptr);
    int borrowed = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(fast[i], f.Predict(*list[i])) << i;
        std::vector<double> ex;
        GridRow em;
        ComputeDyeInputs(*list[i], geometry, ex, em, true, ref.get());
        // Counts dyes whose curve starts above the 355 nm laser yet have a non-zero input on
        // channel 0; ExcitationInputs shows such an input is 0 when there is nothing to borrow.
        borrowed += ex[0] != 0 && list[i]->ex.MinWL() > 355;
    }
    EXPECT_GT(borrowed, 5); // the test reaches the borrowing path
}

TEST(DeviceFunctionTest, FindSubsetPicksSeparatedDyes) {
    TLumoraList library;
    library.Add(Dye("blue", Bell(300, 800, 400, 20), Bell(400, 800, 450, 15)));
    library.Add(Dye("blue2", Bell(300, 800, 402, 20), Bell(400, 800, 452, 15)));
    library.Add(Dye("red", Bell(300, 800, 640, 20), Bell(600, 800, 670, 15)));
    library.Add(Dye("none", TQZPointList(), TQZPointList()));
    TDeviceFunction f("Dev", "", {"V1", "V2", "R1"},
                      {{405, 430, 470}, {405, 640, 700}, {640, 650, 690}});
    // Blue and blue2 are near copies, so the separated pair is red plus one of them; the dye
    // "none" has empty curves.
    std::vector<int> picked = f.FindSubset(library, 2);
    std::sort(picked.begin(), picked.end());
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[1], 2);
    EXPECT_LE(picked[0], 1);
    try {
        f.FindSubset(library, 0);
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "M must be >= 1.");
    }
    // Four dyes are asked for, but only three have a non-zero row.
    EXPECT_THROW(f.FindSubset(library, 4), lumora::Error);
}

// A dye seen only in a channel whose gain is half a hundredth of the others' is one the device
// does not see: it is never picked, nor counted among the dyes there are to pick. At a twentieth
// it is.
TEST(DeviceFunctionTest, FindSubsetLeavesOutADyeBelowAHundredthAsBright) {
    TLumoraList library;
    library.Add(Dye("violet", Bell(300, 800, 400, 20), Bell(400, 800, 450, 15)));
    library.Add(Dye("blue", Bell(300, 800, 488, 20), Bell(400, 800, 530, 15)));
    library.Add(Dye("red", Bell(300, 800, 640, 20), Bell(600, 800, 670, 15)));
    TDeviceFunction f("Dev", "", {"V1", "B1", "R1"},
                      {{405, 430, 470}, {488, 510, 550}, {640, 650, 690}});
    const std::vector<const TQZSpectrum*> dyes(library.begin(), library.end());
    // Channel R1 at half a hundredth of V1's gain leaves red's row at most a hundredth as long as
    // the longest.
    f.Gain[2] = 5e-3 * f.Gain[0];
    const DoubleMatrix m = f.SpectrumMatrix(dyes);
    ASSERT_LE(VectorNorm(m[2]), 1e-2 * std::max(VectorNorm(m[0]), VectorNorm(m[1])));
    std::vector<int> picked = f.FindSubset(library, 2);
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, std::vector<int>({0, 1}));
    try {
        f.FindSubset(library, 3);
        FAIL() << "the faint dye was picked";
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Not enough non-zero vectors: need 3, found 2.");
    }
    // At a twentieth, red's row clears that cut and all three dyes can be picked.
    f.Gain[2] = 5e-2 * f.Gain[0];
    EXPECT_EQ(f.FindSubset(library, 3).size(), 3u);
}

TEST(DeviceFunctionTest, FindSubsetIsTheFullSearchOnItsOwnSignalMatrix) {
    // A trained function on a crowded library, where one start or no swaps pick worse sets.
    std::mt19937 rng(11);
    // 48 dyes with emission peaks between 430 and 780 nm and excitation 25 nm below, so many
    // overlap.
    std::uniform_real_distribution<float> peak(430, 780), width(12, 40);
    TLumoraList library;
    for (int i = 0; i < 48; ++i) {
        const float p = peak(rng);
        library.Add(Dye(QString("D%1").arg(i), Bell(300, 900, p - 25, width(rng)),
                        Bell(300, 950, p, width(rng))));
    }
    QStringList pars;
    std::vector<TChannelGeometry> geometry;
    for (const double laser : {405.0, 488.0, 561.0, 640.0})
        for (double c = laser + 30; c < 820; c += 45) {
            pars.append(QString("L%1-%2").arg(laser).arg(c));
            geometry.push_back({laser, c - 15, c + 15});
        }
    TDeviceFunction f("Dev", "", pars, geometry);
    for (size_t c = 0; c < f.Gain.size(); ++c)
        f.Gain[c] = 0.5 + double(c % 5) * 0.3;
    const std::vector<const TQZSpectrum*> dyes(library.begin(), library.end());
    const DoubleMatrix m = f.SpectrumMatrix(dyes);
    // Several sizes, so that a compiler's last-bit differences cannot turn every case into a
    // tie: at least one size must tell the full search from one start and from no swaps.
    bool startsMatter = false, swapsMatter = false;
    // Rows at most a hundredth as long as the longest are dyes the device does not see.
    double longest = 0;
    for (const auto& row : m)
        longest = std::max(longest, VectorNorm(row));
    const double floor = longest / 100;
    for (int n = 4; n <= 16; ++n) {
        SCOPED_TRACE(n);
        // A smaller MaxDot is a better-separated set; the full search runs 16 starts with swaps,
        // and the two checks below drop to one start or to no swaps.
        const TSelectionResult full = SelectMaximinSubset(m, n, 16, true, floor);
        startsMatter |= full.MaxDot < SelectMaximinSubset(m, n, 1, true, floor).MaxDot;
        swapsMatter |= full.MaxDot < SelectMaximinSubset(m, n, 16, false, floor).MaxDot;
        // FindSubset on the library must return exactly the full search's indices, in the same
        // order.
        EXPECT_EQ(f.FindSubset(library, n), full.Indices);
    }
    EXPECT_TRUE(startsMatter);
    EXPECT_TRUE(swapsMatter);
}

TEST(DeviceFunctionTest, Summary) {
    TDeviceFunction f;
    f.Device = "Aurora";
    f.SN = "U1";
    f.TrainedAt = 46000.75; // 2025-12-09, 18:00
    f.GeometrySource = "channel names";
    // Fits not yet computed print as -.
    EXPECT_EQ(f.Summary(), "Aurora U1: trained 12/9/25 on 0 dyes; channel geometry: channel names."
                           "\r\nSimilarity to the recorded spectra - untrained bands -, trained -, "
                           "dyes held out of the training -.");
    f.Dyes = {"FITC", "PE"};
    f.Assays = "Run 1, Run 2";
    f.Regime = "gains";
    f.BandFit = 0.9;
    f.Fit = 0.987;
    f.CVFit = 0.8849;
    f.Unmatched = {"Zombie", "X"};
    // Fits print with two decimals: 0.987 as 0.99 and 0.8849 as 0.88. Because the held-out 0.88 is
    // below the untrained 0.90, the advice sentence is added, and the unmatched names close the
    // text.
    EXPECT_EQ(f.Summary(),
              "Aurora U1: trained 12/9/25 on 2 dyes (Run 1, Run 2); channel geometry: channel "
              "names; learnt: gains.\r\nSimilarity to the recorded spectra - untrained bands 0.90, "
              "trained 0.99, dyes held out of the training 0.88. The dyes held out come out no "
              "better than with the untrained bands: more dyes would help.\r\nNot in Lumora: "
              "Zombie, X.");
    const QString german = [&] {
        // Inside the guard's scope the German locale gives a day.month.year date and a decimal
        // comma.
        const lumora::support::LocaleGuard scope(QLocale(QLocale::German, QLocale::Germany));
        return f.Summary();
    }();
    EXPECT_TRUE(german.contains("trained 09.12.25 on 2 dyes")) << german.toStdString();
    EXPECT_TRUE(german.contains("untrained bands 0,90")) << german.toStdString();
    // The dye count is a plain number, without thousands separators in any locale.
    f.Dyes = QStringList(1234, "D");
    EXPECT_TRUE(f.Summary().contains("trained 12/9/25 on 1234 dyes")) << f.Summary().toStdString();
    // setDefault is process-wide, so it is set back to English (US) right after Summary, before
    // the check, so later code sees the English (US) default.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString germanMany = f.Summary();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(germanMany.contains("on 1234 dyes")) << germanMany.toStdString();
}

} // namespace
