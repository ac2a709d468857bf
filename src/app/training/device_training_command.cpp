/*
 * Runs device training from start to end. It checks the database file and the library, opens the
 * spectrum collection, builds its device configurations, lets chooser_ pick one with its geometry,
 * builds the training set and hands it to trainer_ on the global thread pool. Each run's state
 * lives in a shared TrainingRun held by the command, the pool task and every queued call, so it
 * lives until the last of them is done. The main thread blocks in the progress box's exec, then
 * raises the cancel flag and waits on the run's promise before it reads the result into the store.
 */
#include "app/training/device_training_command.h"

#include "app/training/device_train_form.h"
#include "common/gui/progress_form.h"
#include "common/gui/ui_services.h"
#include "spectra/device_functions/device_function_store.h"
#include "spectra/device_functions/spectrum_collection.h"
#include "spectra/dyes/dye_library.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QProgressBar>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <memory>

namespace lumora::app {

namespace {

// One training run, shared by the command, the pool task and the calls it queues.
struct TrainingRun {
    // The function being trained; it goes into the store only after a successful run.
    std::unique_ptr<spectra::TDeviceFunction> Fn;
    spectra::TTrainingSet TS;
    // Written by the task before it reports its end; read after the wait.
    bool Done = false;
    QString Error;
    // The last percentage reported, so each percent is queued to the main thread only once; -1
    // lets the first report, even 0, through.
    std::atomic<int> Last{-1};
    std::atomic<bool> Cancelled{false};
    // Main thread only: false once the run is over, so that a late queued call of this run
    // cannot touch the box while it serves another run.
    bool Active = true;
    std::promise<void> Finished;
};

void ShowError(const QString& text) {
    common::Ui().ShowMessage(text, common::MessageKind::Error);
}

} // namespace

DeviceTrainingCommand::DeviceTrainingCommand(QWidget* window) : QObject(window), window_(window) {
    chooser_ = [this](const std::vector<spectra::TDeviceConfig>& configs,
                      const spectra::TDeviceFunctions* trained, spectra::TDeviceConfig& config,
                      std::vector<spectra::TChannelGeometry>& geo, QString& geoSource) {
        return TDeviceTrainForm::Execute(window_, configs, trained, config, geo, geoSource);
    };
    trainer_ = [](spectra::TDeviceFunction& fn, const spectra::TTrainingSet& ts,
                  const spectra::TTrainProgress& progress) {
        return fn.TrainAndValidate(ts, progress);
    };
}

DeviceTrainingCommand::~DeviceTrainingCommand() {
    // The box has the window as parent when there is one; otherwise it is ours.
    if (box_ && box_->parent() == nullptr)
        delete box_.data();
}

common::TProgressForm* DeviceTrainingCommand::ProgressBox() const {
    return box_.data();
}

const spectra::TLumoraList*
DeviceTrainingCommand::TrainingLibrary(const spectra::TLumoraList* reference,
                                       const spectra::TLumoraList* windowList) {
    if (reference != nullptr && reference->Count() > 0)
        return reference;
    return windowList != nullptr && windowList->Count() > 0 ? windowList : nullptr;
}

int DeviceTrainingCommand::Run(const QString& databaseFile, const spectra::TLumoraList* library,
                               spectra::TDeviceFunctions& store) {
    if (!QFileInfo::exists(databaseFile)) {
        ShowError(QStringLiteral("There is no spectrum collection to train on: ") + databaseFile);
        return -1;
    }
    if (library == nullptr || library->Count() == 0)
        return -1;

    spectra::TSpectrumCollection* collection = nullptr;
    std::vector<spectra::TDeviceConfig> configs;
    try {
        // An exception from opening the collection or from matching its configurations ends the
        // command with its message shown.
        collection = &spectra::OpenSpectrumCollectionInstance(databaseFile);
        configs = spectra::BuildDeviceConfigs(*collection, *library);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Spectrum collection: ") + QString::fromUtf8(e.what()));
        return -1;
    }

    spectra::TDeviceConfig config;
    std::vector<spectra::TChannelGeometry> geometry;
    QString geometrySource;
    // The store is passed so the dialog can show training dates; false ends the command without a
    // message from here.
    if (!chooser_(configs, &store, config, geometry, geometrySource))
        return -1;

    auto run = std::make_shared<TrainingRun>();
    run->TS = spectra::BuildTrainingSet(*collection, *library, config, geometry);
    // Matches the dialog's minimum of three dyes: a set of two or fewer is refused with a message.
    if (run->TS.Count() <= 2) {
        common::Ui().ShowMessage(
            QStringLiteral("%1 %2: %3 dyes Lumora knows - too few to train on.")
                .arg(config.Device, config.SN)
                .arg(run->TS.Count()));
        return -1;
    }

    if (!box_)
        box_ = new common::TProgressForm(window_);
    // A visible box means an earlier Run is still inside its modal loop, so one box serves one run
    // at a time.
    if (box_->isVisible()) {
        common::Ui().ShowMessage(QStringLiteral("Wait for the run in progress to finish."));
        return -1;
    }

    run->Fn =
        std::make_unique<spectra::TDeviceFunction>(config.Device, config.SN, config.Pars, geometry);
    run->Fn->Assays = config.AssayNames;
    run->Fn->GeometrySource = geometrySource;
    run->Fn->Unmatched = config.Unmatched;

    common::TProgressForm* box = box_;
    box->setWindowTitle(QStringLiteral("Training ") + run->Fn->Caption());
    box->ProgressBar()->setRange(0, 100);
    box->ProgressBar()->setValue(0);
    box->Info()->setText(
        QStringLiteral("%1 dyes, %2 channels").arg(run->TS.Count()).arg(run->Fn->ChannelCount()));
    box->Value()->clear();
    // Cancel only raises the flag; the task stops when the trainer next calls progress.
    box->SetOnCancel([run] { run->Cancelled = true; });

    std::future<void> finished = run->Finished.get_future();
    QThreadPool::globalInstance()->start([run, box, trainer = trainer_] {
        const spectra::TTrainProgress progress = [run, box](int iteration, int total, double loss,
                                                            bool& cancel) {
            cancel = run->Cancelled.load();
            // Example: iteration 37 of 200 gives 3700 / 200 = 18. The 64-bit product avoids
            // overflow for large counts, and max keeps a total of 0 from dividing by zero.
            const int pct = int(int64_t(iteration) * 100 / std::max(total, 1));
            if (run->Last.exchange(pct) == pct)
                return;
            // Queued to the box's thread, which is the main one; Active is checked again because
            // the call may run after this run has ended.
            QMetaObject::invokeMethod(
                box,
                [run, box, pct, loss] {
                    if (!run->Active || !box->isVisible())
                        return;
                    box->ProgressBar()->setValue(pct);
                    box->Value()->setText(QStringLiteral("%1%   loss %2")
                                              .arg(pct)
                                              .arg(QLocale().toString(loss, 'f', 4)));
                },
                Qt::QueuedConnection);
        };
        try {
            run->Done = trainer(*run->Fn, run->TS, progress);
        } catch (const std::exception& e) {
            run->Error = QString::fromUtf8(e.what());
        } catch (...) {
            run->Error = QStringLiteral("unknown failure");
        }
        // Closing the box is queued as well, so exec returns on the main thread; if the box is
        // already closed, nothing happens.
        QMetaObject::invokeMethod(
            box,
            [run, box] {
                if (run->Active && box->isVisible())
                    box->done(QDialog::Accepted);
            },
            Qt::QueuedConnection);
        // Set last, after Done and Error are written, so the main thread's wait sees both.
        run->Finished.set_value();
    });

    box->exec();
    // Raised in every case, so a box closed by Cancel or any other way stops the training, which
    // is then waited for before its result is read.
    run->Cancelled = true;
    finished.wait();
    // From here on, queued calls of this run leave the box alone, even when a later run shows it
    // again.
    run->Active = false;
    box->SetOnCancel({});

    if (!run->Done || !run->Error.isEmpty()) {
        if (!run->Error.isEmpty())
            ShowError(QStringLiteral("The training failed: ") + run->Error);
        return -1;
    }
    const int index = store.AddOrReplace(std::move(run->Fn));
    emit FunctionTrained(index);
    common::Ui().ShowMessage(store[index].Summary());
    return index;
}

} // namespace lumora::app
