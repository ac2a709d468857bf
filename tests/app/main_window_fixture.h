#pragma once
// The main window as the window tests start it: in a private home, with every dialog answered
// by the recording double; the module-wide objects are made before the window, and the window
// goes before them at the end of each test.
#include "app/shell/main_window.h"
#include "app/shell/module_startup.h"
#include "app/table_library.h"
#include "spectra/dyes/dye_library.h"
#include "support/recording_ui_scope.h"
#include "support/temp_home.h"

#include <QDir>
#include <QSize>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace lumora::app_test {

class MainWindowFixture : public ::testing::Test {
public:
    void TearDown() override {
        window.reset();
        modules.reset();
    }
    QString DataDir() const { return home.DataDir(); }
    // The default library file of the data folder.
    QString LibraryFile() const { return DataDir() + "LumoraDB.stream"; }
    // Writes the sample library (or defs) as the default library file.
    void InstallLibrary(const std::vector<DyeDef>& defs = kDyes) {
        QDir().mkpath(DataDir());
        MakeLibrary(defs)->SaveToFile(LibraryFile());
    }
    // Makes the module-wide objects and shows the main window, at size when one is given.
    void OpenWindow(QSize size = {}) {
        modules = std::make_unique<app::ModuleLifetime>();
        window = std::make_unique<app::MainWindow>();
        if (size.isValid())
            window->resize(size);
        window->show();
    }

    support::TempHome home;
    support::RecordingUiScope ui;
    std::unique_ptr<app::ModuleLifetime> modules;
    std::unique_ptr<app::MainWindow> window;
};

} // namespace lumora::app_test
