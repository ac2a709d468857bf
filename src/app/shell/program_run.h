#pragma once
// The program's run: the process set up for it and its application object (ProgramMain, the whole
// of main()), then the module-wide objects, the main window, the event loop, and their release
// in reverse order (RunProgram). A test program runs the same entry with its own preparation.
#include <functional>

namespace lumora::app {

class MainWindow;

// Returns the exit status. prepare, when given, sees the main window before it is shown. An
// exception from the start-up is shown and gives 1.
int RunProgram(const std::function<void(MainWindow&)>& prepare = {});

// main() of the program: a save past the file-size limit made a write error instead of the end of
// the process, the application object, then RunProgram(prepare). Call once from main, before any
// thread starts; returns the exit status.
int ProgramMain(int argc, char** argv, const std::function<void(MainWindow&)>& prepare = {});

} // namespace lumora::app
