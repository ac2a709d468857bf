/*
 * Connects the CD-antigen database to Qt widgets: free functions fill string grids from its cell,
 * marker and link tables, and store a pointer to each table row as the object of column 0.
 * SelectCD drives TParName_Dlg. The dialog's grid is filled by GetMarkers, whose heading row moves
 * every CD down by one, so database index i sits on grid row i + 1. Execute reads the chosen row's
 * object back from the grid selection. The dialog places its bottom controls by hand, once when
 * built and again on each resize.
 */
#include "spectra/gui/cd_antigen_picker.h"

#include "common/ascii_text.h"
#include "common/error.h"
#include "common/gui/bitmap_helpers.h"
#include "common/gui/dialog_start.h"
#include "common/gui/grid_csv.h"
#include "common/gui/grid_helpers.h"
#include "common/gui/ui_services.h"
#include "common/paint/canvas.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora::spectra {

namespace {

// Both values reach exec through done(). Cancel and closing go through reject, which yields 0, so
// Execute can tell the three outcomes apart by these values.
constexpr int kResultYes = 1; // "Set"
constexpr int kResultNo = 2;  // "Unset"

// The design size of the dialog; the controls below the grid keep their distance from the
// bottom edge.
constexpr int kClientWidth = 1147;
constexpr int kClientHeight = 801;

// Called before the grid is cleared, so a grid that is too narrow is left untouched when this
// throws.
void RequireTwoColumns(const QTableWidget& grid) {
    if (grid.columnCount() < 2)
        throw lumora::Error("Argument out of range");
}

} // namespace

// Returns the folder import's own result; each message the import produces is shown in a box as it
// arrives.
bool Import(TCellCDdb& db) {
    const std::optional<QString> folder = common::Ui().ChooseFolder(
        QStringLiteral("Select Directory where CSV files are in"), common::DialogStartPath({}));
    if (!folder)
        return false;
    return db.ImportFromFolder(*folder,
                               [](const QString& text) { common::Ui().ShowMessage(text); });
}

void AddPicture(TRow& row, const QString& fname) {
    QImageReader reader(fname);
    const QImage picture = reader.read();
    // The reader's error text, appended to the message, says why decoding failed.
    if (picture.isNull())
        throw lumora::Error(
            QStringLiteral("Cannot load the picture \"%1\". %2").arg(fname, reader.errorString()));
    // The target is always 128 x 128, whatever the size of the decoded picture.
    QImage fitted = common::CreateBitmap(128, 128);
    common::DrawBitmapFitted(picture, fitted);
    row.Image = fitted;
}

void GetCellMarkers(const TCellCDdb& db, TRow* cell, QTableWidget& grid) {
    if (!cell)
        return;
    RequireTwoColumns(grid);
    common::ClearGridCells(&grid, 0, 0);
    common::TStringGridHelper g(grid);
    g.SetCells(0, 0, cell->LastName());
    g.SetObject(0, 0, cell);
    g.SetCells(1, 0, QStringLiteral("   Level   "));
    // Row 0 holds the cell's name and the level caption, and link k fills row k + 1. With no link
    // the function stops before it sets the row count or sizes the columns.
    const TIDLinkVector links = db.CellCD.GetID1(cell->ID);
    if (links.empty())
        return;
    g.SetRowCount(int(links.size()) + 1);
    for (size_t k = 0; k < links.size(); ++k) {
        // A link whose marker ID is not in the table gives an empty name and a null object, but
        // the row still shows its level.
        TRow* cd = db.CDs.GetRowByID(links[k].ID2);
        const int r = int(k) + 1;
        g.SetCells(0, r, cd ? cd->NickName() : QString());
        g.SetObject(0, r, cd);
        g.SetCells(1, r, LevelText(links[k].Level));
    }
    common::AutoSizeGridColumns(grid, 0, 0);
}

void GetMarkerCells(const TCellCDdb& db, TRow* marker, QTableWidget& grid) {
    if (!marker)
        return;
    RequireTwoColumns(grid);
    common::ClearGridCells(&grid, 0, 0);
    common::TStringGridHelper g(grid);
    g.SetCells(0, 0, marker->NickName());
    g.SetObject(0, 0, marker);
    g.SetCells(1, 0, QStringLiteral("  Level  "));
    // Mirrors GetCellMarkers: the links are looked up with the marker as second ID, and they name
    // cells.
    const TIDLinkVector links = db.CellCD.GetID2(marker->ID);
    if (links.empty())
        return;
    g.SetRowCount(int(links.size()) + 1);
    for (size_t k = 0; k < links.size(); ++k) {
        TRow* cell = db.Cells.GetRowByID(links[k].ID1);
        const int r = int(k) + 1;
        g.SetCells(0, r, cell ? cell->NickName() : QString());
        g.SetObject(0, r, cell);
        g.SetCells(1, r, LevelText(links[k].Level));
    }
    common::AutoSizeGridColumns(grid, 0, 0);
}

void GetCells(const TCellCDdb& db, QTableWidget& grid) {
    common::TStringGridHelper g(grid);
    // No heading row here: grid row r holds cell r. Column 0 carries the row object and the row
    // number, and columns 1 and 2 hold the cell's first two items.
    g.SetRowCount(db.Cells.Count());
    g.SetStringColCount(3);
    for (int r = 0; r < db.Cells.Count(); ++r) {
        TRow& cell = db.Cells.GetRows(r);
        g.SetCells(1, r, cell.GetItems(0));
        g.SetCells(2, r, cell.GetItems(1));
        g.SetObject(0, r, &cell);
    }
    common::NumberGridRows(grid);
    common::AutoSizeGridColumns(grid, 0, 0);
}

void GetMarkers(const TCellCDdb& db, QTableWidget& grid) {
    // An empty table only clears the grid, so no heading row is written either.
    if (db.CDs.Count() == 0) {
        common::ClearGridCells(&grid, 0, 0);
        return;
    }
    common::TStringGridHelper g(grid);
    g.SetRowCount(db.CDs.Count() + 1);
    // Column 0 numbers the rows and the five headings take columns 1 to 5, so at least 6 columns
    // are needed; a table whose longest row has 7 items gets 8.
    g.SetStringColCount(std::max(db.CDs.MaxColCount() + 1, 6));
    const char* const headings[] = {"Molecule (CD Number)", "NCBI Name", "NCBI Other Names",
                                    "WORKSHOP", "Year"};
    for (int c = 0; c < 5; ++c)
        g.SetCells(c + 1, 0, QString::fromLatin1(headings[c]));
    // Grid row r shows CD r - 1 because of the heading row, and item j goes to column j + 1.
    for (int r = 1; r <= db.CDs.Count(); ++r) {
        TRow& cd = db.CDs.GetRows(r - 1);
        for (int j = 0; j < cd.Count(); ++j)
            g.SetCells(j + 1, r, cd.GetItems(j));
        g.SetObject(0, r, &cd);
    }
    common::NumberGridRows(grid);
    common::AutoSizeGridColumns(grid, 0, 0);
}

bool SelectCD(const TCellCDdb& db, const QString& oldname, int32_t& cdid, QString& suffix,
              bool& isEnabled) {
    TParName_Dlg dialog;
    GetMarkers(db, *dialog.MarkerGrid);
    // A known ID keeps the caller's enabled flag. Otherwise the start falls back to the closest
    // name and the box is checked.
    int start = db.CDs.IndexOfID(cdid);
    if (start >= 0) {
        dialog.EnabledBox->setChecked(isEnabled);
    } else {
        start = db.CDs.GetClosestInd(oldname);
        dialog.EnabledBox->setChecked(true);
    }
    TRow* row = nullptr;
    // The +1 skips the heading row, so CD index 3 starts on grid row 4. With no match at all (-1),
    // the first CD row is selected.
    const bool result =
        dialog.Execute(oldname, start == -1 ? 1 : start + 1, row, suffix, isEnabled);
    // After Set with no selected row, or after Unset, row is null and cdid becomes 0. On Cancel,
    // cdid keeps its value.
    if (result)
        cdid = row ? row->ID : 0;
    return result;
}

// ---------------------------------------------------------------- TParName_Dlg

TParName_Dlg::TParName_Dlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("CD Table"));
    resize(kClientWidth, kClientHeight);

    RowNumberLabel = new QLabel(this);
    RowNumberLabel->setObjectName(QStringLiteral("RowNumberLabel"));
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    EnabledBox = new QCheckBox(QStringLiteral("Enabled"), this);
    EnabledBox->setObjectName(QStringLiteral("EnabledBox"));
    EnabledBox->setChecked(true);
    SetButton = new QPushButton(QStringLiteral("Set"), this);
    SetButton->setObjectName(QStringLiteral("SetButton"));
    UnsetButton = new QPushButton(QStringLiteral("Unset"), this);
    UnsetButton->setObjectName(QStringLiteral("UnsetButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    GridPanel = new QWidget(this);
    GridPanel->setObjectName(QStringLiteral("GridPanel"));
    MarkerGrid = new QTableWidget(GridPanel);
    MarkerGrid->setObjectName(QStringLiteral("MarkerGrid"));
    // The grid is read-only. Both headers are hidden because the filler functions write their own
    // heading row and row numbers.
    MarkerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MarkerGrid->horizontalHeader()->hide();
    MarkerGrid->verticalHeader()->hide();
    auto* panelLayout = new QVBoxLayout(GridPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(MarkerGrid);

    // Set and Unset end exec with their own result codes rather than accept.
    connect(SetButton, &QPushButton::clicked, this, [this] { done(kResultYes); });
    connect(UnsetButton, &QPushButton::clicked, this, [this] { done(kResultNo); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Lays out the bottom row once for the initial size; resizeEvent repeats this on every later
    // size change.
    PlaceBottomRow();
}

void TParName_Dlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceBottomRow();
}

void TParName_Dlg::PlaceBottomRow() {
    // Offsets from the bottom edge as in the design size.
    const int dy = height() - kClientHeight;
    GridPanel->setGeometry(0, 0, width(), 760 + dy);
    // At least as wide as its caption in the font in use.
    EnabledBox->setGeometry(8, 772 + dy, std::max(57, EnabledBox->sizeHint().width()), 17);
    SetButton->setGeometry(88, 768 + dy, 75, 25);
    UnsetButton->setGeometry(184, 768 + dy, 75, 25);
    CancelButton->setGeometry(272, 768 + dy, 75, 25);
    RowNumberLabel->adjustSize();
    RowNumberLabel->move(408, 773 + dy);
    // Keeps the x that ShowRowNumber gave the edit, and uses 472 only while the edit still sits at
    // x 0.
    NameEdit->setGeometry(NameEdit->x() > 0 ? NameEdit->x() : 472, 770 + dy, 121, 21);
}

void TParName_Dlg::ShowRowNumber(int /*acol*/, int arow) {
    // A row outside the grid has no item, which leaves the label empty.
    const QTableWidgetItem* item = MarkerGrid->item(arow, 0);
    RowNumberLabel->setText(item ? item->text() : QString());
    RowNumberLabel->adjustSize();
    // The edit moves to 16 pixels past the label's right edge, so a longer label pushes it to the
    // right.
    NameEdit->move(RowNumberLabel->geometry().right() + 1 + 16, NameEdit->y());
}

bool TParName_Dlg::Execute(const QString& oldname, int oldrow, TRow*& row, QString& newName,
                           bool& isEnabled) {
    NameEdit->setText(oldname);
    // The start row is selected before exec, so pressing Set without a click returns that row.
    common::TStringGridHelper(*MarkerGrid).SetSelection(QRect(0, oldrow, 1, 1));
    ShowRowNumber(0, oldrow);
    const int result = exec();
    if (result == kResultYes) {
        isEnabled = EnabledBox->isChecked();
        common::TStringGridHelper g(*MarkerGrid);
        const int selected = g.Row();
        // A negative or too-large selection leaves row null and newName unchanged, yet Set still
        // counts as true.
        if (selected >= 0 && selected < MarkerGrid->rowCount()) {
            row = g.GetObjectAs<TRow>(0, selected);
            newName = common::TrimControl(NameEdit->text());
        } else {
            row = nullptr;
        }
        return true;
    }
    if (result == kResultNo) {
        row = nullptr;
        return true;
    }
    return false;
}

} // namespace lumora::spectra
