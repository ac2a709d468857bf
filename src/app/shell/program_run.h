#pragma once
// The program's run once its application object exists: the module-wide objects, the main
// window, the event loop, and their release in reverse order. main() is this and the
// application object; a test program runs the same sequence with its own preparation.
#include <functional>

namespace lumora::app {

class MainWindow;

// Returns the exit status. prepare, when given, sees the main window before it is shown. An
// exception from the start-up is shown and gives 1.
int RunProgram(const std::function<void(MainWindow&)>& prepare = {});

} // namespace lumora::app
