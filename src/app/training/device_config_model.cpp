/*
 * Serves a fixed list of device configurations to Qt views as a flat seven-column table: rows are
 * the configurations in the given order, and any valid parent has no children. The Trained column
 * and TrainedFunction look a configuration up in the optional function store by device and serial
 * number. A row shows a date only when the store holds a function for that pair.
 */
#include "app/training/device_config_model.h"

#include "common/date_time.h"
#include "spectra/device_functions/device_function_store.h"

#include <QLocale>

namespace lumora::app {

DeviceConfigModel::DeviceConfigModel(std::vector<spectra::TDeviceConfig> configs,
                                     const spectra::TDeviceFunctions* trained, QObject* parent)
    : QAbstractTableModel(parent), configs_(std::move(configs)), trained_(trained) {}

const spectra::TDeviceFunction* DeviceConfigModel::TrainedFunction(int row) const {
    // A null store, a negative row or a row past the end all give null; a negative index from Find
    // means no function for this device and serial.
    if (trained_ == nullptr || row < 0 || size_t(row) >= configs_.size())
        return nullptr;
    const spectra::TDeviceConfig& c = configs_[size_t(row)];
    const int i = trained_->Find(c.Device, c.SN);
    return i < 0 ? nullptr : trained_->Items(i);
}

int DeviceConfigModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(configs_.size());
}

int DeviceConfigModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant DeviceConfigModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= configs_.size())
        return {};
    const spectra::TDeviceConfig& c = configs_[size_t(index.row())];
    // The assay list is often longer than its column.
    if (role == Qt::ToolTipRole && index.column() == Assays)
        return c.AssayNames;
    // Apart from the Assays tooltip, only the display role carries data; alignment, fonts and
    // every other role get an empty variant.
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Device:
        return c.Device;
    case SN:
        return c.SN;
    case Channels:
        return QString::number(c.Pars.size());
    case Spectra:
        return QString::number(c.Spectra);
    case Dyes:
        return QString::number(c.Dyes.size());
    case Trained: {
        const spectra::TDeviceFunction* f = TrainedFunction(index.row());
        // Only the date part of the training time is shown, in the locale's short format; the
        // dialog's info text gives the full date and time.
        return f == nullptr ? QString()
                            : QLocale().toString(common::QtFromDateTime(f->TrainedAt).date(),
                                                 QLocale::ShortFormat);
    }
    case Assays:
        return c.AssayNames;
    default:
        return {};
    }
}

QVariant DeviceConfigModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kHeads[] = {"Device", "S/N",     "Channels", "Spectra",
                                         "Dyes",   "Trained", "Assays"};
    // Sections outside 0..ColumnCount-1 get an empty variant, so kHeads is never read out of
    // range.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kHeads[section])
                                                 : QVariant();
}

} // namespace lumora::app
