// The TEXT bytes a copy keeps: which pairs a keyword names (surrounding blanks and ASCII case
// ignored, escaped delimiters read as one) and what a change does to the bytes.
#include "fcs/raw_text.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using lumora::fcs::TRawText;

namespace {

// Each row holds the raw TEXT, the key to look up, whether it is found and the expected value,
// which is empty when the key is not found.
struct LookUp {
    const char* text;
    const char* key;
    bool found;
    const char* value;
};

struct Change {
    const char* text;
    const char* key;
    int64_t number;
    const char* result;
};

} // namespace

TEST(FcsRawText, AKeywordNamesThePairsOfItsTrimmedUnescapedKey) {
    // The first byte of the text is the delimiter, whether '/', '|' or a space. A doubled
    // delimiter inside a key or value stands for one delimiter byte. When a key is repeated, the
    // last value wins. A key with no value after it, or a longer key that starts with the searched
    // one, does not match.
    const LookUp cases[] = {
        {"/$TOT/5/", "$TOT", true, "5"},
        {"/ $tot\t/ 5 /", "$TOT", true, "5"},
        {"/$TOT/5/$TOT/6/", "$TOT", true, "6"},
        {"/$TOTAL/5/", "$TOT", false, ""},
        {"/$TOT/", "$TOT", false, ""},
        {"/A//B/x/", "A/B", true, "x"},
        {"/A//B/x/", "A//B", false, ""},
        {"/A//B/x/", "A", false, ""},
        {"/ //A /x/", "/A", true, "x"},
        {"|K|a||b|", "K", true, "a|b"},
        {"|K||", "K", false, ""},
        {" $TOT 5 ", "$TOT", true, "5"},
        {" A  B x ", "A B", true, "x"},
        {" A  B x ", "A", false, ""},
    };
    for (const LookUp& c : cases) {
        const TRawText text(c.text);
        EXPECT_EQ(text.Contains(c.key), c.found) << c.text << " " << c.key;
        EXPECT_EQ(text.Value(c.key), QByteArray(c.value)) << c.text << " " << c.key;
    }
}

TEST(FcsRawText, ANumberReplacesTheValuesOfItsKeyAndLeavesEveryOtherByte) {
    // Every value of the key is replaced, including both values of a repeated $TOT. A zero-padded
    // value keeps its width, as 00000100 becomes 00000256. A missing key is added as a new pair
    // after the last one, and any bytes after it are left in place.
    const Change cases[] = {
        {"/$TOT/5/$PAR/1/", "$tot", 7, "/$TOT/7/$PAR/1/"},
        {"/ $TOT /5/A//B/1/", "$TOT", 12, "/ $TOT /12/A//B/1/"},
        {"/A//B/1/$TOT/5/", "A/B", 2, "/A//B/2/$TOT/5/"},
        {"/$TOT/5/$TOT/6/", "$TOT", 8, "/$TOT/8/$TOT/8/"},
        {"/$BEGINDATA/00000100/", "$BEGINDATA", 256, "/$BEGINDATA/00000256/"},
        {"/$TOT/5/", "$PAR", 3, "/$TOT/5/$PAR/3/"},
        {"/$TOTAL/5/odd", "$TOT", 3, "/$TOTAL/5/$TOT/3/odd"},
    };
    for (const Change& c : cases) {
        TRawText text(c.text);
        text.SetNumber(c.key, c.number);
        EXPECT_EQ(text.Bytes(), QByteArray(c.result)) << c.text << " " << c.key;
    }
}
