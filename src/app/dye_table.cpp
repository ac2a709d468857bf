// The dye table of the main window: filling, drawing, sorting, check marks, find box, Solo, check
// list and the row menu.
#include "app/dye_table.h"

#include "app/main_window.h"
#include "app/suggest_edit.h"
#include "common/ansi_codepage.h"
#include "common/error.h"
#include "common/gui/column_tags.h"
#include "common/gui/control_helpers.h"
#include "common/gui/ui_services.h"
#include "common/program_folders.h"
#include "common/rounding.h"
#include "spectra/dyes/dye_library.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolTip>

namespace lumora::app {

using common::Round;

namespace {

// Column 0 stores each row's check state as this text. The delegate and the shift-click range both
// compare against these strings.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// Rounded ends of a curve, for example "400 - 520".
QString RangeText(const spectra::TQZPointList& curve) {
    return QString::number(Round(curve.MinWL())) + QStringLiteral(" - ") +
           QString::number(Round(curve.MaxWL()));
}

// A dye counts as unusable when it is flagged BadWL or when either curve has no points; the
// delegate then paints its name cell red.
bool HasUnusableSpectra(const spectra::TQZSpectrum& dye) {
    return dye.BadWL || dye.em.Count() == 0 || dye.ex.Count() == 0;
}

} // namespace

// ---------------------------------------------------------------------------- drawing

void SetUpDyeTable(QTableWidget& grid, MainWindow* window) {
    // The table starts with only the check column and no rows; FillDyeTable adds the other
    // columns. No edit triggers are set, and clicks, moves and keys reach MainWindow::eventFilter
    // through the three filters installed below.
    grid.setHorizontalHeader(new DyeTableHeader(&grid));
    grid.setItemDelegate(new DyeTableDelegate(window, &grid));
    grid.setColumnCount(1);
    grid.setRowCount(0);
    grid.setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    grid.horizontalHeader()->setMinimumSectionSize(10);
    grid.setColumnWidth(0, kCheckColumnWidth);
    grid.horizontalHeader()->setSectionsClickable(true);
    grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid.horizontalHeader()->setHighlightSections(false);
    grid.horizontalHeader()->setMouseTracking(true);
    grid.horizontalHeader()->viewport()->setMouseTracking(true);
    grid.setSortingEnabled(false);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setTabKeyNavigation(true);
    grid.setShowGrid(true);
    grid.setWordWrap(false);
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: the font height plus 8 pixels.
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 8);
    grid.setMouseTracking(true);
    grid.viewport()->setMouseTracking(true);
    grid.installEventFilter(window);
    grid.viewport()->installEventFilter(window);
    grid.horizontalHeader()->viewport()->installEventFilter(window);
    // The current row stays marked when the focus is elsewhere.
    QPalette pal = grid.palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    grid.setPalette(pal);
}

DyeTableDelegate::DyeTableDelegate(MainWindow* window, QObject* parent)
    : QStyledItemDelegate(parent), window_(window) {}

void DyeTableDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const int row = index.row();
    const int col = index.column();
    // Column 0 paints the item background and then a centred check box. The text is cleared first,
    // so "True" or "False" never shows.
    if (col == 0) {
        // The check cell shows its "True"/"False" text as a check box.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, opt.widget);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled |
                    (index.data().toString() == kTrue ? QStyle::State_On : QStyle::State_Off);
        const QSize ind(style->pixelMetric(QStyle::PM_IndicatorWidth),
                        style->pixelMetric(QStyle::PM_IndicatorHeight));
        box.rect = QRect(QPoint(0, 0), ind);
        box.rect.moveCenter(option.rect.center());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, opt.widget);
        return;
    }
    QStyledItemDelegate::paint(p, option, index);
    // The row number is used directly as the library index, which holds because FillDyeTable fills
    // row r from library item r.
    const spectra::TLumoraList* list = window_ ? window_->Library() : nullptr;
    if (!list || row < 0 || row >= list->Count())
        return;
    const spectra::TQZSpectrum& dye = (*list)[row];
    if (col == 1) {
        p->save();
        // Setting the alpha byte makes the dye colour fully opaque. The 1-based row number is
        // drawn over it.
        p->fillRect(option.rect, QColor::fromRgba(dye.Color() | 0xFF000000u));
        QFont f = option.font;
        f.setPixelSize(12);
        f.setBold(true);
        p->setFont(f);
        p->setPen(Qt::black);
        p->drawText(option.rect, Qt::AlignCenter | Qt::TextWordWrap, QString::number(row + 1));
        p->restore();
    } else if (col == 2 && HasUnusableSpectra(dye)) {
        p->save();
        p->fillRect(option.rect, QColor(255, 0, 0));
        QFont f = option.font;
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(Qt::white);
        p->drawText(option.rect.adjusted(2, 0, -2, 0),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
        p->restore();
    }
}

DyeTableHeader::DyeTableHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void DyeTableHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(p, rect, logicalIndex);
    if (logicalIndex != 0)
        return;
    // Only the first section gets an X, drawn inside a 20% margin on each side. A 40 by 20
    // section, for instance, is inset by 8 and 4 pixels.
    const double dx = rect.width() * 0.2;
    const double dy = rect.height() * 0.2;
    const QRectF r = QRectF(rect).adjusted(dx, dy, -dx, -dy);
    p->save();
    p->setClipRect(rect); // the style may leave a narrower clip behind
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setOpacity(1);
    p->setPen(QPen(Qt::black, 1));
    p->drawLine(r.topLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomLeft());
    p->restore();
}

// ---------------------------------------------------------------------------- filling

QString MainWindow::PlainHeader(int column, float cursorWL) {
    // Column 5 names the cursor wavelength, rounded, so 488.4 gives "Ex % at 488". Column 0 and
    // unknown columns get an empty title.
    switch (column) {
    case 1:
        return QStringLiteral("Hue");
    case 2:
        return QStringLiteral("Dye");
    case 3:
        return QStringLiteral("Ex Range");
    case 4:
        return QStringLiteral("Ex Peak");
    case 5:
        return QStringLiteral("Ex % at ") + QString::number(Round(cursorWL));
    case 6:
        return QStringLiteral("Em Range");
    case 7:
        return QStringLiteral("Em Peak");
    default:
        return QString();
    }
}

bool MainWindow::ValidRow(int row) const {
    // A row is valid only when it exists both in the grid and in the library.
    return qzList_ && row >= 0 && row < grid_->rowCount() && row < qzList_->Count();
}

void MainWindow::SortLibrary() {
    if (!qzList_)
        return;
    // ascending_ holds six directions, one per sortable column 2 to 7, at index column - 2. The
    // clamp keeps the index in range even for a sort column outside 2 to 7, where the switch then
    // sorts nothing.
    const bool asc = ascending_[std::clamp(sortColumn_, 2, 7) - 2];
    switch (sortColumn_) {
    case 2:
        qzList_->SortByDye(asc);
        break;
    case 3:
        qzList_->SortByExMinWl(asc);
        break;
    case 4:
        qzList_->SortByExPeakWl(asc);
        break;
    case 5:
        // Column 5 sorts by each dye's excitation value at the cursor wavelength.
        qzList_->SortByExWl(fCursorWL_, asc);
        break;
    case 6:
        qzList_->SortByEmMinWl(asc);
        break;
    case 7:
        qzList_->SortByEmPeakWl(asc);
        break;
    default:
        break;
    }
}

void MainWindow::SetHeader(int column, const QString& text) {
    // Header text is assigned only when it differs, so unchanged headers cause no repaint.
    QTableWidgetItem* h = grid_->horizontalHeaderItem(column);
    if (!h) {
        h = new QTableWidgetItem(text);
        grid_->setHorizontalHeaderItem(column, h);
    } else if (h->text() != text) {
        h->setText(text);
    }
}

void MainWindow::ApplySortArrow() {
    // Needs the tag strings stored by HeadersToTagStrings. The plain title is read back from the
    // tag and prefixed with an up arrow for ascending or a down arrow for descending.
    if (sortColumn_ < 2 || sortColumn_ > 7)
        return;
    const QString tag = common::ColumnTagString(*grid_, sortColumn_);
    const QString arrow =
        ascending_[sortColumn_ - 2] ? QStringLiteral("\u2191 ") : QStringLiteral("\u2193 ");
    SetHeader(sortColumn_, arrow + tag);
}

void MainWindow::SetCell(int col, int row, const QString& text) {
    // New cells are enabled and selectable but not editable, and existing cells are changed only
    // when their text differs.
    QTableWidgetItem* item = grid_->item(row, col);
    if (!item) {
        item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid_->setItem(row, col, item);
    } else if (item->text() != text) {
        item->setText(text);
    }
}

void MainWindow::FillRow(int row) {
    const spectra::TQZSpectrum& d = (*qzList_)[row];
    SetCell(0, row, d.Checked ? kTrue : kFalse);
    // Column 1 stays empty because the delegate paints the colour and row number there.
    SetCell(1, row, QString());
    SetCell(2, row, d.Synonyms().join(u','));
    SetCell(3, row, RangeText(d.ex));
    SetCell(4, row, d.ex.PeakWL());
    // ExValue is a fraction, shown as a rounded percentage: 0.4567 gives "46".
    SetCell(5, row, QString::number(Round(100.0 * double(d.ExValue))));
    SetCell(6, row, RangeText(d.em));
    SetCell(7, row, d.em.PeakWL());
}

void MainWindow::FillDyeTable() {
    if (!qzList_)
        return;
    // The library is sorted before the rows are filled, so that row r shows library item r, which
    // the delegate and the check-mark methods rely on.
    SortLibrary();
    grid_->setUpdatesEnabled(false);
    // Updates are disabled and signals blocked while every cell is rewritten.
    const QSignalBlocker block(grid_);
    try {
        const int n = qzList_->Count();
        if (n > 0) {
            grid_->setRowCount(n);
            grid_->setColumnCount(kDyeTableColumns);
            for (int c = 1; c < kDyeTableColumns; ++c)
                SetHeader(c, PlainHeader(c, fCursorWL_));
            // The order matters: the plain titles are set first, then stored as tags, and only
            // then does ApplySortArrow prefix the arrow to a tag.
            common::HeadersToTagStrings(*grid_);
            ApplySortArrow();
            for (int r = 0; r < n; ++r)
                FillRow(r);
        } else {
            // An emptied library leaves no stale rows behind.
            grid_->setRowCount(0);
        }
        QFont f = grid_->font();
        // The stored font size is applied only when positive and different from the current one.
        if (gridFontSize_ > 0 && f.pointSizeF() != gridFontSize_) {
            f.setPointSizeF(gridFontSize_);
            grid_->setFont(f);
        }
        SizeColumns();
        FitTableWidth();
    } catch (...) {
        grid_->setUpdatesEnabled(true);
        throw;
    }
    grid_->setUpdatesEnabled(true);
    grid_->viewport()->update();
    grid_->horizontalHeader()->viewport()->update();
}

void MainWindow::SizeColumns() {
    // Widest text of header and cells, at least 10, plus one and a half digit widths.
    const QFontMetrics cells(grid_->font());
    const QFontMetrics header(grid_->horizontalHeader()->font());
    // For example, with a digit 8 pixels wide the pad is 12 pixels. Column 0 keeps its fixed width
    // after the loop.
    const int pad = Round(1.5 * cells.horizontalAdvance(QLatin1Char('0')));
    const int rows = grid_->rowCount();
    for (int c = 1; c < grid_->columnCount(); ++c) {
        int w = 0;
        if (const QTableWidgetItem* h = grid_->horizontalHeaderItem(c))
            w = header.horizontalAdvance(h->text().trimmed());
        for (int r = 0; r < rows; ++r)
            if (const QTableWidgetItem* item = grid_->item(r, c))
                w = std::max(w, cells.horizontalAdvance(item->text().trimmed()));
        w = std::max(10, w);
        grid_->setColumnWidth(c, w + pad);
    }
    grid_->setColumnWidth(0, kCheckColumnWidth);
}

void MainWindow::FitTableWidth() {
    // The table panel takes the width of the columns, a scroll bar and one pixel per column line.
    int w = common::ScrollBarWidth() + grid_->columnCount() + 2 * grid_->frameWidth();
    for (int c = 0; c < grid_->columnCount(); ++c)
        w += grid_->columnWidth(c);
    auto* splitter = findChild<QSplitter*>(QStringLiteral("Splitter1"));
    // Without the splitter named "Splitter1", or with fewer than two panes, the width is not
    // applied.
    if (!splitter || splitter->count() < 2)
        return;
    // Before the window is laid out the sizes are small; the plot area takes what is left later.
    QList<int> sizes = splitter->sizes();
    const int total = sizes[0] + sizes[1];
    sizes[0] = w;
    // The table pane gets the full column width and the rest keeps at least 20 pixels. With a
    // total of 1000 and w = 600 the sizes become 600 and 400; with w = 990 they become 990 and 20.
    sizes[1] = std::max(total - w, 20);
    splitter->setSizes(sizes);
}

void MainWindow::RefreshExColumn() {
    // Updates the table after the cursor wavelength changed. Only when sorting by column 5 is the
    // library re-sorted, because only then does the row order change.
    if (qzList_ && sortColumn_ == 5)
        qzList_->SortByExWl(fCursorWL_, ascending_[3]);
    grid_->setUpdatesEnabled(false);
    const QSignalBlocker block(grid_);
    const QString plain = PlainHeader(5, fCursorWL_);
    // The new plain title is also stored as the column tag, so the arrow added below shows the new
    // wavelength.
    if (grid_->columnCount() > 5) {
        SetHeader(5, plain);
        common::SetColumnTagString(*grid_, 5, plain);
    }
    if (qzList_ && qzList_->Count() > 0 && grid_->columnCount() == kDyeTableColumns) {
        ApplySortArrow();
        const int n = std::min(qzList_->Count(), grid_->rowCount());
        for (int r = 0; r < n; ++r) {
            const spectra::TQZSpectrum& d = (*qzList_)[r];
            // After a re-sort every row may show a different dye, so all cells are rewritten;
            // otherwise only the excitation value changes.
            if (sortColumn_ == 5) {
                SetCell(0, r, d.Checked ? kTrue : kFalse);
                SetCell(2, r, d.Synonyms().join(u','));
                SetCell(3, r, RangeText(d.ex));
                SetCell(4, r, d.ex.PeakWL());
                SetCell(6, r, RangeText(d.em));
                SetCell(7, r, d.em.PeakWL());
            }
            SetCell(5, r, QString::number(Round(100.0 * double(d.ExValue))));
        }
    }
    grid_->setUpdatesEnabled(true);
    grid_->viewport()->update();
    grid_->horizontalHeader()->viewport()->update();
}

// ---------------------------------------------------------------------------- check marks

void MainWindow::CheckRow(int row) {
    // Under Solo all other rows are unchecked first, so at most one dye stays checked. The library
    // item and the cell text are kept in step.
    if (!ValidRow(row))
        return;
    if (solo_->isChecked())
        UncheckAll();
    SetCell(0, row, kTrue);
    (*qzList_)[row].Checked = true;
}

void MainWindow::UncheckRow(int row) {
    if (!ValidRow(row))
        return;
    SetCell(0, row, kFalse);
    (*qzList_)[row].Checked = false;
}

void MainWindow::ToggleCheck(int row) {
    // Unlike CheckRow, this ignores Solo.
    if (!ValidRow(row))
        return;
    spectra::TQZSpectrum& d = (*qzList_)[row];
    d.Checked = !d.Checked;
    SetCell(0, row, d.Checked ? kTrue : kFalse);
}

void MainWindow::UncheckAll() {
    // Walks the grid rows. A library item beyond the grid's row count keeps its mark.
    for (int r = 0; r < grid_->rowCount(); ++r)
        UncheckRow(r);
}

int MainWindow::CheckedCount() const {
    if (!qzList_)
        return 0;
    int n = 0;
    for (int i = 0; i < qzList_->Count(); ++i)
        n += (*qzList_)[i].Checked ? 1 : 0;
    return n;
}

int MainWindow::SoleCheckedIndex() const {
    // Returns -1 both when no dye is checked and when more than one is.
    if (!qzList_)
        return -1;
    int found = -1;
    for (int i = 0; i < qzList_->Count(); ++i) {
        if ((*qzList_)[i].Checked) {
            if (found >= 0)
                return -1;
            found = i;
        }
    }
    return found;
}

int MainWindow::FirstCheckedIndex() const {
    if (!qzList_)
        return -1;
    for (int i = 0; i < qzList_->Count(); ++i)
        if ((*qzList_)[i].Checked)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------- gestures

void MainWindow::GridHeaderClick(int column) {
    // Clicking the X header clears every check. Clicking the current sort column flips its
    // direction and saves the directions; clicking another column switches to it with the
    // direction stored for that column.
    if (column == 0) {
        UncheckAll();
        PlotSelected();
        DrawStructure();
        return;
    }
    if (column < 2 || column > 7)
        return;
    if (column == sortColumn_) {
        ascending_[column - 2] = !ascending_[column - 2];
        WriteBoolArray();
    } else {
        sortColumn_ = column;
    }
    FillDyeTable();
}

void MainWindow::GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos) {
    const QModelIndex index = grid_->indexAt(pos);
    const int row = index.isValid() ? index.row() : -1;
    if (button == Qt::RightButton) {
        // The row is remembered for the menu and is -1 when the click was below the last row.
        rightClickRow_ = row;
        popupMenu_->popup(grid_->viewport()->mapToGlobal(pos));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    find_->CloseUp();
    // Ctrl-click or Solo leaves just the clicked row checked. A click on empty space clears
    // everything, because CheckRow ignores row -1.
    if ((shift & Qt::ControlModifier) || solo_->isChecked()) {
        UncheckAll();
        CheckRow(row);
    } else if (shift & Qt::ShiftModifier) {
        if (ValidRow(row)) {
            const int rows = grid_->rowCount();
            // A cell counts as checked unless its text is "False"; a missing cell counts as
            // unchecked.
            auto checked = [this](int r) {
                const QTableWidgetItem* item = grid_->item(r, 0);
                return item && item->text() != kFalse;
            };
            int b = -1;
            // Shift-click fills the gap to the nearest checked row below and above. With rows 2
            // and 7 checked, shift-clicking row 4 checks rows 5 to 7, then row 3, then row 4. A
            // checked neighbour right next to the clicked row leaves no gap, so nothing is filled
            // on that side.
            for (int r = row + 1; r < rows && b < 0; ++r)
                if (checked(r))
                    b = r;
            if (b >= 0 && b >= row + 2)
                for (int r = row + 1; r <= b; ++r)
                    CheckRow(r);
            int a = -1;
            for (int r = row - 1; r >= 0 && a < 0; --r)
                if (checked(r))
                    a = r;
            if (a >= 0 && a <= row - 2)
                for (int r = a + 1; r <= row - 1; ++r)
                    CheckRow(r);
        }
        CheckRow(row);
    } else if (ValidRow(row)) {
        ToggleCheck(row);
    }
    PlotSelected();
    grid_->viewport()->update();
}

void MainWindow::GridMouseMove(QPoint pos) {
    const QModelIndex index = grid_->indexAt(pos);
    grid_->viewport()->setToolTip(index.isValid() && index.column() == 0
                                      ? QStringLiteral("Click To Toggle Selection")
                                      : QString());
}

bool MainWindow::GridKeyDown(const QString& keyText) {
    // A single letter or digit typed in the table starts the find box with that character.
    // Returning true tells eventFilter to swallow the key.
    if (keyText.size() != 1)
        return false;
    const QChar ch = keyText.front();
    switch (ch.category()) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Uppercase:
    case QChar::Number_DecimalDigit:
        break;
    default:
        return false;
    }
    find_->setText(QString(ch));
    find_->setFocus(Qt::OtherFocusReason);
    find_->deselect();
    find_->setCursorPosition(1);
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Check marks follow the mouse release, not the press. Every event still goes on to the base
    // class, except a key that GridKeyDown used.
    if (grid_ && watched == grid_->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(event);
            GridMouseUp(m->button(), m->modifiers(), m->position().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            GridMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        }
    } else if (grid_ && watched == grid_->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const int section = grid_->horizontalHeader()->logicalIndexAt(
                static_cast<QMouseEvent*>(event)->position().toPoint());
            grid_->horizontalHeader()->setToolTip(
                section == 0 ? QStringLiteral("Click X to Clear all Dye List") : QString());
        }
    } else if (grid_ && watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // With Ctrl or Alt held the key is left to shortcuts.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && GridKeyDown(k->text()))
            return true;
    } else if (find_ && watched == find_ && event->type() == QEvent::FocusIn) {
        // Gaining focus refreshes the find box's suggestions.
        FindEnter();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- find box

void MainWindow::FindEnter() {
    // Refreshes the list only when the text is long enough for it.
    if (find_->text().size() >= find_->MinChars)
        find_->UpdateSuggestions(false);
}

QStringList MainWindow::FindSuggestions(const QString& searchText) const {
    QStringList result;
    if (!qzList_)
        return result;
    // The match ignores case by the current locale. Up to 20 candidates come from the library, and
    // only those containing the text as a substring are kept. An empty text gives no suggestions.
    const QLocale locale;
    const QString s = locale.toLower(searchText);
    if (s.isEmpty())
        return result;
    for (const QString& text : qzList_->Find(s, 20))
        if (locale.toLower(text).contains(s))
            result << text;
    return result;
}

void MainWindow::FindSelectItem(const QString& text, int) {
    if (!qzList_)
        return;
    // An unknown name or a row beyond the grid does nothing. The row is selected and scrolled into
    // view only when it is not already current, and CheckRow honours Solo.
    const int row = qzList_->IndexOf(text);
    if (row < 0 || row >= grid_->rowCount())
        return;
    if (row != grid_->currentRow()) {
        grid_->selectRow(row);
        grid_->scrollToItem(grid_->item(row, 0));
    }
    CheckRow(row);
    PlotSelected();
    grid_->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------- commands

void MainWindow::SoloClick(bool nowChecked) {
    // Turning Solo off changes nothing. Turning it on keeps only the first checked dye, and when
    // none is checked r is -1, so every row stays unchecked.
    if (!nowChecked)
        return;
    const int r = FirstCheckedIndex();
    UncheckAll();
    CheckRow(r);
    PlotSelected();
}

void MainWindow::CheckListClick() {
    if (!qzList_)
        return;
    const auto file = common::Ui().OpenFileName(QString(), common::Folders().DataDir,
                                                QStringLiteral("CSV Files (*.csv)"));
    if (!file)
        return;
    UncheckAll();
    // Solo is turned off first; otherwise each CheckRow would uncheck the dyes the list already
    // checked.
    solo_->setChecked(false);
    try {
        QFile f(*file);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(*file, f.errorString()));
        QString text = common::DecodeTextFile(f.readAll());
        // CRLF and lone CR are both turned into LF before splitting.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        QStringList lines = text.split(u'\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast(); // the break after the last line ends it; it starts no new one
        QString wanted;
        for (const QString& line : lines) {
            // Each line is matched against the library. Lines without a match, empty ones
            // included, are collected and shown in one message.
            const int i = qzList_->FindMatchCompactedIndex(line);
            if (i >= 0)
                CheckRow(i);
            else
                wanted += line + u'\n';
        }
        if (!wanted.isEmpty())
            common::Ui().ShowMessage(QStringLiteral("Wanted ") + wanted);
    } catch (...) {
        // The chart is redrawn even when reading fails, so it shows what was checked before the
        // error.
        PlotSelected();
        throw;
    }
    PlotSelected();
}

void MainWindow::MenuItem1Click() {
    // rightClickRow_ was set at the right-click and is -1 after a click on empty space, so it is
    // checked against the library again. The table is rebuilt after the delete because the row
    // indices shift.
    if (!qzList_ || rightClickRow_ < 0 || rightClickRow_ >= qzList_->Count())
        return;
    const QString name = (*qzList_)[rightClickRow_].Dye();
    if (common::Ui().Question(QStringLiteral("Do you really want to delete ") + name +
                              QStringLiteral("?")) != common::DialogAnswer::Yes)
        return;
    qzList_->Delete(rightClickRow_);
    UpdateCaption();
    FillDyeTable();
}

} // namespace lumora::app
