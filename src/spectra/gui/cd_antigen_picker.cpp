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

constexpr int kResultYes = 1; // "Set"
constexpr int kResultNo = 2;  // "Unset"

// The design size of the dialog; the controls below the grid keep their distance from the
// bottom edge.
constexpr int kClientWidth = 1147;
constexpr int kClientHeight = 801;

void RequireTwoColumns(const QTableWidget& grid) {
    if (grid.columnCount() < 2)
        throw lumora::Error("Argument out of range");
}

} // namespace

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
    if (picture.isNull())
        throw lumora::Error(
            QStringLiteral("Cannot load the picture \"%1\". %2").arg(fname, reader.errorString()));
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
    const TIDLinkVector links = db.CellCD.GetID1(cell->ID);
    if (links.empty())
        return;
    g.SetRowCount(int(links.size()) + 1);
    for (size_t k = 0; k < links.size(); ++k) {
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
    if (db.CDs.Count() == 0) {
        common::ClearGridCells(&grid, 0, 0);
        return;
    }
    common::TStringGridHelper g(grid);
    g.SetRowCount(db.CDs.Count() + 1);
    g.SetStringColCount(std::max(db.CDs.MaxColCount() + 1, 6));
    const char* const headings[] = {"Molecule (CD Number)", "NCBI Name", "NCBI Other Names",
                                    "WORKSHOP", "Year"};
    for (int c = 0; c < 5; ++c)
        g.SetCells(c + 1, 0, QString::fromLatin1(headings[c]));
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
    GetMarkers(db, *dialog.CDTab);
    int start = db.CDs.IndexOfID(cdid);
    if (start >= 0) {
        dialog.Enabledckbx->setChecked(isEnabled);
    } else {
        start = db.CDs.GetClosestInd(oldname);
        dialog.Enabledckbx->setChecked(true);
    }
    TRow* row = nullptr;
    const bool result =
        dialog.Execute(oldname, start == -1 ? 1 : start + 1, row, suffix, isEnabled);
    if (result)
        cdid = row ? row->ID : 0;
    return result;
}

// ---------------------------------------------------------------- TParName_Dlg

TParName_Dlg::TParName_Dlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("CD Table"));
    resize(kClientWidth, kClientHeight);

    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Enabledckbx = new QCheckBox(QStringLiteral("Enabled"), this);
    Enabledckbx->setObjectName(QStringLiteral("Enabledckbx"));
    Enabledckbx->setChecked(true);
    Setbtn = new QPushButton(QStringLiteral("Set"), this);
    Setbtn->setObjectName(QStringLiteral("Setbtn"));
    unsetbtn = new QPushButton(QStringLiteral("Unset"), this);
    unsetbtn->setObjectName(QStringLiteral("unsetbtn"));
    cancelbtn = new QPushButton(QStringLiteral("Cancel"), this);
    cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    CDTab = new QTableWidget(Panel1);
    CDTab->setObjectName(QStringLiteral("CDTab"));
    CDTab->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CDTab->horizontalHeader()->hide();
    CDTab->verticalHeader()->hide();
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(CDTab);

    connect(Setbtn, &QPushButton::clicked, this, [this] { done(kResultYes); });
    connect(unsetbtn, &QPushButton::clicked, this, [this] { done(kResultNo); });
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    PlaceBottomRow();
}

void TParName_Dlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceBottomRow();
}

void TParName_Dlg::PlaceBottomRow() {
    // Offsets from the bottom edge as in the design size.
    const int dy = height() - kClientHeight;
    Panel1->setGeometry(0, 0, width(), 760 + dy);
    // At least as wide as its caption in the font in use.
    Enabledckbx->setGeometry(8, 772 + dy, std::max(57, Enabledckbx->sizeHint().width()), 17);
    Setbtn->setGeometry(88, 768 + dy, 75, 25);
    unsetbtn->setGeometry(184, 768 + dy, 75, 25);
    cancelbtn->setGeometry(272, 768 + dy, 75, 25);
    Label1->adjustSize();
    Label1->move(408, 773 + dy);
    Edit->setGeometry(Edit->x() > 0 ? Edit->x() : 472, 770 + dy, 121, 21);
}

void TParName_Dlg::CDtabSelectCell(int /*acol*/, int arow) {
    const QTableWidgetItem* item = CDTab->item(arow, 0);
    Label1->setText(item ? item->text() : QString());
    Label1->adjustSize();
    Edit->move(Label1->geometry().right() + 1 + 16, Edit->y());
}

bool TParName_Dlg::Execute(const QString& oldname, int oldrow, TRow*& row, QString& newName,
                           bool& isEnabled) {
    Edit->setText(oldname);
    common::TStringGridHelper(*CDTab).SetSelection(QRect(0, oldrow, 1, 1));
    CDtabSelectCell(0, oldrow);
    const int result = exec();
    if (result == kResultYes) {
        isEnabled = Enabledckbx->isChecked();
        common::TStringGridHelper g(*CDTab);
        const int selected = g.Row();
        if (selected >= 0 && selected < CDTab->rowCount()) {
            row = g.GetObjectAs<TRow>(0, selected);
            newName = common::TrimControl(Edit->text());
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
