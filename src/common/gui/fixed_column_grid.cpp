/*
 * Shows one table model through two QTableViews side by side: a left panel with the first
 * fixedCols_ model columns as titles, and a part on the right that scrolls both ways and holds the
 * other columns, each view hiding the other's columns. The two vertical scroll bars drive each
 * other and both views share one row height, so rows stay level. Public column numbers count data
 * columns from 0 (model column minus fixedCols_). Widths-fixed flags and header angles are kept
 * per model column, selections per data column and per row. The frame's own string model is used
 * unless SetModel is given another one.
 */
#include "common/gui/fixed_column_grid.h"

#include "common/ansi_codepage.h"
#include "common/colour_tools.h"
#include "common/csv_matrix.h"
#include "common/error.h"
#include "common/gui/rotated_text.h"
#include "common/gui/string_grid_model.h"
#include "common/gui/update_block.h"
#include "common/text_helpers.h"
#include "common/whole_file_writer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lumora::common {

using common::kOpaqueWhite;
using common::TAlphaColor;

namespace {

// An unset role gives an invalid QVariant, and any value that is not a valid colour also gets the
// fallback.
TAlphaColor ColorOf(const QVariant& value, TAlphaColor fallback) {
    return value.canConvert<QColor>() && value.value<QColor>().isValid()
               ? value.value<QColor>().rgba()
               : fallback;
}

} // namespace

// Header of either part: the data part's sections are filled with their column colour and
// carry their text turned to fit; the title part's are plain. The height is the frame's.
class TFCStringGrid::Header : public QHeaderView {
public:
    Header(TFCStringGrid& frame, bool dataPart)
        : QHeaderView(Qt::Horizontal), frame_(frame), dataPart_(dataPart) {
        // Only the title part's sections react to clicks. Data sections show selection through
        // their font instead.
        setSectionsClickable(!dataPart);
        setHighlightSections(false);
    }

    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        size.setHeight(int(std::ceil(frame_.headerHeight_)));
        return size;
    }
    // Call after headerHeight_ changes. The fixed height is rounded up, so 20.2 gives 21.
    // geometriesChanged makes the view lay out its viewport again below the new header height.
    void HeightChanged() {
        setFixedHeight(int(std::ceil(frame_.headerHeight_)));
        emit geometriesChanged();
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid() || model() == nullptr)
            return;
        const QString text = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        const TAlphaColor fill =
            dataPart_
                ? ColorOf(model()->headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole),
                          kOpaqueWhite)
                : kOpaqueWhite;
        painter->save();
        painter->fillRect(rect, QColor::fromRgba(fill));
        QFont font = painter->font();
        // The header's logical index is a model column, so subtracting fixedCols_ gives the data
        // column that colSelected_ is indexed by.
        const bool selected = dataPart_ && frame_.ColSelected(logicalIndex - frame_.fixedCols_);
        font.setItalic(selected);
        font.setUnderline(selected);
        painter->setFont(font);
        painter->setPen(QColor::fromRgba(common::TextColorForBackground(fill)));
        double angle = 0;
        if (dataPart_) {
            // The fitted angle is stored for the column on every paint. This replaces what
            // SetHeadOrientations or Tune put there for data columns.
            angle = -FitAngleToWidth(QFontMetricsF(font), text, rect.width());
            if (size_t(logicalIndex) < frame_.headAngles_.size())
                frame_.headAngles_[size_t(logicalIndex)] = float(angle);
        }
        painter->setClipRect(rect);
        FillTextRotated(*painter, rect, text, angle);
        painter->setPen(QPen(Qt::black, 1));
        // The half-pixel inset keeps the 1-pixel border inside the clipped section.
        painter->drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }

private:
    TFCStringGrid& frame_;
    bool dataPart_;
};

// Cells: the model's fill, text in the readable contrast colour; row titles turned to the
// frame's row-title angle when the frame draws them itself.
class TFCStringGrid::CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(TFCStringGrid& frame, bool titles, QObject* parent)
        : QStyledItemDelegate(parent), frame_(frame), titles_(titles) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TAlphaColor fill = ColorOf(index.data(Qt::BackgroundRole), kOpaqueWhite);
        painter->save();
        painter->fillRect(option.rect, QColor::fromRgba(fill));
        painter->setPen(QColor::fromRgba(common::TextColorForBackground(fill)));
        painter->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        // Title cells are turned only when the frame draws row titles itself. Otherwise they are
        // laid out like data cells.
        if (titles_ && frame_.defaultDrawRowTitle_) {
            FillTextRotated(*painter, option.rect, text, frame_.rowTitleAngle_);
        } else {
            const QVariant align = index.data(Qt::TextAlignmentRole);
            const int flags =
                align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
            // A little room from the cell's left edge, as text in a grid cell has.
            painter->drawText(QRectF(option.rect).adjusted(2, 0, -2, 0), flags | Qt::TextSingleLine,
                              text);
        }
        painter->restore();
    }

private:
    TFCStringGrid& frame_;
    bool titles_;
};

namespace {

// Both parts are read-only, select nothing and scroll by pixels. Pixel scrolling lets the two
// vertical bars take each other's values exactly.
QTableView* MakeView(QWidget* parent) {
    auto* view = new QTableView(parent);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    // Fixed section sizes keep every row at the default height that SetRowHeight sets in both
    // views.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    return view;
}

} // namespace

TFCStringGrid::TFCStringGrid(QWidget* parent) : QWidget(parent) {
    // Initial size before any layout from the parent.
    resize(567, 451);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    fixedPanel_ = new QWidget(this);
    auto* left = new QVBoxLayout(fixedPanel_);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    fixed_ = MakeView(fixedPanel_);
    fixed_->setObjectName(QStringLiteral("Fixed"));
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room under the titles where the data part shows its horizontal scroll bar, so that both
    // parts keep their rows level when scrolled to the bottom.
    bottomSpace_ = new QWidget(fixedPanel_);
    left->addWidget(fixed_);
    left->addWidget(bottomSpace_);
    // Starting width of the title panel. Tune and TuneFixedWidth set it to the sum of the title
    // columns' widths plus 8.
    fixedPanel_->setFixedWidth(217);

    scrolling_ = MakeView(this);
    scrolling_->setObjectName(QStringLiteral("Scrolling"));
    layout->addWidget(fixedPanel_);
    layout->addWidget(scrolling_, 1);

    fixedHeader_ = new Header(*this, false);
    scrollingHeader_ = new Header(*this, true);
    fixed_->setHorizontalHeader(fixedHeader_);
    scrolling_->setHorizontalHeader(scrollingHeader_);
    fixed_->setItemDelegate(new CellDelegate(*this, true, fixed_));
    scrolling_->setItemDelegate(new CellDelegate(*this, false, scrolling_));
    const int rowHeight = scrolling_->verticalHeader()->defaultSectionSize();
    // The title view starts with the data view's row height, so the rows of both line up.
    fixed_->verticalHeader()->setDefaultSectionSize(rowHeight);

    // Each bar sets the other. Setting a scroll bar to the value it already has emits nothing, so
    // the pair settles after one exchange.
    connect(scrolling_->verticalScrollBar(), &QScrollBar::valueChanged, fixed_->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(fixed_->verticalScrollBar(), &QScrollBar::valueChanged, scrolling_->verticalScrollBar(),
            &QScrollBar::setValue);
    // Show and hide events of this bar resize the spacer under the titles (see eventFilter).
    scrolling_->horizontalScrollBar()->installEventFilter(this);

    // own_ must exist before SetModel, which falls back to it, and its fixed count of 1 becomes
    // fixedCols_. The headers must exist before ApplyHeaderHeight.
    own_ = new TStringGridModel(this);
    own_->SetFixedColCount(1);
    SetModel(nullptr, 1);
    ApplyHeaderHeight();
    SyncBottomSpace();
}

TFCStringGrid::~TFCStringGrid() {
    // The headers, the cell painters and the scroll bar's filter call back into this frame while
    // the views are hidden and freed: free the views while the frame is still whole. The scroll
    // bar's filter goes first: the bar's last events come while its view is half destroyed.
    scrolling_->horizontalScrollBar()->removeEventFilter(this);
    delete scrolling_;
    delete fixedPanel_;
}

bool TFCStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrolling_->horizontalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        SyncBottomSpace();
    // The event is only observed, never consumed.
    return QWidget::eventFilter(watched, event);
}

void TFCStringGrid::SyncBottomSpace() {
    QScrollBar* bar = scrolling_->horizontalScrollBar();
    // Visibility is checked relative to the view, so the result is right even while the frame
    // itself is not shown yet.
    bottomSpace_->setFixedHeight(bar->isVisibleTo(scrolling_) ? bar->sizeHint().height() : 0);
}

void TFCStringGrid::SetModel(QAbstractTableModel* model, int fixedColumns) {
    // Only the old model's links to this frame are cut. Other receivers keep theirs.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model != nullptr ? model : own_;
    // The own model keeps its own title count. An outside model uses the given count, with
    // negative counts taken as 0.
    fixedCols_ = model != nullptr ? std::max(fixedColumns, 0) : own_->FixedColCount();
    fixed_->setModel(model_);
    scrolling_->setModel(model_);
    for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model_, signal, this, &TFCStringGrid::ModelColumnsChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &TFCStringGrid::ModelColumnsChanged);
    // Row changes are handled too, so that rowSelected_ keeps one entry per row.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TFCStringGrid::ModelColumnsChanged);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TFCStringGrid::ModelColumnsChanged);
    ModelColumnsChanged();
}

QAbstractTableModel* TFCStringGrid::Model() const {
    return model_;
}

TStringGridModel* TFCStringGrid::StringModel() const {
    return model_ == own_ ? own_ : nullptr;
}

// Resizes the per-column and per-row state to the model. New entries start as zero or false, and
// resizing adds or drops entries only at the end. The loop shows each model column in exactly one
// of the two views.
void TFCStringGrid::ModelColumnsChanged() {
    const int columns = model_->columnCount();
    widthFixed_.resize(size_t(columns), 0);
    headAngles_.resize(size_t(columns), 0);
    colSelected_.resize(size_t(std::max(columns - fixedCols_, 0)), false);
    rowSelected_.resize(size_t(model_->rowCount()), false);
    for (int c = 0; c < columns; ++c) {
        fixed_->setColumnHidden(c, c >= fixedCols_);
        scrolling_->setColumnHidden(c, c < fixedCols_);
    }
    // Newly added data columns would otherwise keep the default width.
    if (columnWidth_ > 0)
        SetColumnWidth(columnWidth_);
}

// A non-negative col must map to a data column. A negative one is accepted whenever its model
// column is in range, which lets LoadFromCSV write to col -1.
bool TFCStringGrid::ValidColumn(int col) const {
    const int m = ModelColumn(col);
    return m >= 0 && m < model_->columnCount() && (col < 0 || m >= fixedCols_);
}

int TFCStringGrid::RowCount() const {
    return model_->rowCount();
}

// The row count changes only in the own model. The title view is repainted in every case.
void TFCStringGrid::SetRowCount(int count) {
    if (StringModel() != nullptr)
        own_->SetRows(count);
    fixed_->viewport()->update();
}

int TFCStringGrid::ColumnCount() const {
    return std::max(model_->columnCount() - fixedCols_, 0);
}

void TFCStringGrid::SetColumnCount(int count) {
    if (StringModel() == nullptr)
        return;
    UpdateBlock block(*scrolling_);
    own_->SetDataColCount(count);
}

// Only the own model's title count can change. With an outside model, pass the count to SetModel
// instead.
void TFCStringGrid::SetFixedColCount(int count) {
    if (StringModel() == nullptr)
        return;
    UpdateBlock block(*fixed_);
    // The per-column state moves with the columns: title columns come and go left of the data.
    const int old = fixedCols_;
    count = std::max(count, 0);
    if (count > old) {
        // Example: with old = 1 and count = 3, two zero entries are inserted at index 1. The data
        // columns' entries then move from index 1 to index 3, together with their columns.
        widthFixed_.insert(widthFixed_.begin() + old, size_t(count - old), 0);
        headAngles_.insert(headAngles_.begin() + old, size_t(count - old), 0.0f);
    } else {
        widthFixed_.erase(widthFixed_.begin() + count, widthFixed_.begin() + old);
        headAngles_.erase(headAngles_.begin() + count, headAngles_.begin() + old);
    }
    fixedCols_ = count;
    own_->SetFixedColCount(count);
    ModelColumnsChanged();
}

void TFCStringGrid::SetHeaderHeight(float height) {
    // A height of zero or less is ignored. A Tune over no data columns therefore keeps the current
    // height.
    if (height <= 0)
        return;
    headerHeight_ = height;
    ApplyHeaderHeight();
}

void TFCStringGrid::ApplyHeaderHeight() {
    fixedHeader_->HeightChanged();
    scrollingHeader_->HeightChanged();
}

// Applies to data columns only. The width is remembered so that columns added later get it too.
void TFCStringGrid::SetColumnWidth(float width) {
    columnWidth_ = width;
    for (int c = fixedCols_; c < model_->columnCount(); ++c)
        scrolling_->setColumnWidth(c, int(std::lround(width)));
}

void TFCStringGrid::SetRowHeight(float height) {
    rowHeight_ = height;
    // At least one pixel, so a height of 0.4 gives 1. Both views take the same height so their
    // rows stay level.
    const int h = std::max(1, int(std::lround(height)));
    fixed_->verticalHeader()->setDefaultSectionSize(h);
    scrolling_->verticalHeader()->setDefaultSectionSize(h);
}

void TFCStringGrid::SetRowTitleOrientation(float angle) {
    // rowTitleOrientation_ is the requested angle. rowTitleAngle_ is the angle actually drawn, and
    // Tune may turn it less to fit the row height.
    rowTitleOrientation_ = angle;
    rowTitleAngle_ = angle;
    fixed_->viewport()->update();
}

void TFCStringGrid::SetDefaultDrawRowTitle(bool on) {
    defaultDrawRowTitle_ = on;
    fixed_->viewport()->update();
}

int TFCStringGrid::LeftCol() const {
    // columnAt gives the model column at the viewport's left edge, or -1 when there is none. -1
    // gives 0.
    const int c = scrolling_->columnAt(0);
    return c < 0 ? 0 : c - fixedCols_;
}

void TFCStringGrid::SetLeftCol(int col) {
    const int m = ModelColumn(col);
    // columnViewportPosition is relative to the current scroll position, so adding the bar's value
    // gives the absolute offset. Example: value 100 and the column at x 40 gives 140.
    if (col >= 0 && m < model_->columnCount())
        scrolling_->horizontalScrollBar()->setValue(scrolling_->columnViewportPosition(m) +
                                                    scrolling_->horizontalScrollBar()->value());
}

int TFCStringGrid::TopRow() const {
    return std::max(scrolling_->rowAt(0), 0);
}

void TFCStringGrid::SetTopRow(int row) {
    if (row >= 0 && row < model_->rowCount())
        scrolling_->verticalScrollBar()->setValue(scrolling_->rowViewportPosition(row) +
                                                  scrolling_->verticalScrollBar()->value());
}

int TFCStringGrid::VisibleRows() const {
    const int h = scrolling_->verticalHeader()->defaultSectionSize();
    // Counts whole rows only. A viewport 250 pixels high with 24-pixel rows gives 10.
    return h > 0 ? scrolling_->viewport()->height() / h : 0;
}

QString TFCStringGrid::Cells(int col, int row) const {
    if (!ValidColumn(col))
        return {};
    return model_->data(model_->index(row, ModelColumn(col)), Qt::DisplayRole).toString();
}

// Writes go through the model's setData, so an outside model decides whether the text is kept.
void TFCStringGrid::SetCells(int col, int row, const QString& text) {
    if (ValidColumn(col))
        model_->setData(model_->index(row, ModelColumn(col)), text, Qt::EditRole);
}

QString TFCStringGrid::Heads(int col) const {
    if (!ValidColumn(col))
        return {};
    return model_->headerData(ModelColumn(col), Qt::Horizontal, Qt::DisplayRole).toString();
}

void TFCStringGrid::SetHeads(int col, const QString& text) {
    if (ValidColumn(col))
        model_->setHeaderData(ModelColumn(col), Qt::Horizontal, text, Qt::DisplayRole);
}

TAlphaColor TFCStringGrid::Colors(int col) const {
    // Only data columns have a colour. Title columns and out-of-range columns read as opaque
    // white.
    if (col < 0 || col >= ColumnCount())
        return kOpaqueWhite;
    return ColorOf(model_->headerData(ModelColumn(col), Qt::Horizontal, Qt::BackgroundRole),
                   kOpaqueWhite);
}

void TFCStringGrid::SetColors(int col, TAlphaColor color) {
    if (col >= 0 && col < ColumnCount())
        model_->setHeaderData(ModelColumn(col), Qt::Horizontal, QColor::fromRgba(color),
                              Qt::BackgroundRole);
}

TAlphaColor TFCStringGrid::RowColors(int row) const {
    if (row < 0 || row >= RowCount())
        return kOpaqueWhite;
    return ColorOf(model_->headerData(row, Qt::Vertical, Qt::BackgroundRole), kOpaqueWhite);
}

void TFCStringGrid::SetRowColors(int row, TAlphaColor color) {
    // Row colours can be set only in the own model. With an outside model the model's vertical
    // header supplies them.
    if (StringModel() != nullptr)
        own_->SetRowColor(row, color);
}

bool TFCStringGrid::ColumnWidthFixed(int col) const {
    return ValidColumn(col) && widthFixed_[size_t(ModelColumn(col))] > 0;
}

// A column marked as fixed keeps its width through Tune and TuneFixedWidth.
void TFCStringGrid::SetColumnWidthFixed(int col, bool fixed) {
    if (ValidColumn(col))
        widthFixed_[size_t(ModelColumn(col))] = fixed ? 1 : 0;
}

float TFCStringGrid::HeadOrientations(int col) const {
    return ValidColumn(col) ? headAngles_[size_t(ModelColumn(col))] : 0.0f;
}

void TFCStringGrid::SetHeadOrientations(int col, float angle) {
    if (ValidColumn(col))
        headAngles_[size_t(ModelColumn(col))] = angle;
}

bool TFCStringGrid::RowSelected(int row) const {
    return row >= 0 && size_t(row) < rowSelected_.size() && rowSelected_[size_t(row)];
}

void TFCStringGrid::SetRowSelected(int row, bool selected) {
    if (row >= 0 && size_t(row) < rowSelected_.size())
        rowSelected_[size_t(row)] = selected;
}

bool TFCStringGrid::ColSelected(int col) const {
    return col >= 0 && size_t(col) < colSelected_.size() && colSelected_[size_t(col)];
}

void TFCStringGrid::SetColSelected(int col, bool selected) {
    if (col >= 0 && size_t(col) < colSelected_.size()) {
        colSelected_[size_t(col)] = selected;
        // The header shows selection as italic underlined text, so it must be repainted. Row
        // selection is only stored.
        scrollingHeader_->viewport()->update();
    }
}

// Sizes each data column not marked fixed to its widest cell text, within minWidth and maxWidth
// when these are positive. The column's header is then turned to fit that width and the column
// widened to the turned header's bounds. Padding is 1.5 digit widths, so a widest cell of 40
// pixels with 7-pixel digits gives lround(50.5) = 51. The tallest turned header becomes the header
// height.
void TFCStringGrid::Tune(int minWidth, int maxWidth) {
    const QFontMetricsF metrics(scrolling_->font());
    const double digit = metrics.horizontalAdvance(QStringLiteral("0"));
    const int rows = model_->rowCount();
    const int columns = model_->columnCount();
    double headerHeight = 0;
    {
        UpdateBlock block(*scrolling_);
        for (int c = fixedCols_; c < columns; ++c) {
            if (widthFixed_[size_t(c)] != 0)
                continue;
            double w = 0;
            for (int r = 0; r < rows; ++r)
                w = std::max(
                    w, metrics.horizontalAdvance(model_->data(model_->index(r, c)).toString()));
            if (minWidth > 0)
                w = std::max<double>(minWidth, w);
            if (maxWidth > 0)
                w = std::min<double>(maxWidth, w);
            const QString head = model_->headerData(c, Qt::Horizontal).toString();
            const double angle = -FitAngleToWidth(metrics, head, w);
            headAngles_[size_t(c)] = float(angle);
            const QRectF bounds = RotatedTextBounds(metrics, head, angle);
            headerHeight = std::max(headerHeight, bounds.height());
            w = std::max(w, bounds.width());
            if (w > 0)
                scrolling_->setColumnWidth(c, int(std::lround(w + 1.5 * digit)));
        }
    }

    UpdateBlock block(*fixed_);
    const QFontMetricsF fixedMetrics(fixed_->font());
    // r starts as the size of the requested title angle. It drops to the lowest angle that
    // FitAngleToHeight gives for any title cell at the row height, and the loop is skipped when
    // titles are not turned.
    float r = std::abs(rowTitleOrientation_);
    if (r > 0) {
        const double rowHeight = scrolling_->verticalHeader()->defaultSectionSize();
        for (int c = 0; c < fixedCols_; ++c)
            for (int row = 0; row < rows; ++row)
                r = std::min<float>(
                    r,
                    float(FitAngleToHeight(
                        fixedMetrics, model_->data(model_->index(row, c)).toString(), rowHeight)));
    }
    // The requested sign comes back: a requested -90 that must drop to 30 draws at -30.
    rowTitleAngle_ = rowTitleOrientation_ > 0 ? r : rowTitleOrientation_ < 0 ? -r : 0;
    double fixedWidth = 0;
    for (int c = 0; c < fixedCols_; ++c) {
        if (widthFixed_[size_t(c)] == 0) {
            const QString head = model_->headerData(c, Qt::Horizontal).toString();
            // Title headers are fitted to the header height the data part needs, so both headers
            // end up with the same height.
            const double angle = -FitAngleToWidth(fixedMetrics, head, headerHeight);
            headAngles_[size_t(c)] = float(angle);
            double w = RotatedTextBounds(fixedMetrics, head, angle).width();
            // The column's cell text is measured at the new rowTitleAngle_, which is set just
            // above. ColumnTextWidth depends on that order.
            w = std::max(w, ColumnTextWidth(c));
            if (w > 0)
                fixed_->setColumnWidth(c, int(std::lround(w + 1.5 * digit)));
        }
        // Columns marked fixed still count toward the panel width.
        fixedWidth += fixed_->columnWidth(c);
    }
    // The 8 extra pixels give room beyond the columns' own widths.
    fixedPanel_->setFixedWidth(int(std::lround(fixedWidth + 8)));
    SetHeaderHeight(float(headerHeight));
}

// Widest cell text of one model column at the current row-title angle, turned as the cell painter
// turns it.
double TFCStringGrid::ColumnTextWidth(int modelCol) const {
    const QFontMetricsF metrics(fixed_->font());
    double w = 0;
    for (int row = 0; row < model_->rowCount(); ++row)
        w = std::max(w, RotatedTextBounds(metrics,
                                          model_->data(model_->index(row, modelCol)).toString(),
                                          rowTitleAngle_)
                            .width());
    return w;
}

void TFCStringGrid::TuneHeader() {
    const QFontMetricsF metrics(scrolling_->font());
    double h = 0;
    for (int c = fixedCols_; c < model_->columnCount(); ++c)
        h = std::max(h, RotatedTextBounds(metrics, model_->headerData(c, Qt::Horizontal).toString(),
                                          headAngles_[size_t(c)])
                            .height());
    // Only the first title column's header counts for the height, using the angle stored for it.
    if (fixedCols_ > 0)
        h = std::max(h, RotatedTextBounds(metrics, model_->headerData(0, Qt::Horizontal).toString(),
                                          headAngles_[0])
                            .height());
    SetHeaderHeight(float(h));
}

// Like the title part of Tune, except that headers are measured at the row-title angle and clamped
// like the cells. Header angles and the header height are left unchanged.
void TFCStringGrid::TuneFixedWidth(int minWidth, int maxWidth) {
    const QFontMetricsF metrics(fixed_->font());
    const double digit = metrics.horizontalAdvance(QStringLiteral("0"));
    UpdateBlock block(*fixed_);
    double fixedWidth = 0;
    for (int c = 0; c < fixedCols_; ++c) {
        if (widthFixed_[size_t(c)] == 0) {
            double w = RotatedTextBounds(metrics, model_->headerData(c, Qt::Horizontal).toString(),
                                         rowTitleAngle_)
                           .width();
            w = std::max(w, ColumnTextWidth(c));
            if (minWidth > 0)
                w = std::max<double>(minWidth, w);
            if (maxWidth > 0)
                w = std::min<double>(maxWidth, w);
            if (w > 0)
                fixed_->setColumnWidth(c, int(std::lround(w + 1.5 * digit)));
        }
        fixedWidth += fixed_->columnWidth(c);
    }
    fixedPanel_->setFixedWidth(int(std::lround(fixedWidth + 8)));
}

// Writes every model column, titles included: the header row first, then one line per row, each
// field passed through CsvQuote and each line ended with CRLF. The text is converted by ToAnsi and
// written whole.
void TFCStringGrid::ExportToCSV(const QString& fileName) const {
    const int columns = model_->columnCount();
    QString text;
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            text += u',';
        text += common::CsvQuote(model_->headerData(c, Qt::Horizontal).toString());
    }
    text += QStringLiteral("\r\n");
    for (int r = 0; r < model_->rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                text += u',';
            text += common::CsvQuote(model_->data(model_->index(r, c)).toString());
        }
        text += QStringLiteral("\r\n");
    }
    const QByteArray bytes = common::ToAnsi(text);
    common::WriteWholeFile(fileName, bytes);
}

void TFCStringGrid::LoadFromCSV(const QString& fileName) {
    const common::TStringMatrix lines = common::ReadCsvMatrix(fileName);
    // The first line holds headers, so rows = lines - 1, and at least one row is kept.
    SetRowCount(std::max(int(lines.size()) - 1, 1));
    for (size_t j = 0; j < lines.size(); ++j) {
        const common::TStringVector& fields = lines[j];
        const int k = int(fields.size());
        // The column count only grows, to the widest line minus its title field.
        SetColumnCount(std::max(ColumnCount(), k - 1));
        // Field 0 goes to col -1 and field i+1 to data column i. For "Name,a,b" as the first line,
        // "Name" goes to -1, "a" to 0 and "b" to 1. An empty line runs no steps.
        for (int i = -1; i <= k - 2; ++i) {
            if (j == 0)
                SetHeads(i, fields[size_t(i + 1)]);
            else
                SetCells(i, int(j) - 1, fields[size_t(i + 1)]);
        }
    }
    // Zero limits leave the widths unclamped.
    Tune(0, 0);
}

void TFCStringGrid::MouseToColRow(QPoint point, int& col, int& row) const {
    // The point is in the data view's viewport coordinates. row is -1 below the last row.
    row = scrolling_->rowAt(point.y());
    const int m = scrolling_->columnAt(point.x());
    // col is -1 for a title column and also where no column lies, because columnAt then gives -1.
    col = m < fixedCols_ ? -1 : m - fixedCols_;
}

} // namespace lumora::common
