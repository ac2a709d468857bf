#pragma once
// The start-up sequence of the program's module-wide objects, in dependency order, and their
// release in reverse order. Runs after the application object exists; the objects are freed
// after the windows are gone (destroy the windows before this object).
#include <QString>
#include <functional>
#include <vector>

namespace lumora::app {

struct ModuleStep {
    QString name;
    std::function<void()> start;
    std::function<void()> stop;
};

// The program's steps in start-up order.
std::vector<ModuleStep> StartupSteps();

class ModuleLifetime {
public:
    // Starts every step in order. When a step fails, the steps already started are stopped in
    // reverse order and the error goes on to the caller.
    explicit ModuleLifetime(std::vector<ModuleStep> steps = StartupSteps());
    ~ModuleLifetime();
    ModuleLifetime(const ModuleLifetime&) = delete;
    ModuleLifetime& operator=(const ModuleLifetime&) = delete;

private:
    void StopStarted() noexcept;

    std::vector<ModuleStep> steps_;
    size_t started_ = 0;
};

} // namespace lumora::app
