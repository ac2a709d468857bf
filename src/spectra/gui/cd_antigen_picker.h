#pragma once
// The CD-antigen database on screen: its import from a chosen folder, string grids filled with
// its cells, markers and levels, and the modal picker of a CD marker. Main thread only.
#include "spectra/cd_antigens/cd_antigen_database.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace lumora::spectra {

// Asks for the folder that holds the three CSV files and rebuilds the database from them;
// messages of the import appear in message boxes. False when the user cancels or nothing was
// imported.
bool Import(TCellCDdb& db);

// Decodes the picture file and gives the row a 128 x 128 copy of it, scaled to fit on white.
// Raises lumora::Error when the file is no readable picture.
void AddPicture(TRow& row, const QString& fname);

// The grid fillers; cell objects are the table rows (TStringGridHelper::GetObject).
// The CD markers of one cell with their levels; nothing for no cell. The grid needs at least
// two columns ("Argument out of range" otherwise).
void GetCellMarkers(const TCellCDdb& db, TRow* cell, QTableWidget& grid);
// The cells of one marker with their levels; nothing for no marker.
void GetMarkerCells(const TCellCDdb& db, TRow* marker, QTableWidget& grid);
// Every cell: number, name, second name.
void GetCells(const TCellCDdb& db, QTableWidget& grid);
// Every CD with its names under a heading row; column 0 numbers the rows.
void GetMarkers(const TCellCDdb& db, QTableWidget& grid);

// Lets the user pick a CD marker of the database, starting at the marker with ID cdid (or the
// one whose names come closest to oldname). True when the user set or unset the marker: cdid
// is then the chosen marker's ID, 0 for none; suffix takes the edited text on "Set".
bool SelectCD(const TCellCDdb& db, const QString& oldname, int32_t& cdid, QString& suffix,
              bool& isEnabled);

// The picker dialog: the CD table in a grid, the row number and an edit line below it, an
// "Enabled" check box and the Set, Unset and Cancel buttons.
class TParName_Dlg : public QDialog {
    Q_OBJECT
public:
    explicit TParName_Dlg(QWidget* parent = nullptr);

    // Shows the dialog modally with oldname in the edit line and grid row oldrow selected.
    // "Set": true, row = the object of the selected row (none when no row is selected, then
    // newName stays) and newName = the trimmed edit text, isEnabled = the check box. "Unset":
    // true, row = none. "Cancel" or closing: false, nothing changed.
    bool Execute(const QString& oldname, int oldrow, TRow*& row, QString& newName, bool& isEnabled);
    // Shows the number of grid row arow beside the edit line.
    void ShowRowNumber(int acol, int arow);

    QTableWidget* MarkerGrid = nullptr;
    QLabel* RowNumberLabel = nullptr;
    QLineEdit* NameEdit = nullptr;
    QCheckBox* EnabledBox = nullptr;
    QPushButton* SetButton = nullptr;
    QPushButton* UnsetButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QWidget* GridPanel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceBottomRow();
};

} // namespace lumora::spectra
