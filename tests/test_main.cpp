// Test entry point: a private HOME and XDG_CONFIG_HOME before any Qt object exists, so no test
// ever reads or writes the real user's folders; a QApplication for widgets and painting; the
// en_US locale pinned (tests that need another locale set and restore it themselves). The window
// tests' update checks (every main window starts one) never reach the network.
#include <QApplication>
#include <QLocale>
#ifdef LUMORA_TEST_APPLICATION
#include "app/shell/lumora_application.h"
#include "support/offline_update_transport.h"
using TestApplication = lumora::app::LumoraApplication; // the program's own event handling
#else
using TestApplication = QApplication;
#endif
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toUtf8());
#ifdef LUMORA_SOURCE_DIR_DEFAULT
    if (qEnvironmentVariableIsEmpty("LUMORA_SOURCE_DIR"))
        qputenv("LUMORA_SOURCE_DIR", LUMORA_SOURCE_DIR_DEFAULT);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The embedded web browser (help window) shares OpenGL contexts; this must precede the app.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TestApplication app(argc, argv);
#ifdef LUMORA_TEST_APPLICATION
    lumora::app::SetUpdateTransport(std::make_shared<lumora::support::OfflineUpdateTransport>());
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
