#include "common/csv_fields.h"
#include "common/text_helpers.h"
#include "gtest_qt.h"

#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

TEST(SplitCsvRecords, LineBreaksEndRecordsOnlyOutsideQuotes) {
    const struct {
        const char* text;
        QStringList records;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"\r\n\r\nx", {"", "", "x"}},
        {"\"1\n2\",3\r\nnext", {"\"1\n2\",3", "next"}},
        {"\"a\r\nb\"\r\n", {"\"a\r\nb\""}},
        {"\"say \"\"hi\"\"\nthere\"\nz", {"\"say \"\"hi\"\"\nthere\"", "z"}},
        {"x\"y\nz\"\nw", {"x\"y\nz\"", "w"}}, // a quote opens anywhere in a field
        // A quote that nothing closes ends with its line, as in a file written line by line.
        {"a\n\"open\nrest\r\n", {"a", "\"open", "rest"}},
        {"\"open\n", {"\"open"}},
        {"\"1\n2\"\n\"3\n4", {"\"1\n2\"", "\"3", "4"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCsvRecords(QString::fromUtf8(c.text)), c.records) << c.text;
}

TEST(NextTextLine, TakesOneLineWhateverItsQuotes) {
    const QString text = "a \"b\r\nc\"\rd\n";
    qsizetype at = 0;
    EXPECT_EQ(NextTextLine(text, at), "a \"b");
    EXPECT_EQ(NextCsvRecord(text, at), "c\""); // its quote is never closed
    EXPECT_EQ(NextCsvRecord(text, at), "d");
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(NextTextLine(text, at), "");
    EXPECT_EQ(at, text.size());
}

TEST(SplitLines, EndsALineAtEachKindOfBreak) {
    struct Case {
        QString text;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("a\nb"), {"a", "b"}},
        {QStringLiteral("a\r\nb\r\n"), {"a", "b"}},
        {QStringLiteral("a\rb\r"), {"a", "b"}},
        // LF then CR are two breaks; an empty line between breaks stays.
        {QStringLiteral("a\n\rb"), {"a", "", "b"}},
        {QStringLiteral("a\r\n\r\nb"), {"a", "", "b"}},
        {QStringLiteral("\n"), {""}},
        {QStringLiteral("only"), {"only"}},
        {QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.expected) << c.text.toStdString();
}

// Whatever CsvQuote writes, the two read back: fields joined into records and records into
// text come apart again as they were.
TEST(SplitCsvRecords, ReadBackWhatCsvQuoteWrites) {
    const std::vector<QStringList> rows = {
        {"plain", "with, comma", "\"quoted\"", ""},
        {"two\nlines", "cr\rlf\r\n", "a \"\"b\"\" c", ","},
        {""},
        {"\"", "\n", "end"},
    };
    QString text;
    for (const QStringList& row : rows) {
        QStringList quoted;
        for (const QString& field : row)
            quoted << CsvQuote(field);
        text += quoted.join(u',') + "\r\n";
    }
    const QStringList records = SplitCsvRecords(text);
    ASSERT_EQ(records.size(), qsizetype(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(SplitCsvLine(records[qsizetype(r)]), rows[r]) << r;
}

} // namespace
