#pragma once
// The side panel beside the chart: Select Colors with the number of dyes to pick, Training, and
// two tabs: the installed instruments (Devs, Stokes Only, one check box per laser of the chosen
// instrument) and the trained device functions (My Devs, a grid of device and serial number).
// It decides what the signal plots and Select Colors look through (Choice): the chosen
// instrument with its checked lasers, or the selected device function. The instrument list and the
// device functions are not owned; a laser box writes its laser's Checked flag into the shared
// instrument list, so the choice of lasers lasts from one instrument choice to the next.
// Main thread only.
#include "app/panels/signal_choice.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace lumora::spectra {
class TBandList;
class TDeviceFunction;
class TDeviceFunctions;
class TDeviceInfo;
class TDevices;
class TLaserList;
} // namespace lumora::spectra

namespace lumora::app {

class AppState;
class CommandSet;

class InstrumentPanel : public QWidget {
    Q_OBJECT
public:
    InstrumentPanel(CommandSet& commands, QWidget* parent = nullptr);

    QComboBox* Devs() const { return devs_; }
    QTabWidget* Tabs() const { return tabs_; }

    // Lists the state's device functions whenever they are replaced. state must outlive the
    // panel.
    void Follow(const AppState& state);
    // The instruments box: "None" and the instruments of the list (nullptr: "None" only).
    void SetInstruments(spectra::TDevices* devices);
    // Lists the device functions (nullptr: none) and selects row select (-1: keeps the current
    // row), then reports the selection.
    void FillMyDevGrid(const spectra::TDeviceFunctions* functions, int select = -1);
    // The selected device function's row, or -1 (whichever tab is active).
    int SelectedFunction() const;

    // The "Devs" tab is active and an instrument (not "None") is chosen.
    bool InstrumentChosen() const;
    // The chosen instrument when InstrumentChosen, else nullptr.
    spectra::TDeviceInfo* ChosenInstrument() const;
    // The selected function when the "My Devs" tab is active, else nullptr.
    const spectra::TDeviceFunction* SelectedDeviceFunction() const;
    // What the signals are looked at through now: the selected device function or, else, the
    // chosen instrument (with Stokes Only).
    SignalChoice Choice() const;
    // How many dyes Select Colors picks.
    int SetSizeValue() const;

    // One check box per laser (none: the boxes go, the panel keeps its height).
    void CreateLaserBoxes(const spectra::TLaserList* lasers);

signals:
    // The selected device function changed (also after every fill).
    void DeviceFunctionSelected(int row);
    // The instrument, a laser, Stokes Only or the tab changed: what the plots look through.
    void ChoiceChanged();

private:
    void MyDevGridSelChanged();
    void DevsChange();
    void LaserBoxChange(QCheckBox* box, spectra::TBandList* laser);

    QSpinBox* setSize_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* devs_ = nullptr;
    QCheckBox* stokesOnly_ = nullptr;
    QWidget* lasers_ = nullptr;
    QTableWidget* myDevGrid_ = nullptr;
    std::vector<QCheckBox*> laserBoxes_;
    spectra::TDevices* devices_ = nullptr;
    const spectra::TDeviceFunctions* functions_ = nullptr;
};

} // namespace lumora::app
