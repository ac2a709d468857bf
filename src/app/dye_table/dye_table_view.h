#pragma once
// The dye table panel: a bar (Solo, Check List, Export, the find box, the selected count) above
// the table of the dye library, with the gestures that check dyes: a click toggles a row, Shift
// checks the range up to the nearest checked rows, Ctrl (or Solo) checks the clicked row alone, a
// letter or digit typed in the table goes to the find box, a header click sorts (the check
// column's X unchecks all), the right button opens the row menu (Delete Dye). The library is not
// owned. Main thread only; message boxes and file dialogs go through the UI services.
#include "app/dye_table/dye_table_model.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace lumora::common {
class TSuggestEdit;
} // namespace lumora::common

namespace lumora::app {

class AppState;
class CommandSet;

inline constexpr int kCheckColumnWidth = 23;

class DyeTableView : public QWidget {
    Q_OBJECT
public:
    // commands: when given, the bar's Export button shows and triggers its Export command.
    explicit DyeTableView(QWidget* parent = nullptr, CommandSet* commands = nullptr);

    DyeTableModel& Model() { return model_; }
    const DyeTableModel& Model() const { return model_; }
    // The row the row menu was opened on (-1: none).
    int RightClickRow() const { return rightClickRow_; }

    // Follows the window's state from now on: shows its library, refills when its dyes change,
    // takes the cursor's wavelength for the excitation column. state must outlive the table.
    void Follow(const AppState& state);
    // A new library to show (nullptr: none); not owned. Fills the table.
    void SetLibrary(spectra::TLumoraList* list);
    // Sorts and shows the whole library again, sizes the columns and asks for the width they need.
    void Fill();
    // Fill after a change of check marks only: a check changes no cell text, so the cell
    // widths measured last stay (unless the excitation column changed since).
    void FillAfterChecks();
    // The excitation column at a new cursor wavelength (name, values, order when sorted by it).
    void RefreshExColumn(float cursorWL);
    // The sort directions kept in the shared settings (SortOrder0..5 of [Lumora]).
    void ReadSortOrders();
    void WriteSortOrders() const;

    void CheckRow(int row); // with Solo on, the only checked row
    void UncheckRow(int row);
    void ToggleCheck(int row);
    void UncheckAll();
    void ShowSelectedCount(int count);

    // --- the gestures (the event handlers call these) ---
    void HeaderClick(int column);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    // True when the key went to the find box.
    bool KeyDown(const QString& keyText);
    void FindEnter();
    QStringList FindSuggestions(const QString& searchText) const;
    void FindSelectItem(const QString& text, int index);
    void SoloClick(bool nowChecked);
    void CheckListClick();
    void DeleteDyeClick();

signals:
    // The checked dyes changed through a gesture: redraw what shows them.
    void CheckedChanged();
    // The X of the check column's header unchecked every dye.
    void AllUnchecked();
    // A dye left the library (Delete Dye).
    void LibraryChanged();
    // The width the table needs to show every column (after a fill).
    void PreferredWidthChanged(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A header click: the model's rows in the new order, the column widths of the last fill.
    void Sort();
    // measureCells false keeps the widest cell texts of the last measurement (same rows).
    void SizeColumns(bool measureCells);
    void Refill(bool measureCells);
    int PreferredWidth() const;

    DyeTableModel model_;
    QTableView* table_ = nullptr;
    common::TSuggestEdit* find_ = nullptr;
    QCheckBox* solo_ = nullptr;
    QPushButton* checkList_ = nullptr;
    QLabel* selectedCount_ = nullptr;
    QMenu* rowMenu_ = nullptr;
    float fontSize_ = 0;
    // The widest cell text of each column when the cells were last measured.
    std::array<int, DyeTableModel::kColumnCount> cellWidths_{};
    int measuredColumns_ = -1;
    int measuredRows_ = -1;
    // The excitation column shows another cursor wavelength than when last measured.
    bool exColumnChanged_ = false;
    int rightClickRow_ = -1;
};

} // namespace lumora::app
