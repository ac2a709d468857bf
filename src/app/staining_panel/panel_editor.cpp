/*
 * Builds and runs the panel editor window: a table model of stains, a delegate that offers
 * CD-antigen and dye suggestions while a cell is typed, and an instrument combo with its laser
 * check list. The dye library and CD database are loaded once at construction. After each cell
 * edit the Ex/Em peaks, the best-laser column and the file names are recomputed in that order,
 * because the laser column reads the dye cell and the file names read the emission cell.
 * Instrument and laser changes rewrite only the laser column, while clicks and imports renumber
 * the file names. The laser check marks write straight back to the shared device list's Checked
 * flags.
 */
#include "app/staining_panel/panel_editor.h"

#include "app/library/library_files.h"
#include "app/staining_panel/panel_cell_delegate.h"
#include "app/staining_panel/panel_columns.h"
#include "app/staining_panel/panel_model.h"
#include "common/ascii_text.h"
#include "common/csv_fields.h"
#include "common/error.h"
#include "common/error_log.h"
#include "common/gui/dialog_start.h"
#include "common/gui/error_report.h"
#include "common/gui/grid_csv.h"
#include "common/gui/grid_row_tools.h"
#include "common/gui/string_grid_csv.h"
#include "common/gui/string_grid_print.h"
#include "common/gui/suggest_edit.h"
#include "common/gui/ui_services.h"
#include "common/gui/update_block.h"
#include "common/program_folders.h"
#include "common/text_helpers.h"
#include "spectra/dyes/dye_text_io.h"
#include "spectra/instruments/device_spectra.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

namespace lumora::app {

using common::TrimControl;

TPanelEdit::TPanelEdit(spectra::TDevices* devices, const QString& dyeLibraryFile,
                       const QString& cdDatabaseFile, QWidget* parent)
    : QWidget(parent, Qt::Window), devices_(devices) {
    // BuildLayout must run first: FormCreate fills the combo and sets the delegate's line height,
    // and both are created there.
    BuildLayout();
    FormCreate(dyeLibraryFile, cdDatabaseFile);
}

// An empty CD folder gives an empty database path, which FormCreate skips, so the editor then
// offers no Target suggestions.
TPanelEdit::TPanelEdit(QWidget* parent)
    : TPanelEdit(spectra::InstalledDevices(), common::Folders().DB,
                 common::Folders().CDDBDir.isEmpty()
                     ? QString()
                     : common::Folders().CDDBDir + QStringLiteral("CDDB.dat"),
                 parent) {}

TPanelEdit::~TPanelEdit() {
    // The grid goes first: an open cell editor still asks for suggestions while it closes, and
    // the library and CD database must outlive it. Its end of edit must not reach back into
    // the grid being freed.
    QObject::disconnect(delegate_, nullptr, this, nullptr);
    // This also keeps the grid's click and context-menu signals from reaching a window that is
    // being destroyed.
    QObject::disconnect(grid_, nullptr, this, nullptr);
    // The delegate and the popup menu are children of the grid and go with it; qzList_ and cddb_
    // are members and are destroyed only after this body, so both outlive the grid.
    delete grid_;
    grid_ = nullptr;
}

// ------------------------------------------------------------------------------- layout

void TPanelEdit::BuildLayout() {
    setWindowTitle(QStringLiteral("Panel"));
    resize(911, 480);

    auto* top = new QWidget(this);
    top->setFixedHeight(72);
    auto* buttons = new QWidget(top);
    buttons->setFixedSize(264, 23);
    exportButton_ = new QPushButton(QStringLiteral("Export"), buttons);
    exportButton_->setToolTip(QStringLiteral(
        "Write the panel out as a CSV file, with the instrument and its checked lasers"));
    importButton_ = new QPushButton(QStringLiteral("Import"), buttons);
    importButton_->setToolTip(QStringLiteral("Read a panel in from a CSV file"));
    printButton_ = new QPushButton(QStringLiteral("Print"), buttons);
    printButton_->setToolTip(QStringLiteral("Print the panel"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    // The three 80-pixel buttons fill most of the 264-pixel row.
    for (QPushButton* b : {exportButton_, importButton_, printButton_}) {
        b->setFixedSize(80, 23);
        buttonRow->addWidget(b);
    }
    title_ = new QLineEdit(QStringLiteral("Panel"), top);
    title_->setObjectName(QStringLiteral("Title"));
    title_->setFixedHeight(33);
    title_->setAlignment(Qt::AlignCenter);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    title_->setToolTip(
        QStringLiteral("Name of the panel - used as the exported file name and its heading"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 4, 0, 0);
    topLayout->addWidget(buttons, 0, Qt::AlignHCenter);
    topLayout->addStretch(1);
    topLayout->addWidget(title_);

    // The table starts with kStartRows empty rows; the Down key and Insert Row add more.
    model_ = new TPanelModel(kStartRows, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setModel(model_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // With AnyKeyPressed, typing into a selected cell starts its editor at once, which is why
    // Space on a Corpuscles cell is caught in eventFilter.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->setTabKeyNavigation(true);
    grid_->setShowGrid(true);
    grid_->setWordWrap(false);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setHighlightSections(false);
    // The row height follows the font, 8 pixels above the text height, and is fixed.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->hide(); // the file names number the tubes
    grid_->setColumnWidth(CorpusclesColumn, 65);
    // The delegate's parent is the grid and its source captures this, so the grid has to be freed
    // while this window's lists still exist.
    delegate_ = new TPanelCellDelegate(
        [this](int column, const QString& text) { return CellSuggestions(column, text); }, grid_);
    grid_->setItemDelegate(delegate_);
    // The filter handles Down on the last row, which adds a row, and Space in the Corpuscles
    // column.
    grid_->installEventFilter(this);

    gridPopup_ = new QMenu(grid_);
    QAction* deleteRow = gridPopup_->addAction(QStringLiteral("Delete Row"));
    QAction* insertRow = gridPopup_->addAction(QStringLiteral("Insert Row"));
    connect(deleteRow, &QAction::triggered, this, common::Guarded([this] { DeleteRowClick(); }));
    connect(insertRow, &QAction::triggered, this, common::Guarded([this] { InsertRowClick(); }));

    auto* side = new QWidget(this);
    side->setFixedWidth(145);
    devs_ = new QComboBox(side);
    devs_->setFixedHeight(23);
    devs_->setToolTip(QStringLiteral("Instrument whose lasers are listed below"));
    lasersLabel_ = new QLabel(QStringLiteral("Lasers"), side);
    lasersLabel_->setFixedHeight(26);
    lasersLabel_->setAlignment(Qt::AlignCenter);
    lasers_ = new QListWidget(side);
    lasers_->setToolTip(QStringLiteral("Lasers of the chosen instrument. Check the ones in use"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 0, 0, 0);
    sideLayout->setSpacing(0);
    sideLayout->addWidget(devs_);
    sideLayout->addWidget(lasersLabel_);
    sideLayout->addWidget(lasers_, 1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(grid_, 1);
    body->addWidget(side);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addLayout(body, 1);

    using common::Guarded;
    connect(exportButton_, &QPushButton::clicked, this, Guarded([this] { ExportBtnClick(); }));
    connect(importButton_, &QPushButton::clicked, this, Guarded([this] { ImportBtnClick(); }));
    connect(printButton_, &QPushButton::clicked, this, Guarded([this] { PrintBtnClick(); }));
    connect(grid_, &QTableView::clicked, this, Guarded([this](const QModelIndex& index) {
                GridCellClick(index.column(), index.row());
            }));
    // GridMouseDown runs before the popup opens, so popupRow_ and popupCol_ already name the
    // clicked cell when Delete Row or Insert Row fires.
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        GridMouseDown(pos);
        gridPopup_->popup(grid_->viewport()->mapToGlobal(pos));
    });
    // closeEditor is emitted whenever a cell edit ends, confirmed or not, and each time triggers
    // the full recompute.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this,
            Guarded([this] { GridEditingDone(); }));
    // Choosing an instrument rebuilds the laser list from that device.
    connect(devs_, &QComboBox::currentIndexChanged, this, Guarded([this] { DevsChange(); }));
    // itemChanged also fires while DevsChange and SelectInstrument fill or set items, which is why
    // both block the list's signals.
    connect(lasers_, &QListWidget::itemChanged, this,
            Guarded([this](QListWidgetItem* item) { LaserCheckChange(item); }));
}

void TPanelEdit::FormCreate(const QString& dyeLibraryFile, const QString& cdDatabaseFile) {
    // A damaged file must not keep the program from starting: the editor then works without
    // it and the log says why.
    if (!dyeLibraryFile.isEmpty() && QFileInfo::exists(dyeLibraryFile)) {
        try {
            LoadDyeList(dyeLibraryFile);
        } catch (const std::exception& e) {
            common::ErrorMessage(QString::fromUtf8(e.what()));
        }
    }
    if (!cdDatabaseFile.isEmpty() && QFileInfo::exists(cdDatabaseFile)) {
        try {
            cddb_.LoadFromFile(cdDatabaseFile);
        } catch (const std::exception& e) {
            common::ErrorMessage(cdDatabaseFile + QStringLiteral(": ") +
                                 QString::fromUtf8(e.what()));
        }
    }
    // Without a device list the combo holds only "None", and ChosenDevice then always returns
    // null.
    QStringList names;
    if (devices_ != nullptr)
        devices_->GetDeviceListWithNone(names);
    else
        names << QStringLiteral("None");
    // The blocker lasts to the end of the function, so neither addItems nor the reset to -1 calls
    // DevsChange; the laser list stays empty until an instrument is chosen.
    const QSignalBlocker block(devs_);
    devs_->addItems(names);
    devs_->setCurrentIndex(-1);
    // Instrument names are longer than the side panel is wide: the open list shows them whole.
    int widest = 0;
    for (const QString& name : names)
        widest = std::max(widest, devs_->fontMetrics().horizontalAdvance(name));
    // The drop-down list gets the widest name plus two average characters and room for a scroll
    // bar.
    devs_->view()->setMinimumWidth(widest + 2 * devs_->fontMetrics().averageCharWidth() +
                                   devs_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The tooltip shows the full name where the narrow combo cuts it off.
    for (int i = 0; i < names.size(); ++i)
        devs_->setItemData(i, names[i], Qt::ToolTipRole);
    // The header height serves as the height of one suggestion line in the delegate's list.
    delegate_->SetLineHeight(grid_->horizontalHeader()->sizeHint().height());
}

void TPanelEdit::LoadDyeList(const QString& fileName) {
    // Read into a list of its own: a damaged file leaves the editor's list (and its file name)
    // as it was.
    qzList_ = std::move(*ReadLibraryFile(fileName));
    qzList_.SortByDye(false); // A to Z, the order the suggestions are offered in
    // The file path and the dye count are appended to the window title.
    setWindowTitle(windowTitle() + QStringLiteral(" Current DB: ") + fileName +
                   QStringLiteral(" Dyes Count = ") + QString::number(qzList_.Count()));
}

// ------------------------------------------------------------------------------- cells

QString TPanelEdit::Cell(int col, int row) const {
    return model_->Cells(col, row);
}

void TPanelEdit::SetCell(int col, int row, const QString& text) {
    model_->SetCells(col, row, text);
}

bool TPanelEdit::IsFilledRow(int row) const {
    return !common::RowIsEmpty(*model_, row, true);
}

void TPanelEdit::RefitColumns() {
    common::AutoSizeGridColumns(*grid_, 0, 0);
}

common::TSuggestEdit* TPanelEdit::Find() const {
    return delegate_->Find();
}

// ------------------------------------------------------------------------------- computed columns

void TPanelEdit::UpdateExEm() {
    {
        // The inner braces end this update block before UpdateLaserColumn and UpdateFileNames open
        // their own.
        common::UpdateBlock block(*grid_);
        for (int row = 0; row < model_->rowCount(); ++row) {
            // Empty rows are skipped, so they get no peak or file-name text and stay empty.
            if (!IsFilledRow(row))
                continue;
            QString ex;
            QString em;
            // The dye name is trimmed before lookup; ExEmPeaks fills ex and em for the row.
            ExEmPeaks(qzList_, TrimControl(Cell(DyeColumn, row)), ex, em);
            SetCell(ExColumn, row, ex);
            SetCell(EmColumn, row, em);
        }
    }
    UpdateLaserColumn();
    RefitColumns();
    UpdateFileNames();
}

std::vector<double> TPanelEdit::CheckedLaserWavelengths() const {
    // The laser's own wavelength: its name ("405nm", "Violet 405") need not be a number.
    std::vector<double> wavelengths;
    const spectra::TDeviceInfo* device = ChosenDevice();
    if (device == nullptr)
        return wavelengths;
    // The loop stops at the shorter of the list and the device's lasers, so the list's index i is
    // the device's laser i.
    for (int i = 0; i < lasers_->count() && i < device->Lasers.Count(); ++i)
        if (lasers_->item(i)->checkState() == Qt::Checked)
            wavelengths.push_back(device->Lasers[i].LaserWL);
    return wavelengths;
}

QString TPanelEdit::BestLaserText(int dyeIndex) const {
    // This also covers the -1 that IndexOf gives for a dye name that is not in the library, so the
    // laser cell becomes empty.
    if (dyeIndex < 0 || dyeIndex >= qzList_.Count())
        return QString();
    const std::vector<double> wavelengths = CheckedLaserWavelengths();
    return app::BestLaserText(qzList_[dyeIndex], wavelengths);
}

void TPanelEdit::UpdateLaserColumn() {
    {
        common::UpdateBlock block(*grid_);
        for (int row = 0; row < model_->rowCount(); ++row)
            if (IsFilledRow(row))
                SetCell(LaserColumn, row, BestLaserText(qzList_.IndexOf(Cell(DyeColumn, row))));
    }
    RefitColumns();
}

void TPanelEdit::UpdateFileNames() {
    {
        common::UpdateBlock block(*grid_);
        // Only filled rows are numbered: with rows 0, 2 and 5 filled, count is 3 and they become
        // T1, T2 and T3; the empty rows in between use no number.
        std::vector<int> filled;
        for (int row = 0; row < model_->rowCount(); ++row)
            if (IsFilledRow(row))
                filled.push_back(row);
        const int count = int(filled.size());
        for (int k = 1; k <= count; ++k) {
            const int row = filled[size_t(k - 1)];
            SetCell(FileColumn, row,
                    TubeFileName(k, count, Cell(CorpusclesColumn, row), Cell(TargetColumn, row),
                                 Cell(DyeColumn, row), Cell(EmColumn, row)));
        }
    }
    RefitColumns();
}

// ------------------------------------------------------------------------------- instrument

spectra::TDeviceInfo* TPanelEdit::ChosenDevice() const {
    const int entry = devs_->currentIndex();
    // Entry 0 is the "None" entry and -1 means nothing is chosen, so both give null; entry i is
    // device i - 1.
    if (devices_ == nullptr || entry < 1 || entry > devices_->Count())
        return nullptr;
    return &(*devices_)[entry - 1];
}

void TPanelEdit::DevsChange() {
    {
        // With signals blocked, setting the check states here does not call LaserCheckChange, so
        // the device flags are only read, never written back.
        const QSignalBlocker block(lasers_);
        lasers_->clear();
        if (const spectra::TDeviceInfo* device = ChosenDevice()) {
            for (const auto& laser : device->Lasers) {
                auto* item = new QListWidgetItem(laser->LaserName, lasers_);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Each check mark starts from the laser's own Checked flag on the shared device.
                item->setCheckState(laser->Checked ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
    // Runs after the blocker is released, once the new laser list is complete.
    UpdateLaserColumn();
}

void TPanelEdit::LaserCheckChange(QListWidgetItem* item) {
    spectra::TDeviceInfo* device = ChosenDevice();
    // The item's row is the laser's index, since DevsChange adds the items in device order.
    const int i = lasers_->row(item);
    if (device != nullptr && i >= 0 && i < device->Lasers.Count())
        device->Lasers[i].Checked = item->checkState() == Qt::Checked;
    UpdateLaserColumn();
}

void TPanelEdit::SelectInstrument(const QString& instrumentLine) {
    // A blank instrument line leaves the current instrument and its lasers as they are.
    if (TrimControl(instrumentLine).isEmpty())
        return;
    // The line is CSV: an instrument name with a comma comes quoted.
    const QStringList fields = common::SplitCsvLine(instrumentLine);
    const QString& name = fields.front();
    // A name not in the combo gives -1, which becomes 0, the "None" entry.
    const int entry = std::max(0, devs_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // This calls DevsChange, which rebuilds the laser list from the device; only after that can
    // the names below be matched against its items.
    if (devs_->currentIndex() != entry)
        devs_->setCurrentIndex(entry); // shows the instrument's lasers first
    // With no laser fields the device's own check marks stay.
    if (fields.size() < 2)
        return;
    QStringList names;
    for (qsizetype i = 1; i < fields.size(); ++i)
        names << TrimControl(fields[i]);
    spectra::TDeviceInfo* device = ChosenDevice();
    {
        const QSignalBlocker block(lasers_);
        for (int i = 0; i < lasers_->count(); ++i) {
            QListWidgetItem* item = lasers_->item(i);
            const QString laser = TrimControl(item->text());
            // Lasers are matched by their trimmed displayed name; a laser not named in the line is
            // unchecked, and the device flag is set here by hand because the blocked list sends no
            // itemChanged.
            const bool checked = !laser.isEmpty() && names.contains(laser);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            if (device != nullptr && i < device->Lasers.Count())
                device->Lasers[i].Checked = checked;
        }
    }
    UpdateLaserColumn();
}

QString TPanelEdit::InstrumentLine() const {
    // Quoted where needed, so that a name holding a comma reads back whole.
    QStringList checked;
    for (int i = 0; i < lasers_->count(); ++i)
        if (lasers_->item(i)->checkState() == Qt::Checked)
            checked << common::CsvQuote(lasers_->item(i)->text());
    // With no checked laser the line is the name and a trailing comma; SelectInstrument trims each
    // field, so the space after each comma reads back away.
    return common::CsvQuote(devs_->currentText()) + u',' + checked.join(QStringLiteral(", "));
}

// ------------------------------------------------------------------------------- file and print

void TPanelEdit::ExportBtnClick() {
    // The suggested file name is the panel title with characters a file name may not hold replaced
    // by "#", plus ".csv".
    const QString suggested = common::DialogStartPath(common::ValidFileName(title_->text(), u"#") +
                                                      QStringLiteral(".csv"));
    const std::optional<QString> file =
        common::Ui().SaveFileName(QStringLiteral("Export"), suggested,
                                  QStringLiteral("CSV Files (*.csv)"), QStringLiteral("csv"));
    // A cancelled dialog returns no file and nothing is written.
    if (!file)
        return;
    // The title and the instrument line go into the file with the grid, where ImportBtnClick reads
    // them back.
    common::SaveGridToCsv(*model_, *file, title_->text(), InstrumentLine());
    common::Ui().ShowMessage(QStringLiteral("The panel was written to ") +
                                 QDir::toNativeSeparators(*file),
                             common::MessageKind::Information);
}

void TPanelEdit::ImportBtnClick() {
    const std::optional<QString> file = common::Ui().OpenFileName(
        QStringLiteral("Import"), common::DialogStartPath({}), QStringLiteral("CSV Files (*.csv)"));
    if (!file)
        return;
    QString title;
    QString instrument;
    // LoadGridFromCsv fills the model and returns the stored title and instrument line through the
    // two out parameters.
    common::LoadGridFromCsv(*model_, *file, title, instrument);
    // The instrument is set before the file names are renumbered; SelectInstrument updates the
    // laser column itself.
    SelectInstrument(instrument);
    UpdateFileNames();
    RefitColumns();
    title_->setText(title);
}

void TPanelEdit::PrintBtnClick() {
    common::PrintStringGrid(grid_, kPrintTitle);
}

// ------------------------------------------------------------------------------- table

void TPanelEdit::GridCellClick(int column, int row) {
    // The bounds check is needed because eventFilter also calls this with the current cell.
    if (column == CorpusclesColumn && row >= 0 && row < model_->rowCount()) {
        const QString text = Cell(CorpusclesColumn, row);
        // An empty cell gets the first pick, "Beads"; a filled one steps to the next pick.
        SetCell(CorpusclesColumn, row,
                text.isEmpty() ? CorpusclesItems().first() : NextCorpusclesItem(text));
    }
    // Runs after every click, in any column, since the Corpuscles text is part of each file name.
    UpdateFileNames();
}

void TPanelEdit::GridMouseDown(QPoint pos) {
    const QModelIndex cell = grid_->indexAt(pos);
    if (!cell.isValid()) {
        // popupRow_ is reset to -1 when the click misses every cell; popupCol_ keeps its last
        // value.
        popupRow_ = -1;
        return;
    }
    popupCol_ = cell.column();
    popupRow_ = cell.row();
    const int col = grid_->currentIndex().isValid() ? grid_->currentIndex().column() : 0;
    // The current cell moves to the clicked row but keeps its column, or column 0 when there is
    // none, so the row being acted on is shown.
    grid_->setCurrentIndex(model_->index(popupRow_, col));
}

void TPanelEdit::DeleteRowClick() {
    // The row is named by its file-name cell, which is empty for an unfilled row.
    const QString question = QStringLiteral("Row ") + Cell(FileColumn, popupRow_) +
                             QStringLiteral(" will be deleted! Are you sure?");
    // Only a Yes answer deletes the row.
    if (common::Ui().Question(question, false) == common::DialogAnswer::Yes)
        common::DeleteGridRow(grid_, popupRow_);
}

void TPanelEdit::InsertRowClick() {
    common::InsertGridRow(grid_, popupRow_);
}

void TPanelEdit::GridEditingDone() {
    UpdateExEm();
    RefitColumns();
}

bool TPanelEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // std::exchange reads and clears the flag, so one press adds at most one row, and only
        // when its own release arrives.
        if (key->key() == Qt::Key_Down && !key->isAutoRepeat() &&
            std::exchange(downOnLastRow_, false))
            model_->SetRowCount(model_->rowCount() + 1);
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = grid_->currentIndex();
        if (key->key() == Qt::Key_Down && !key->isAutoRepeat()) {
            const int rows = model_->rowCount();
            // The filter sees the press before the view moves the cursor, so the flag tells
            // whether the cursor was already on the last row; an empty table also counts.
            downOnLastRow_ = rows == 0 || current.row() == rows - 1;
        }
        // The Corpuscles cells are picked, not typed: Space steps through the picks.
        if (key->key() == Qt::Key_Space && current.isValid() &&
            current.column() == CorpusclesColumn) {
            GridCellClick(current.column(), current.row());
            // The press is consumed so that the view does not start an edit with a typed space.
            return true;
        }
    }
    // Every other event goes on to the grid unchanged.
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------- suggestions

QStringList TPanelEdit::CellSuggestions(int column, const QString& text) const {
    constexpr int kMaxSuggestions = 50;
    // Matching ignores case by the user's locale; empty text yields no suggestions.
    const QString t = QLocale().toLower(text);
    QStringList found;
    if (t.isEmpty())
        return found;
    QStringList candidates;
    // Columns other than Target and Fluorochrome get no candidates and so an empty list.
    if (column == DyeColumn)
        candidates = qzList_.Find(t, kMaxSuggestions);
    else if (column == TargetColumn)
        candidates = cddb_.FindCD(t, kMaxSuggestions);
    // A candidate is kept only if its lowercase form contains the typed text; the kept ones stay
    // in the order the library or database returned them.
    for (const QString& c : candidates)
        if (QLocale().toLower(c).contains(t))
            found << c;
    return found;
}

} // namespace lumora::app
