// Parsing a TEXT segment: splitting, trimming, byte order, parameter records, event counts,
// parameter selection with the spillover matrix, and the failures of damaged keywords.
#include "common/error.h"
#include "fcs/byte_order.h"
#include "fcs/fcs_error.h"
#include "fcs/fcs_text.h"
#include "fcs/text_source.h"
#include "gtest_qt.h"

#include <cstring>
#include <gtest/gtest.h>

using lumora::fcs::EFCSBadFile;
using lumora::fcs::TText;

namespace {

// The TEXT bytes alone, with a fixed data-segment length.
class BytesSource : public lumora::fcs::TTextSource {
public:
    // The source hands out the given bytes from position zero and reports dataLen as the
    // data-segment length, whatever the parsed TEXT says.
    BytesSource(QByteArray bytes, int64_t dataLen) : bytes_(std::move(bytes)), dataLen_(dataLen) {}
    // Copies at most count bytes and fewer near the end. With a six-byte body, position 4 and
    // count 10, n is 2; once the bytes run out it returns 0, so a short read shows up as a small
    // count and not as an exception.
    int64_t Read(char* buffer, int64_t count) override {
        const int64_t n = std::min<int64_t>(count, bytes_.size() - pos_);
        std::memcpy(buffer, bytes_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    // The unread remainder; with the six-byte sources in the length test, a TEXT length of 100
    // goes beyond it and must throw EFCSBadFile.
    int64_t BytesLeft() override { return bytes_.size() - pos_; }
    // Ignores the parsed TEXT, so each test picks the data length that drives event counts and
    // packed-bit detection.
    int64_t DataLen(const TText&) override { return dataLen_; }
    // Collects shown messages so tests can check user-facing text, such as the variable-length
    // ASCII notice.
    void ShowMessage(const QString& text) override { messages.append(text); }
    QStringList messages;

private:
    QByteArray bytes_;
    int64_t pos_ = 0;
    int64_t dataLen_;
};

// Outcome of one parse: the TText plus the source's compressed and notimplemented flags and its
// messages, copied out because the source is local to Parse.
struct Parsed {
    std::unique_ptr<TText> text;
    bool compressed = false;
    bool notimplemented = false;
    QStringList messages;
};

// Parses the whole body as the TEXT (its length is body.size()). The tests expect an empty parList
// to keep every parameter. Constructor exceptions reach the caller, which is why the failure tests
// wrap Parse in try.
Parsed Parse(const QByteArray& body, int64_t dataLen = 0, const QStringList& parList = {},
             int32_t decimate = 0) {
    BytesSource src(body, dataLen);
    Parsed p;
    p.text = std::make_unique<TText>(parList, src, body.size(), decimate);
    p.compressed = src.compressed;
    p.notimplemented = src.notimplemented;
    p.messages = src.messages;
    return p;
}

// A list-mode TEXT with the given parameters (name, bits) and extra pairs.
QByteArray ListText(const QList<std::pair<QString, int>>& params, const QString& extra,
                    const QString& type = "F", const QString& tot = "10") {
    // Builds a single-byte-ordered list-mode header and then appends extra. For
    // ListText({{"A",16}}, "") it yields
    // "/$DATATYPE/F/$MODE/L/$BYTEORD/1,2,3,4/$TOT/10/$PAR/1/$P1N/A/$P1B/16/$P1E/0,0/". Keys
    // repeated in extra replace these values under the last-value rule.
    QString t = "/$DATATYPE/" + type + "/$MODE/L/$BYTEORD/1,2,3,4/$TOT/" + tot + "/$PAR/" +
                QString::number(params.size()) + "/";
    for (int i = 0; i < params.size(); ++i) {
        const QString p = "$P" + QString::number(i + 1);
        t += p + "N/" + params[i].first + "/" + p + "B/" + QString::number(params[i].second) + "/" +
             p + "E/0,0/";
    }
    return (t + extra).toUtf8();
}

} // namespace

// The first character is the delimiter, a doubled delimiter inside a value is one literal
// delimiter, and any character, such as '|', can serve.
TEST(FcsTextParser, SplitsPairsInOrderAndUndoublesDelimiters) {
    auto p = Parse("/$PAR/1/$P1N/FSC/");
    ASSERT_EQ(p.text->count(), 2);
    EXPECT_EQ(p.text->Pair(0).first, "$PAR");
    EXPECT_EQ(p.text->Pair(1).first, "$P1N");
    EXPECT_EQ(p.text->GetValue("$P1N"), "FSC");
    EXPECT_EQ(Parse("/$COM/a//b/").text->GetValue("$COM"), "a/b");
    EXPECT_EQ(Parse("|$COM|x|").text->Delim, '|');
}

TEST(FcsTextParser, TrimsKeysAndValuesAndKeepsFirstPlaceLastValue) {
    // " $TOT " is trimmed and keeps its first position while taking the later value 12. The
    // trailing "odd" has no value and no closing delimiter, so only two pairs remain.
    auto p = Parse("/ $TOT / 10 /A/1/$TOT/12/odd");
    EXPECT_EQ(p.text->Pair(0).first, "$TOT");
    EXPECT_EQ(p.text->GetValue("$TOT"), "12");
    EXPECT_EQ(p.text->count(), 2);
}

// Leading blanks and a doubled delimiter at the start are skipped, and an unterminated last piece
// is kept. "/a///b/" reads as an escaped "//" then a separator, giving "a/" and "b", and a blank
// value stays " ".
TEST(FcsTextParser, SplitTextTable) {
    struct Case {
        const char* text;
        QStringList pieces;
    };
    const Case cases[] = {
        {"//a/b/", {"a", "b"}},   {"/a//b/c/", {"a/b", "c"}},
        {"/a//", {"a/"}},         {"/a/b", {"a", "b"}},
        {"/a///b/", {"a/", "b"}}, {"/a//b//c/", {"a/b/c"}},
        {"  /a/ /", {"a", " "}},  {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TText::SplitText(c.text, u'/'), c.pieces) << c.text;
}

// Each expected array covers eight byte positions. A four-byte order repeats for the second half
// shifted by 4, a two-byte order repeats every two, and for type D "4,3,2,1" widens to a full
// eight-byte reversal. Commas are optional ("4321"), and LittleEndian is true only for ascending
// orders.
TEST(FcsTextParser, ByteOrderTable) {
    struct Case {
        const char* byteord;
        const char* type;
        std::array<int32_t, 8> expected;
        bool little;
    };
    const Case cases[] = {
        {"4,3,2,1", "F", {4, 3, 2, 1, 8, 7, 6, 5}, false},
        {"1,2,3,4", "F", {1, 2, 3, 4, 5, 6, 7, 8}, true},
        {"1,2,3,4,5,6,7,8", "D", {1, 2, 3, 4, 5, 6, 7, 8}, true},
        {"4,3,2,1", "D", {8, 7, 6, 5, 4, 3, 2, 1}, false},
        {"4321", "I", {4, 3, 2, 1, 8, 7, 6, 5}, false},
        {"1,2", "I", {1, 2, 3, 4, 5, 6, 7, 8}, true},
        {"2,1", "I", {2, 1, 4, 3, 6, 5, 8, 7}, false},
    };
    for (const Case& c : cases) {
        const QByteArray body = "/$DATATYPE/" + QByteArray(c.type) + "/$MODE/L/$BYTEORD/" +
                                c.byteord + "/$TOT/1/$PAR/1/$P1N/A/$P1B/32/";
        auto p = Parse(body, 8);
        EXPECT_EQ(p.text->ByteOrd, c.expected) << c.byteord << c.type;
        EXPECT_EQ(p.text->LittleEndian, c.little) << c.byteord << c.type;
        EXPECT_EQ(p.text->ByteCount, 8);
    }
}

// The mask is the range rounded up to a power of two, minus one. 1000 and 1024 give 1023, and 1025
// gives 2047. An empty or non-numeric $P1R falls back to 16777215, which is 2^24 - 1.
TEST(FcsTextParser, MaskFromResolution) {
    const std::pair<const char*, int64_t> cases[] = {
        {"1024", 1023}, {"1000", 1023}, {"1025", 2047}, {"", 16777215}, {"x", 16777215}};
    for (const auto& [range, mask] : cases) {
        auto p = Parse(ListText({{"A", 16}}, QString("$P1R/") + range + "/"), 20);
        EXPECT_EQ(p.text->pars[0].mask, mask) << range;
    }
}

// The header's $P2E "0,0" is replaced by the later "4,1". An unnamed parameter becomes "nn1", and
// a non-numeric gain falls back to 1. #P1Label overrides $P1S. A lowercase per-parameter datatype
// is upper-cased and marks the set as mixed, and prizmpar stays -1 when no parameter is PRISM.
TEST(FcsTextParser, ParameterRecords) {
    auto p = Parse(ListText({{"FSC", 32}, {"", 32}},
                            "$P1G/2.5/$P2G/bad/P1DISPLAY/log/$P1S/FSC/#P1Label/Forward/"
                            "$P2DATATYPE/i/$TIMESTEP/0.01/$P2E/4,1/"),
                   80);
    const TText& t = *p.text;
    EXPECT_EQ(t.DataType, 'F');
    EXPECT_EQ(t.Mode, 'L');
    EXPECT_DOUBLE_EQ(t.timestep, 0.01);
    EXPECT_EQ(t.pars[0].name, "FSC");
    EXPECT_EQ(t.pars[1].name, "nn1");
    EXPECT_DOUBLE_EQ(t.pars[0].gain, 2.5);
    EXPECT_DOUBLE_EQ(t.pars[1].gain, 1);
    EXPECT_TRUE(t.pars[0].DisplayLog);
    EXPECT_FALSE(t.pars[1].DisplayLog);
    EXPECT_EQ(t.GetValue("$P1S"), "Forward");
    EXPECT_EQ(t.pars[1].DataType, 'I');
    EXPECT_TRUE(t.MixedDataType);
    EXPECT_DOUBLE_EQ(t.pars[0].decade, 0);
    EXPECT_DOUBLE_EQ(t.pars[1].decade, 4);
    EXPECT_DOUBLE_EQ(t.pars[1].intersect, 1);
    EXPECT_EQ(t.pars[0].bytes, 4);
    EXPECT_EQ(t.tot, 10);
    EXPECT_EQ(t.prizmpar, -1);
}

// A label of "na" is not copied into $P1S, so the key stays absent and reads as empty.
TEST(FcsTextParser, LabelNaIsIgnored) {
    auto p = Parse(ListText({{"FSC", 32}}, "#P1Label/na/"), 40);
    EXPECT_EQ(p.text->GetValue("$P1S"), "");
}

TEST(FcsTextParser, PackedBitsSetCompressedUntilTheDataHoldsWholeBytes) {
    // 10 events x 2 parameters x 2 bytes = 40 bytes of whole-byte values.
    auto whole = Parse(ListText({{"A", 10}, {"B", 10}}, "", "I"), 40);
    EXPECT_EQ(whole.text->pars[0].bytes, 2);
    EXPECT_FALSE(whole.compressed);
    // 10 events x 2 parameters x 10 bits is 200 bits, exactly 25 bytes, so this data length means
    // packed values.
    auto packed = Parse(ListText({{"A", 10}, {"B", 10}}, "", "I"), 25);
    EXPECT_TRUE(packed.compressed);
    // A missing width takes the widest one.
    auto widest = Parse(ListText({{"A", 0}, {"B", 16}}, "", "I"), 40);
    EXPECT_EQ(widest.text->pars[0].bits, 16);
}

// tot "0" is derived from the data: 80 bytes / 4 bytes per event is 20, while $TOT keeps "0".
// Decimate 1 halves the count (5001 gives 2500 by integer division). Decimate -100 caps it at 100
// and leaves 50 alone. $TOT is rewritten to the new count, and OriginalTotal keeps the file's
// value.
TEST(FcsTextParser, EventCountTable) {
    struct Case {
        const char* tot;
        int64_t dataLen;
        int32_t decimate;
        int32_t expected;
        const char* totText;
    };
    const Case cases[] = {
        {"0", 80, 0, 20, "0"},
        {"5000", 20000, 1, 2500, "2500"},
        {"5001", 20004, 1, 2500, "2500"},
        {"5000", 20000, -100, 100, "100"},
        {"50", 200, -100, 50, "50"},
        {"7", 28, 0, 7, "7"},
    };
    for (const Case& c : cases) {
        auto p = Parse(ListText({{"A", 32}}, "", "F", c.tot), c.dataLen, {}, c.decimate);
        EXPECT_EQ(p.text->tot, c.expected) << c.tot << " " << c.decimate;
        EXPECT_EQ(p.text->OriginalTotal, QString(c.tot).toInt());
        EXPECT_EQ(p.text->GetValue("$TOT"), c.totText);
    }
}

// The list order C, A is ignored, and the kept parameters are renumbered in file order. Keys of
// C's record move from $P3 to $P2, but the non-$ key P3DISPLAY is left as is. The spillover rows
// A(1,0.1,0.2) and C(0.5,0.6,1) lose column B, giving 1,0.2 / 0.5,1.
TEST(FcsTextParser, SelectionRenumbersInFileOrderAndCutsTheSpillover) {
    const QByteArray body =
        ListText({{"A", 32}, {"B", 32}, {"C", 32}},
                 "$SPILLOVER/3,A,B,C,1,0.1,0.2,0.3,1,0.4,0.5,0.6,1/P3DISPLAY/LOG/$P3S/Cee/");
    auto p = Parse(body, 120, {"C", "A"});
    const TText& t = *p.text;
    EXPECT_EQ(t.GetValue("$PAR"), "2");
    EXPECT_EQ(t.GetValue("$P1N"), "A");
    EXPECT_EQ(t.GetValue("$P2N"), "C");
    EXPECT_EQ(t.GetValue("$P2S"), "Cee");
    EXPECT_FALSE(t.ContainsKey("$P3N"));
    EXPECT_EQ(t.GetValue("P3DISPLAY"), "LOG");
    EXPECT_EQ(t.GetValue("$SPILLOVER"), "2,A,C,1,0.2,0.5,1");
    EXPECT_EQ(t.par_Count_after, 2);
    EXPECT_EQ(t.par_count_before, 3);
    ASSERT_EQ(t.pars.size(), 2u);
    EXPECT_EQ(t.pars[1].name, "C");

    std::vector<std::vector<double>> m;
    std::vector<int32_t> inds;
    t.ReadSpillover(m, inds);
    ASSERT_EQ(inds, (std::vector<int32_t>{0, 1}));
    EXPECT_DOUBLE_EQ(m[0][1], 0.2);
    EXPECT_DOUBLE_EQ(m[1][0], 0.5);
}

// When no requested name exists, no parameter survives, and construction is expected to throw with
// this generic message.
TEST(FcsTextParser, SelectionOfUnknownNamesLeavesNoParameter) {
    try {
        Parse(ListText({{"A", 32}}, ""), 40, {"Z"});
        FAIL();
    } catch (const lumora::Error& e) {
        EXPECT_EQ(e.message(), "Error reading a dataset");
    }
}

// Names match regardless of case ("a" matches A), and a non-numeric cell becomes 0. Too few
// values, a zero size or names outside the list all give an empty result.
TEST(FcsTextParser, RestrictSpilloverTable) {
    const QStringList ab{"a", "B"};
    EXPECT_EQ(TText::RestrictSpillover("2,A,B,1,x,0.5,1", ab), "2,A,B,1,0,0.5,1");
    EXPECT_EQ(TText::RestrictSpillover("2,A,B,1,2,3", ab), "");
    EXPECT_EQ(TText::RestrictSpillover("0,A,B,1", ab), "");
    EXPECT_EQ(TText::RestrictSpillover("2,C,D,1,0,0,1", ab), "");
}

// SPILL and SPILOVER are accepted as well as $SPILLOVER, and a surplus trailing value is
// tolerated. An unknown name, too few values, a malformed number such as "1e" or a non-numeric
// size leave no indices.
TEST(FcsTextParser, SpilloverTable) {
    struct Case {
        const char* key;
        const char* value;
        bool usable;
    };
    const Case cases[] = {
        {"$SPILLOVER", "2,A,B,0.98,0.1,0.2,1", true}, {"SPILL", "2,A,B,1,0.1,0.2,1", true},
        {"SPILOVER", "2,A,B,1,0.1,0.2,1", true},      {"$SPILLOVER", "2,A,Q,1,0.1,0.2,1", false},
        {"$SPILLOVER", "2,A,B,1,0.1,0.2", false},     {"$SPILLOVER", "2,A,B,1,0.1,0.2,1,5", true},
        {"$SPILLOVER", "2,A,B,1,0.1,0.2,1e", false},  {"$SPILLOVER", "x,A,B,1,0.1,0.2,1", false},
    };
    for (const Case& c : cases) {
        auto p = Parse(ListText({{"A", 32}, {"B", 32}}, QString(c.key) + "/" + c.value + "/"), 80);
        std::vector<std::vector<double>> m;
        std::vector<int32_t> inds;
        p.text->ReadSpillover(m, inds);
        EXPECT_EQ(!inds.empty(), c.usable) << c.value;
        // The matrix and the index list stay the same size whether or not the spillover is usable.
        EXPECT_EQ(m.size(), inds.size());
        if (c.usable) {
            EXPECT_DOUBLE_EQ(m[0][0], 1);
            EXPECT_DOUBLE_EQ(m[0][1], 0.1);
        }
    }
}

// With no $DATATYPE the constructor returns without throwing and builds no parameter records, yet
// the name map still places A at index 0.
TEST(FcsTextParser, MissingDataTypeStopsQuietly) {
    auto p = Parse("/$PAR/1/$P1N/A/");
    EXPECT_EQ(p.text->DataType, 0);
    EXPECT_TRUE(p.text->pars.empty());
    EXPECT_EQ(p.text->NameToIndAfter().value("A", -1), 0);
}

// A "*" bit width with ASCII data sets notimplemented and shows exactly one message.
TEST(FcsTextParser, VariableLengthAsciiIsFlagged) {
    auto p = Parse("/$DATATYPE/A/$MODE/L/$TOT/1/$PAR/1/$P1N/A/$P1B/*/", 10);
    EXPECT_TRUE(p.notimplemented);
    ASSERT_EQ(p.messages.size(), 1);
    EXPECT_TRUE(p.messages[0].startsWith("Variable length ASCII data are not implemented yet."));
}

// The inputs fail in order on these conditions: a missing $MODE, a repeated name, a space before
// the comma in $P1E, a non-integer byte order or $TOT, and no $P1B or $TOT. They then fail on a
// count above the 32-bit integer range, and on a $PAR far larger than a short TEXT could describe.
TEST(FcsTextParser, FailuresTable) {
    struct Case {
        QByteArray body;
        const char* message; // prefix
    };
    const Case cases[] = {
        {"/$DATATYPE/F/$TOT/1/$PAR/1/$P1N/A/$P1B/32/", "FCS Error: Cannot get mandatory pars"},
        {ListText({{"A", 32}, {"A", 32}}, ""), "Duplicate par name A"},
        {ListText({{"A", 32}}, "$P1E/1 ,0/"), "Error Converting Floting point string"},
        {ListText({{"A", 32}}, "$BYTEORD/1,x/"), "'x' is not a valid integer value"},
        {ListText({{"A", 32}}, "", "F", "ten"), "'ten' is not a valid integer value"},
        {"/$DATATYPE/F/$MODE/L/$PAR/1/$P1N/A/", "Division by zero"},
        {ListText({{"A", 32}}, "", "F", "99999999999"), "Event count is out of range"},
        {"/$PAR/2000000000/$DATATYPE/F/", "Parameter count does not fit the TEXT segment"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.body, 40);
            ADD_FAILURE() << c.body.constData();
        } catch (const lumora::Error& e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        }
    }
}

// The second case uses a fresh source because the first construction may have advanced the read
// position.
TEST(FcsTextParser, TextLengthBeyondTheSourceIsABadFile) {
    BytesSource src("/$A/1/", 0);
    EXPECT_THROW(TText({}, src, 100, 0), EFCSBadFile);
    BytesSource src0("/$A/1/", 0);
    EXPECT_THROW(TText({}, src0, 0, 0), EFCSBadFile);
}

// Both lines must give the same string: the first as UTF-8, the second as a single-byte text that
// is not valid UTF-8.
TEST(FcsTextParser, UnicodeAndSingleByteTexts) {
    EXPECT_EQ(Parse("/$COM/caf\xc3\xa9/").text->GetValue("$COM"), QString::fromUtf8("café"));
    EXPECT_EQ(Parse("/$COM/caf\xe9/").text->GetValue("$COM"), QString::fromUtf8("café"));
}

TEST(FcsTextParser, SpilloverNamesMatchParametersByPrefix) {
    // The exact name wins; else the first parameter whose name begins the spillover's name.
    auto p = Parse(ListText({{"FL1-A", 32}, {"FL1", 32}, {"FL2-H", 32}},
                            "$SPILLOVER/2,FL1,FL2-H width,1,0.1,0.2,1/"),
                   120);
    std::vector<std::vector<double>> m;
    std::vector<int32_t> inds;
    p.text->ReadSpillover(m, inds);
    // "FL1" matches the parameter FL1 exactly (index 1), although FL1-A comes first and also
    // begins with it. "FL2-H width" begins with FL2-H (index 2), and the second row's first value
    // is 0.2.
    EXPECT_EQ(inds, (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_DOUBLE_EQ(m[1][0], 0.2);
    // "fl2-h" ignores the case; a name that only shares the start of a parameter's name does not
    // match it ("FL" is no parameter and begins none).
    auto q = Parse(ListText({{"FL1-A", 32}, {"FL2-H", 32}}, "$SPILLOVER/2,fl2-h,FL,1,0,0,1/"), 80);
    q.text->ReadSpillover(m, inds);
    // One unmatched name discards the whole matrix and leaves no indices.
    EXPECT_TRUE(inds.empty());
}

// prizmpar holds the index of the parameter named PRISM.
TEST(FcsTextParser, PrismParameterIsFound) {
    auto p = Parse(ListText({{"A", 32}, {"PRISM", 32}}, ""), 80);
    EXPECT_EQ(p.text->prizmpar, 1);
}

TEST(FcsByteOrder, SwapsReverseBytes) {
    uint32_t a = 0x01020304;
    lumora::fcs::SwapBytes32(a);
    EXPECT_EQ(a, 0x04030201u);
    uint64_t b = 0x0102030405060708ull;
    lumora::fcs::SwapBytes64(b);
    EXPECT_EQ(b, 0x0807060504030201ull);
    std::vector<float> f{1.5f, -2.0f};
    lumora::fcs::SwapSingles(f);
    // Swapping twice must restore the original values.
    lumora::fcs::SwapSingles(f);
    EXPECT_EQ(f, (std::vector<float>{1.5f, -2.0f}));
    // Big-endian 1.0 (3F 80 00 00) and -2.0 (C0 00 00 00) read on a little-endian machine,
    // then swapped: each element's four bytes reversed.
    const unsigned char big[8] = {0x3F, 0x80, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00};
    std::vector<float> g(2);
    std::memcpy(g.data(), big, 8);
    lumora::fcs::SwapSingles(g);
    EXPECT_EQ(g, (std::vector<float>{1.0f, -2.0f}));
    // Reversing these eight big-endian bytes must give exactly the double literal below.
    const unsigned char bigD[8] = {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18};
    std::vector<double> d(1);
    std::memcpy(d.data(), bigD, 8);
    lumora::fcs::SwapDoubles(d);
    EXPECT_EQ(d[0], 3.141592653589793);
    uint8_t x = 1, y = 2;
    // SwapByte exchanges its two arguments.
    lumora::fcs::SwapByte(x, y);
    EXPECT_EQ(x, 2);
}
