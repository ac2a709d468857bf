#include "app/shell/lumora_application.h"

#include <exception>

namespace lumora::app {

LumoraApplication::LumoraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name: the window system layer would append it to every window title
    // ("Editor — Lumora"); each window's caption is exactly its own.
    setApplicationName(QStringLiteral("Lumora"));
}

bool LumoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return false;
}

void ReportCurrentExceptionLater() {
    const std::exception_ptr failure = std::current_exception();
    QMetaObject::invokeMethod(
        qApp,
        [failure] {
            try {
                std::rethrow_exception(failure);
            } catch (...) {
                ShowCurrentException();
            }
        },
        Qt::QueuedConnection);
}

} // namespace lumora::app
