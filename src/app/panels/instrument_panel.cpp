/*
 * Builds the side panel and keeps two sources for the signal plots in step: the instruments
 * drop-down with one check box per laser of the chosen instrument, and a grid of trained device
 * functions. Row k of the drop-down is instrument k-1, because row 0 is "None"; InstrumentChosen,
 * ChosenInstrument and DevsChange all apply that offset. Refills run under signal blockers, and
 * the panel then reports once by itself: a new instrument, a laser box, Stokes Only or the tab
 * raise ChoiceChanged, and every grid fill ends in MyDevGridSelChanged, which raises
 * DeviceFunctionSelected. devices_ and functions_ are plain pointers that are read again each time
 * a choice is asked for.
 */
#include "app/panels/instrument_panel.h"

#include "app/commands/commands.h"
#include "app/state/app_state.h"
#include "common/gui/update_block.h"
#include "common/rounding.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/instruments/device_spectra.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora::app {

InstrumentPanel::InstrumentPanel(CommandSet& commands, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SidePanel"));
    auto* sv = new QVBoxLayout(this);
    sv->setContentsMargins(4, 4, 4, 4);
    sv->addWidget(new CommandButton(commands.Action(Command::SelectColors), "SelectColors", this));
    setSize_ = new QSpinBox(this);
    setSize_->setObjectName(QStringLiteral("SetSize"));
    setSize_->setMinimum(2);
    setSize_->setMaximum(999);
    setSize_->setValue(2);
    setSize_->setToolTip("How many dyes Select Colors should pick");
    sv->addWidget(setSize_);
    sv->addWidget(new CommandButton(commands.Action(Command::Training), "TrainBtn", this));

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("TabControl1"));
    auto* deviceTab = new QWidget(tabs_);
    deviceTab->setObjectName(QStringLiteral("DeviceTab"));
    auto* dv = new QVBoxLayout(deviceTab);
    dv->setContentsMargins(2, 2, 2, 2);
    dv->addWidget(new QLabel(QStringLiteral("Devices"), deviceTab));
    devs_ = new QComboBox(deviceTab);
    devs_->setObjectName(QStringLiteral("Devs"));
    devs_->setToolTip("Instrument whose laser lines and detector bands are drawn");
    connect(devs_, &QComboBox::currentIndexChanged, this, [this] { DevsChange(); });
    dv->addWidget(devs_);
    stokesOnly_ = new QCheckBox(QStringLiteral("Stokes Only"), deviceTab);
    stokesOnly_->setObjectName(QStringLiteral("StokesOnly"));
    stokesOnly_->setToolTip(
        "Use only the detector bands above each laser line - the Stokes shifted emission");
    dv->addWidget(stokesOnly_);
    connect(stokesOnly_, &QCheckBox::toggled, this, [this] { emit ChoiceChanged(); });
    dv->addWidget(new QLabel(QStringLiteral("Lasers"), deviceTab));
    lasers_ = new QWidget(deviceTab);
    lasers_->setObjectName(QStringLiteral("Lasers"));
    auto* lv = new QVBoxLayout(lasers_);
    lv->setContentsMargins(10, 0, 10, 0);
    lv->setSpacing(0);
    dv->addWidget(lasers_);
    dv->addStretch(1);
    tabs_->addTab(deviceTab, QStringLiteral("Devs"));

    auto* myTab = new QWidget(tabs_);
    myTab->setObjectName(QStringLiteral("MyDeviceTab"));
    auto* mv = new QVBoxLayout(myTab);
    mv->setContentsMargins(0, 0, 0, 0);
    // The grid starts with no rows; FillMyDevGrid sets the row count and the items.
    myDevGrid_ = new QTableWidget(0, 2, myTab);
    myDevGrid_->setObjectName(QStringLiteral("MyDevGrid"));
    myDevGrid_->setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("S/N")});
    myDevGrid_->verticalHeader()->hide();
    // Both columns within the narrow panel: the device name takes what the serial number
    // leaves, and nothing scrolls sideways.
    myDevGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    myDevGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    myDevGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row height follows the font, plus 6 px, so the rows fit their text at any font size.
    myDevGrid_->verticalHeader()->setDefaultSectionSize(myDevGrid_->fontMetrics().height() + 6);
    myDevGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    myDevGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    myDevGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(myDevGrid_, &QTableWidget::itemSelectionChanged, this,
            [this] { MyDevGridSelChanged(); });
    mv->addWidget(myDevGrid_);
    tabs_->addTab(myTab, QStringLiteral("My Devs"));
    // Tab 1 is "My Devs", so at start Choice looks at the selected device function, and an
    // instrument is used only after the user switches to tab 0.
    tabs_->setCurrentIndex(1);
    // Both SelectedDeviceFunction and InstrumentChosen test the current tab, so a tab switch
    // changes what Choice returns.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { emit ChoiceChanged(); });
    sv->addWidget(tabs_, 1);
    setFixedWidth(160);
}

void InstrumentPanel::Follow(const AppState& state) {
    connect(&state, &AppState::DeviceFunctionsReplaced, this,
            [this](const spectra::TDeviceFunctions* functions) { FillMyDevGrid(functions); });
}

void InstrumentPanel::SetInstruments(spectra::TDevices* devices) {
    QStringList names;
    if (devices)
        devices->GetDeviceListWithNone(names);
    else
        names << QStringLiteral("None");
    {
        // Without the blocker, clear and addItems would call DevsChange on a half-filled list; the
        // boxes are rebuilt directly below instead, and no ChoiceChanged is raised here.
        const QSignalBlocker quiet(devs_);
        devs_->clear();
        devices_ = devices;
        devs_->addItems(names);
        devs_->setCurrentIndex(0);
    }
    // The panel is narrow; the drop-down list shows the instruments' whole names.
    devs_->view()->setMinimumWidth(devs_->view()->sizeHintForColumn(0) + 24);
    // Index 0 is "None", so no boxes are made; the old boxes are deleted because they point into
    // the previous list.
    CreateLaserBoxes(nullptr);
}

bool InstrumentPanel::InstrumentChosen() const {
    const int k = devs_->currentIndex();
    // k >= 1 excludes "None", and k < count excludes -1 for an empty box; with "None", A, B and B
    // chosen, k is 2 and ChosenInstrument returns entry 1.
    return tabs_->currentIndex() == 0 && k >= 1 && k < devs_->count();
}

spectra::TDeviceInfo* InstrumentPanel::ChosenInstrument() const {
    if (!InstrumentChosen() || !devices_)
        return nullptr;
    const int k = devs_->currentIndex() - 1;
    // Guards against a drop-down that lists more rows than the instrument list holds.
    return k < devices_->Count() ? &(*devices_)[k] : nullptr;
}

const spectra::TDeviceFunction* InstrumentPanel::SelectedDeviceFunction() const {
    const int row = SelectedFunction();
    // SelectedFunction returns a row only when functions_ is set and the row is in range, so
    // functions_ is never read through a null pointer here.
    return tabs_->currentIndex() == 1 && row >= 0 ? functions_->Items(row) : nullptr;
}

SignalChoice InstrumentPanel::Choice() const {
    SignalChoice choice;
    choice.Function = SelectedDeviceFunction();
    // The two getters test opposite tabs, so at most one of Function and Instrument is set.
    // StokesOnly is copied in every case, but only the instrument paths of SignalChoice use it.
    if (!choice.Function)
        choice.Instrument = ChosenInstrument();
    choice.StokesOnly = stokesOnly_->isChecked();
    return choice;
}

int InstrumentPanel::SetSizeValue() const {
    return setSize_->value();
}

void InstrumentPanel::DevsChange() {
    const int k = devs_->currentIndex();
    // k > Count guards a drop-down row with no matching instrument; otherwise row k shows the
    // lasers of entry k-1.
    if (k <= 0 || !devices_ || k > devices_->Count())
        CreateLaserBoxes(nullptr);
    else
        CreateLaserBoxes(&(*devices_)[k - 1].Lasers);
    emit ChoiceChanged();
}

void InstrumentPanel::CreateLaserBoxes(const spectra::TLaserList* lasers) {
    // Deleting a box also takes it out of the layout and drops its connection, which holds a
    // pointer into the old laser list.
    for (QCheckBox* box : laserBoxes_)
        delete box;
    laserBoxes_.clear();
    // Returns before the height is set, so lasers_ keeps the height it had for the previous
    // instrument.
    if (!lasers || lasers->Count() == 0)
        return;
    constexpr int kBoxHeight = 20;
    for (int i = 0; i < lasers->Count(); ++i) {
        spectra::TBandList* laser = &(*lasers)[i];
        auto* box = new QCheckBox(QString::number(common::Round(laser->LaserWL)), lasers_);
        box->setFixedHeight(kBoxHeight);
        box->setChecked(laser->Checked);
        // Each box captures the laser it was made for, so toggling it writes that laser's Checked
        // flag and no other.
        connect(box, &QCheckBox::toggled, this, [this, box, laser] { LaserBoxChange(box, laser); });
        lasers_->layout()->addWidget(box);
        laserBoxes_.push_back(box);
    }
    // The height is fixed at 20 px per box, for example 60 px for three lasers, so the stretch
    // below takes the remaining space.
    lasers_->setFixedHeight(kBoxHeight * lasers->Count());
}

void InstrumentPanel::LaserBoxChange(QCheckBox* box, spectra::TBandList* laser) {
    // The flag lives in the shared instrument list, which the signal matrices read.
    laser->Checked = box->isChecked();
    emit ChoiceChanged();
}

void InstrumentPanel::FillMyDevGrid(const spectra::TDeviceFunctions* functions, int select) {
    functions_ = functions;
    // The current row is read before the rows are replaced, so the same row stays selected when
    // select is -1.
    int r = myDevGrid_->currentRow();
    const int count = functions_ ? functions_->Count() : 0;
    {
        common::UpdateBlock hold(*myDevGrid_);
        // Keeps setRowCount and setItem from raising itemSelectionChanged; the selection is
        // reported once at the end.
        const QSignalBlocker block(myDevGrid_);
        myDevGrid_->setRowCount(count);
        for (int i = 0; i < count; ++i) {
            const spectra::TDeviceFunction& f = (*functions_)[i];
            myDevGrid_->setItem(i, 0, new QTableWidgetItem(f.Device));
            myDevGrid_->setItem(i, 1, new QTableWidgetItem(f.SN));
        }
    }
    // With 3 functions, select 5 gives -1, which the clamp turns into row 0; select -1 keeps the
    // old row, and no current row (-1) also becomes 0. Whenever there are rows, one of them ends
    // up selected.
    if (select >= 0)
        r = select < count ? select : -1;
    if (count > 0) {
        r = std::clamp(r, 0, count - 1);
        // The row is selected only when it differs, and with signals blocked, so the report below
        // is the only one.
        if (r != myDevGrid_->currentRow()) {
            const QSignalBlocker block(myDevGrid_);
            myDevGrid_->selectRow(r);
            myDevGrid_->scrollToItem(myDevGrid_->item(r, 0));
        }
    }
    // Reports even when the row did not change, and -1 when the list is empty, so listeners always
    // see the result of a fill.
    MyDevGridSelChanged();
}

int InstrumentPanel::SelectedFunction() const {
    const int row = myDevGrid_->currentRow();
    // A current row beyond the list, left from a longer earlier list, counts as no selection.
    return functions_ && row >= 0 && row < functions_->Count() ? row : -1;
}

void InstrumentPanel::MyDevGridSelChanged() {
    const int row = SelectedFunction();
    myDevGrid_->setToolTip(
        row >= 0 ? functions_->Items(row)->Summary()
                 : QStringLiteral("Devices with a trained function - Training adds one"));
    emit DeviceFunctionSelected(row);
}

} // namespace lumora::app
