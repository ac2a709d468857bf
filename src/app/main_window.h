#pragma once
// The program's main window.
#include <QMainWindow>

namespace lumora::app {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace lumora::app
