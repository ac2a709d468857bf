#pragma once
// A table with frozen row titles: the title columns stay on the left while the data columns
// scroll sideways; both parts scroll together vertically. Data column headers are painted in a
// colour per column, their text turned to an angle that fits the column; row titles in a colour
// per row. The frame sizes its columns from their texts (Tune), writes itself as a CSV file and
// reads such a file back.
//
// The frame shows a table model whose first FixedColCount() columns are the row titles. It
// starts on its own table of texts (StringModel()); a window with data of its own shows a model
// over that data instead (SetModel). The model's roles used: Display (cell and header texts),
// Background (cell fill; header fill of a data column), TextAlignment (of cells).
//
// Columns are addressed as in a classic frozen-column grid: col >= 0 is data column col, a
// negative col is title column col + FixedColCount(), so -1 is the rightmost title column.
#include "common/alpha_color.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QTableView;

namespace lumora::common {

class TStringGridModel;

class TFCStringGrid : public QWidget {
    Q_OBJECT
public:
    explicit TFCStringGrid(QWidget* parent = nullptr);
    ~TFCStringGrid() override;

    // Shows model (not owned; it must outlive its use here) with its first fixedColumns columns
    // as row titles. A null model goes back to the frame's own table.
    void SetModel(QAbstractTableModel* model, int fixedColumns);
    QAbstractTableModel* Model() const;
    // The frame's own table while it is shown, else null.
    TStringGridModel* StringModel() const;

    QTableView* Fixed() const { return fixed_; }
    QTableView* Scrolling() const { return scrolling_; }

    // Sizes of the shown table; the writes act on the frame's own table only.
    int RowCount() const;
    void SetRowCount(int count);
    int ColumnCount() const;
    void SetColumnCount(int count);
    int ColCount() const { return ColumnCount(); }
    void SetColCount(int count) { SetColumnCount(count); }
    int FixedColCount() const { return fixedCols_; }
    void SetFixedColCount(int count);

    float HeaderHeight() const { return headerHeight_; }
    // A value of 0 or below is ignored.
    void SetHeaderHeight(float height);
    float ColumnWidth() const { return columnWidth_; }
    void SetColumnWidth(float width);
    float RowHeight() const { return rowHeight_; }
    void SetRowHeight(float height);
    float RowTitleOrientation() const { return rowTitleOrientation_; }
    void SetRowTitleOrientation(float angle);
    float RowTitleAngle() const { return rowTitleAngle_; }
    // True: row titles are drawn centred at RowTitleAngle(); false: as the model aligns them.
    bool DefaultDrawRowTitle() const { return defaultDrawRowTitle_; }
    void SetDefaultDrawRowTitle(bool on);
    int LeftCol() const;
    void SetLeftCol(int col);
    int TopRow() const;
    void SetTopRow(int row);
    int VisibleRows() const;

    // Texts; writes go to the model (a model that refuses them leaves them unchanged).
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    QString Heads(int col) const;
    void SetHeads(int col, const QString& text);
    // Header colour of a data column; opaque white outside the data columns.
    common::TAlphaColor Colors(int col) const;
    void SetColors(int col, common::TAlphaColor color);
    common::TAlphaColor RowColors(int row) const;
    void SetRowColors(int row, common::TAlphaColor color);
    // A column with a fixed width keeps it in Tune.
    bool ColumnWidthFixed(int col) const;
    void SetColumnWidthFixed(int col, bool fixed);
    // The angle the header text of a data column is drawn at (set by painting and by Tune).
    float HeadOrientations(int col) const;
    void SetHeadOrientations(int col, float angle);
    bool RowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    bool ColSelected(int col) const;
    void SetColSelected(int col, bool selected);

    // Column widths, header angles, row-title angle, title width and header height from the
    // current texts; 0 for a bound means no bound.
    void Tune(int minWidth, int maxWidth);
    void TuneHeader();
    void TuneFixedWidth(int minWidth, int maxWidth);
    // Title headers then data headers on line 1, then one line per row, every field CSV-quoted,
    // Windows-1252 with CR LF line ends; the file is replaced whole or not at all. The errors are
    // those of WriteWholeFile (the file's name and the system's reason).
    void ExportToCSV(const QString& fileName) const;
    // Reads back the layout ExportToCSV writes for one title column: line 1 the headers, then
    // one line per row, the title first. The rows become the file's; columns grow to the
    // widest line, and what the file does not reach keeps its text; then Tune(0, 0). Raises
    // lumora::Error when the file cannot be read (the grid is then unchanged).
    void LoadFromCSV(const QString& fileName);
    // The data row and data column under a point of the data part's viewport; -1 where none.
    void MouseToColRow(QPoint point, int& col, int& row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Header;
    class CellDelegate;
    friend class Header;
    friend class CellDelegate;

    // Title column -1 is the model column just left of data column 0.
    int ModelColumn(int col) const { return col + fixedCols_; }
    bool ValidColumn(int col) const;
    void ModelColumnsChanged();
    void ApplyHeaderHeight();
    void SyncBottomSpace();
    QTableView* ViewOf(int col) const { return col < 0 ? fixed_ : scrolling_; }
    // The widest cell text of a title column turned to the row-title angle.
    double ColumnTextWidth(int modelCol) const;

    QTableView* fixed_ = nullptr;
    QTableView* scrolling_ = nullptr;
    QWidget* fixedPanel_ = nullptr;
    QWidget* bottomSpace_ = nullptr;
    Header* fixedHeader_ = nullptr;
    Header* scrollingHeader_ = nullptr;
    TStringGridModel* own_ = nullptr;
    QPointer<QAbstractTableModel> model_;
    int fixedCols_ = 0;

    float headerHeight_ = 16;
    float rowTitleOrientation_ = 0;
    float rowTitleAngle_ = 0;
    float columnWidth_ = 0;
    float rowHeight_ = 0;
    bool defaultDrawRowTitle_ = false;
    std::vector<bool> rowSelected_;
    std::vector<bool> colSelected_;
    // Per model column: 1 when Tune keeps its width (else 0), and its header text angle.
    std::vector<int> widthFixed_;
    std::vector<float> headAngles_;
};

} // namespace lumora::common
