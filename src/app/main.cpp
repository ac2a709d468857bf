#include "app/shell/lumora_application.h"
#include "app/shell/program_run.h"

int main(int argc, char** argv) {
    // The help window's embedded browser shares OpenGL contexts; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lumora::app::LumoraApplication app(argc, argv);
    return lumora::app::RunProgram();
}
