/*
 * Tests of the JSON parser, which keeps object members in source order, the probe-tag dictionary
 * reader built on it, the table model over one section, and the window that shows the sections.
 * The reader returns sections, each with a title, a hasTable flag, columns and rows, plus an error
 * text; it stops at the first section it cannot read. TProbeSectionModel shows one section.
 * TISACProbes reads its dictionary file again each time it is shown and fills its labels and grids
 * from the sections. The window tests set up the program folders first, so the dictionary file
 * lies in the temporary home.
 */
#include "app/isac/isac_probes_window.h"
#include "app/services/probe_dictionary.h"
#include "app/services/probe_section_model.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"
#include "gtest_qt.h"
#include "support/files.h"
#include "support/recording_ui_scope.h"
#include "support/shots.h"
#include "support/temp_home.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::app;

namespace {

TEST(OrderedJson, ParsesStrictJsonKeepingMemberOrder) {
    // A leading byte-order mark and spaces are accepted. Numbers keep their source text, e.g.
    // "-0.5e+3" is not rewritten, and string escapes are decoded.
    const auto v =
        ParseJson(u"\uFEFF {\"z\": 1, \"a\": [true, false, null, -0.5e+3, \"x\\u00e9\\n\"],"
                  u" \"m\": {}}");
    ASSERT_TRUE(v);
    ASSERT_EQ(v->members.size(), 3u);
    EXPECT_EQ(v->members[0].name, "z");
    EXPECT_EQ(v->members[1].name, "a");
    EXPECT_EQ(v->members[2].name, "m");
    const JsonValue& a = v->members[1].value;
    ASSERT_EQ(a.items.size(), 5u);
    EXPECT_EQ(a.items[3].text, "-0.5e+3");
    EXPECT_EQ(a.items[4].text, QString::fromUtf8("x\xc3\xa9\n"));
    EXPECT_EQ(ParseJson(u"\"\\ud83d\\ude00\"")->text, QString::fromUtf8("\xf0\x9f\x98\x80"));

    // Each of these is rejected: empty input, unclosed object, missing colon, trailing comma,
    // leading zero, bare trailing dot, text after the value, single quotes, a raw newline in a
    // string, an unquoted key, a cut-off literal and an unknown escape.
    for (const char16_t* bad : {u"", u"{", u"{\"a\" 1}", u"[1,]", u"01", u"1.", u"{} x", u"'a'",
                                u"[\"a\nb\"]", u"{a: 1}", u"nul", u"\"\\x\""}) {
        EXPECT_FALSE(ParseJson(bad)) << QString::fromUtf16(bad).toStdString();
    }
    // 300 nested arrays are refused while 200 are accepted, so the parser's depth limit lies
    // between the two.
    const QString deep = QString(300, u'[') + QString(300, u']');
    EXPECT_FALSE(ParseJson(deep));
    const QString fine = QString(200, u'[') + QString(200, u']');
    EXPECT_TRUE(ParseJson(fine));
}

TEST(ProbeDictionary, ColumnsFollowTheFirstRow) {
    // The columns come from the first row's keys, in order. A later key such as "Extra" is
    // dropped, and a key missing from a row gives an empty cell. Null, an object and an array give
    // "", true gives "true", and a number gives its source text. "a.b" stays one column name.
    const auto d = ReadProbeTagDictionary(uR"({"ProbeTagDictionary": [
        {"Probes": [
            {"Tag": "FITC", "Ex": 488, "Note": null, "a.b": "dot"},
            {"Ex": 405, "Extra": "hidden", "Tag": "BV421", "Note": true, "a.b": [1]},
            {"Tag": "PE", "Note": {"x": 1}}
        ]}]})");
    EXPECT_TRUE(d.error.isEmpty());
    ASSERT_EQ(d.sections.size(), 1u);
    const ProbeSection& s = d.sections[0];
    EXPECT_EQ(s.title, "Probes");
    EXPECT_TRUE(s.hasTable);
    EXPECT_EQ(s.columns, QStringList({"Tag", "Ex", "Note", "a.b"}));
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_EQ(s.rows[0], QStringList({"FITC", "488", "", "dot"}));
    EXPECT_EQ(s.rows[1], QStringList({"BV421", "405", "true", ""}));
    EXPECT_EQ(s.rows[2], QStringList({"PE", "", "", ""}));
}

TEST(ProbeDictionary, WhatStopsTheReading) {
    struct Case {
        const char16_t* text;
        QStringList titles;
        std::vector<bool> tables;
        QString error;
    };
    // The cases cover what stops the reader. Non-JSON, a non-object, a missing key, or a key that
    // is empty or not an array give nothing and no error. A string table or an empty first table
    // keeps the title with hasTable false, and nothing after it is read. A non-object entry, an
    // empty object or a non-object row sets the error and keeps the sections read before it. With
    // no count given, only three sections are read.
    const Case cases[] = {
        {u"not json", {}, {}, ""},
        {u"[1, 2]", {}, {}, ""},
        {u"{\"Other\": []}", {}, {}, ""},
        {u"{\"ProbeTagDictionary\": []}", {}, {}, ""},
        {u"{\"ProbeTagDictionary\": {}}", {}, {}, ""},
        // a second section whose table is a string: its title only, then nothing more
        {u"{\"ProbeTagDictionary\": [{\"A\": [{\"x\": 1}]}, {\"B\": \"text\"}, {\"C\": [{\"y\": "
         u"2}]}]}",
         {"A", "B"},
         {true, false},
         ""},
        {u"{\"ProbeTagDictionary\": [{\"A\": []}, {\"C\": [{\"y\": 2}]}]}", {"A"}, {false}, ""},
        {u"{\"ProbeTagDictionary\": [{\"A\": [{\"x\": 1}]}, 5]}",
         {"A"},
         {true},
         "Invalid class typecast"},
        {u"{\"ProbeTagDictionary\": [{\"A\": [{\"x\": 1}]}, {}]}",
         {"A"},
         {true},
         "List index out of bounds (0)"},
        {u"{\"ProbeTagDictionary\": [{\"A\": [{\"x\": 1}]}, {\"B\": [{\"y\": 1}, 7]}]}",
         {"A", "B"},
         {true, false},
         "Invalid class typecast"},
        {u"{\"ProbeTagDictionary\": [{\"A\": [{}]}, {\"B\": [{}]}, {\"C\": [{}]}, {\"D\": [{}]}]}",
         {"A", "B", "C"},
         {true, true, true},
         ""},
    };
    for (const Case& c : cases) {
        // The trace shows which input failed when one of the expectations below does not hold.
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const auto d = ReadProbeTagDictionary(c.text);
        QStringList titles;
        std::vector<bool> tables;
        for (const ProbeSection& s : d.sections) {
            titles << s.title;
            tables.push_back(s.hasTable);
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(tables, c.tables);
        EXPECT_EQ(d.error, c.error);
    }
}

TEST(ProbeDictionary, ModelOverASection) {
    TProbeSectionModel model;
    // In Fatal mode, the tester aborts as soon as the model breaks a Qt model rule during any
    // change made below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto d = ReadProbeTagDictionary(
        u"{\"ProbeTagDictionary\": [{\"T\": [{\"a\": 1, \"b\": \"x\"}, {\"a\": 2}]}]}");
    model.SetSection(d.sections[0]);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "b");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "2");
    // Row 1 has no "b", so that cell is empty.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "");
    // A section with hasTable false leaves the model's earlier content in place.
    model.SetSection(ProbeSection{"only a title", false, {}, {}});
    EXPECT_EQ(model.rowCount(), 2) << "a section without a table leaves the grid as it was";
}

class ISACWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        common::InitProgramFolders(tmp.path() + "/opt/bin/lumora");
    }
    void TearDown() override { common::DoneProgramFolders(); }
    void WriteDictionary(const QByteArray& text) {
        // Writes to the same path the window reads from each time it is shown.
        ASSERT_TRUE(support::WriteFile(TISACProbes::DictionaryFile(), text));
    }
    static QString Cell(TISACProbes& w, int grid, int row, int col) {
        auto* m = w.Grid(grid)->model();
        return m->data(m->index(row, col)).toString();
    }

    support::TempHome tmp;
    support::RecordingUiScope ui;
};

TEST_F(ISACWindowTest, EveryShowingReadsTheFileAgain) {
    TISACProbes window;
    EXPECT_EQ(window.windowTitle(), "ISAC Probe Tag Dictionary");
    // With WA_QuitOnClose off, closing this window alone does not end the application.
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
    window.show(); // no file yet: the error, and the labels as designed
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].args[1], "Error");
    EXPECT_EQ(window.Label(0)->text(), "Label1");
    // Hiding and showing again makes the window read the file anew.
    window.hide();

    WriteDictionary(R"({"ProbeTagDictionary": [{"First": [{"Tag": "FITC", "Ex": 488}]},
                       {"Second": [{"k": "v"}]}, {"Third": [{"n": 1}]}]})");
    window.show();
    EXPECT_EQ(window.Label(0)->text(), "First");
    EXPECT_EQ(window.Label(2)->text(), "Third");
    EXPECT_EQ(Cell(window, 0, 0, 1), "488");
    // Column 0 of the first grid is 100 wide after the dictionary is loaded.
    EXPECT_EQ(window.Grid(0)->columnWidth(0), 100);
    window.hide();

    // The second section's table became a string: grids 2 and 3 keep what they showed.
    WriteDictionary(R"({"ProbeTagDictionary": [{"New": [{"Tag": "PE"}]}, {"Broken": "text"},
                       {"Third": [{"n": 2}]}]})");
    window.show();
    EXPECT_EQ(window.Label(0)->text(), "New");
    EXPECT_EQ(Cell(window, 0, 0, 0), "PE");
    EXPECT_EQ(window.Label(1)->text(), "Broken");
    EXPECT_EQ(Cell(window, 1, 0, 0), "v");
    // Grid 2 still shows 1, not 2: reading stopped at the string table, so "Third" was not
    // applied.
    EXPECT_EQ(Cell(window, 2, 0, 0), "1");
    // The broken section raises no new message; only the first error is recorded.
    EXPECT_EQ(ui->Calls().size(), 1u);
}

// The shipped sample dictionary names the dyes of the sample library.
TEST_F(ISACWindowTest, TheSampleDictionary) {
    const QString source = qEnvironmentVariable("LUMORA_SOURCE_DIR");
    QFile sample(source + "/data/ISAC/ProbeTagDictionary.json");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    WriteDictionary(sample.readAll());
    QFile dyes(source + "/data/sources/dyes.csv");
    ASSERT_TRUE(dyes.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList names;
    QTextStream in(&dyes);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Comment lines and the header row starting with "name," are skipped, and the first field
        // of each remaining line is a dye name.
        if (!line.startsWith('#') && !line.startsWith("name,"))
            names << line.section(',', 0, 0);
    }

    TISACProbes window;
    window.show();
    EXPECT_TRUE(ui->Calls().empty());
    EXPECT_EQ(window.Label(0)->text(), "Probe Tags");
    EXPECT_EQ(window.Label(1)->text(), "Categories");
    EXPECT_EQ(window.Label(2)->text(), "Laser Lines");
    auto* model = window.Grid(0)->model();
    ASSERT_EQ(model->rowCount(), names.size());
    // The index is 1 only if that header reads "Fluorochrome", so a wrong header fails the
    // assertion below instead of comparing the wrong column.
    const int fluorochrome =
        model->headerData(1, Qt::Horizontal).toString() == "Fluorochrome" ? 1 : -1;
    ASSERT_EQ(fluorochrome, 1);
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_EQ(Cell(window, 0, r, 1), names[r]);
    const QString shots = lumora::support::ShotFolder();
    // A screenshot is saved only when a shot folder is set.
    if (!shots.isEmpty())
        window.grab().save(shots + "/isac_window.png");
}

} // namespace

namespace {

// A damaged dictionary never crashes the reader: every cut of the sample file either reads
// whole sections or nothing, and the reader never reports more sections than asked for.
TEST(ProbeDictionary, EveryCutOfTheSampleFileIsReadSafely) {
    QFile sample(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/data/ISAC/ProbeTagDictionary.json");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(sample.readAll());
    // The whole sample file gives three sections, so the cuts below start from a known full
    // result.
    ASSERT_EQ(ReadProbeTagDictionary(text).sections.size(), 3u);
    // Cuts are taken every 11 characters (0, 11, 22 and so on) while cut is less than size - 2, so
    // the last two characters are never the only ones removed.
    for (qsizetype cut = 0; cut < text.size() - 2; cut += 11) {
        const auto d = ReadProbeTagDictionary(QStringView(text).left(cut));
        EXPECT_TRUE(d.sections.empty()) << "a cut text is not JSON: " << cut;
    }
    // With a count of 1, the reader stops after the first section.
    EXPECT_EQ(ReadProbeTagDictionary(text, 1).sections.size(), 1u);
}

} // namespace
