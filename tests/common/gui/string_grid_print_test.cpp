/*
 * Tests PrintStringGrid, which asks for a printer through the UI services dialog, prints the
 * view's model to the chosen PDF and then reports success with a message. The fixture swaps in a
 * RecordingUiServices that records each call and answers the dialog from a queue. PDF text tools
 * read back each page's lines and word positions. The tests cover skipped blank rows, cancelling,
 * printer failure, page breaks that repeat the title and header, column widths taken from the
 * screen, one fixed font size and an empty grid.
 */
#include "common/error.h"
#include "common/gui/string_grid_print.h"
#include "common/gui/string_table_model.h"
#include "common/gui/ui_services.h"
#include "gtest_qt.h"
#include "support/pdf_text.h"

#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumora::common;

namespace {

class PrintTest : public ::testing::Test {
protected:
    // The tests are skipped when the PDF text tools are missing.
    void SetUp() override {
        if (!HavePdfTools())
            GTEST_SKIP() << "poppler-utils not installed";
        // The services object owns the recorder, and the raw pointer lets tests queue answers and
        // read calls. SetUiServices hands back the previous services so TearDown can restore them.
        auto recording = std::make_unique<RecordingUiServices>();
        ui = recording.get();
        previous = SetUiServices(std::move(recording));
        view.setModel(&model);
    }
    // The check matters because a skipped SetUp never set the previous services.
    void TearDown() override {
        if (previous)
            SetUiServices(std::move(previous));
    }
    // Prints through the dialog, answered with a PDF file; the file name.
    QString Print(const QString& title = "Strategic Plan") {
        // Each call gets a new numbered file, so several prints in one test never overwrite each
        // other.
        const QString pdf = dir.filePath(QString("out%1.pdf").arg(++printed));
        // The queued answer becomes the dialog's result. A file name prints to that file, and an
        // empty optional cancels, as the cancel test shows.
        ui->QueueAnswer(std::optional<QString>(pdf));
        PrintStringGrid(&view, title);
        return pdf;
    }
    // Fills every column of one row, for example Fill(0, "a") gives "a0", "a1", "a2".
    void Fill(int row, const QString& prefix) {
        for (int c = 0; c < model.columnCount(); ++c)
            model.SetCells(c, row, QString("%1%2").arg(prefix).arg(c));
    }

    QTemporaryDir dir;
    // The model has 20 rows, and rows left unfilled are blank and must not print.
    TStringTableModel model{{"Target", "Fluorochrome", "Note"}, 20};
    QTableView view;
    RecordingUiServices* ui = nullptr;
    std::unique_ptr<UiServices> previous;
    int printed = 0;
};

TEST(StringGridPrint, Helpers) {
    // Each expected value equals mm / 25.4 × dpi made whole. For example, 15 mm at 600 dpi is
    // 354.33, which gives 354.
    EXPECT_EQ(MillimetresToDots(15, 600), 354);  // 354.33
    EXPECT_EQ(MillimetresToDots(10, 1200), 472); // 472.44
    EXPECT_EQ(MillimetresToDots(25.4f, 300), 300);
    EXPECT_EQ(MillimetresToDots(12.7f, 100), 50);
    TStringTableModel m({"A", "B"}, 2);
    m.SetCells(1, 0, " \t");
    // The third argument decides whether cells holding only whitespace count as empty. " \t" is
    // empty with true and not empty with false.
    EXPECT_TRUE(RowIsEmpty(m, 0, true));
    EXPECT_FALSE(RowIsEmpty(m, 0, false));
    EXPECT_TRUE(RowIsEmpty(m, 1, false));
    TStringTableModel none({}, 1);
    EXPECT_TRUE(RowIsEmpty(none, 0, true));
}

TEST_F(PrintTest, FilledRowsOnOnePageWithoutGaps) {
    Fill(0, "a");
    Fill(1, "b");
    model.SetCells(1, 3, "   "); // blanks only: a blank row
    Fill(5, "c");
    const QString pdf = Print();
    ASSERT_EQ(PdfPageCount(pdf), 1);
    // Rows 2 to 4 and 6 to 19 are blank, so the a, b and c rows follow each other with no gaps.
    EXPECT_EQ(PdfPageLines(pdf, 1), QStringList({"Strategic Plan", "Target Fluorochrome Note",
                                                 "a0 a1 a2", "b0 b1 b2", "c0 c1 c2"}));
    // Exactly two UI calls are expected: the dialog first, then the success message.
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[0].name, "PrintDialog");
    EXPECT_EQ(ui->Calls()[1],
              (RecordingUiServices::Call{
                  "ShowMessage", {"Print job has been sent to the printer.", "Information"}}));
}

TEST_F(PrintTest, CancelPrintsNothingAndSaysNothing) {
    Fill(0, "a");
    ui->QueueAnswer(std::optional<QString>());
    PrintStringGrid(&view, "T");
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "PrintDialog");
    // A null view returns before any dialog, so the call count stays at one.
    PrintStringGrid(nullptr, "T");
    EXPECT_EQ(ui->Calls().size(), 1u);
}

TEST_F(PrintTest, APrinterFailureReachesTheCallerWithoutTheMessage) {
    Fill(0, "a");
    // Printing into a missing folder makes the printer fail. The error reaches the caller, and no
    // success message is shown.
    ui->QueueAnswer(std::optional<QString>(dir.filePath("no/such/folder/out.pdf")));
    EXPECT_THROW(PrintStringGrid(&view, "T"), lumora::Error);
    ASSERT_EQ(ui->Calls().size(), 1u);
    EXPECT_EQ(ui->Calls()[0].name, "PrintDialog");
}

TEST_F(PrintTest, LongTablesContinueOnNewPagesWithTitleAndHeader) {
    // The row names are zero-padded so the text order across pages can be compared directly.
    model.SetRowCount(150);
    for (int r = 0; r < 150; ++r)
        model.SetCells(0, r, QString("row%1").arg(r, 3, 10, QChar('0')));
    const QString pdf = Print("Long");
    const int pages = PdfPageCount(pdf);
    ASSERT_GE(pages, 2);
    QStringList all;
    int perPage = 0;
    for (int p = 1; p <= pages; ++p) {
        const QStringList lines = PdfPageLines(pdf, p);
        ASSERT_GE(lines.size(), 3) << p;
        EXPECT_EQ(lines[0], "Long");
        EXPECT_EQ(lines[1], "Target Fluorochrome Note");
        if (p == 1)
            perPage = int(lines.size()) - 2;
        all << lines.mid(2);
    }
    ASSERT_EQ(all.size(), 150);
    for (int r = 0; r < 150; ++r)
        EXPECT_EQ(all[r], QString("row%1").arg(r, 3, 10, QChar('0')));

    // A table that just fills a page, followed by blank rows, takes one page: no page of
    // headers alone.
    model.SetRowCount(0);
    model.SetRowCount(perPage + 5);
    for (int r = 0; r < perPage; ++r)
        model.SetCells(0, r, QString("r%1").arg(r));
    EXPECT_EQ(PdfPageCount(Print()), 1);
    // One non-blank row after the blanks forces a second page, and it is that page's last line.
    model.SetCells(0, perPage + 4, "one more");
    const QString two = Print();
    ASSERT_EQ(PdfPageCount(two), 2);
    EXPECT_EQ(PdfPageLines(two, 2).last(), "one more");
}

TEST_F(PrintTest, ColumnsKeepTheirScreenProportions) {
    TStringTableModel two({"Left", "Right"}, 1);
    two.SetCells(0, 0, "x");
    view.setModel(&two);
    view.setColumnWidth(0, 100);
    // The widths are in a 1:3 ratio, so the gap between the headers' left edges is the first
    // column's share of the printable width.
    view.setColumnWidth(1, 300);
    const QString pdf = Print();
    double left = -1, right = -1;
    for (const PdfWord& w : PdfPageWords(pdf, 1)) {
        if (w.text == "Left")
            left = w.left;
        if (w.text == "Right")
            right = w.left;
    }
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    // A4 is 595.28 points wide; 10 mm margins leave 538.6 points, a quarter of them 134.6.
    EXPECT_NEAR(right - left, 538.6 / 4, 1.5);
}

TEST_F(PrintTest, TextsTooWideForTheirColumnsKeepTheNinePointFont) {
    TStringTableModel two({"Left", "Right"}, 2);
    two.SetCells(0, 0, "Short");
    view.setModel(&two);
    view.setColumnWidth(0, 100);
    view.setColumnWidth(1, 300);
    // Returns the first word with the given text, or a default PdfWord when there is none.
    auto extent = [](const QString& pdf, const QString& text) {
        for (const PdfWord& w : PdfPageWords(pdf, 1))
            if (w.text == text)
                return w;
        return PdfWord{};
    };
    // Measures the width of "Short" while the grid holds only short texts. It prints twice, once
    // for each call.
    const double normal = extent(Print(), "Short").right - extent(Print(), "Short").left;
    ASSERT_GT(normal, 0);
    // A long word in the narrow 100-pixel column must not shrink the font anywhere.
    two.SetCells(0, 1, "Averyveryverylongwordthatneedsroom");
    const QString pdf = Print();
    const PdfWord same = extent(pdf, "Short");
    // One font size for every page and cell: a long text elsewhere shrinks nothing.
    EXPECT_NEAR(same.right - same.left, normal, normal * 0.01);
    // 9 points: "Short" in DejaVu Sans is 2.684 em wide (S 0.635, h 0.634, o 0.612, r 0.411,
    // t 0.392 of the font's advance widths), 24.2 points at 9 points.
    EXPECT_NEAR(normal, 2.684 * 9, 0.6);
}

TEST_F(PrintTest, AnEmptyGridPrintsTitleAndHeader) {
    const QString pdf = Print("Nothing");
    ASSERT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(PdfPageLines(pdf, 1), QStringList({"Nothing", "Target Fluorochrome Note"}));
}

} // namespace
