#include "app/shell/program_run.h"

#include "app/shell/first_paint_exit.h"
#include "app/shell/lumora_application.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"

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

} // namespace lumora::app
