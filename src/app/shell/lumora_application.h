#pragma once
// The application object: an exception that reaches the event loop is shown to the user in a
// message box instead of ending the program. That is the last safety net only: handlers show
// their own errors (common/gui/error_report.h), since Qt does not support an exception passing
// back through its event delivery.
#include "common/gui/error_report.h"

#include <QApplication>

namespace lumora::app {

class LumoraApplication : public QApplication {
    Q_OBJECT
public:
    LumoraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the message of the exception being handled (call only from a catch block).
using common::ShowCurrentException;
// Hands the exception being handled to the event loop, which shows its message when it next
// runs, as it shows an exception of an event handler; the caller goes on (call only from a
// catch block).
void ReportCurrentExceptionLater();

} // namespace lumora::app
