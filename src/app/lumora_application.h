#pragma once
// The application object: an exception that reaches the event loop is shown to the user in a
// message box instead of ending the program.
#include <QApplication>

namespace lumora::app {

class LumoraApplication : public QApplication {
    Q_OBJECT
public:
    LumoraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the message of the exception being handled (call only from a catch block).
void ShowCurrentException();

} // namespace lumora::app
