// The dye table component on its own: the model over the library (checked by Qt's model tester),
// its painting, and the gestures of the view, without a main window.
#include "app/dye_table/dye_table_model.h"
#include "app/dye_table/dye_table_view.h"
#include "app/table_library.h"
#include "common/gui/suggest_edit.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"
#include "common/rounding.h"
#include "gtest_qt.h"
#include "support/find_child.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace lumora;
using lumora::app::DyeTableModel;
using lumora::app::DyeTableView;
using lumora::app_test::kDyes;
using lumora::app_test::MakeLibrary;

namespace {

// Collects the warnings Qt's model tester reports while it lives.
class TesterWarnings {
public:
    // Swaps Handle in as the process-wide message handler and keeps the handler it replaces, which
    // the destructor puts back, so messages are captured exactly while the object lives.
    TesterWarnings() { previous_ = qInstallMessageHandler(&TesterWarnings::Handle); }
    ~TesterWarnings() { qInstallMessageHandler(previous_); }
    // A function-local static shared by every instance and kept from test to test, so a caller
    // clears it before relying on it being empty.
    static QStringList& Messages() {
        static QStringList messages;
        return messages;
    }

private:
    // Debug and info messages are dropped, while warnings, criticals and fatals are kept; the
    // model tester in Warning mode reports each failure through qWarning, so every failure lands
    // here.
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            Messages() << text;
    }
    QtMessageHandler previous_ = nullptr;
};

TEST(DyeTableModel, PassesTheModelTesterThroughEveryChange) {
    // Created before the tester so that the tester's very first checks already go to Handle; the
    // list is cleared because the static may hold messages from an earlier test.
    TesterWarnings warnings;
    TesterWarnings::Messages().clear();
    auto library = MakeLibrary(kDyes);
    DyeTableModel model;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    model.SetLibrary(library.get());
    model.Fill();
    // Each sortable column from 3 to 7 and then 2, the Dye column, so every column's fill is
    // watched by the tester at least once.
    for (int col : {3, 4, 5, 6, 7, 2}) {
        model.SetSortColumn(col);
        model.Fill();
        // Ascending() holds one direction per sortable column, indexed by column minus 2: column 3
        // flips entry 1, column 2 flips entry 0. Each direction gets its own Fill.
        model.Ascending()[size_t(col - 2)] = !model.Ascending()[size_t(col - 2)];
        model.Fill();
    }
    model.SetSortColumn(5);
    model.RefreshExColumn(405);
    model.SetChecked(2, true);
    model.SetChecked(2, false);
    model.DeleteRow(0);
    model.DeleteRow(model.rowCount() - 1);
    model.Fill();
    // Dropping the library and then showing an empty list makes the tester watch rows vanish and
    // the model stay consistent with zero rows.
    model.SetLibrary(nullptr);
    spectra::TLumoraList empty;
    model.SetLibrary(&empty);
    model.Fill();
    EXPECT_TRUE(TesterWarnings::Messages().isEmpty())
        << TesterWarnings::Messages().join('\n').toStdString();
}

TEST(DyeTableModel, RowsAreLibraryEntriesAndTheCheckStateIsTheDyesFlag) {
    auto library = MakeLibrary(kDyes);
    DyeTableModel model;
    EXPECT_EQ(model.columnCount(), 1); // only the check column before a library is shown
    EXPECT_EQ(model.rowCount(), 0);
    model.SetLibrary(library.get());
    model.Fill();
    // Row r is compared with library entry r below, so after this fill the rows follow the
    // library's own order.
    ASSERT_EQ(model.rowCount(), library->Count());
    ASSERT_EQ(model.columnCount(), 8);
    for (int r = 0; r < model.rowCount(); ++r) {
        SCOPED_TRACE(r);
        const spectra::TQZSpectrum& dye = (*library)[r];
        // Column 2 shows all synonyms of a dye joined by commas.
        EXPECT_EQ(model.data(model.index(r, 2)).toString(), dye.Synonyms().join(','));
        EXPECT_EQ(model.data(model.index(r, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_TRUE(model.data(model.index(r, 0)).toString().isEmpty()); // no "True"/"False"
        // The stored colour carries no alpha, so full opacity is OR'ed in before comparing with
        // the role's QColor.
        EXPECT_EQ(model.data(model.index(r, 1), DyeTableModel::DyeColorRole).value<QColor>(),
                  QColor::fromRgba(dye.Color() | 0xFF000000u));
        // In kDyes only the dye named "Broken" is expected to be marked unusable.
        EXPECT_EQ(model.data(model.index(r, 2), DyeTableModel::UnusableRole).toBool(),
                  dye.Dye() == "Broken");
    }
    // Checking through the model is the dye's flag, and the other way round.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // SetChecked writes the flag into the library entry and emits exactly one dataChanged.
    model.SetChecked(3, true);
    EXPECT_TRUE((*library)[3].Checked);
    EXPECT_EQ(changed.count(), 1);
    (*library)[5].Checked = true;
    // The check state is read from the library flag when asked, so the direct change above shows
    // without a Fill.
    EXPECT_EQ(model.data(model.index(5, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.CheckedCount(), 2);
    EXPECT_EQ(model.FirstCheckedIndex(), 3);
    // With two rows checked there is no sole row, so -1; once row 5 is unchecked, row 3 is the
    // only one.
    EXPECT_EQ(model.SoleCheckedIndex(), -1);
    model.SetChecked(5, false);
    EXPECT_EQ(model.SoleCheckedIndex(), 3);
    // An emptied library leaves no stale rows behind but keeps the columns.
    while (library->Count() > 0)
        model.DeleteRow(0);
    model.Fill();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 8);
}

// The reader base reads cells, headers, names and row numbers through Model(), which here returns
// the view's model.
class DyeTableTest : public ::testing::Test, public app_test::DyeTableReader {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The temp home must be valid before the program folders are set up, because the view
        // stores its sort directions in the default ini under them.
        common::InitProgramFolders("/opt/apps/lumora");
    }
    void TearDown() override {
        // The view goes before the folders are torn down, the reverse of the order SetUp and Show
        // create them.
        view.reset();
        common::DoneProgramFolders();
    }
    // The library is sorted by dye before it is shown, and the stored sort directions are read
    // before SetLibrary so that the first fill already uses them. The window is made active so
    // that clicks and key presses reach it.
    void Show(const std::vector<app_test::DyeDef>& defs = kDyes) {
        library = MakeLibrary(defs);
        library->SortByDye(true);
        view = std::make_unique<DyeTableView>();
        view->ReadSortOrders();
        view->resize(700, 600);
        view->show();
        QApplication::setActiveWindow(view.get());
        view->SetLibrary(library.get());
    }
    QTableView& Grid() { return support::Child<QTableView>(*view, "Grid"); }
    DyeTableModel& Model() override { return view->Model(); }
    // The check column shows "True" for a checked row, and every row is cross-checked against the
    // library flag; this only holds while table row r is library entry r.
    std::vector<int> CheckedRows() {
        std::vector<int> rows;
        for (int r = 0; r < Model().rowCount(); ++r) {
            EXPECT_EQ(Cell(0, r) == "True", (*library)[r].Checked) << r;
            if (Cell(0, r) == "True")
                rows.push_back(r);
        }
        return rows;
    }
    void Click(int row, Qt::KeyboardModifiers mods = {}, int col = 2,
               Qt::MouseButton button = Qt::LeftButton) {
        // Clicks the centre of the cell; column 2, the Dye column, is the default.
        const QRect r = Grid().visualRect(Model().index(row, col));
        QTest::mouseClick(Grid().viewport(), button, mods, r.center());
    }
    void SetChecked(std::initializer_list<int> rows) {
        // Uncheck first, so that exactly the given rows end up checked.
        view->UncheckAll();
        for (int r : rows)
            view->CheckRow(r);
    }
    // Every column as wide as its widest text (header or cell, at least 10) plus one and a half
    // digits, exactly as measuring each text whole gives.
    void ExpectMeasuredWidths(const char* when) {
        const QFontMetrics cells(Grid().font());
        const QFontMetrics header(Grid().horizontalHeader()->font());
        // Half a digit is rounded into the pad: if '0' is 8 px wide, pad is 12, and a column whose
        // widest text is 6 px must be max(10, 6) + 12 = 22 px.
        const int pad = common::Round(1.5 * cells.horizontalAdvance(QLatin1Char('0')));
        // Column 0 is skipped here; it has the fixed check width checked after the loop.
        for (int c = 1; c < Model().columnCount(); ++c) {
            // Texts are trimmed of surrounding blanks before they are measured.
            int w = header.horizontalAdvance(Header(c).trimmed());
            for (int r = 0; r < Model().rowCount(); ++r)
                w = std::max(w, cells.horizontalAdvance(Cell(c, r).trimmed()));
            EXPECT_EQ(Grid().columnWidth(c), std::max(10, w) + pad) << when << " column " << c;
        }
        EXPECT_EQ(Grid().columnWidth(0), app::kCheckColumnWidth);
    }
    // Many dyes with names of many widths.
    static std::vector<app_test::DyeDef> ManyDyes() {
        std::vector<app_test::DyeDef> defs = kDyes;
        const QStringList parts = {"W", "i", "Alexa", "Fluor", "lll", "MM", "Tandem", "AV", "To"};
        // Adds 600 dyes whose names are one to five parts, an odd k adding a space: i = 0 gives
        // "W0" with synonym "S0", i = 1 gives "AVi 1". The two numbers spread over 350 to 749 and
        // 420 to 719.
        for (int i = 0; i < 600; ++i) {
            QString name;
            for (int k = 0; k <= i % 5; ++k)
                name += parts[(i * 7 + k * 3) % parts.size()] + (k % 2 ? " " : "");
            defs.push_back({{name + QString::number(i), "S" + QString::number(i * 13)},
                            float(350 + (i * 37) % 400),
                            float(420 + (i * 53) % 300)});
        }
        return defs;
    }

    support::TempHome home{QStringLiteral("cfg")};
    support::RecordingUiScope ui;
    std::unique_ptr<spectra::TLumoraList> library;
    std::unique_ptr<DyeTableView> view;
};

TEST_F(DyeTableTest, HeaderClicksSortAndStoreTheDirection) {
    Show();
    const QRect header = Grid().horizontalHeader()->rect();
    // Clicks the middle of the header section: its viewport position plus half its width, at half
    // the header's height.
    auto clickHeader = [&](int col) {
        const int x =
            Grid().horizontalHeader()->sectionViewportPosition(col) + Grid().columnWidth(col) / 2;
        QTest::mouseClick(Grid().horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(x, header.height() / 2));
    };
    // On the first click the header gets an up arrow and the largest excitation peak comes first;
    // the second click flips to the down arrow, with the dye without a peak first.
    clickHeader(4);
    EXPECT_EQ(Model().SortColumn(), 4);
    EXPECT_EQ(Header(4), QString::fromUtf8("\u2191 Ex Peak"));
    EXPECT_EQ(Header(2), "Dye");
    EXPECT_EQ(Names().front(), "APC"); // longest excitation peak on top
    clickHeader(4);
    EXPECT_EQ(Header(4), QString::fromUtf8("\u2193 Ex Peak"));
    EXPECT_EQ(Names().front(), "Broken"); // no excitation peak at all
    EXPECT_EQ(Names()[1], "DAPI");
    // The key index is the column minus 2: column 4 stores SortOrder2, now false after the flip,
    // while SortOrder0 for the Dye column keeps true.
    EXPECT_FALSE(common::Folders().DefaultIni->ReadBool(u"Lumora", u"SortOrder2", true));
    EXPECT_TRUE(common::Folders().DefaultIni->ReadBool(u"Lumora", u"SortOrder0", false));
    // Every column sorts.
    for (int col : {3, 5, 6, 7, 2}) {
        clickHeader(col);
        EXPECT_EQ(Model().SortColumn(), col);
        EXPECT_TRUE(Header(col).startsWith(QString::fromUtf8("\u2191 ")));
    }
    EXPECT_EQ(Names().front(), "Texas Red");
}

TEST_F(DyeTableTest, ClickGestures) {
    Show();
    QSignalSpy changed(view.get(), &DyeTableView::CheckedChanged);
    // A plain click toggles one row, and each toggle emits CheckedChanged once, hence 2 after
    // check and uncheck.
    Click(3);
    EXPECT_EQ(CheckedRows(), std::vector<int>{3});
    Click(3, {}, 6); // any column toggles
    EXPECT_TRUE(CheckedRows().empty());
    EXPECT_EQ(changed.count(), 2);

    // Shift-click checks the span from the lowest to the highest of the checked rows and the
    // clicked row: {2, 9} with 5 gives 2 to 9, and {6} with 5 gives 5 and 6.
    SetChecked({2, 9});
    Click(5, Qt::ShiftModifier);
    EXPECT_EQ(CheckedRows(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    SetChecked({6});
    Click(5, Qt::ShiftModifier);
    EXPECT_EQ(CheckedRows(), (std::vector<int>{5, 6}));

    SetChecked({1, 4});
    // Ctrl-click keeps only the clicked row checked.
    Click(4, Qt::ControlModifier);
    EXPECT_EQ(CheckedRows(), std::vector<int>{4});

    QTest::mouseClick(&support::Child<QCheckBox>(*view, "Solo"), Qt::LeftButton);
    EXPECT_TRUE(support::Child<QCheckBox>(*view, "Solo").isChecked());
    // With Solo on, every click leaves only that row checked, a Shift click too; clicking row 2 a
    // second time keeps it checked rather than toggling it off.
    for (int row : {7, 2, 2}) {
        Click(row, row == 2 ? Qt::ShiftModifier : Qt::KeyboardModifiers{});
        EXPECT_EQ(CheckedRows(), std::vector<int>{row});
    }
    // Turning Solo on keeps the first checked row only.
    support::Child<QCheckBox>(*view, "Solo").setChecked(false);
    SetChecked({3, 8});
    QTest::mouseClick(&support::Child<QCheckBox>(*view, "Solo"), Qt::LeftButton);
    EXPECT_EQ(CheckedRows(), std::vector<int>{3});

    // The X of the check column's header unchecks everything.
    support::Child<QCheckBox>(*view, "Solo").setChecked(false);
    SetChecked({0, 1});
    // The click hits the middle of column 0's header section, 5 px from its top.
    QSignalSpy cleared(view.get(), &DyeTableView::AllUnchecked);
    QTest::mouseClick(Grid().horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(Grid().columnWidth(0) / 2, 5));
    EXPECT_TRUE(CheckedRows().empty());
    EXPECT_EQ(cleared.count(), 1);
}

TEST_F(DyeTableTest, CtrlClickOnTheCurrentRowKeepsItHighlighted) {
    Show();
    Click(4);
    ASSERT_EQ(CheckedRows(), std::vector<int>{4});
    const auto highlighted = [&](int row) {
        return Grid().selectionModel()->isSelected(Model().index(row, 2));
    };
    EXPECT_TRUE(highlighted(4));
    // Ctrl on the already current row must neither uncheck it nor drop its highlight.
    Click(4, Qt::ControlModifier); // the current row, Ctrl held
    EXPECT_EQ(CheckedRows(), std::vector<int>{4});
    EXPECT_TRUE(highlighted(4));
    EXPECT_EQ(Grid().currentIndex().row(), 4);
    // Ctrl on another row moves the check and the highlight together.
    Click(6, Qt::ControlModifier);
    EXPECT_EQ(CheckedRows(), std::vector<int>{6});
    EXPECT_TRUE(highlighted(6));
    EXPECT_FALSE(highlighted(4));
}

TEST_F(DyeTableTest, TheCheckCellsHint) {
    Show();
    EXPECT_EQ(Model().data(Model().index(2, 0), Qt::ToolTipRole).toString(),
              "Click To Toggle Selection");
    // Cells outside the check column give no tooltip at all, an invalid variant rather than an
    // empty string.
    EXPECT_FALSE(Model().data(Model().index(2, 2), Qt::ToolTipRole).isValid());
    // The view shows it over a check cell.
    const QRect check = Grid().visualRect(Model().index(2, 0));
    // A tooltip event is built with the local and the global point and sent straight to the
    // viewport, so no hover delay is needed.
    QHelpEvent overCheck(QEvent::ToolTip, check.center(),
                         Grid().viewport()->mapToGlobal(check.center()));
    QApplication::sendEvent(Grid().viewport(), &overCheck);
    EXPECT_EQ(QToolTip::text(), "Click To Toggle Selection");
    // Hidden so that the tooltip does not show in later tests.
    QToolTip::hideText();
}

TEST_F(DyeTableTest, TypingInTheTableSearchesInTheFindBox) {
    Show();
    Grid().setFocus();
    // The key press in the grid moves focus to the Find box and starts the search there.
    QTest::keyClick(&Grid(), Qt::Key_A);
    EXPECT_EQ(support::Child<lumora::common::TSuggestEdit>(*view, "Find").text(), "a");
    EXPECT_TRUE(support::Child<lumora::common::TSuggestEdit>(*view, "Find").hasFocus());
    QTest::keyClick(&support::Child<lumora::common::TSuggestEdit>(*view, "Find"), Qt::Key_F);
    EXPECT_EQ(support::Child<lumora::common::TSuggestEdit>(*view, "Find").text(), "af");
    EXPECT_EQ(support::Child<lumora::common::TSuggestEdit>(*view, "Find").Suggestions(),
              QStringList{"Alexa Fluor 488,AF488"});
    EXPECT_TRUE(support::Child<lumora::common::TSuggestEdit>(*view, "Find").DroppedDown());
    // Down picks the one suggestion and Return confirms it; that dye's row becomes the only
    // checked row and the current one, and focus returns to the grid.
    QTest::keyClick(&support::Child<lumora::common::TSuggestEdit>(*view, "Find"), Qt::Key_Down);
    QTest::keyClick(&support::Child<lumora::common::TSuggestEdit>(*view, "Find"), Qt::Key_Return);
    const int row = RowOf("Alexa Fluor 488");
    EXPECT_EQ(CheckedRows(), std::vector<int>{row});
    EXPECT_EQ(Grid().currentIndex().row(), row);
    EXPECT_TRUE(Grid().hasFocus());
    // Case and locale lower-casing: upper-case text finds the same.
    EXPECT_EQ(view->FindSuggestions("FLUO"),
              QStringList({"FITC,Fluorescein", "Alexa Fluor 488,AF488"}));
    // An empty query gives no suggestions.
    EXPECT_TRUE(view->FindSuggestions("").isEmpty());
}

TEST_F(DyeTableTest, PaintedCells) {
    Show();
    // The grab includes the frame and headers, so cell rectangles are shifted by the viewport's
    // origin within the grid.
    const QImage image = Grid().grab().toImage();
    const QPoint origin = Grid().viewport()->mapTo(&Grid(), QPoint(0, 0));
    auto pixel = [&](int col, int row, int dx, int dy) {
        const QRect r = Grid().visualRect(Model().index(row, col));
        return image.pixelColor(origin + QPoint(r.left() + dx, r.top() + dy));
    };
    const int pe = RowOf("PE");
    const QColor dyeColor = QColor::fromRgba((*library)[pe].Color() | 0xFF000000u);
    // Column 1 is filled with the dye's colour, made opaque.
    EXPECT_EQ(pixel(1, pe, 2, 2), dyeColor);
    const int broken = RowOf("Broken");
    // The unusable dye's Dye cell is red up to 3 px from its right edge; a usable dye's is not.
    EXPECT_EQ(pixel(2, broken, Grid().columnWidth(2) - 3, 2), QColor(255, 0, 0));
    EXPECT_NE(pixel(2, pe, Grid().columnWidth(2) - 3, 2), QColor(255, 0, 0));
    // White text on the red cell.
    bool white = false;
    const QRect br = Grid().visualRect(Model().index(broken, 2));
    // Searches the cell's left 40 px, keeping 2 px from its top and bottom, for one light pixel of
    // the text.
    for (int x = 2; x < 40 && !white; ++x)
        for (int y = 2; y < br.height() - 2 && !white; ++y)
            white = pixel(2, broken, x, y).lightness() > 200;
    EXPECT_TRUE(white);
    // The X mark across the check column's header: its centre is dark.
    QHeaderView* h = Grid().horizontalHeader();
    const QImage head = h->grab().toImage();
    const QPoint c(Grid().columnWidth(0) / 2, h->height() / 2);
    EXPECT_LT(head.pixelColor(c).lightness(), 100);
    // The corner of the same section stays light, so only the mark is dark.
    EXPECT_GT(head.pixelColor(QPoint(2, 2)).lightness(), 150);
    // A checked row's box differs from an unchecked one.
    const QImage before = Grid().grab().toImage();
    view->CheckRow(pe);
    const QImage after = Grid().grab().toImage();
    const QRect box = Grid().visualRect(Model().index(pe, 0)).translated(origin);
    EXPECT_NE(before.copy(box), after.copy(box));
}

TEST_F(DyeTableTest, CheckListFile) {
    Show();
    QSignalSpy changed(view.get(), &DyeTableView::CheckedChanged);
    const QString file = home.path() + "/list.csv";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Lines end in CR LF. "F.I.T.C." checks the FITC row, while "NoSuchDye" matches no dye.
    f.write("F.I.T.C.\r\nNoSuchDye\r\n");
    f.close();
    support::Child<QCheckBox>(*view, "Solo").setChecked(true);
    // The queued answer feeds the first recorded call, the file choice; the second call is the
    // message naming each unmatched line.
    ui->QueueAnswer(std::optional<QString>(file));
    QTest::mouseClick(view->findChild<QWidget*>("CheckList"), Qt::LeftButton);
    EXPECT_EQ(CheckedRows(), std::vector<int>{RowOf("FITC")});
    // Loading the list turns Solo off, which lets the list check several rows.
    EXPECT_FALSE(support::Child<QCheckBox>(*view, "Solo").isChecked());
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_EQ(ui->Calls()[1].name, "ShowMessage");
    EXPECT_EQ(ui->Calls()[1].args.front(), "Wanted NoSuchDye\n");
    // A file that cannot be read: the plot is still refreshed, then the error is shown.
    ui->ClearCalls();
    // The missing file must still emit CheckedChanged once, and it leaves no row checked.
    ui->QueueAnswer(std::optional<QString>(home.path() + "/missing.csv"));
    const int before = changed.count();
    QTest::mouseClick(view->findChild<QWidget*>("CheckList"), Qt::LeftButton);
    EXPECT_EQ(changed.count(), before + 1);
    ASSERT_EQ(ui->Calls().size(), 2u);
    EXPECT_TRUE(ui->Calls()[1].args.front().startsWith("Cannot open file"));
    EXPECT_TRUE(CheckedRows().empty());
}

TEST_F(DyeTableTest, DeleteDyeFromTheRowMenu) {
    Show({{{"PE"}, 565, 578}, {{"APC"}, 650, 660}});
    QSignalSpy changed(view.get(), &DyeTableView::LibraryChanged);
    // A right click records the row and opens the row menu; the menu is closed and DeleteDyeClick
    // is called directly.
    Click(0, {}, 2, Qt::RightButton);
    EXPECT_EQ(view->RightClickRow(), 0);
    EXPECT_TRUE(support::Child<QMenu>(*view, "RowMenu").isVisible());
    support::Child<QMenu>(*view, "RowMenu").close();
    // No keeps both rows and emits no LibraryChanged.
    ui->QueueAnswer(common::DialogAnswer::No);
    view->DeleteDyeClick();
    EXPECT_EQ(Model().rowCount(), 2);
    EXPECT_EQ(ui->Calls().back().args.front(), "Do you really want to delete PE?");
    EXPECT_EQ(changed.count(), 0);
    // Yes removes the dye from the library and the table and emits LibraryChanged once.
    ui->QueueAnswer(common::DialogAnswer::Yes);
    view->DeleteDyeClick();
    EXPECT_EQ(Names(), QStringList{"APC"});
    EXPECT_EQ(library->Count(), 1);
    EXPECT_EQ(changed.count(), 1);
    Click(0, {}, 2, Qt::RightButton);
    support::Child<QMenu>(*view, "RowMenu").close();
    ui->QueueAnswer(common::DialogAnswer::Yes);
    view->DeleteDyeClick();
    EXPECT_EQ(Model().rowCount(), 0); // no stale rows
    // The grid's own model must agree, so no deleted row stays shown.
    EXPECT_EQ(Grid().model()->rowCount(), 0);
}

} // namespace

// Every column is as wide as its widest text (header or cell, at least 10) plus one and a half
// digits, exactly as measuring each text whole gives: after the fill and after header clicks,
// also for names of many widths where only a few texts are measured whole.
TEST_F(DyeTableTest, ColumnsFitTheirWidestTextAsMeasuringEveryTextGives) {
    Show(ManyDyes());
    ExpectMeasuredWidths("fill");
    // Column 4 is clicked twice, so both of its directions are measured, then column 7 and the Dye
    // column.
    for (int col : {4, 4, 7, 2}) {
        view->HeaderClick(col);
        ExpectMeasuredWidths("sort");
    }
    // A dye more: the next fill measures again.
    library->Add(std::make_unique<spectra::TQZSpectrum>(
        support::GaussianBand(400, 500, 450, 15), support::GaussianBand(460, 560, 500, 15),
        QStringLiteral("A much longer dye name than any other in this library")));
    view->Fill();
    ExpectMeasuredWidths("refill");
}

// A fill after new check marks keeps the widths measured last, unless the excitation column
// shows another cursor wavelength since: then its texts are measured again.
TEST_F(DyeTableTest, AFillAfterChecksKeepsTheWidthsOrMeasuresTheNewCursorColumn) {
    Show(ManyDyes());
    view->HeaderClick(5);
    ExpectMeasuredWidths("fill");
    // Row 300 lies among the 600 added dyes.
    SetChecked({1, 7, 300});
    view->FillAfterChecks();
    EXPECT_EQ(CheckedRows().size(), 3u);
    ExpectMeasuredWidths("checks");
    // At 300 nm every excitation is 0; at the peaks of many dyes, "100" and the like.
    view->RefreshExColumn(300);
    view->Fill();
    ExpectMeasuredWidths("cursor at 300 nm");
    // The cursor moves with no Fill in between, so the next FillAfterChecks must notice the change
    // and measure the excitation column again.
    view->RefreshExColumn(495);
    SetChecked({2});
    view->FillAfterChecks();
    ExpectMeasuredWidths("checks after the cursor moved");
}
