/*
 * Checks that IfThenStr returns its second argument when the flag is true and its third when the
 * flag is false.
 */
#include "common/strict_float.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace lumora::common;

TEST(StrictFloat, IfThenStrChoosesByTheFlag) {
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
}
