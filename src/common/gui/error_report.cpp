/*
 * Rethrows the exception in flight to pick its type, then shows its text as an error message.
 */
#include "common/gui/error_report.h"

#include "common/gui/ui_services.h"

#include <QString>
#include <exception>

namespace lumora::common {

void ShowCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        Ui().ShowMessage(QString::fromUtf8(e.what()), MessageKind::Error);
    } catch (...) {
        Ui().ShowMessage(QStringLiteral("Unknown error"), MessageKind::Error);
    }
}

} // namespace lumora::common
