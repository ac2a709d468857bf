/*
 * Declares MainWindow. It owns the dye list, the device functions and an IniFile through
 * unique_ptr members, and hands out raw pointers to them and to its child controls. Its state
 * lives in plain fields: the sort column, one ascending flag per entry of a six-element array, the
 * cursor wavelength, the right-clicked row and the plot count. The inline accessors read these
 * fields directly, so what they return is always the window's current value.
 */
#pragma once
// The program's main window: the dye table with its find box on the left, the instrument side
// panel, the chart and the dye-information panel on the right, the command bar on top.
#include "common/ini_file.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <memory>

// The widget classes are only forward-declared because every member below holds them by pointer.
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace lumora::spectra {
// These two are incomplete here. Any owner of a std::unique_ptr to them must run its destructor
// where the full type is visible.
class TLumoraList;
class TDeviceFunctions;
} // namespace lumora::spectra

namespace lumora::app {

class TSuggestEdit;

// The version the update check compares with the server's.
inline constexpr const char* kProgramVersion = "2.26";

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    // The destructor is declared and not defined inline, because qzList_ and devFns_ are
    // unique_ptrs to types that are incomplete in this header.
    ~MainWindow() override;

    // --- dye table ---
    void FillDyeTable();
    void RefreshExColumn();
    void ToggleCheck(int row);
    void CheckRow(int row);
    void UncheckRow(int row);
    void UncheckAll();
    int CheckedCount() const;
    int SoleCheckedIndex() const;
    int FirstCheckedIndex() const;
    void GridHeaderClick(int column);
    void GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void GridMouseMove(QPoint pos);
    // True when the key went to the find box.
    bool GridKeyDown(const QString& keyText);
    void FindEnter();
    QStringList FindSuggestions(const QString& searchText) const;
    void FindSelectItem(const QString& text, int index);
    void SoloClick(bool nowChecked);
    void CheckListClick();
    void MenuItem1Click();

    // --- start-up and library ---
    void UpdateCaption();
    // The caller takes ownership of the returned list; the window keeps nothing from this call by
    // itself.
    std::unique_ptr<spectra::TLumoraList> LoadDyeDatabase(const QString& fileName);
    void FillSubsets();
    bool LoadLaserList();
    void SaveLaserList();
    double WavelengthFromBox(double defaultValue) const;
    void SetCursorWL(float wl);
    void PlotSelected();
    void DrawStructure();
    // The default of -1 is passed through when no row is named.
    void FillMyDevGrid(int select = -1);
    void MyDevGridSelChanged();

    // --- state, for the commands and for tests ---
    spectra::TLumoraList* Library() const { return qzList_.get(); }
    void SetLibrary(std::unique_ptr<spectra::TLumoraList> list);
    float CursorWL() const { return fCursorWL_; }
    int SortColumn() const { return sortColumn_; }
    // Returns a reference into the window, so it shows later changes to the flags.
    const std::array<bool, 6>& Ascending() const { return ascending_; }
    const QString& OriginalCaption() const { return originalCaption_; }
    int RightClickRow() const { return rightClickRow_; }
    int PlotCount() const { return plotCount_; }
    // Null until devFns_ has been given an object; the window keeps ownership.
    spectra::TDeviceFunctions* DevFns() const { return devFns_.get(); }

    // The controls are non-owning pointers. Each one is nullptr by its initializer until the
    // window creates the control.
    QTableWidget* Grid() const { return grid_; }
    TSuggestEdit* FindBox() const { return find_; }
    QCheckBox* Solo() const { return solo_; }
    QComboBox* Wls() const { return wls_; }
    QComboBox* Devs() const { return devs_; }
    QComboBox* Subsets() const { return subsets_; }
    QTableWidget* MyDevGrid() const { return myDevGrid_; }
    QTabWidget* TabControl() const { return tabControl_; }
    QLabel* SelectedCountLabel() const { return selectedCount_; }
    QLabel* RamanLabel() const { return ramanLbl_; }
    QMenu* RowMenu() const { return popupMenu_; }
    QWidget* Chart() const { return chart_; }

    // The plain header of a column (its tag text).
    static QString PlainHeader(int column, float cursorWL);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildTopBar();
    QWidget* BuildDyeTablePanel();
    QWidget* BuildPlotArea();
    void FormCreate();
    void SortLibrary();
    void SetHeader(int column, const QString& text);
    void ApplySortArrow();
    void FillRow(int row);
    void SetCell(int col, int row, const QString& text);
    void SizeColumns();
    void FitTableWidth();
    bool ValidRow(int row) const;
    void ReadBoolArray();
    void WriteBoolArray();

    // controls
    QTableWidget* grid_ = nullptr;
    TSuggestEdit* find_ = nullptr;
    QCheckBox* solo_ = nullptr;
    QPushButton* checkList_ = nullptr;
    QLabel* selectedCount_ = nullptr;
    QComboBox* wls_ = nullptr;
    QComboBox* subsets_ = nullptr;
    QComboBox* devs_ = nullptr;
    QCheckBox* stokesOnly_ = nullptr;
    QTableWidget* myDevGrid_ = nullptr;
    QTabWidget* tabControl_ = nullptr;
    QSpinBox* setSize_ = nullptr;
    QLabel* currentFile_ = nullptr;
    QLabel* ramanLbl_ = nullptr;
    QLabel* dyeName_ = nullptr;
    QLabel* iupac_ = nullptr;
    QLabel* dyeSmile_ = nullptr;
    QLabel* image_ = nullptr;
    QWidget* chart_ = nullptr;
    QMenu* popupMenu_ = nullptr;

    // fields
    QString originalCaption_;
    float gridFontSize_ = 0;
    std::unique_ptr<spectra::TLumoraList> qzList_;
    bool showWL_ = false;
    // The starting value that CursorWL reports.
    float fCursorWL_ = 440;
    // All six flags start true.
    std::array<bool, 6> ascending_{true, true, true, true, true, true};
    int sortColumn_ = 2;
    // -1 is outside every row index of a QTableWidget.
    int rightClickRow_ = -1;
    std::unique_ptr<spectra::TDeviceFunctions> devFns_;
    std::unique_ptr<common::IniFile> windowIni_;
    int plotCount_ = 0;
};

} // namespace lumora::app
