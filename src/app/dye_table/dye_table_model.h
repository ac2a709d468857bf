#pragma once
// The dye table's data: row i is entry i of a dye library, eight columns (check, hue, dye names,
// excitation range, excitation peak, excitation % at the cursor wavelength, emission range,
// emission peak). The only check state is the dye's own `Checked` flag; the texts are made from
// the dyes when asked for, never kept. Sorting reorders the library itself, by the sort column
// and that column's direction. The library is not owned; whoever replaces or changes it tells the
// model (SetLibrary, Fill). Main thread only.
#include <QAbstractTableModel>
#include <QString>
#include <array>

namespace lumora::spectra {
class TLumoraList;
} // namespace lumora::spectra

namespace lumora::app {

class DyeTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        kCheckColumn = 0,
        kHueColumn = 1,
        kDyeColumn = 2,
        kExRangeColumn = 3,
        kExPeakColumn = 4,
        kExAtCursorColumn = 5,
        kEmRangeColumn = 6,
        kEmPeakColumn = 7,
        kColumnCount = 8
    };
    enum Role {
        DyeColorRole = Qt::UserRole + 1, // QColor of the dye (hue column)
        UnusableRole,                    // bool: the dye's spectra cannot be used (dye column)
    };

    explicit DyeTableModel(QObject* parent = nullptr);

    // The plain header of a column; the sort column's header carries an arrow in front.
    static QString PlainHeader(int column, float cursorWL);

    spectra::TLumoraList* Library() const { return list_; }
    // A new library (nullptr: none): the rows are rebuilt; nothing is sorted yet.
    void SetLibrary(spectra::TLumoraList* list);
    // Sorts the library by the sort column and shows it whole (the library may have changed).
    void Fill();
    // The cursor wavelength that the excitation column is read and named at: re-sorts when that
    // column is the sort column, renames its header and refreshes its cells.
    void RefreshExColumn(float cursorWL);
    // Only stores the wavelength that the next Fill sorts and names the column at.
    void SetCursorWL(float cursorWL) { cursorWL_ = cursorWL; }
    float CursorWL() const { return cursorWL_; }

    int SortColumn() const { return sortColumn_; }
    void SetSortColumn(int column) { sortColumn_ = column; }
    // Directions of columns 2..7 (index column - 2); true = ascending.
    const std::array<bool, 6>& Ascending() const { return ascending_; }
    std::array<bool, 6>& Ascending() { return ascending_; }

    bool ValidRow(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    int CheckedCount() const;
    // The one checked row, or -1 when none or several are checked.
    int SoleCheckedIndex() const;
    int FirstCheckedIndex() const;
    // Removes the library entry of that row (and frees the dye).
    void DeleteRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void SortLibrary();
    int LibraryCount() const;

    spectra::TLumoraList* list_ = nullptr;
    // Only the check column until a library with dyes has been shown; then all columns.
    int columns_ = 1;
    float cursorWL_ = 440;
    int sortColumn_ = kDyeColumn;
    std::array<bool, 6> ascending_{true, true, true, true, true, true};
};

} // namespace lumora::app
