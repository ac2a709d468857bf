#pragma once
// The device configurations of the measured-spectra database as a table: one row per device
// and channel list, with its counts, the date its function was trained (when the store holds
// one) and its assays.
#include "spectra/device_functions/training_data.h"

#include <QAbstractTableModel>
#include <vector>

namespace lumora::spectra {
class TDeviceFunctions;
}

namespace lumora::app {

class DeviceConfigModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Device, SN, Channels, Spectra, Dyes, Trained, Assays, ColumnCount };

    // trained may be null; it is not owned and must outlive the model.
    DeviceConfigModel(std::vector<spectra::TDeviceConfig> configs,
                      const spectra::TDeviceFunctions* trained, QObject* parent = nullptr);

    const std::vector<spectra::TDeviceConfig>& Configs() const { return configs_; }
    const spectra::TDeviceFunctions* TrainedStore() const { return trained_; }
    // The stored function of the configuration's device, or null.
    const spectra::TDeviceFunction* TrainedFunction(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<spectra::TDeviceConfig> configs_;
    const spectra::TDeviceFunctions* trained_;
};

} // namespace lumora::app
