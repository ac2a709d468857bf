/*
 * Tests trapezoid areas under a polyline given as x and y arrays, over the whole curve and between
 * two limits.
 */
#include "common/curve_integrals.h"

#include <gtest/gtest.h>

using namespace lumora::common;

TEST(CurveIntegrals, AreasBetweenLimits) {
    const SingleVector x{0, 1, 2}, y{0, 2, 2};
    struct Case {
        float a, b, area;
    } cases[] = {{-1, 5, 3},       {0.5f, 2, 2.75f}, {0.5f, 1, 0.75f}, {0.25f, 0.75f, 0.5f},
                 {-1, 0, 0},       {-3, -1, 0},      {2, 4, 0},        {0, 2, 3},
                 {-1, 1.5f, 2.0f}, {1, 0.5f, 0}};
    // Limits are clipped to the data, and reversed limits give 0. For 0.5..2, the part over 0.5..1
    // is (1+2)/2·0.5 = 0.75; adding 2 for 1..2 gives 2.75.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(IntegrateBetween(x, y, c.a, c.b), c.area) << c.a << ".." << c.b;
    EXPECT_EQ(IntegrateBetween({}, {}, 0, 1), 0.0f);
}

TEST(CurveIntegrals, WholeCurve) {
    EXPECT_FLOAT_EQ(TrapezoidIntegral({0, 1, 2}, {0, 2, 2}), 3.0f);
    // A single point has no area.
    EXPECT_EQ(TrapezoidIntegral({1}, {5}), 0.0f);
    // Pairs beyond the shorter array are not read.
    EXPECT_FLOAT_EQ(TrapezoidIntegral({0, 1, 2}, {0, 2}), 1.0f);
    EXPECT_FLOAT_EQ(IntegrateBetween({0, 1, 2}, {0, 2}, 0.5f, 3), 0.75f);
}
