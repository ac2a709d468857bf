#pragma once
// The dialog that starts the training of a device function: it lists the device
// configurations of the measured-spectra database, says how well each can be trained, and lets
// the user pick one and the channel geometry (the parameter names' wavelengths or an installed
// instrument) that the training starts from.
#include "spectra/device_functions/training_data.h"

#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace lumora::spectra {
class TDeviceFunctions;
class TDeviceInfo;
} // namespace lumora::spectra

namespace lumora::app {

class DeviceConfigModel;

class TDeviceTrainForm : public QDialog {
    Q_OBJECT
public:
    // trained may be null (no "Trained" dates, no replaced-function note).
    TDeviceTrainForm(QWidget* parent, const std::vector<spectra::TDeviceConfig>& configs,
                     const spectra::TDeviceFunctions* trained);
    ~TDeviceTrainForm() override;

    // Shows the dialog modally. True when the user chose a configuration whose geometry could
    // be made with one entry per parameter name: config, geo and geoSource ("Parameter names"
    // or the instrument's name) are then set.
    static bool Execute(QWidget* parent, const std::vector<spectra::TDeviceConfig>& configs,
                        const spectra::TDeviceFunctions* trained, spectra::TDeviceConfig& config,
                        std::vector<spectra::TChannelGeometry>& geo, QString& geoSource);

    // The selected row, -1 when none.
    int SelectedIndex() const;
    // Geometry choices, info text and Train button for the selected row.
    void UpdateInfo();
    void TrainBtnClick();
    void GridCellDblClick();
    // The choice of an accepted dialog (see Execute).
    bool TakeResult(spectra::TDeviceConfig& config, std::vector<spectra::TChannelGeometry>& geo,
                    QString& geoSource) const;

    QTableView* Grid() const { return grid_; }
    QComboBox* Geometry() const { return geometry_; }
    QLabel* Info() const { return info_; }
    QPushButton* TrainBtn() const { return trainButton_; }
    QPushButton* CancelBtn() const { return cancelButton_; }
    bool NamesGeometry() const { return namesGeometry_; }
    const std::vector<spectra::TDeviceInfo*>& Inis() const { return inis_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DeviceConfigModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QComboBox* geometry_ = nullptr;
    QLabel* info_ = nullptr;
    QPushButton* trainButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool namesGeometry_ = false;
    // Owned by the installed instrument list.
    std::vector<spectra::TDeviceInfo*> inis_;
};

} // namespace lumora::app
