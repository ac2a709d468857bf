#pragma once
// The panel editor: the window in which the user plans a staining panel. One table row per
// stain (sample kind, target, fluorochrome, the dye's peaks, the best of the checked lasers and
// the tube's file name), an instrument with its lasers beside it, and the panel exported to and
// imported from the panel CSV file and printed. Typing a target or a fluorochrome offers CD
// antigens or dyes. Modeless; created once and shown again on demand.
#include "spectra/cd_antigens/cd_antigen_database.h"
#include "spectra/dyes/dye_library.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTableView;

namespace lumora::spectra {
class TDevices;
class TDeviceInfo;
} // namespace lumora::spectra

namespace lumora::common {
class TSuggestEdit;
} // namespace lumora::common

namespace lumora::app {

class TPanelModel;
class TPanelCellDelegate;

class TPanelEdit : public QWidget {
    Q_OBJECT
public:
    // devices: the installed instrument list the main window also uses (not owned; null for
    // none); the laser check marks here are its lasers' Checked flags. dyeLibraryFile: the
    // default library, copied once now when the file exists; cdDatabaseFile: the CD-antigen
    // database, read now when it exists.
    TPanelEdit(spectra::TDevices* devices, const QString& dyeLibraryFile,
               const QString& cdDatabaseFile, QWidget* parent = nullptr);
    // The program's window: the installed instruments, the default library file and CDDB.dat of
    // the CD-antigen folder.
    explicit TPanelEdit(QWidget* parent = nullptr);
    ~TPanelEdit() override;

    static constexpr int kStartRows = 20;
    static inline const QString kPrintTitle = QStringLiteral("Strategic Plan");

    // --- computed columns ---
    void UpdateExEm();
    void UpdateLaserColumn();
    void UpdateFileNames();
    QString BestLaserText(int dyeIndex) const;
    // The wavelengths of the checked lasers of the chosen instrument, in list order.
    std::vector<double> CheckedLaserWavelengths() const;
    // A filled row holds text in at least one cell.
    bool IsFilledRow(int row) const;

    // --- instrument and file ---
    void SelectInstrument(const QString& instrumentLine);
    // The instrument's name, ",", then its checked lasers joined by ", ".
    QString InstrumentLine() const;
    void ExportBtnClick();
    void ImportBtnClick();
    void PrintBtnClick();

    // --- table commands ---
    void GridCellClick(int column, int row);
    // Remembers the cell under a right click at pos (viewport coordinates); -1 outside the cells.
    void GridMouseDown(QPoint pos);
    void DeleteRowClick();
    void InsertRowClick();
    // The suggestions of the Target (CD antigens) or Fluorochrome (dyes) cell for a text.
    QStringList CellSuggestions(int column, const QString& text) const;

    // --- parts, for the main window and tests ---
    spectra::TLumoraList& Library() { return qzList_; }
    spectra::TCellCDdb& CDDB() { return cddb_; }
    TPanelModel* Model() const { return model_; }
    QTableView* Grid() const { return grid_; }
    QLineEdit* TitleEdit() const { return title_; }
    QComboBox* Devs() const { return devs_; }
    QListWidget* Lasers() const { return lasers_; }
    QPushButton* ExportButton() const { return exportButton_; }
    QPushButton* ImportButton() const { return importButton_; }
    QPushButton* PrintButton() const { return printButton_; }
    QMenu* GridPopup() const { return gridPopup_; }
    common::TSuggestEdit* Find() const;
    int PopupCol() const { return popupCol_; }
    int PopupRow() const { return popupRow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void FormCreate(const QString& dyeLibraryFile, const QString& cdDatabaseFile);
    void LoadDyeList(const QString& fileName);
    void DevsChange();
    void LaserCheckChange(QListWidgetItem* item);
    void GridEditingDone();
    void RefitColumns();
    spectra::TDeviceInfo* ChosenDevice() const;
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);

    spectra::TDevices* devices_ = nullptr;
    spectra::TLumoraList qzList_;
    spectra::TCellCDdb cddb_;
    int popupCol_ = -1;
    int popupRow_ = -1;
    // Down was pressed on the last row: its release adds a row (a press on an earlier row moves
    // the cursor onto the last row before the release).
    bool downOnLastRow_ = false;

    QLineEdit* title_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QTableView* grid_ = nullptr;
    TPanelModel* model_ = nullptr;
    TPanelCellDelegate* delegate_ = nullptr;
    QComboBox* devs_ = nullptr;
    QLabel* lasersLabel_ = nullptr;
    QListWidget* lasers_ = nullptr;
    QMenu* gridPopup_ = nullptr;
};

} // namespace lumora::app
