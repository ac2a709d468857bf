/*
 * Builds the dye table panel, a bar of controls above a QTableView bound to a DyeTableModel, and
 * turns clicks, typed keys and find-box choices into check marks on the library's dyes. AppState
 * signals (Follow) lead to SetLibrary and Fill, which re-sort the model and size the columns.
 * SizeColumns caches the widest cell text of each column in cellWidths_, keyed by measuredColumns_
 * and measuredRows_, so a sort or a change of check marks measures only the headers again.
 * Gestures change the marks through CheckRow and UncheckAll and then report with a signal. Sort
 * directions live in the model and are stored in the settings file.
 */
#include "app/dye_table/dye_table_view.h"

#include "app/state/app_state.h"

#include "app/commands/commands.h"
#include "app/dye_table/dye_table_delegate.h"
#include "common/ansi_codepage.h"
#include "common/error.h"
#include "common/gui/control_helpers.h"
#include "common/gui/error_report.h"
#include "common/gui/suggest_edit.h"
#include "common/gui/ui_services.h"
#include "common/gui/update_block.h"
#include "common/parallel_loop.h"
#include "common/program_folders.h"
#include "common/rounding.h"
#include "spectra/dyes/dye_library.h"
#include "spectra/dyes/dye_name_search.h"

#include <QCheckBox>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <vector>

namespace lumora::app {

namespace {

// At most this many texts of a column are measured whole when the table is sized.
constexpr int kMeasuredTexts = 256;

// Tab focus only: a click on the button does not take the focus away from the table.
QPushButton* Button(QWidget* parent, const QString& name, const QString& text,
                    const QString& hint) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// The header and delegate are installed before the model. Sorting stays off in the view because
// the model reorders the library itself when HeaderClick asks. Mouse tracking on the header
// viewport lets MouseMove reach eventFilter without a pressed button, which the check column's
// tooltip needs.
void SetUpTable(QTableView& table, QAbstractItemModel* model) {
    table.setHorizontalHeader(new DyeTableHeader(&table));
    table.setItemDelegate(new DyeTableDelegate(&table));
    table.setModel(model);
    QHeaderView* header = table.horizontalHeader();
    header->setMinimumSectionSize(10);
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setHighlightSections(false);
    header->setMouseTracking(true);
    header->viewport()->setMouseTracking(true);
    table.setColumnWidth(0, kCheckColumnWidth);
    table.setSortingEnabled(false);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    // No editing: check marks change only through the gestures below.
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setTabKeyNavigation(true);
    table.setShowGrid(true);
    table.setWordWrap(false);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height, eight pixels above the font height.
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 8);
    table.setMouseTracking(true);
    table.viewport()->setMouseTracking(true);
    // The current row stays marked when the focus is elsewhere.
    QPalette pal = table.palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    table.setPalette(pal);
}

// The width of the widest text. Measuring a text whole (shaping) is slow, so the texts are first
// ranked by the sum of their characters' advances, which differs from the whole width only by
// kerning and rounding: only the texts that come close to the largest sum are measured whole,
// each distinct text once.
int WidestText(const QFont& font, const std::vector<QString>& texts) {
    const QFontMetrics metrics(font);
    const QFontMetricsF exact(font);
    // Caches the advance of each ASCII character, with -1 meaning not yet measured; other
    // characters are measured on every use.
    std::array<double, 128> ascii;
    ascii.fill(-1.0);
    auto advance = [&](QChar ch) {
        const char16_t u = ch.unicode();
        if (u >= 128)
            return exact.horizontalAdvance(ch);
        double& a = ascii[u];
        if (a < 0)
            a = exact.horizontalAdvance(ch);
        return a;
    };
    // Each sum keeps its text's index, so the text can still be found after the filtering and
    // sorting below.
    std::vector<std::pair<double, int>> sums(texts.size());
    double largest = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        double sum = 0;
        for (QChar ch : texts[i])
            sum += advance(ch);
        sums[i] = {sum, int(i)};
        largest = std::max(largest, sum);
    }
    // Kerning and shaping move a width by a few pixels; the margin is well beyond that.
    const double margin = 4.0 + 0.05 * largest;
    // Example: with largest 200 the margin is 4 + 10 = 14, so texts whose sum is below 186 are
    // dropped. When every text is empty, largest is 0 and all are kept with width 0.
    std::erase_if(sums, [&](const auto& s) { return s.first < largest - margin; });
    // Largest sums come first, so the kMeasuredTexts cap cuts off only the lower candidates.
    std::stable_sort(sums.begin(), sums.end(),
                     [](const auto& l, const auto& r) { return l.first > r.first; });
    QSet<QString> measured;
    int widest = 0;
    for (const auto& [sum, i] : sums) {
        // Texts of the same sum are mostly the same width: a few hundred of them settle it.
        if (measured.size() >= kMeasuredTexts)
            break;
        const QString& text = texts[size_t(i)];
        // Duplicates are measured once and do not count against the cap.
        if (measured.contains(text))
            continue;
        measured.insert(text);
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

} // namespace

// The model is a member with this widget as its Qt parent.
DyeTableView::DyeTableView(QWidget* parent, CommandSet* commands) : QWidget(parent), model_(this) {
    setObjectName(QStringLiteral("GridPanel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(24);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(2, 0, 2, 0);
    h->setSpacing(4);
    solo_ = new QCheckBox(bar);
    solo_->setObjectName(QStringLiteral("Solo"));
    solo_->setFixedSize(25, 24);
    solo_->setToolTip("If this box is checked then one dye only can be selected");
    // clicked comes only from the user, not from setChecked, so CheckListClick can turn Solo off
    // without running SoloClick.
    connect(solo_, &QCheckBox::clicked, this, [this](bool checked) { SoloClick(checked); });
    h->addWidget(solo_);
    checkList_ =
        Button(bar, "CheckList", "Check List", "Check the dyes named in a text file, one per line");
    connect(checkList_, &QPushButton::clicked, this, common::Guarded([this] { CheckListClick(); }));
    h->addWidget(checkList_);
    // Without a command set, the Export button is connected to nothing here.
    if (commands)
        h->addWidget(
            new CommandButton(commands->Action(Command::Export), QStringLiteral("ExportBtn"), bar));
    else
        h->addWidget(Button(bar, "ExportBtn", "Export",
                            "Export the dye table or the selected spectra to a file"));
    find_ = new common::TSuggestEdit(bar);
    find_->setObjectName(QStringLiteral("Find"));
    find_->DropDownCount = 10;
    find_->HighlightBold = true;
    find_->setToolTip("Search the dye list by name. Typing a letter in the table jumps here");
    find_->setPlaceholderText(QStringLiteral("Find a dye"));
    find_->OnSuggestions = [this](QObject*, const QString& text, QStringList& out) {
        out = FindSuggestions(text);
    };
    find_->OnSelectItem = [this](QObject*, const QString& text, int index) {
        FindSelectItem(text, index);
    };
    // The filter sees the find box's FocusIn, which refreshes its suggestions (FindEnter).
    find_->installEventFilter(this);
    h->addWidget(find_, 1);
    selectedCount_ = new QLabel(QStringLiteral("Selected"), bar);
    selectedCount_->setObjectName(QStringLiteral("SelectedCount"));
    selectedCount_->setMinimumWidth(80);
    selectedCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(selectedCount_);
    v->addWidget(bar);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("Grid"));
    SetUpTable(*table_, &model_);
    // Filters on the table (key presses), its viewport (mouse buttons) and the header viewport
    // (tooltip).
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    table_->horizontalHeader()->viewport()->installEventFilter(this);
    // A click on the sorted column writes the sort order to the settings file, which may fail.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            common::Guarded([this](int column) { HeaderClick(column); }));
    v->addWidget(table_, 1);
    // The starting font size, which Refill restores if the table's font changes.
    fontSize_ = static_cast<float>(table_->font().pointSizeF());

    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("RowMenu"));
    QAction* del = rowMenu_->addAction(QStringLiteral("Delete Dye"));
    del->setObjectName(QStringLiteral("DeleteDyeItem"));
    connect(del, &QAction::triggered, this, common::Guarded([this] { DeleteDyeClick(); }));
}

// ---------------------------------------------------------------------------- filling

void DyeTableView::Follow(const AppState& state) {
    connect(&state, &AppState::LibraryReplaced, this,
            [this](spectra::TLumoraList* library) { SetLibrary(library); });
    connect(&state, &AppState::DyesChanged, this, [this] { Fill(); });
    connect(&state, &AppState::CursorMoved, this,
            [this](float wavelength) { model_.SetCursorWL(wavelength); });
}

void DyeTableView::SetLibrary(spectra::TLumoraList* list) {
    model_.SetLibrary(list);
    Fill();
}

void DyeTableView::Fill() {
    Refill(true);
}

void DyeTableView::FillAfterChecks() {
    Refill(false);
}

// Without a library nothing is filled and no width is reported.
void DyeTableView::Refill(bool measureCells) {
    if (!model_.Library())
        return;
    {
        // The block ends at the closing brace, before the viewports are asked to repaint.
        common::UpdateBlock block(*table_);
        model_.Fill();
        QFont f = table_->font();
        // A changed font changes every text width, so restoring the size forces a full
        // measurement.
        if (fontSize_ > 0 && f.pointSizeF() != fontSize_) {
            f.setPointSizeF(fontSize_);
            table_->setFont(f);
            measureCells = true;
        }
        // A new cursor wavelength changed the excitation texts, so those cells must be measured
        // again even after a change of check marks only.
        SizeColumns(measureCells || exColumnChanged_);
    }
    table_->viewport()->update();
    table_->horizontalHeader()->viewport()->update();
    emit PreferredWidthChanged(PreferredWidth());
}

void DyeTableView::SizeColumns(bool measureCells) {
    // Widest text of header and cells, at least 10, plus one and a half digit widths. A sort
    // changes no cell text: only the headers (the arrow) are measured again then.
    const QFontMetrics cells(table_->font());
    const QFontMetrics header(table_->horizontalHeader()->font());
    // Example: a '0' 8 pixels wide gives a pad of 12.
    const int pad = common::Round(1.5 * cells.horizontalAdvance(QLatin1Char('0')));
    const int rows = model_.rowCount();
    // The model reports one column until a library with dyes has been shown; the cap keeps the
    // index inside cellWidths_.
    const int columns = std::min<int>(model_.columnCount(), int(cellWidths_.size()));
    // Cells are measured again when asked, or when the row or column count differs from the last
    // measurement.
    if (measureCells || columns != measuredColumns_ || rows != measuredRows_) {
        // The texts of a large library are made on the shared pool in blocks of rows (the model
        // only reads the library, which nothing changes meanwhile); measured here.
        constexpr int kBlock = 256;
        // Column 0 (the check column) is never filled or measured; it keeps kCheckColumnWidth.
        std::vector<std::vector<QString>> texts(size_t(std::max(columns, 1)),
                                                std::vector<QString>(size_t(rows)));
        const auto block = [&](int b) {
            const int end = std::min(rows, (b + 1) * kBlock);
            for (int r = b * kBlock; r < end; ++r)
                for (int c = 1; c < columns; ++c)
                    texts[size_t(c)][size_t(r)] =
                        model_.data(model_.index(r, c)).toString().trimmed();
        };
        // Example: 600 rows make 3 blocks (rows 0–255, 256–511, 512–599). Each block writes its
        // own rows of the pre-sized vectors, so no two tasks touch the same element. With 0 rows
        // nothing runs and each width becomes 0.
        const int blocks = (rows + kBlock - 1) / kBlock;
        if (blocks > 1)
            common::ParallelFor(0, blocks, block);
        else if (blocks == 1)
            block(0);
        // The measuring runs on this thread after all blocks are done.
        for (int c = 1; c < columns; ++c)
            cellWidths_[size_t(c)] = WidestText(table_->font(), texts[size_t(c)]);
        measuredColumns_ = columns;
        measuredRows_ = rows;
        exColumnChanged_ = false;
    }
    for (int c = 1; c < columns; ++c) {
        // The header text includes the sort arrow, which is why a sort still re-sizes.
        const int w = std::max(
            header.horizontalAdvance(model_.headerData(c, Qt::Horizontal).toString().trimmed()),
            cellWidths_[size_t(c)]);
        table_->setColumnWidth(c, std::max(10, w) + pad);
    }
    table_->setColumnWidth(0, kCheckColumnWidth);
}

int DyeTableView::PreferredWidth() const {
    // The columns, a scroll bar and one pixel per column line.
    int w = common::ScrollBarWidth() + model_.columnCount() + 2 * table_->frameWidth();
    for (int c = 0; c < model_.columnCount(); ++c)
        w += table_->columnWidth(c);
    return w;
}

void DyeTableView::RefreshExColumn(float cursorWL) {
    // Column widths are not touched here. exColumnChanged_ makes the next Refill measure the cells
    // again, FillAfterChecks included.
    model_.RefreshExColumn(cursorWL);
    exColumnChanged_ = true;
    table_->viewport()->update();
    table_->horizontalHeader()->viewport()->update();
}

void DyeTableView::ReadSortOrders() {
    auto& ascending = model_.Ascending();
    // Every direction starts ascending, so a missing settings file or key leaves ascending. Index
    // i is column i + 2, so SortOrder0 is the dye column.
    ascending.fill(true);
    const auto& ini = common::Folders().DefaultIni;
    if (!ini)
        return;
    for (int i = 0; i < 6; ++i)
        ascending[size_t(i)] =
            ini->ReadBool(u"Lumora", QStringLiteral("SortOrder%1").arg(i), ascending[size_t(i)]);
}

void DyeTableView::WriteSortOrders() const {
    const auto& ini = common::Folders().DefaultIni;
    if (!ini)
        return;
    for (int i = 0; i < 6; ++i)
        ini->WriteBool(u"Lumora", QStringLiteral("SortOrder%1").arg(i),
                       model_.Ascending()[size_t(i)]);
}

// ---------------------------------------------------------------------------- check marks

void DyeTableView::CheckRow(int row) {
    // An invalid row is ignored before Solo could uncheck anything, so the existing marks survive
    // it.
    if (!model_.ValidRow(row))
        return;
    if (solo_->isChecked())
        UncheckAll();
    model_.SetChecked(row, true);
}

void DyeTableView::UncheckRow(int row) {
    model_.SetChecked(row, false);
}

void DyeTableView::ToggleCheck(int row) {
    // No row check here; MouseUp validates the row before calling.
    model_.SetChecked(row, !model_.IsChecked(row));
}

void DyeTableView::UncheckAll() {
    // Goes through UncheckRow row by row rather than clearing in one step.
    for (int r = 0; r < model_.rowCount(); ++r)
        UncheckRow(r);
}

void DyeTableView::ShowSelectedCount(int count) {
    selectedCount_->setText(QStringLiteral("Selected ") + QString::number(count));
}

// ---------------------------------------------------------------------------- gestures

void DyeTableView::HeaderClick(int column) {
    // The check column's header clears every mark and reports AllUnchecked instead of
    // CheckedChanged.
    if (column == DyeTableModel::kCheckColumn) {
        UncheckAll();
        emit AllUnchecked();
        return;
    }
    // The hue column and anything outside 2..7 do not sort.
    if (column < 2 || column > 7)
        return;
    // A second click on the sort column flips its direction and saves all six. Choosing another
    // column keeps that column's stored direction and writes nothing.
    if (column == model_.SortColumn()) {
        bool& asc = model_.Ascending()[size_t(column - 2)];
        asc = !asc;
        WriteSortOrders();
    } else {
        model_.SetSortColumn(column);
    }
    Sort();
}

// Sorting changes no cell text, so only the headers are measured again.
void DyeTableView::Sort() {
    if (!model_.Library())
        return;
    model_.Fill();
    SizeColumns(false);
    table_->horizontalHeader()->viewport()->update();
    emit PreferredWidthChanged(PreferredWidth());
}

void DyeTableView::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos) {
    const QModelIndex index = table_->indexAt(pos);
    const int row = index.isValid() ? index.row() : -1;
    // Records the clicked row (-1 outside the rows) for DeleteDyeClick. The check marks stay as
    // they are and no signal is sent.
    if (button == Qt::RightButton) {
        rightClickRow_ = row;
        rowMenu_->popup(table_->viewport()->mapToGlobal(pos));
        return;
    }
    if (button != Qt::LeftButton)
        return;
    find_->CloseUp();
    // With Ctrl or Solo, the clicked row becomes the only checked one. A click below the last row
    // leaves nothing checked, because CheckRow ignores -1.
    if ((modifiers & Qt::ControlModifier) || solo_->isChecked()) {
        UncheckAll();
        CheckRow(row);
    } else if (modifiers & Qt::ShiftModifier) {
        if (model_.ValidRow(row)) {
            // Fills the gap to the nearest checked row below and above (not a neighbour).
            const int rows = model_.rowCount();
            int b = -1;
            for (int r = row + 1; r < rows && b < 0; ++r)
                if (model_.IsChecked(r))
                    b = r;
            // Example: rows 2 and 9 checked, Shift-click on 5. Below, 9 is found and 9 ≥ 7, so
            // rows 6–9 are checked. Above, 2 is found and 2 ≤ 3, so rows 3–4 are checked. Then 5
            // itself is checked. A checked neighbour at 6 or 4 fills nothing.
            if (b >= 0 && b >= row + 2)
                for (int r = row + 1; r <= b; ++r)
                    CheckRow(r);
            int a = -1;
            for (int r = row - 1; r >= 0 && a < 0; --r)
                if (model_.IsChecked(r))
                    a = r;
            if (a >= 0 && a <= row - 2)
                for (int r = a + 1; r <= row - 1; ++r)
                    CheckRow(r);
        }
        CheckRow(row);
    } else if (model_.ValidRow(row)) {
        ToggleCheck(row);
    }
    // Sent after every left click, even one that changed no mark.
    emit CheckedChanged();
    table_->viewport()->update();
}

bool DyeTableView::KeyDown(const QString& keyText) {
    // Only a single letter or decimal digit moves to the find box. Space, punctuation, Enter and
    // multi-character texts stay with the table.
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
    // The typed character becomes the whole search text, with the cursor after it, so further
    // typing appends. Taking the focus fires FindEnter through the filter.
    find_->setText(QString(ch));
    find_->setFocus(Qt::OtherFocusReason);
    find_->deselect();
    find_->setCursorPosition(1);
    return true;
}

bool DyeTableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport()) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            auto* m = static_cast<QMouseEvent*>(event);
            // MouseUp sees the original modifiers; Ctrl is removed only afterwards, for the view's
            // own handling.
            if (type == QEvent::MouseButtonRelease)
                MouseUp(m->button(), m->modifiers(), m->position().toPoint());
            // Ctrl is a check gesture here, not the view's selection toggle: the clicked row
            // stays highlighted, as with a plain click.
            if (m->modifiers() & Qt::ControlModifier)
                m->setModifiers(m->modifiers() & ~Qt::ControlModifier);
        }
    } else if (watched == table_->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const int section = table_->horizontalHeader()->logicalIndexAt(
                static_cast<QMouseEvent*>(event)->position().toPoint());
            // Only the check column's header gets a tooltip; every other section clears it.
            table_->horizontalHeader()->setToolTip(
                section == 0 ? QStringLiteral("Click X to Clear all Dye List") : QString());
        }
    } else if (watched == table_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Keys with Ctrl or Alt are left to the table and its shortcuts.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && KeyDown(k->text()))
            return true;
    } else if (watched == find_ && event->type() == QEvent::FocusIn) {
        FindEnter();
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------- find box

void DyeTableView::FindEnter() {
    // Refreshes the list only when the text is long enough for it.
    if (find_->text().size() >= find_->MinChars)
        find_->UpdateSuggestions(false);
}

// Candidates from the library's Find are kept only when they contain the search text, both lowered
// with the default locale. Empty text, or no library, gives no suggestions.
QStringList DyeTableView::FindSuggestions(const QString& searchText) const {
    QStringList result;
    const spectra::TLumoraList* list = model_.Library();
    if (!list)
        return result;
    const QLocale locale;
    const QString s = locale.toLower(searchText);
    if (s.isEmpty())
        return result;
    for (const QString& text : list->Find(s, 20))
        if (locale.toLower(text).contains(s))
            result << text;
    return result;
}

void DyeTableView::FindSelectItem(const QString& text, int) {
    const spectra::TLumoraList* list = model_.Library();
    if (!list)
        return;
    // A name not in the library gives an invalid row, and nothing changes.
    const int row = list->IndexOf(text);
    if (!model_.ValidRow(row))
        return;
    // The row is selected and scrolled to only when it is not already the current one. It is
    // checked either way (alone if Solo is on), and the focus returns to the table.
    if (row != table_->currentIndex().row()) {
        table_->selectRow(row);
        table_->scrollTo(model_.index(row, 0));
    }
    CheckRow(row);
    emit CheckedChanged();
    table_->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------- commands

void DyeTableView::SoloClick(bool nowChecked) {
    // Turning Solo off changes no mark. Turning it on keeps only the first checked dye; if that
    // index is not a valid row, CheckRow ignores it and nothing stays checked.
    if (!nowChecked)
        return;
    const int r = model_.FirstCheckedIndex();
    UncheckAll();
    CheckRow(r);
    emit CheckedChanged();
}

void DyeTableView::CheckListClick() {
    spectra::TLumoraList* list = model_.Library();
    if (!list)
        return;
    const auto file = common::Ui().OpenFileName(QString(), common::Folders().DataDir,
                                                QStringLiteral("CSV Files (*.csv)"));
    // A cancelled dialog changes nothing.
    if (!file)
        return;
    UncheckAll();
    // Solo is turned off so that every listed dye can stay checked; with it on, each CheckRow
    // would uncheck the previous one.
    solo_->setChecked(false);
    try {
        const QStringList lines = common::ReadTextLines(*file);
        QString wanted;
        for (const QString& line : lines) {
            const int i = FindMatchCompactedIndex(*list, line);
            if (i >= 0)
                CheckRow(i);
            else
                wanted += line + u'\n';
        }
        if (!wanted.isEmpty())
            common::Ui().ShowMessage(QStringLiteral("Wanted ") + wanted);
    } catch (...) {
        emit CheckedChanged();
        throw;
    }
    emit CheckedChanged();
}

void DyeTableView::DeleteDyeClick() {
    const spectra::TLumoraList* list = model_.Library();
    // The row is checked against the current count, since the library may have changed while the
    // menu was open.
    if (!list || rightClickRow_ < 0 || rightClickRow_ >= list->Count())
        return;
    const QString name = (*list)[rightClickRow_].Dye();
    if (common::Ui().Question(QStringLiteral("Do you really want to delete ") + name +
                              QStringLiteral("?")) != common::DialogAnswer::Yes)
        return;
    // The library shrinks, so the following Fill re-sorts and measures the cells again.
    model_.DeleteRow(rightClickRow_);
    emit LibraryChanged();
    Fill();
}

} // namespace lumora::app
