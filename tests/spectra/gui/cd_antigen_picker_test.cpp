/*
 * These tests cover the CD-antigen picker functions: grids filled from a TCellCDdb, import from a
 * chosen folder, pictures fitted to a fixed size, and marker selection in the modal TParName_Dlg.
 * Each test installs a RecordingUiServices in SetUp, which records every UI call and answers with
 * queued replies; TearDown puts the previous services back. Sample builds a small database with
 * two cells, three markers and four links. The dialog tests register a handler through WhenModal
 * before calling SelectCD, because SelectCD blocks until the dialog is closed.
 */
#include "spectra/gui/cd_antigen_picker.h"

#include "common/error.h"
#include "common/gui/grid_helpers.h"
#include "common/gui/ui_services.h"
#include "gtest_qt.h"
#include "support/when_modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::spectra;
using lumora::common::RecordingUiServices;
using lumora::common::TStringGridHelper;

namespace {

// The third AddLink argument is a level code that the grids show as text: 3 as "++", 4 as "+++"
// and 6 as "-/++". CD45's sixth field "extra" reaches column 6 of the markers grid.
TCellCDdb Sample() {
    TCellCDdb db;
    db.Cells.Add("T cell,T lymphocyte", true);             // ID 1
    db.Cells.Add("B cell", true);                          // ID 2
    db.CDs.Add("CD3,CD3E,\"T3E, TCRE\",HLDA1,1982", true); // ID 1
    db.CDs.Add("CD19,CD19,B4,HLDA3,1986", true);           // ID 2
    db.CDs.Add("CD45,PTPRC,LCA,HLDA3,1986,extra", true);   // ID 3
    db.CellCD.AddLink(1, 1, 3);
    db.CellCD.AddLink(1, 3, 4);
    db.CellCD.AddLink(2, 2, 4);
    db.CellCD.AddLink(2, 3, 6);
    return db;
}

// Takes the column first, then the row; the const_cast is there only because the helper takes a
// non-const grid.
QString Cell(const QTableWidget& grid, int col, int row) {
    return TStringGridHelper(const_cast<QTableWidget&>(grid)).Cells(col, row);
}

// Answers the modal dialog that the next call opens: act runs on it once it shows.
void WhenDialogShows(std::function<void(TParName_Dlg&)> act) {
    // The handler runs on the next modal widget shown and fails the test if that widget is not a
    // TParName_Dlg.
    support::WhenModal([act](QWidget* w) {
        auto* dialog = qobject_cast<TParName_Dlg*>(w);
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

class CdAntigenPicker : public ::testing::Test {
protected:
    void SetUp() override {
        // ui_ stays a non-owning pointer because ownership moves into the services slot; previous_
        // keeps the old services for TearDown.
        auto services = std::make_unique<RecordingUiServices>();
        ui_ = services.get();
        previous_ = common::SetUiServices(std::move(services));
    }
    void TearDown() override { common::SetUiServices(std::move(previous_)); }
    RecordingUiServices* ui_ = nullptr;
    std::unique_ptr<common::UiServices> previous_;
};

} // namespace

TEST_F(CdAntigenPicker, MarkersGrid) {
    TCellCDdb db = Sample();
    QTableWidget grid;
    GetMarkers(db, grid);
    // Row 0 is a header row and rows 1 to 3 hold the markers; column 0 numbers every row from 1,
    // the header included.
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.columnCount(), 7); // six items + the number column
    EXPECT_EQ(Cell(grid, 0, 0), "1");
    EXPECT_EQ(Cell(grid, 1, 0), "Molecule (CD Number)");
    EXPECT_EQ(Cell(grid, 5, 0), "Year");
    EXPECT_EQ(Cell(grid, 0, 1), "2");
    EXPECT_EQ(Cell(grid, 3, 1), "T3E, TCRE");
    EXPECT_EQ(Cell(grid, 6, 3), "extra");
    TStringGridHelper g(grid);
    EXPECT_EQ(g.GetObject(0, 0), nullptr);
    // Each marker row carries a pointer to its record; grid row 2 points at the second CD record,
    // CD19.
    EXPECT_EQ(g.GetObject(0, 2), &db.CDs.GetRows(1));

    // Refilling the same grid from an empty database clears the old texts and row pointers.
    TCellCDdb empty;
    GetMarkers(empty, grid);
    EXPECT_EQ(Cell(grid, 1, 1), "");
    EXPECT_EQ(g.GetObject(0, 2), nullptr);
}

TEST_F(CdAntigenPicker, CellAndMarkerGrids) {
    TCellCDdb db = Sample();
    QTableWidget grid(1, 2);
    // The grid grows from 1 row to 3: a header with the cell's second name, then one row per
    // linked marker.
    GetCellMarkers(db, &db.Cells.GetRows(0), grid);
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(Cell(grid, 0, 0), "T lymphocyte");
    EXPECT_EQ(Cell(grid, 1, 0), "   Level   ");
    EXPECT_EQ(Cell(grid, 0, 1), "CD3");
    EXPECT_EQ(Cell(grid, 1, 1), "++");
    EXPECT_EQ(Cell(grid, 1, 2), "+++");
    EXPECT_EQ(TStringGridHelper(grid).GetObject(0, 2), &db.CDs.GetRows(2));

    GetMarkerCells(db, &db.CDs.GetRows(2), grid);
    EXPECT_EQ(Cell(grid, 0, 0), "CD45");
    EXPECT_EQ(Cell(grid, 1, 0), "  Level  ");
    EXPECT_EQ(Cell(grid, 0, 2), "B cell");
    EXPECT_EQ(Cell(grid, 1, 2), "-/++");

    // A null cell leaves the grid exactly as it was.
    GetCellMarkers(db, nullptr, grid); // nothing
    EXPECT_EQ(Cell(grid, 0, 0), "CD45");
    // The grid needs a level column, so a one-column grid raises an Error.
    QTableWidget narrow(3, 1);
    EXPECT_THROW(GetCellMarkers(db, &db.Cells.GetRows(0), narrow), lumora::Error);

    GetCells(db, grid);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(Cell(grid, 0, 1), "2");
    EXPECT_EQ(Cell(grid, 1, 0), "T cell");
    EXPECT_EQ(Cell(grid, 2, 0), "T lymphocyte");
    EXPECT_EQ(TStringGridHelper(grid).GetObject(0, 1), &db.Cells.GetRows(1));
}

TEST_F(CdAntigenPicker, ImportAsksForTheFolder) {
    TCellCDdb db = Sample();
    // An empty optional answers the folder chooser as cancelled: Import returns false and the
    // database keeps its two cells.
    ui_->QueueAnswer(std::optional<QString>()); // cancelled
    EXPECT_FALSE(Import(db));
    ASSERT_EQ(ui_->Calls().size(), 1u);
    EXPECT_EQ(ui_->Calls()[0].name, "ChooseFolder");
    EXPECT_EQ(ui_->Calls()[0].args.value(0), "Select Directory where CSV files are in");
    EXPECT_EQ(db.Cells.Count(), 2);

    ui_->QueueAnswer(
        std::optional<QString>(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tools/cddb"));
    EXPECT_TRUE(Import(db));
    EXPECT_GT(db.Cells.Count(), 2);
    // Two recorded calls are the two folder prompts, so a successful import shows no message.
    EXPECT_EQ(ui_->Calls().size(), 2u); // no message box
}

TEST_F(CdAntigenPicker, PictureIsFittedInto128Pixels) {
    QTemporaryDir dir;
    // A 40x20 picture fitted into 128x128 keeps its 2:1 shape, so it fills a red band across the
    // middle with white above and below; pixel (64, 5) lies in the white.
    QImage wide(40, 20, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
    TRow row;
    AddPicture(row, dir.filePath("wide.png"));
    ASSERT_EQ(row.Image.size(), QSize(128, 128));
    EXPECT_EQ(QColor(row.Image.pixel(64, 64)), QColor(Qt::red));
    EXPECT_EQ(QColor(row.Image.pixel(64, 5)), QColor(Qt::white));
    EXPECT_THROW(AddPicture(row, dir.filePath("missing.png")), lumora::Error);
}

TEST_F(CdAntigenPicker, SetTakesTheSelectedRow) {
    const TCellCDdb db = Sample();
    // ID 2 is CD19, which sits in grid row 2 because row 0 is the header.
    int32_t cdid = 2;
    QString suffix = "old";
    bool enabled = false;
    WhenDialogShows([](TParName_Dlg& d) {
        EXPECT_EQ(d.windowTitle(), "CD Table");
        EXPECT_EQ(d.MarkerGrid->currentRow(), 2); // CD19, the start marker
        EXPECT_EQ(d.RowNumberLabel->text(), "3");
        EXPECT_FALSE(d.EnabledBox->isChecked()); // taken from isEnabled
        EXPECT_EQ(d.NameEdit->text(), "CD19 PE");
        // The name field starts 16 pixels to the right of the row number label.
        EXPECT_EQ(d.NameEdit->x(), d.RowNumberLabel->geometry().right() + 1 + 16);
        d.MarkerGrid->setCurrentCell(3, 0);
        d.NameEdit->setText("  CD45 BV421 ");
        d.EnabledBox->setChecked(true);
        d.SetButton->click();
    });
    // Set returns true and writes back the ID of the chosen row (CD45, ID 3), the trimmed name and
    // the checkbox state.
    EXPECT_TRUE(SelectCD(db, "CD19 PE", cdid, suffix, enabled));
    EXPECT_EQ(cdid, 3);
    EXPECT_EQ(suffix, "CD45 BV421");
    EXPECT_TRUE(enabled);
}

TEST_F(CdAntigenPicker, UnsetCancelAndTheStartRow) {
    const TCellCDdb db = Sample();
    int32_t cdid = 99; // names no row: the closest name decides
    QString suffix = "keep";
    bool enabled = false;
    WhenDialogShows([](TParName_Dlg& d) {
        EXPECT_EQ(d.MarkerGrid->currentRow(), 3); // "anti-CD45" is closest to CD45
        EXPECT_TRUE(d.EnabledBox->isChecked());
        // Unset sets the ID to 0 and enabled to false but keeps the suffix.
        d.UnsetButton->click();
    });
    EXPECT_TRUE(SelectCD(db, "anti-CD45", cdid, suffix, enabled));
    EXPECT_EQ(cdid, 0);
    EXPECT_EQ(suffix, "keep");
    EXPECT_FALSE(enabled);

    cdid = 99;
    WhenDialogShows([](TParName_Dlg& d) {
        EXPECT_EQ(d.MarkerGrid->currentRow(), 1); // nothing close: the first marker
        d.CancelButton->click();
    });
    // Cancel returns false and leaves every output as it was.
    EXPECT_FALSE(SelectCD(db, "xy", cdid, suffix, enabled));
    EXPECT_EQ(cdid, 99);
}

TEST_F(CdAntigenPicker, DialogPicture) {
    const TCellCDdb db = Sample();
    TParName_Dlg dialog;
    GetMarkers(db, *dialog.MarkerGrid);
    dialog.MarkerGrid->setCurrentCell(2, 0);
    dialog.ShowRowNumber(0, 2);
    dialog.NameEdit->setText("CD19 FITC");
    dialog.resize(700, 300);
    const QImage picture = dialog.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(700, 300) * dialog.devicePixelRatioF());
    // The buttons keep their distance from the bottom edge.
    EXPECT_EQ(dialog.SetButton->y(), 300 - (801 - 768));
    // Set LUMORA_SAVE_PICTURES to keep the picture for viewing.
    if (qEnvironmentVariableIsSet("LUMORA_SAVE_PICTURES"))
        picture.save(QDir::temp().filePath("cd_picker.png"));
}
