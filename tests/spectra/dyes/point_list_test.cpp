/*
 * Tests TQZPointList, a curve of wavelength and value points, and its helpers. These cover the
 * float tolerance compare, linear interpolation that reads 0 outside the curve, sampling into
 * spectra, peak reporting, tidying and normalising. Value is checked bit for bit against
 * ValueByScan, a linear scan, on sorted curves with repeated wavelengths and on unsorted or
 * NaN-bearing curves. The last tests cover copies: a copy shares the point store until one side
 * changes it, a change reaches only that side, and tidying that changes nothing must keep the
 * store shared.
 */
#include "common/error.h"
#include "gtest_qt.h"
#include "spectra/dyes/point_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace lumora::spectra;

namespace {

// Builds a curve from a braced list of points.
TQZPointList Curve(std::initializer_list<TPointF> points) {
    return TQZPointList(std::vector<TPointF>(points));
}

} // namespace

TEST(PointList, Tolerance) {
    // The cases fit a tolerance of about a ten-thousandth of the value with a floor near zero. At
    // 500, a gap of 0.05 counts as equal but 0.06 does not; at 1, a gap of 0.00011 is already too
    // large.
    EXPECT_TRUE(SameSingle(500.0f, 500.05f));
    EXPECT_FALSE(SameSingle(500.0f, 500.06f));
    EXPECT_TRUE(SameSingle(0.0f, 0.0001f));
    EXPECT_FALSE(SameSingle(1.0f, 1.00011f));
    EXPECT_EQ(CompareSingle(1.0f, 2.0f), -1);
    EXPECT_EQ(CompareSingle(2.0f, 1.0f), 1);
    // CompareSingle returns 0 for values within the tolerance, not only for exact equality.
    EXPECT_EQ(CompareSingle(700.0f, 700.04f), 0);
}

TEST(PointList, ValueInterpolatesAndIsZeroOutside) {
    const TQZPointList c = Curve({{400, 0.2f}, {500, 1}, {600, 0.4f}, {700, 0.1f}});
    struct Case {
        float wl, expected;
    };
    // Worked values: 450 lies halfway from 0.2 to 1, giving 0.6. 550 lies halfway from 1 to 0.4,
    // giving 0.7.
    const Case cases[] = {
        {399.9f, 0},
        {700.1f, 0},
        {400, 0.2f},
        {500, 1},
        {450, 0.6f},
        {550, 0.7f},
        {700, 0.1f},
        {699.96f, 0.1f},     // within the tolerance of the last
                             // point: no interpolation
        {599.96f, 0.40024f}, // an inner point interpolates
    };
    for (const Case& c2 : cases)
        EXPECT_NEAR(c.Value(c2.wl), c2.expected, 1e-5) << c2.wl;
    // An empty curve and a NaN wavelength both read 0.
    EXPECT_EQ(TQZPointList().Value(500), 0.0f);
    EXPECT_EQ(c.Value(NAN), 0.0f);
}

TEST(PointList, BisectionGivesTheScanResultExactly) {
    // Sorted curves with repeated wavelengths and uneven steps, looked up everywhere.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> step(0.0f, 3.0f), y(0.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        TQZPointList c;
        float x = 300.0f + round;
        for (int i = 0; i < 200; ++i) {
            // Each round builds 200 points starting one nm higher than the last round.
            c.Add(x, y(random));
            if (i % 17 != 3) // some points share their wavelength
                x += step(random);
        }
        // Wavelengths in steps of 0.37 run from below the first point to past the last, so lookups
        // land outside, between and near points.
        for (float wl = 290.0f; wl < x + 10.0f; wl += 0.37f)
            ASSERT_EQ(c.Value(wl), c.ValueByScan(wl)) << wl;
        // Lookups at the exact stored wavelengths, including the repeated ones.
        for (int i = 0; i < c.Count(); ++i)
            ASSERT_EQ(c.Value(c[i].X), c.ValueByScan(c[i].X));
    }
    // Two points at one wavelength: the lookup there takes the interval that starts at the second.
    const TQZPointList twin = Curve({{400, 0}, {500, 1}, {500, 3}, {600, 5}});
    EXPECT_EQ(twin.Value(500), 3.0f);
    EXPECT_EQ(twin.ValueByScan(500), 3.0f);
}

TEST(PointList, UnsortedCurvesUseTheScan) {
    TQZPointList c = Curve({{500, 1}, {400, 0.5f}, {600, 0}});
    // Below the first wavelength: 0, whatever the other points say.
    EXPECT_EQ(c.Value(450), 0.0f);
    // The curve runs from 0.5 at 400 down to 0 at 600, and 550 is three quarters of the way,
    // giving 0.125.
    EXPECT_EQ(c.Value(550), 0.125f); // the interval 400..600 is the first that holds it
    c.SortWL();
    // After sorting, 450 lies halfway from 0.5 at 400 to 1 at 500, giving 0.75.
    EXPECT_EQ(c.Value(450), 0.75f);
    EXPECT_EQ(c.Value(450), c.ValueByScan(450));
}

TEST(PointList, Spectrum) {
    const TQZPointList c = Curve({{400, 0}, {410, 10}});
    // Samples start at "from" and stop before "to", so equal ends give no samples and 400..403
    // gives 400, 401 and 402.
    EXPECT_TRUE(c.Spectrum(400, 400, 1).empty());
    EXPECT_EQ(c.Spectrum(400, 403, 1), (std::vector<float>{0, 1, 2}));
    // 398 and 399 are below the curve and read 0; 400 reads the first value, which is also 0.
    EXPECT_EQ(c.Spectrum(398, 401, 1), (std::vector<float>{0, 0, 0}));
}

TEST(PointList, MaxPeakWLIsCachedUntilReset) {
    TQZPointList c = Curve({{400, 0.5f}, {450, 1}, {500, 1}, {550, 0.2f}});
    // 450 and 500 share the maximum, and the first one, 450, is reported.
    EXPECT_EQ(c.MaxPeakWL(), 450.0f);
    c.SetY(3, 5.0f); // changing points keeps the cache
    EXPECT_EQ(c.MaxPeakWL(), 450.0f);
    TQZPointList copy;
    // The copy reports 450, though its points now peak at 550, which shows that Assign carries the
    // cached peak along with the points.
    copy.Assign(&c);
    EXPECT_EQ(copy.MaxPeakWL(), 450.0f);
    // Reset clears the cache, so the new points give their own peak.
    c.Reset();
    c.Add(600, 0.1f);
    c.Add(610, 0.9f);
    EXPECT_EQ(c.MaxPeakWL(), 610.0f);
    EXPECT_EQ(TQZPointList().MaxPeakWL(), 0.0f);
    // Assign(nullptr) throws and leaves the curve's two points in place.
    EXPECT_THROW(c.Assign(nullptr), lumora::Error);
    EXPECT_EQ(c.Count(), 2);
}

TEST(PointList, PeakWL) {
    // Adjacent equal maxima are joined with "-", and separate maxima are joined with ":".
    EXPECT_EQ(Curve({{400, 0.2f}, {401, 1}, {402, 1}, {403, 0.5f}, {404, 1}}).PeakWL(),
              "401-402:404");
    // These wavelengths fit rounding half to even: 488.5 gives 488, and 437.5 gives 438.
    EXPECT_EQ(Curve({{488.5f, 1}}).PeakWL(), "488");
    // When all values are equal, every point is a maximum, and the whole run is shown as
    // first-last.
    EXPECT_EQ(Curve({{350, 0}, {550, 0}, {750, 0}}).PeakWL(), "350-750");
    EXPECT_EQ(Curve({{437.5f, 1}, {438, 0}}).PeakWL(), "438");
    EXPECT_EQ(TQZPointList().PeakWL(), "");
    EXPECT_EQ(Curve({{NAN, 1}, {500, 0}}).PeakWL(), "nan-nan"); // no error for a damaged curve
}

TEST(PointList, IsWLCorrect) {
    // From these cases, wavelengths must strictly rise and not be negative, and values after the
    // first point must not be negative. A single point or an empty curve passes.
    EXPECT_TRUE(Curve({{400, -1}}).IsWLCorrect());
    EXPECT_TRUE(TQZPointList().IsWLCorrect());
    EXPECT_FALSE(Curve({{400, 1}, {400, 2}}).IsWLCorrect());
    EXPECT_FALSE(Curve({{400, 1}, {399, 2}}).IsWLCorrect());
    EXPECT_FALSE(Curve({{400, 1}, {401, -0.1f}}).IsWLCorrect());
    EXPECT_FALSE(Curve({{-1, 1}, {401, 1}}).IsWLCorrect());
    EXPECT_TRUE(Curve({{400, 0}, {401, 1}}).IsWLCorrect());
}

TEST(PointList, SortWLAndArrays) {
    TQZPointList c = Curve({{520, 3}, {480, 1}, {500, 2}});
    c.SortWL();
    // SortWL reorders whole points, so each value stays with its wavelength.
    EXPECT_EQ(c.XValues(), (std::vector<float>{480, 500, 520}));
    EXPECT_EQ(c.YValues(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(c.MinWL(), 480.0f);
    EXPECT_EQ(c.MaxWL(), 520.0f);
    // An empty curve reports 0 as its lowest wavelength.
    EXPECT_EQ(TQZPointList().MinWL(), 0.0f);
}

TEST(PointList, RemoveVerticalTail) {
    // Three points share 700 after 0.10 at 698. The one kept is 0.12, the value closest to 0.10.
    TQZPointList c = Curve({{698, 0.10f}, {700, 0.5f}, {700, 0.12f}, {700, 0.0f}});
    c.RemoveVerticalTail();
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c[1], (TPointF{700, 0.12f}));

    const std::vector<TPointF> same = {{700, 1}, {700, 2}, {700, 3}};
    // When every point shares one wavelength, there is no earlier point to compare with, and
    // nothing is removed.
    TQZPointList all(same);
    all.RemoveVerticalTail();
    EXPECT_EQ(all.Count(), 3);
    TQZPointList plain = Curve({{600, 1}, {700, 2}});
    plain.RemoveVerticalTail();
    EXPECT_EQ(plain.Count(), 2);
    // Equal distances: the earlier point of the run wins.
    TQZPointList tie = Curve({{600, 0.5f}, {700, 0.25f}, {700, 0.75f}});
    tie.RemoveVerticalTail();
    // 0.25 and 0.75 are both 0.25 away from 0.5, and the earlier one stays.
    EXPECT_EQ(tie[1].Y, 0.25f);
}

TEST(PointList, NormalizeCurve) {
    // Values are divided by the largest value: 4 here, giving 0.5, 1 and 0.25.
    TQZPointList c = Curve({{400, 2}, {500, 4}, {600, 1}});
    NormalizeCurve(&c);
    EXPECT_EQ(c.YValues(), (std::vector<float>{0.5f, 1, 0.25f}));
    TQZPointList zero = Curve({{400, 0}, {500, 0}});
    // An all-zero curve stays zero, with no division by zero.
    NormalizeCurve(&zero);
    EXPECT_EQ(zero.YValues(), (std::vector<float>{0, 0}));
    TQZPointList negative = Curve({{400, -2}, {500, -4}});
    // The largest value, -2, is the divisor even though it is negative, so -2 and -4 become 1 and
    // 2.
    NormalizeCurve(&negative);
    EXPECT_EQ(negative.YValues(), (std::vector<float>{1, 2}));
    // A null curve is accepted and nothing happens.
    NormalizeCurve(nullptr);
}

namespace {

// A curve of n points between lo and hi nm: in order, shuffled, or with runs going back, with
// repeated wavelengths and, when asked, a wavelength that is not a number.
std::vector<TPointF> RandomPoints(std::mt19937& rng, int n, float lo, float hi, int shape,
                                  bool withNaN) {
    std::uniform_real_distribution<float> wl(lo, hi);
    std::uniform_real_distribution<float> y(0, 1);
    std::vector<TPointF> points;
    for (int i = 0; i < n; ++i)
        points.push_back({std::round(wl(rng) * 4) / 4, y(rng)});
    if (n > 3)
        points[1].X = points[2].X; // a repeated wavelength
    // Shape 0 is sorted, shape 1 keeps the random order, and shape 2 is sorted with blocks of 4
    // reversed every 7 points, so descending runs appear inside ascending ones.
    if (shape == 0)
        std::sort(points.begin(), points.end(),
                  [](const TPointF& a, const TPointF& b) { return a.X < b.X; });
    else if (shape == 2) {
        std::sort(points.begin(), points.end(),
                  [](const TPointF& a, const TPointF& b) { return a.X < b.X; });
        for (size_t i = 0; i + 4 < points.size(); i += 7)
            std::reverse(points.begin() + long(i), points.begin() + long(i) + 4);
    }
    if (withNaN && n > 2)
        points[size_t(n) / 2].X = std::nanf("");
    return points;
}

// Compares bit patterns, so a NaN matches a NaN and -0 differs from 0, which a float == would not
// do.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(PointList, SpectrumOfAnUnsortedCurveIsTheScanAtEverySample) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        // n runs from 0 to 59, so empty and very short curves are included.
        const int n = int(rng() % 60);
        const auto points = RandomPoints(rng, n, 380, 720, int(rng() % 3), round % 5 == 0);
        const TQZPointList curve(points);
        const float from = 350.0f + float(rng() % 40) + 0.5f * float(rng() % 2);
        const float to = 650.0f + float(rng() % 120);
        const float step = round % 7 == 0 ? 0.3f : 1.0f;
        const std::vector<float> values = curve.Spectrum(from, to, step);
        size_t k = 0;
        // The sample wavelengths come from repeated float addition, so each sample is checked
        // against the scan at exactly that wavelength.
        for (float w = from; w < to; w = float(w + step), ++k) {
            ASSERT_LT(k, values.size());
            const float expected = curve.ValueByScan(w);
            ASSERT_TRUE(SameBits(values[k], expected))
                << "round " << round << " at " << w << ": " << values[k] << " vs " << expected;
        }
        // Spectrum must give exactly as many samples as this loop visits.
        EXPECT_EQ(k, values.size());
    }
}

// A copy (Assign or the copy constructor) shares the points until one side changes them: every
// change reaches only the curve changed, and gives what it gives on a curve never copied.
TEST(PointList, CopiesChangeIndependently) {
    // The points are unsorted and end in a vertical tail at 420, so both SortWL and
    // RemoveVerticalTail really change them.
    const std::vector<TPointF> points = {{400, 0.1f}, {410, 0.9f}, {405, 0.5f},
                                         {420, 0.2f}, {420, 0.3f}, {420, 0.25f}};
    const std::vector<std::pair<const char*, std::function<void(TQZPointList&)>>> changes = {
        {"Add", [](TQZPointList& c) { c.Add(399, 1); }},
        {"SetPoint",
         [](TQZPointList& c) {
             c.SetPoint(1, {411, 0.8f});
         }},
        {"SetY", [](TQZPointList& c) { c.SetY(0, 0.7f); }},
        {"Delete", [](TQZPointList& c) { c.Delete(2); }},
        {"Reset", [](TQZPointList& c) { c.Reset(); }},
        {"SetPoints",
         [](TQZPointList& c) {
             c.SetPoints({{1, 2}});
         }},
        {"SortWL", [](TQZPointList& c) { c.SortWL(); }},
        {"RemoveVerticalTail", [](TQZPointList& c) { c.RemoveVerticalTail(); }},
        {"ScaleY", [](TQZPointList& c) { c.ScaleY(2.0); }},
    };
    for (const auto& [name, change] : changes) {
        TQZPointList original(points);
        // The same change made to a curve that was never copied gives the baseline for the copy.
        TQZPointList fresh(points);
        change(fresh);
        for (bool byAssign : {false, true}) {
            TQZPointList copy;
            if (byAssign)
                copy.Assign(&original);
            else
                copy = original;
            change(copy);
            EXPECT_EQ(std::vector<TPointF>(copy.Points().begin(), copy.Points().end()),
                      std::vector<TPointF>(fresh.Points().begin(), fresh.Points().end()))
                << name;
            EXPECT_EQ(std::vector<TPointF>(original.Points().begin(), original.Points().end()),
                      points)
                << name;
            for (float wl : {400.0f, 404.0f, 412.0f})
                EXPECT_EQ(copy.Value(wl), fresh.Value(wl)) << name << " " << wl;
            // And the other way round: changing the original leaves the copy.
            TQZPointList second(original);
            change(original);
            EXPECT_EQ(std::vector<TPointF>(second.Points().begin(), second.Points().end()), points)
                << name;
            original = TQZPointList(points);
        }
    }
    // A moved-from curve keeps its points.
    TQZPointList a(points);
    TQZPointList b(std::move(a));
    EXPECT_EQ(a.Count(), int(points.size()));
    EXPECT_EQ(b.Count(), int(points.size()));
}

// Tidying a curve that needs none leaves the points shared with its copies: a library copied
// from the reference costs no memory per dye until a dye really changes.
TEST(PointList, TidyingThatChangesNothingKeepsThePointsShared) {
    const std::vector<TPointF> sorted = {{400, 0.1f}, {410, 0.9f}, {420, 0.2f}};
    const std::vector<TPointF> tail = {{400, 0.1f}, {410, 0.9f}, {410, 0.5f}, {410, 0.8f}};
    struct Case {
        const char* name;
        std::vector<TPointF> points;
        std::function<void(TQZPointList&)> tidy;
        bool changes;
    };
    // Each case states whether the tidying step really changes the points: only the unsorted curve
    // and the curve with a tail do.
    const Case cases[] = {
        {"SortWL sorted", sorted, [](TQZPointList& c) { c.SortWL(); }, false},
        {"SortWL unsorted", {{410, 1}, {400, 2}}, [](TQZPointList& c) { c.SortWL(); }, true},
        {"RemoveVerticalTail none", sorted, [](TQZPointList& c) { c.RemoveVerticalTail(); }, false},
        {"RemoveVerticalTail tail", tail, [](TQZPointList& c) { c.RemoveVerticalTail(); }, true},
        {"SortWL empty", {}, [](TQZPointList& c) { c.SortWL(); }, false},
    };
    for (const Case& c : cases) {
        const TQZPointList original(c.points);
        TQZPointList copy(original);
        c.tidy(copy);
        // Equal data pointers mean the copy still shares the original's store, and they must
        // differ only when the points changed.
        EXPECT_EQ(copy.Points().data() == original.Points().data(), !c.changes) << c.name;
        EXPECT_EQ(std::vector<TPointF>(original.Points().begin(), original.Points().end()),
                  c.points)
            << c.name;
    }
}
