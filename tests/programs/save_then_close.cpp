// The whole program as a user runs it, saving its dye library once and then closed: the real
// entry, start-up, main window and shut-down, with the dialogs answered by the recording double
// and the update check kept off the network. Save DB writes over the file named by the first
// argument (the replace question answered Yes). Every dialog the run showed is written to
// standard error. Exits with the program's own status, or 3 when Save DB asked for no
// file (no library: the run proved nothing).
#include "app/shell/main_window.h"
#include "app/shell/program_run.h"
#include "support/offline_update_transport.h"
#include "support/recording_ui_scope.h"

#include <QPushButton>
#include <QTimer>
#include <cstdio>

using namespace lumora;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <library file to write over>\n", argv[0]);
        return 2;
    }
    app::SetUpdateTransport(std::make_shared<support::OfflineUpdateTransport>());
    support::RecordingUiScope ui;
    ui->QueueAnswer(QString::fromLocal8Bit(argv[1]));
    ui->QueueAnswer(common::DialogAnswer::Yes);
    const int status = app::ProgramMain(argc, argv, [](app::MainWindow& window) {
        QTimer::singleShot(0, &window, [&window] {
            if (auto* save = window.findChild<QPushButton*>(QStringLiteral("SaveBtn")))
                save->click();
            window.close();
        });
    });
    bool asked = false;
    for (const auto& call : ui->Calls()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(call.name), qPrintable(call.args.join(" | ")));
        asked = asked || call.name == QStringLiteral("SaveFileName");
    }
    if (status == 0 && !asked)
        return 3;
    return status;
}
