#include "app/shell/lumora_application.h"
#include "app/shell/program_run.h"
#include "common/file_size_signal.h"

int main(int argc, char** argv) {
    // A save past the file-size limit fails with its reason and keeps the old file.
    lumora::common::IgnoreFileSizeSignal();
    // The help window's embedded browser shares OpenGL contexts; set before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lumora::app::LumoraApplication app(argc, argv);
    return lumora::app::RunProgram();
}
