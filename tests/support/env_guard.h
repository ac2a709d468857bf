/*
 * Records each variable's earlier value or absence before changing it, and the destructor puts
 * them all back.
 */
#pragma once
// Sets environment variables for one test and restores them when it ends.
#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard() {
        // Restoring in reverse order means a name changed twice ends on its first saved value, the
        // one from before the guard.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }
    void Set(const char* name, const QByteArray& value) {
        Remember(name);
        qputenv(name, value);
    }
    void Unset(const char* name) {
        Remember(name);
        qunsetenv(name);
    }

private:
    void Remember(const char* name) {
        // A std::nullopt marks a variable that was unset, as distinct from one set to an empty
        // value. The name pointer itself is stored, so it must stay valid until the guard ends.
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt);
    }
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};
