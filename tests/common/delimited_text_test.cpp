/*
 * Tests splitting a string into items and joining items back, with a chosen delimiter and quote
 * character. A table of ReadCase entries drives the reader in loose and strict modes. In strict
 * mode blanks stay inside items instead of separating and being trimmed. Writer cases must also
 * read back to the same items with the default ',' and '"'.
 */
#include "common/delimited_text.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using lumora::common::FromDelimitedText;
using lumora::common::ToDelimitedText;

namespace {

// strict chooses whether blanks and tabs count as separators; items is the list the text must
// give.
struct ReadCase {
    const char* text;
    bool strict;
    QStringList items;
};

TEST(DelimitedText, ReadsLikeTheClassicStringList) {
    const ReadCase cases[] = {
        {"", false, {}},
        {"   ", false, {}},
        {"a,b,c", false, {"a", "b", "c"}},
        {"a,,b", false, {"a", "", "b"}},
        {",a", false, {"", "a"}},
        {"a,", false, {"a", ""}},
        {"a, ", false, {"a"}}, // blanks after the last delimiter are skipped first
        {",", false, {"", ""}},
        {" a , b ", false, {"a", "b"}},
        {"a b,c", false, {"a", "b", "c"}}, // a blank separates too
        {"a b,c", true, {"a b", "c"}},
        {" a , b ", true, {" a ", " b "}},
        {"\"a,b\",c", false, {"a,b", "c"}},
        {"\"say \"\"hi\"\"\",x", false, {"say \"hi\"", "x"}},
        {"\"\"", false, {""}},
        {"\"a\"b,c", false, {"a", "b", "c"}}, // text after a closing quote is the next item
        {"\"open,end", false, {"open,end"}},  // an unclosed quote runs to the end
        {"405,488,561", false, {"405", "488", "561"}},
        {"a,\tb", false, {"a", "b"}},
    };
    // Every case reads with ',' and '"', so only the text and the strict flag vary.
    for (const ReadCase& c : cases)
        EXPECT_EQ(FromDelimitedText(QString::fromUtf8(c.text), u',', u'"', c.strict), c.items)
            << c.text << (c.strict ? " strict" : "");
}

TEST(DelimitedText, StopsAtNulAndHonoursOtherDelimiters) {
    // The view is 6 characters long and holds a NUL after b; reading stops there, so c is never
    // seen.
    EXPECT_EQ(FromDelimitedText(QStringView(u"a,b\0,c", 6)), QStringList({"a", "b"}));
    // With ';' as the delimiter the comma is ordinary text, and the single quotes protect the ';'
    // inside x;y.
    EXPECT_EQ(FromDelimitedText(u"a;b,c;'x;y'", u';', u'\''), QStringList({"a", "b,c", "x;y"}));
}

TEST(DelimitedText, WritesQuotesOnlyWhereNeededAndRoundTrips) {
    struct Case {
        QStringList items;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a", ""}, "a,"},
        {{"", "a"}, ",a"},
        {{"a b", "c,d", "e\"f", "µ"}, "\"a b\",\"c,d\",\"e\"\"f\",µ"},
        {{"a\tb"}, "\"a\tb\""},
    };
    // Each written text must also read back to the same items, including a single empty item
    // written as two quotes.
    for (const Case& c : cases) {
        const QString text = ToDelimitedText(c.items);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        EXPECT_EQ(FromDelimitedText(text), c.items) << c.text;
    }
    // With the fourth argument true, the blank in "a b" no longer forces quotes.
    EXPECT_EQ(ToDelimitedText({"a b", "c"}, u',', u'"', true), QString("a b,c"));
}

} // namespace
