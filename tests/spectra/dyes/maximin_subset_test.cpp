/*
 * Tests SelectMaximinSubset, which chooses a given number of rows. MaxDot is the largest dot
 * product between the chosen unit rows, and -1 when only one row is chosen. Shipped and Reference
 * run the library function and a step-by-step reference with the same arguments, turning each
 * result into an Outcome: the indices plus the exact bits of MaxDot, or the error text. Results
 * and failures must therefore agree exactly. Fixed cases pin down tie breaking, dropped short rows
 * and error messages. RandomMatrix then feeds both versions matrices full of zero rows, scaled
 * copies and tied cosines. Row normalisation and VisibleRowFloor are also tested.
 */
#include "spectra/dyes/maximin_subset.h"
#include "support/maximin_reference.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

using lumora::spectra::SelectMaximinSubset;
using lumora::spectra::TSelectionResult;
using Matrix = std::vector<std::vector<double>>;

namespace {

// Either the result (indices and the bits of MaxDot) or the error message.
struct Outcome {
    std::vector<int32_t> indices;
    // MaxDot is stored as raw bits so that the defaulted == compares the doubles exactly. With
    // these bits, NaN equals NaN and -0 differs from 0.
    uint64_t maxDotBits = 0;
    // This is empty on success; only failures fill it, and then indices is empty and the bits are
    // 0.
    std::string error;
    bool operator==(const Outcome&) const = default;
};

// Copies the double's bytes into an integer with memcpy, instead of reading the double through an
// integer pointer.
uint64_t Bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Runs the library version. A lumora::Error becomes an Outcome holding only its message, so a
// failure compares against the reference like any result.
Outcome Shipped(const Matrix& m, int wanted, int restarts, bool swap, double minNorm = 1e-12) {
    try {
        const TSelectionResult r = SelectMaximinSubset(m, wanted, restarts, swap, minNorm);
        return {r.Indices, Bits(r.MaxDot), {}};
    } catch (const lumora::Error& e) {
        return {{}, 0, e.what()};
    }
}

// Runs the reference version with the same arguments and catches errors in the same way as
// Shipped.
Outcome Reference(const Matrix& m, int wanted, int restarts, bool swap, double minNorm = 1e-12) {
    try {
        const maximin_reference::Result r =
            maximin_reference::SelectMaximinSubset(m, wanted, restarts, swap, minNorm);
        return {r.Indices, Bits(r.MaxDot), {}};
    } catch (const lumora::Error& e) {
        return {{}, 0, e.what()};
    }
}

// Prints an Outcome for failure messages. MaxDot is turned back from its bits with memcpy.
std::string Describe(const Outcome& o) {
    if (!o.error.empty())
        return "error: " + o.error;
    std::string s = "[";
    for (int32_t i : o.indices)
        s += std::to_string(i) + " ";
    double d;
    std::memcpy(&d, &o.maxDotBits, sizeof d);
    return s + "] " + std::to_string(d);
}

// Random non-negative signals; some rows zero, repeated or scaled copies, values drawn from a
// few levels so that cosines tie.
Matrix RandomMatrix(std::mt19937& rng, int rows, int cols, int levels) {
    // Drawing from 0 to levels inclusive gives only a few distinct values, so cosines often tie.
    // When levels is 0, values are real numbers in [0, 1) instead.
    std::uniform_int_distribution<int> level(0, levels);
    std::uniform_real_distribution<double> real(0.0, 1.0);
    std::uniform_int_distribution<int> kind(0, 9);
    Matrix m;
    for (int r = 0; r < rows; ++r) {
        // Kind 0, one draw in ten, gives a zero row. Kind 1 gives a scaled copy of an earlier row
        // when one exists. Every other kind, including kind 1 on the first row, gives a fresh row.
        const int k = kind(rng);
        if (k == 0) {
            m.push_back(std::vector<double>(cols, 0.0));
        } else if (k == 1 && !m.empty()) {
            // Since m is not empty, r is at least 1, so the range 0..r-1 is valid.
            std::vector<double> copy = m[std::uniform_int_distribution<int>(0, r - 1)(rng)];
            for (double& x : copy)
                x *= 3.0; // same direction, other brightness
            m.push_back(copy);
        } else {
            std::vector<double> row(cols);
            for (double& x : row)
                x = levels > 0 ? level(rng) : real(rng);
            m.push_back(row);
        }
    }
    return m;
}

} // namespace

TEST(MaximinSubset, KnownSelections) {
    const Matrix threeRows{{1, 0}, {0, 1}, {1, 1}};
    struct Case {
        const char* what;
        Matrix m;
        int wanted, restarts;
        bool swap;
        double minNorm;
        std::vector<int32_t> indices;
        double maxDot;
    } cases[] = {
        {"swap keeps the earlier equal score", threeRows, 2, 16, true, 1e-12, {0, 1}, 0.0},
        {"one row: the first kept row", {{0, 0}, {2, 1}, {1, 2}}, 1, 16, true, 1e-12, {1}, -1.0},
        {"zero rows are skipped", {{0, 0}, {1, 0}, {0, 0}, {0, 3}}, 2, 4, true, 1e-12, {1, 3}, 0},
        {"every kept row",
         {{1, 0}, {0, 0}, {0, 1}, {1, 1}},
         3,
         16,
         false,
         1e-12,
         {0, 2, 3},
         1 / std::sqrt(2.0)},
        {"restarts below one run once", threeRows, 2, -5, false, 1e-12, {0, 1}, 0.0},
        {"a row no longer than MinNorm is dropped",
         {{1e-13, 0}, {0, 1}, {1e-11, 0}},
         2,
         1,
         false,
         1e-12,
         {1, 2},
         0.0},
        {"identical rows only when nothing else is left",
         {{1, 0}, {1, 0}, {0, 1}},
         3,
         2,
         true,
         1e-12,
         {0, 2, 1},
         1.0},
    };
    // Each case must give its expected indices and MaxDot, and must also match the reference
    // exactly.
    for (const Case& c : cases) {
        const TSelectionResult r =
            SelectMaximinSubset(c.m, c.wanted, c.restarts, c.swap, c.minNorm);
        EXPECT_EQ(r.Indices, c.indices) << c.what;
        EXPECT_NEAR(r.MaxDot, c.maxDot, 1e-15) << c.what;
        EXPECT_EQ(Shipped(c.m, c.wanted, c.restarts, c.swap, c.minNorm),
                  Reference(c.m, c.wanted, c.restarts, c.swap, c.minNorm))
            << c.what;
    }
}

TEST(MaximinSubset, Failures) {
    const Matrix m{{1, 0}, {0, 0}, {0, 1}};
    // Wanting zero rows fails before the rows are looked at, even on an empty matrix. Wanting 3 of
    // the 2 non-zero rows fails with both counts in the message.
    EXPECT_EQ(Shipped(m, 0, 16, true).error, "M must be >= 1.");
    EXPECT_EQ(Shipped(m, 3, 16, true).error, "Not enough non-zero vectors: need 3, found 2.");
    EXPECT_EQ(Shipped({}, 0, 16, true).error, "M must be >= 1.");
    // An infinite element makes its row's cosines NaN: the greedy step finds nobody.
    const double inf = std::numeric_limits<double>::infinity();
    // Every row holds an infinity, and the result must equal the reference's exactly, error text
    // included.
    const Matrix bad{{inf, 1}, {inf, 2}, {1, inf}};
    EXPECT_EQ(Shipped(bad, 2, 1, true), Reference(bad, 2, 1, true));
    // The same on a search large enough to spread its restarts over threads; some restarts
    // fail and the first failure in restart order is the one reported.
    Matrix many;
    // 300 rows, where every row with r % 4 == 2 has an infinity in its last column.
    for (int r = 0; r < 300; ++r) {
        const double x = r;
        // Rows 18, 54, ... (restarts 1, 3, ...) hold an infinity; restart 0 succeeds first.
        many.push_back(r % 4 == 2 ? std::vector<double>{1, x, inf} : std::vector<double>{1, x, 3});
    }
    const Outcome expected = Reference(many, 30, 16, true);
    EXPECT_EQ(expected.error, "Failed to find next candidate.");
    // The library version must report the same failure text as the reference.
    EXPECT_EQ(Shipped(many, 30, 16, true), expected);
}

TEST(MaximinSubset, RowsAreNormalisedByTheirOwnLength) {
    const Matrix m{{1e-11, 0}};
    std::vector<std::vector<double>> unit;
    std::vector<int32_t> index;
    // A row of length 1e-11 is just above minNorm 1e-12. It is divided by its own length and comes
    // out exactly (1, 0).
    lumora::spectra::NormalizeUsableRows(m, 1e-12, unit, index);
    ASSERT_EQ(unit.size(), 1u);
    EXPECT_EQ(unit[0], (std::vector<double>{1, 0}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN element gives a NaN length, which does not pass the floor. The row is dropped, and
    // unit, which held one row before the call, ends up empty.
    lumora::spectra::NormalizeUsableRows({{nan, 1}}, 1e-12, unit, index);
    EXPECT_TRUE(unit.empty());
}

// The floor for one instrument's rows: a hundredth of the longest row (3-4-5 rows: 5), never
// below 1e-12; rows of NaN or infinite length are not the longest.
TEST(MaximinSubset, VisibleRowFloorIsAHundredthOfTheLongestRow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        Matrix rows;
        double floor;
    } cases[] = {
        {"no rows", {}, 1e-12},
        {"only empty rows", {{0, 0}, {}}, 1e-12},
        {"longest 5", {{3, 4}, {1, 0}, {0, 0}}, 5e-2},
        {"tiny rows", {{1e-11, 0}}, 1e-12},
        {"tiny rows above the smallest floor", {{1e-9, 0}}, 1e-11},
        {"NaN and infinity left out", {{nan, 1}, {inf, 0}, {0, 2}}, 2e-2},
    };
    // Here the floor is a hundredth of the longest row: 5 gives 0.05, 1e-9 gives 1e-11, and 2
    // gives 0.02. EXPECT_DOUBLE_EQ allows for rounding in that division.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(lumora::spectra::VisibleRowFloor(c.rows), c.floor) << c.name;
}

TEST(MaximinSubset, MatchesTheStepByStepSearchOnRandomMatrices) {
    // A fixed seed makes each failing trial reproducible from the printed trial number.
    std::mt19937 rng(20261213);
    int compared = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int rows = std::uniform_int_distribution<int>(1, 60)(rng);
        const int cols = std::uniform_int_distribution<int>(1, 8)(rng);
        const int levels = std::uniform_int_distribution<int>(0, 3)(rng); // 0: real values
        const Matrix m = RandomMatrix(rng, rows, cols, levels);
        // Wanted counts around the edges: 1, 2, a few, all kept rows, and one too many.
        const int kept = static_cast<int>(std::count_if(m.begin(), m.end(), [](const auto& r) {
            return maximin_reference::VectorNorm(r) > 1e-12;
        }));
        const int wanted[] = {1, 2, std::uniform_int_distribution<int>(1, 12)(rng), kept, kept + 1};
        // The random restart count can be zero or negative, which covers the run-once path.
        const int restarts[] = {16, std::uniform_int_distribution<int>(-2, 70)(rng)};
        for (int w : wanted)
            for (int g : restarts)
                for (bool swap : {true, false}) {
                    const Outcome expected = Reference(m, w, g, swap);
                    const Outcome actual = Shipped(m, w, g, swap);
                    // ASSERT stops at the first mismatch and prints both outcomes in full.
                    ASSERT_EQ(actual, expected)
                        << "trial " << trial << " rows " << rows << " cols " << cols << " M " << w
                        << " restarts " << g << " swap " << swap << "\nexpected "
                        << Describe(expected) << "\nactual   " << Describe(actual);
                    ++compared;
                }
    }
    // 400 trials × 5 wanted counts × 2 restart counts × 2 swap settings gives 8000 comparisons,
    // which proves no loop ended early.
    EXPECT_EQ(compared, 400 * 5 * 2 * 2);
}

TEST(MaximinSubset, MatchesTheStepByStepSearchOnLargerSignals) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 4; ++trial) {
        // 200 rows of 24 columns, alternating between real values and 4-level values from one
        // trial to the next.
        const Matrix m = RandomMatrix(rng, 200, 24, trial % 2 ? 4 : 0);
        for (int w : {5, 17, 30}) {
            const Outcome expected = Reference(m, w, 16, true);
            ASSERT_EQ(Shipped(m, w, 16, true), expected)
                << "trial " << trial << " M " << w << " expected " << Describe(expected);
        }
    }
}
