// The whole program as a user runs it, trained once and then closed: the real start-up, main
// window and shut-down, with the dialogs answered by the recording double, the update check kept
// off the network and a quick stand-in for the training itself. Exits with the program's own
// status, or 3 when no function was trained (the run then proved nothing).
#include "app/commands/commands.h"
#include "app/shell/main_window.h"
#include "app/shell/program_run.h"
#include "app/training/device_training_command.h"
#include "support/offline_update_transport.h"
#include "support/recording_ui_scope.h"
#include "support/training_stand_ins.h"

#include <QPushButton>
#include <QTimer>
#include <cstdio>

using namespace lumora;

int main(int argc, char** argv) {
    app::SetUpdateTransport(std::make_shared<support::OfflineUpdateTransport>());
    support::RecordingUiScope ui;
    bool trained = false;
    const int status = app::ProgramMain(argc, argv, [&trained](app::MainWindow& window) {
        auto* training = window.findChild<app::DeviceTrainingCommand*>();
        if (training == nullptr)
            return;
        training->SetChooser(&support::PickFirstNamedConfiguration);
        training->SetTrainer(&support::TrainAtOnce);
        QObject::connect(training, &app::DeviceTrainingCommand::FunctionTrained,
                         [&trained] { trained = true; });
        QTimer::singleShot(0, &window, [&window] {
            if (auto* button = window.findChild<QPushButton*>(QStringLiteral("TrainBtn")))
                button->click();
            window.close();
        });
    });
    for (const auto& call : ui->Calls())
        std::fprintf(stderr, "%s: %s\n", qPrintable(call.name), qPrintable(call.args.join(" | ")));
    if (status == 0 && !trained)
        return 3;
    return status;
}
