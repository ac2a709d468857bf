#pragma once
// The date and time texts of FCS keywords: $BEGINDATETIME / $ENDDATETIME in ISO 8601, $DATE as
// dd-Mmm-yyyy, $BTIM / $ETIM as hh:mm:ss. Parsers answer false for text they cannot read and
// never raise.
#include "common/date_time.h"

#include <QString>

namespace lumora::fcs {

// yyyy-mm-ddThh:mm:ss with an optional fraction (ignored) and zone (Z, +hh, +hhmm, +hh:mm).
// Value is the clock reading as written; the zone is returned as written, not applied.
bool ParseIsoDateTime(const QString& text, common::TDateTime& Value, QString& Zone);
// d-Mmm-yy or dd-MMM-yyyy, month names in any case; yy < 70 is 20yy, else 19yy.
bool ParseFcsDate(const QString& text, common::TDateTime& Value);
// h:mm:ss or hh:mm:ss with an ignored fraction after "." or ":"; the time of day as a fraction.
bool ParseFcsTime(const QString& text, common::TDateTime& Value);
// "05-Mar-2026" and "14:03:59".
void FormatFcsDateTime(common::TDateTime Value, QString& DateText, QString& TimeText);

} // namespace lumora::fcs
