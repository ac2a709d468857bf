#include "app/shell/program_run.h"

#include "app/shell/first_paint_exit.h"
#include "app/shell/lumora_application.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "common/file_size_signal.h"

#include <QCoreApplication>

namespace lumora::app {

int RunProgram(const std::function<void(MainWindow&)>& prepare) {
    try {
        ModuleLifetime modules;
        int result = 0;
        {
            // The window goes before the module objects it uses.
            MainWindow window;
            if (QuitAfterFirstPaintWanted(QCoreApplication::arguments()))
                new FirstPaintExit(&window);
            if (prepare)
                prepare(window);
            window.show();
            result = QCoreApplication::exec();
        }
        return result;
    } catch (...) {
        ShowCurrentException();
        return 1;
    }
}

int ProgramMain(int argc, char** argv, const std::function<void(MainWindow&)>& prepare) {
    // A save past the file-size limit fails with its reason and keeps the old file.
    common::IgnoreFileSizeSignal();
    // The help window's embedded browser shares OpenGL contexts; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    LumoraApplication application(argc, argv);
    return RunProgram(prepare);
}

} // namespace lumora::app
