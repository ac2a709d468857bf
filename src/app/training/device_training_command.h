#pragma once
// The Training command: from the measured-spectra database to a new device function in the
// store. It lists the database's device configurations in the training dialog, builds the
// training set of the chosen one, trains it as one task on the shared thread pool while a
// modal progress box shows how far it got, and takes the trained function into the store.
//
// Threads: the task reports its progress and its end through calls queued to the main thread;
// the box's Cancel raises an atomic flag that the training polls. When the box's modal loop
// ends the flag is raised and the main thread waits for the task; the task never waits for the
// main thread, so a pool of two threads cannot deadlock.
#include "spectra/device_functions/training_data.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace lumora::common {
class TProgressForm;
} // namespace lumora::common

namespace lumora::spectra {
class TDeviceFunctions;
class TLumoraList;
} // namespace lumora::spectra

namespace lumora::app {

class DeviceTrainingCommand : public QObject {
    Q_OBJECT
public:
    // How the configuration and its geometry are chosen; TDeviceTrainForm::Execute by default.
    using ChooseConfiguration =
        std::function<bool(const std::vector<spectra::TDeviceConfig>& configs,
                           const spectra::TDeviceFunctions* trained, spectra::TDeviceConfig& config,
                           std::vector<spectra::TChannelGeometry>& geo, QString& geoSource)>;

    // window: the parent of the dialog and of the progress box (they are centred on it).
    explicit DeviceTrainingCommand(QWidget* window);
    ~DeviceTrainingCommand() override;

    // The library the training matches measured dyes against: the reference library when it
    // holds a dye, else the window's own list (null when neither has one).
    static const spectra::TLumoraList* TrainingLibrary(const spectra::TLumoraList* reference,
                                                       const spectra::TLumoraList* windowList);

    // Runs the whole command; returns the new function's index in store, or -1 when nothing was
    // trained (refused, cancelled or failed; the reason, except for a cancel, has been shown).
    // FunctionTrained is emitted before the function's summary is shown.
    int Run(const QString& databaseFile, const spectra::TLumoraList* library,
            spectra::TDeviceFunctions& store);

    // How the new function is trained on the pool: TDeviceFunction::TrainAndValidate by
    // default. False ends the run without a function; an exception is shown as its failure.
    using TrainFunction =
        std::function<bool(spectra::TDeviceFunction& fn, const spectra::TTrainingSet& ts,
                           const spectra::TTrainProgress& progress)>;

    void SetChooser(ChooseConfiguration chooser) { chooser_ = std::move(chooser); }
    void SetTrainer(TrainFunction trainer) { trainer_ = std::move(trainer); }
    // Made on the first run and kept; null before, and null again once its parent window has
    // freed it.
    common::TProgressForm* ProgressBox() const;

signals:
    void FunctionTrained(int index);

private:
    QPointer<QWidget> window_;
    // The window frees its child widgets before its other children, this command among them:
    // the box may be gone before the command is.
    QPointer<common::TProgressForm> box_;
    ChooseConfiguration chooser_;
    TrainFunction trainer_;
};

} // namespace lumora::app
