#pragma once
// The side panel beside the chart: Select Colors with the number of dyes to pick, Training, and
// two tabs: the installed instruments (Devs, Stokes Only) and the trained device functions
// (My Devs, a grid of device and serial number). The device functions are not owned. Main thread
// only.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace lumora::spectra {
class TDeviceFunctions;
} // namespace lumora::spectra

namespace lumora::app {

class CommandSet;

class InstrumentPanel : public QWidget {
    Q_OBJECT
public:
    InstrumentPanel(CommandSet& commands, QWidget* parent = nullptr);

    QComboBox* Devs() const { return devs_; }
    QCheckBox* StokesOnly() const { return stokesOnly_; }
    QSpinBox* SetSize() const { return setSize_; }
    QTabWidget* Tabs() const { return tabs_; }
    QTableWidget* MyDevGrid() const { return myDevGrid_; }

    // The instruments box: "None" and the installed instruments.
    void SetDevices(const QStringList& names);
    // Lists the device functions (nullptr: none) and selects row select (-1: keeps the current
    // row), then reports the selection.
    void FillMyDevGrid(const spectra::TDeviceFunctions* functions, int select = -1);
    // The selected device function's row, or -1.
    int SelectedFunction() const;

signals:
    // The selected device function changed (also after every fill).
    void DeviceFunctionSelected(int row);

private:
    void MyDevGridSelChanged();

    QSpinBox* setSize_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* devs_ = nullptr;
    QCheckBox* stokesOnly_ = nullptr;
    QTableWidget* myDevGrid_ = nullptr;
    const spectra::TDeviceFunctions* functions_ = nullptr;
};

} // namespace lumora::app
