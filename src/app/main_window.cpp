/*
 * Builds and starts the main window: a top bar of commands over a horizontal splitter with the dye
 * table panel on the left and the plot area on the right, plus a one-item popup menu. The
 * constructor lays out every widget before FormCreate runs, because FormCreate reads and fills
 * them. FormCreate opens the settings and loads the default dye library when its file exists. It
 * then fills the subsets and wavelength boxes, the device list and the My Devs grid, and sets the
 * cursor wavelength. SetCursorWL and SetLibrary keep fCursorWL_ and the library's excitation value
 * equal.
 */
#include "app/main_window.h"

#include "app/dye_table.h"
#include "app/suggest_edit.h"
#include "common/common_helpers.h"
#include "common/message_bus.h"
#include "common/number_text.h"
#include "common/program_folders.h"
#include "common/rounding.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/instruments/device_spectra.h"
#include "spectra/dyes/dye_library.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumora::app {

namespace {

// Smallest width and height, in pixels, of each splitter pane. Together with
// setChildrenCollapsible(false) in Splitter, it keeps a dragged handle from hiding a pane.
constexpr int kSplitterMinimum = 20;

// Makes a named push button and sets a tooltip only when a hint is given. Qt::TabFocus lets the
// button take focus by Tab but not by a click, so clicking it leaves keyboard focus where it was,
// for example in the dye table.
QPushButton* Button(QWidget* parent, const QString& name, const QString& text,
                    const QString& hint = QString()) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// A splitter with the given handle width whose panes cannot be dragged shut.
QSplitter* Splitter(Qt::Orientation orientation, int handle, QWidget* parent) {
    auto* s = new QSplitter(orientation, parent);
    s->setHandleWidth(handle);
    s->setChildrenCollapsible(false);
    return s;
}

void KeepMinimum(QWidget* w) {
    w->setMinimumSize(kSplitterMinimum, kSplitterMinimum);
}

} // namespace

// The order matters: BuildLayout creates every widget, and FormCreate then reads the grid's font,
// the wavelength box, the device box and the My Devs grid, so it must come last.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("QZForm"));
    setWindowTitle(QStringLiteral("Lumora"));
    BuildLayout();
    resize(1920, 1000);
    FormCreate();
}

MainWindow::~MainWindow() = default;

// ---------------------------------------------------------------------------- layout

void MainWindow::BuildLayout() {
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(BuildTopBar());

    auto* main = Splitter(Qt::Horizontal, 8, central);
    main->setObjectName(QStringLiteral("Splitter1"));
    QWidget* table = BuildDyeTablePanel();
    QWidget* plots = BuildPlotArea();
    main->addWidget(table);
    main->addWidget(plots);
    // The table panel keeps its width when the window is resized and the plot area takes the rest.
    // The start sizes 747 and 1920 - 747 - 8 = 1165, plus the 8-pixel handle, add up to the
    // 1920-pixel width set in the constructor.
    main->setStretchFactor(0, 0);
    main->setStretchFactor(1, 1);
    main->setSizes({747, 1920 - 747 - 8});
    v->addWidget(main, 1);
    setCentralWidget(central);

    // Context menu with a single Delete Dye action, routed to MenuItem1Click.
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* del = popupMenu_->addAction(QStringLiteral("Delete Dye"));
    del->setObjectName(QStringLiteral("MenuItem1"));
    connect(del, &QAction::triggered, this, [this] { MenuItem1Click(); });
}

QWidget* MainWindow::BuildTopBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TopBar"));
    // Fixed at 33 pixels; BuildPlotArea subtracts this height when it sizes its panes.
    bar->setFixedHeight(33);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(4);
    h->addWidget(Button(bar, "OpenDbBtn", "Open DB", "Open a spectrum database file"));
    h->addWidget(Button(bar, "SaveBtn", "Save DB", "Save the database to a file"));
    h->addWidget(
        Button(bar, "EditBtn", "Edit", "Edit the selected dye - its names, synonyms and spectra"));
    h->addWidget(Button(bar, "PanelBtn", "Edit Panel", "Open the panel editor"));

    wls_ = new QComboBox(bar);
    wls_->setObjectName(QStringLiteral("wls"));
    // Editable so any wavelength can be typed. NoInsert keeps Enter from adding typed text to the
    // items, but WavelengthFromBox reads currentText, so a typed value still counts.
    wls_->setEditable(true);
    wls_->setInsertPolicy(QComboBox::NoInsert);
    wls_->setMaxVisibleItems(16);
    wls_->setFixedWidth(64); // 50 plus room for the drop-down arrow
    // Start items, with the first one current. FormCreate replaces them with the saved list when
    // the settings hold a QZLasers section.
    wls_->addItems({"349", "405", "445", "488", "532", "561", "594", "640", "785"});
    wls_->setCurrentIndex(0);
    wls_->setToolTip("Excitation wavelength, in nm, that the table and the spectra are read at");
    h->addWidget(wls_);
    h->addWidget(Button(bar, "AddWL", "Add WL",
                        "Add Excitention Wave Length. Enter the wavelength in nm in the box to the "
                        "left of this button."));
    h->addWidget(Button(bar, "DelWL", "Del WL", "Delete Excitation Wave Length"));

    subsets_ = new QComboBox(bar);
    subsets_->setObjectName(QStringLiteral("Subsets"));
    subsets_->setFixedWidth(175);
    subsets_->setToolTip("Choose a saved subset of dyes, or the whole database");
    h->addWidget(subsets_);
    h->addWidget(Button(bar, "AddSetbtn", "Add Set", "Save the checked dyes as a named subset"));
    h->addWidget(Button(bar, "DelSetBtn", "Del Set"));
    h->addWidget(
        Button(bar, "NewDb", "New Db", "Create Database from Directory of files of spectra"));
    h->addWidget(
        Button(bar, "UpdateDBbtn", "Update DB", "Merge new or changed spectra into the database"));
    h->addWidget(Button(bar, "TestBtn", "Test", "Generate Fake Data Set Using Selected Dyes"));
    currentFile_ = new QLabel(QStringLiteral("CurrentFile"), bar);
    currentFile_->setObjectName(QStringLiteral("CurrentFile"));
    h->addWidget(currentFile_);
    h->addWidget(Button(bar, "Button1", "ISAC Dict.", "Open the ISAC probe dictionary"));
    h->addWidget(Button(bar, "UpdateBtn", "<>", "Check For Update"));
    h->addWidget(Button(bar, "Tryme", "United Spectrum", "The average temperature in a hospital"));
    // SetCursorWL replaces this text with the water Raman line of the cursor wavelength.
    ramanLbl_ = new QLabel(QStringLiteral("Raman"), bar);
    ramanLbl_->setObjectName(QStringLiteral("RamanLbl"));
    h->addWidget(ramanLbl_);
    h->addWidget(Button(bar, "ReadSVG", "Read SVG", "Import spectra from Highcharts SVG files"));
    h->addStretch(1);
    h->addWidget(Button(bar, "HelpBtn", "Help", "Open the Lumora User Manual"));
    return bar;
}

QWidget* MainWindow::BuildDyeTablePanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("GridPanel"));
    KeepMinimum(panel);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* bar = new QWidget(panel);
    bar->setFixedHeight(24);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(2, 0, 2, 0);
    h->setSpacing(4);
    solo_ = new QCheckBox(bar);
    solo_->setObjectName(QStringLiteral("Solo"));
    solo_->setFixedSize(25, 24);
    solo_->setToolTip("If this box is checked then one dye only can be selected");
    // clicked fires on user clicks but not on setChecked, so setting the box from code does not
    // call SoloClick.
    connect(solo_, &QCheckBox::clicked, this, [this](bool checked) { SoloClick(checked); });
    h->addWidget(solo_);
    checkList_ =
        Button(bar, "CheckList", "Check List", "Check the dyes named in a text file, one per line");
    connect(checkList_, &QPushButton::clicked, this, [this] { CheckListClick(); });
    h->addWidget(checkList_);
    h->addWidget(Button(bar, "ExportBtn", "Export",
                        "Export the dye table or the selected spectra to a file"));
    find_ = new TSuggestEdit(bar);
    find_->setObjectName(QStringLiteral("Find"));
    find_->DropDownCount = 10;
    find_->HighlightBold = true;
    find_->setToolTip("Search the dye list by name. Typing a letter in the table jumps here");
    find_->setPlaceholderText(QStringLiteral("Find a dye"));
    // The callback replaces out with FindSuggestions' list for the typed text; the sender argument
    // is ignored.
    find_->OnSuggestions = [this](QObject*, const QString& text, QStringList& out) {
        out = FindSuggestions(text);
    };
    // The sender is ignored; the chosen text and its index go to FindSelectItem.
    find_->OnSelectItem = [this](QObject*, const QString& text, int index) {
        FindSelectItem(text, index);
    };
    // MainWindow's eventFilter sees each event of the search box before the box does.
    find_->installEventFilter(this);
    h->addWidget(find_, 1);
    selectedCount_ = new QLabel(QStringLiteral("Selected"), bar);
    selectedCount_->setObjectName(QStringLiteral("SelectedCountlbl"));
    selectedCount_->setMinimumWidth(80);
    selectedCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(selectedCount_);
    v->addWidget(bar);

    grid_ = new QTableWidget(panel);
    grid_->setObjectName(QStringLiteral("Grid"));
    // SetUpDyeTable prepares the grid with this window as its second argument. A click on a column
    // header goes to GridHeaderClick with the column index.
    SetUpDyeTable(*grid_, this);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { GridHeaderClick(column); });
    v->addWidget(grid_, 1);
    return panel;
}

QWidget* MainWindow::BuildPlotArea() {
    auto* area = Splitter(Qt::Vertical, 8, this);
    area->setObjectName(QStringLiteral("PlotArea"));
    KeepMinimum(area);

    auto* top = Splitter(Qt::Horizontal, 9, area);
    top->setObjectName(QStringLiteral("TopPanel"));
    KeepMinimum(top);
    auto* side = new QWidget(top);
    side->setObjectName(QStringLiteral("SidePanel"));
    KeepMinimum(side);
    auto* sv = new QVBoxLayout(side);
    sv->setContentsMargins(4, 4, 4, 4);
    sv->addWidget(Button(side, "SelectColors", "Select Colors",
                         "Pick that many dyes whose spectra are the best separated on this "
                         "instrument"));
    setSize_ = new QSpinBox(side);
    setSize_->setObjectName(QStringLiteral("SetSize"));
    // Select Colors picks at least 2 and at most 999 dyes, and the box starts at 2.
    setSize_->setMinimum(2);
    setSize_->setMaximum(999);
    setSize_->setValue(2);
    setSize_->setToolTip("How many dyes Select Colors should pick");
    sv->addWidget(setSize_);
    sv->addWidget(Button(side, "TrainBtn", "Training",
                         "Train a device function - synthetic spectra for a device of the "
                         "spectrum collection - and add it to My Devs"));

    tabControl_ = new QTabWidget(side);
    tabControl_->setObjectName(QStringLiteral("TabControl1"));
    auto* deviceTab = new QWidget(tabControl_);
    deviceTab->setObjectName(QStringLiteral("DeviceTab"));
    auto* dv = new QVBoxLayout(deviceTab);
    dv->setContentsMargins(2, 2, 2, 2);
    dv->addWidget(new QLabel(QStringLiteral("Devices"), deviceTab));
    devs_ = new QComboBox(deviceTab);
    devs_->setObjectName(QStringLiteral("Devs"));
    devs_->setToolTip("Instrument whose laser lines and detector bands are drawn");
    dv->addWidget(devs_);
    stokesOnly_ = new QCheckBox(QStringLiteral("Stokes Only"), deviceTab);
    stokesOnly_->setObjectName(QStringLiteral("StokesOnly"));
    stokesOnly_->setToolTip(
        "Use only the detector bands above each laser line - the Stokes shifted emission");
    dv->addWidget(stokesOnly_);
    dv->addStretch(1);
    tabControl_->addTab(deviceTab, QStringLiteral("Devs"));

    auto* myTab = new QWidget(tabControl_);
    myTab->setObjectName(QStringLiteral("MyDeviceTab"));
    auto* mv = new QVBoxLayout(myTab);
    mv->setContentsMargins(0, 0, 0, 0);
    // Starts with no rows and two columns, device and serial number; FillMyDevGrid sets the rows
    // from devFns_.
    myDevGrid_ = new QTableWidget(0, 2, myTab);
    myDevGrid_->setObjectName(QStringLiteral("MyDevGrid"));
    myDevGrid_->setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("S/N")});
    myDevGrid_->verticalHeader()->hide();
    myDevGrid_->horizontalHeader()->setStretchLastSection(true);
    myDevGrid_->verticalHeader()->setDefaultSectionSize(myDevGrid_->fontMetrics().height() + 6);
    // Each selection change updates the grid's tooltip and replots through MyDevGridSelChanged.
    connect(myDevGrid_, &QTableWidget::itemSelectionChanged, this,
            [this] { MyDevGridSelChanged(); });
    mv->addWidget(myDevGrid_);
    tabControl_->addTab(myTab, QStringLiteral("My Devs"));
    // Index 1 opens the window on the My Devs tab rather than Devs.
    tabControl_->setCurrentIndex(1);
    sv->addWidget(tabControl_, 1);
    // The side panel stays 160 pixels wide, and stretch factor 1 on the chart gives the chart all
    // extra width.
    side->setFixedWidth(160);
    top->addWidget(side);

    // A plain stand-in for the chart until the chart component takes its place.
    chart_ = new QWidget(top);
    chart_->setObjectName(QStringLiteral("Chart"));
    // autoFillBackground is needed for the palette's white Window colour to be painted under the
    // chart.
    chart_->setAutoFillBackground(true);
    QPalette pal = chart_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    chart_->setPalette(pal);
    KeepMinimum(chart_);
    top->addWidget(chart_);
    top->setStretchFactor(1, 1);

    auto* info = new QWidget(area);
    info->setObjectName(QStringLiteral("Panel4"));
    KeepMinimum(info);
    auto* iv = new QVBoxLayout(info);
    iv->setContentsMargins(0, 0, 0, 0);
    iv->setSpacing(0);
    auto* infoBar = new QWidget(info);
    infoBar->setFixedHeight(56);
    auto* ih = new QHBoxLayout(infoBar);
    ih->setContentsMargins(4, 2, 4, 2);
    auto* snap = new QToolButton(infoBar);
    snap->setObjectName(QStringLiteral("SnapshotBtn"));
    snap->setText(QStringLiteral("\u25A3"));
    ih->addWidget(snap);
    dyeName_ = new QLabel(infoBar);
    dyeName_->setObjectName(QStringLiteral("DyeName"));
    QFont bold = dyeName_->font();
    bold.setBold(true);
    dyeName_->setFont(bold);
    ih->addWidget(dyeName_);
    iupac_ = new QLabel(infoBar);
    iupac_->setObjectName(QStringLiteral("IUPAC"));
    iupac_->setWordWrap(true);
    ih->addWidget(iupac_, 1);
    dyeSmile_ = new QLabel(infoBar);
    dyeSmile_->setObjectName(QStringLiteral("DyeSmile"));
    ih->addWidget(dyeSmile_);
    iv->addWidget(infoBar);
    image_ = new QLabel(info);
    image_->setObjectName(QStringLiteral("Image"));
    image_->setAlignment(Qt::AlignCenter);
    iv->addWidget(image_, 1);

    area->addWidget(top);
    area->addWidget(info);
    // Start heights are 617 for the chart row and 1000 - 33 - 617 - 8 = 342 for the info panel:
    // the window height less the chart row, the 33-pixel top bar and the 8-pixel handle. Stretch
    // factor 1 gives later height changes to the chart row.
    area->setSizes({617, 1000 - 33 - 617 - 8});
    area->setStretchFactor(0, 1);
    return area;
}

// ---------------------------------------------------------------------------- creation

void MainWindow::FormCreate() {
    using namespace lumora::common;
    const QString version = QString::fromLatin1(kProgramVersion);
    // The suspension lasts until FormCreate returns, whichever path it takes. FillMyDevGrid ends
    // in PlotSelected, which returns at once while the bus is suspended.
    TBusSuspension suspension; // PlotSelected and the subsets box wait until the end
    try {
        try {
            // A settings file that cannot be opened leaves windowIni_ empty. LoadLaserList then
            // returns false and SaveLaserList does nothing, so the default wavelengths stay.
            windowIni_ = OpenIniFile(Folders().OldIni);
        } catch (...) {
            windowIni_.reset();
        }
        const QString dataDir = Folders().DataDir;
        // With its parents: a fresh Linux home may have no Documents folder yet.
        if (!dataDir.isEmpty() && !QDir(dataDir).exists())
            QDir().mkpath(dataDir);
        // The update check starts here once it exists.
        setWindowTitle(windowTitle() + QStringLiteral(" V") + version);
        // Taken after the version is added. UpdateCaption builds each title from this text, so a
        // library name never piles up on an earlier one.
        originalCaption_ = windowTitle();
        gridFontSize_ = static_cast<float>(grid_->font().pointSizeF());
        // Every column sorts ascending unless the settings say otherwise; ReadBoolArray overrides
        // only the entries it finds.
        ascending_.fill(true);
        ReadBoolArray();
        sortColumn_ = 2;
        const QString subSets = Folders().SubSets;
        // mkdir makes the last level only, so this succeeds only when the parent folder exists,
        // unlike mkpath above.
        if (!subSets.isEmpty() && !QDir(subSets).exists())
            QDir().mkdir(subSets);
        // A library that exists but cannot be read throws to the catch below. That also skips the
        // subsets box and the laser list, because they come after it in the same try.
        if (!Folders().DB.isEmpty() && QFileInfo::exists(Folders().DB)) {
            qzList_ = LoadDyeDatabase(Folders().DB);
            UpdateCaption();
            FillDyeTable();
            FillSubsets();
        }
        // When there is no saved list (no settings file or no QZLasers section), this writes the
        // current items so that the next start finds the section.
        if (!LoadLaserList())
            SaveLaserList();
    } catch (...) {
        // Start-up goes on with what could be read.
    }
    QStringList devices;
    // Without an installed-devices object the box offers only None.
    if (spectra::TDevices* installed = spectra::InstalledDevices())
        installed->GetDeviceListWithNone(devices);
    else
        devices << QStringLiteral("None");
    devs_->clear();
    devs_->addItems(devices);
    devFns_ = std::make_unique<spectra::TDeviceFunctions>(Folders().DataDir +
                                                          QStringLiteral("DeviceFunctions"));
    devFns_->Load();
    myDevGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    myDevGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    myDevGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FillMyDevGrid();
    showWL_ = true;
    // The box text is read as a number in the current locale: "405" gives 405, and text that is
    // not a number gives 440.
    SetCursorWL(static_cast<float>(WavelengthFromBox(440)));
    // The table was filled before the cursor had its wavelength: show the column at it.
    if (qzList_)
        RefreshExColumn();
}

// Reads SortOrder0 to SortOrder5 from section Lumora. A missing key keeps the value the array
// already held, and with no settings object all six stay as they were.
void MainWindow::ReadBoolArray() {
    const auto& ini = common::Folders().DefaultIni;
    if (!ini)
        return;
    for (int i = 0; i < 6; ++i)
        ascending_[i] =
            ini->ReadBool(u"Lumora", QStringLiteral("SortOrder%1").arg(i), ascending_[i]);
}

// Writes the six sort directions back under the same keys that ReadBoolArray reads.
void MainWindow::WriteBoolArray() {
    const auto& ini = common::Folders().DefaultIni;
    if (!ini)
        return;
    for (int i = 0; i < 6; ++i)
        ini->WriteBool(u"Lumora", QStringLiteral("SortOrder%1").arg(i), ascending_[i]);
}

// For a library read from "dyes.stream" holding 120 dyes, the title becomes the start caption plus
// " Current DB: dyes Dyes Count = 120". With no library the title stays as it was.
void MainWindow::UpdateCaption() {
    if (!qzList_)
        return;
    setWindowTitle(originalCaption_ + QStringLiteral(" Current DB: ") +
                   QFileInfo(qzList_->DBFileName()).completeBaseName() +
                   QStringLiteral(" Dyes Count = ") + QString::number(qzList_->Count()));
}

// Read errors from LoadFromFile pass on to the caller; the list is sorted with SortByDye(true)
// before it is returned.
std::unique_ptr<spectra::TLumoraList> MainWindow::LoadDyeDatabase(const QString& fileName) {
    auto list = std::make_unique<spectra::TLumoraList>();
    list->LoadFromFile(fileName);
    list->SortByDye(true);
    // Missing structures come from the structure table once the dye editor's module exists.
    return list;
}

// Takes ownership of list, which may be null. In that case the table is still refilled while the
// caption keeps its last text.
void MainWindow::SetLibrary(std::unique_ptr<spectra::TLumoraList> list) {
    qzList_ = std::move(list);
    if (qzList_)
        qzList_->SetExValue(fCursorWL_);
    UpdateCaption();
    FillDyeTable();
}

void MainWindow::FillSubsets() {
    // The current index survives the refill, clamped to the new item count. Index 5 with three
    // items left becomes 2, and -1 from an empty box becomes 0, the Default DB item, which is
    // always first.
    const int k = subsets_->currentIndex();
    subsets_->clear();
    QStringList names{QStringLiteral("Default DB")};
    const QString dir = common::Folders().SubSets;
    if (!dir.isEmpty())
        for (const QFileInfo& fi :
             QDir(dir).entryInfoList({QStringLiteral("*.stream")}, QDir::Files, QDir::Name))
            names << fi.completeBaseName();
    subsets_->addItems(names);
    subsets_->setCurrentIndex(k < 0 ? 0 : std::min(k, subsets_->count() - 1));
}

// Returns true whenever the section exists, even when it holds no items; the box then keeps the
// text it showed as edit text. "405, 488,,561" gives the items 405, 488 and 561, because empty
// parts are dropped and spaces are trimmed.
bool MainWindow::LoadLaserList() {
    if (!windowIni_ || !windowIni_->SectionExists(u"QZLasers"))
        return false;
    const QString text = windowIni_->ReadString(u"QZLasers", u"WLs", QString());
    const QString current = wls_->currentText();
    wls_->clear();
    QStringList items = text.split(u',', Qt::SkipEmptyParts);
    for (QString& s : items)
        s = s.trimmed();
    wls_->addItems(items);
    if (wls_->count() > 0)
        wls_->setCurrentIndex(0);
    else
        wls_->setEditText(current);
    return true;
}

// Saves the items joined by commas without spaces, the form that LoadLaserList splits again.
void MainWindow::SaveLaserList() {
    if (!windowIni_)
        return;
    QStringList items;
    for (int i = 0; i < wls_->count(); ++i)
        items << wls_->itemText(i);
    windowIni_->WriteString(u"QZLasers", u"WLs", items.join(u','));
}

// Parses with the default QLocale, so the decimal separator follows the user's locale; empty or
// non-numeric text gives defaultValue.
double MainWindow::WavelengthFromBox(double defaultValue) const {
    bool ok = false;
    const double v = QLocale().toDouble(wls_->currentText().trimmed(), &ok);
    return ok ? v : defaultValue;
}

// Stores the cursor wavelength, shows its water Raman line rounded in the top bar, and passes the
// wavelength to the library when one is loaded.
void MainWindow::SetCursorWL(float wl) {
    fCursorWL_ = wl;
    ramanLbl_->setText(QStringLiteral("Raman ") +
                       QString::number(common::Round(common::WaterRamanWavelength(wl))));
    if (qzList_)
        qzList_->SetExValue(wl);
}

void MainWindow::PlotSelected() {
    // Does nothing while the message bus is suspended, as during FormCreate; plotCount_ counts
    // only the calls that get past this check.
    if (common::BusSuspended())
        return;
    ++plotCount_;
    selectedCount_->setText(QStringLiteral("Selected ") + QString::number(CheckedCount()));
    // The chart draws the checked dyes here once the chart component exists.
}

void MainWindow::DrawStructure() {
    // The structure picture of the selected dye is drawn here once the structure view exists.
}

// Keeps the current row unless select is 0 or more. A select at or past the row count gives -1,
// which the clamp turns into row 0: three devices with select 5 select row 0, and an empty grid
// selects nothing.
void MainWindow::FillMyDevGrid(int select) {
    int r = myDevGrid_->currentRow();
    const int count = devFns_ ? devFns_->Count() : 0;
    myDevGrid_->setUpdatesEnabled(false);
    {
        // Signals are blocked while the rows are rebuilt, so setRowCount and setItem do not fire
        // itemSelectionChanged for each change.
        const QSignalBlocker block(myDevGrid_);
        myDevGrid_->setRowCount(count);
        for (int i = 0; i < count; ++i) {
            const spectra::TDeviceFunction& f = (*devFns_)[i];
            myDevGrid_->setItem(i, 0, new QTableWidgetItem(f.Device));
            myDevGrid_->setItem(i, 1, new QTableWidgetItem(f.SN));
        }
    }
    myDevGrid_->setUpdatesEnabled(true);
    if (select >= 0)
        r = select < count ? select : -1;
    if (count > 0) {
        r = std::clamp(r, 0, count - 1);
        // The row is reselected under a blocker too, so MyDevGridSelChanged below runs exactly
        // once, whether or not the row changed.
        if (r != myDevGrid_->currentRow()) {
            const QSignalBlocker block(myDevGrid_);
            myDevGrid_->selectRow(r);
            myDevGrid_->scrollToItem(myDevGrid_->item(r, 0));
        }
    }
    MyDevGridSelChanged();
}

void MainWindow::MyDevGridSelChanged() {
    const int row = myDevGrid_->currentRow();
    // A row outside devFns_, or no devFns_ at all, gives no function, and the hint text becomes
    // the tooltip.
    const spectra::TDeviceFunction* f =
        devFns_ && row >= 0 && row < devFns_->Count() ? devFns_->Items(row) : nullptr;
    myDevGrid_->setToolTip(
        f ? f->Summary() : QStringLiteral("Devices with a trained function - Training adds one"));
    PlotSelected();
}

} // namespace lumora::app
