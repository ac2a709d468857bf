#include "app/main_window.h"

namespace lumora::app {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Lumora"));
    resize(1200, 800);
}

} // namespace lumora::app
