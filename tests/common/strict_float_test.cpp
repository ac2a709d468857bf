#include "common/error.h"
#include "common/strict_float.h"
#include "gtest_qt.h"
#include "support/locale_guard.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace lumora::common;

TEST(StrictFloat, AcceptsOnlyTheInvariantForm) {
    {
        // The user's decimal comma changes nothing.
        const lumora::support::LocaleGuard german(QLocale(QLocale::German));
        EXPECT_EQ(StrToFloatStrict(""), 0.0);
        EXPECT_EQ(StrToFloatStrict(" 1.5e3"), 1500.0);
        EXPECT_EQ(StrToFloatStrict("-2"), -2.0);
        EXPECT_EQ(StrToFloatStrict("+2.25E-2"), 0.0225);
        EXPECT_EQ(StrToFloatStrict("7."), 7.0);
        for (const char* bad : {"1.5 ", "1,5", "   ", "abc", "1e", "-", "1.5x", "e5", "1e400"}) {
            try {
                StrToFloatStrict(QString::fromLatin1(bad));
                ADD_FAILURE() << "accepted '" << bad << "'";
            } catch (const lumora::Error& e) {
                EXPECT_EQ(e.message(), "Error Converting Floting point string");
            }
        }
    }
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
}
