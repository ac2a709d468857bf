#pragma once
// Sets the default QLocale for one scope and restores the one before when the scope ends, so a
// test of a comma-decimal locale never leaks it into the next test.
#include <QLocale>

namespace lumora::support {

class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;
    ~LocaleGuard() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

} // namespace lumora::support
