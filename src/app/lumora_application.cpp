/*
 * Names the program, and catches in notify any exception thrown while an event is delivered,
 * passing it to ShowCurrentException.
 */
#include "app/lumora_application.h"

#include "common/gui/ui_services.h"

#include <exception>

namespace lumora::app {

LumoraApplication::LumoraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Lumora"));
    setApplicationDisplayName(QStringLiteral("Lumora"));
}

bool LumoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    // After an exception the event is reported as not handled.
    return false;
}

void ShowCurrentException() {
    using lumora::common::MessageKind;
    using lumora::common::Ui;
    try {
        // Rethrows the exception being handled so the clauses below can tell a std::exception from
        // anything else.
        throw;
    } catch (const std::exception& e) {
        Ui().ShowMessage(QString::fromUtf8(e.what()), MessageKind::Error);
    } catch (...) {
        Ui().ShowMessage(QStringLiteral("Unknown error"), MessageKind::Error);
    }
}

} // namespace lumora::app
