#pragma once
// The one exception type of the system: a failure carries the fixed English message that the
// user sees in a message box.
#include <QString>
#include <stdexcept>

namespace lumora {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit Error(const char* message) : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace lumora
