#include "app/shell/first_paint_exit.h"
#include "app/shell/lumora_application.h"
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"

int main(int argc, char** argv) {
    // The help window's embedded browser shares OpenGL contexts; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lumora::app::LumoraApplication app(argc, argv);
    try {
        lumora::app::ModuleLifetime modules;
        int result = 0;
        {
            // The window goes before the module objects it uses.
            lumora::app::MainWindow window;
            if (lumora::app::QuitAfterFirstPaintWanted(QCoreApplication::arguments()))
                new lumora::app::FirstPaintExit(&window);
            window.show();
            result = app.exec();
        }
        return result;
    } catch (...) {
        lumora::app::ShowCurrentException();
        return 1;
    }
}
