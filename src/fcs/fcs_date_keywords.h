#pragma once
// The date and time texts of FCS keywords: $BEGINDATETIME / $ENDDATETIME in ISO 8601, $DATE as
// dd-Mmm-yyyy, $BTIM / $ETIM as hh:mm:ss. Two readings of them: the data set's begin time
// (FcsMonthNumber, ParseFcsDateTime: strict about the month and the day, raising) and the
// keyword completion of a written file (the rest: answering false for text they cannot read,
// never raising).
#include "common/date_time.h"

#include <QString>
#include <QStringView>
#include <cstdint>

namespace lumora::fcs {

class TText;

// "JAN".."DEC" (trimmed, any case) -> 1..12; raises lumora::Error
// "Invalid month in $DATE: <text>" otherwise.
uint16_t FcsMonthNumber(QStringView text);
// Reads hh:mm:ss or hh:mm:ss.cc (hundredths). On false the outputs are not meaningful.
bool ParseFcsTime(QStringView text, uint16_t& hour, uint16_t& minute, uint16_t& second,
                  uint16_t& milliSecond);
// Reads dd-mmm-yyyy with an FCS time; 0 when the date is not usable, 00:00:00 when the time is
// not. Raises for an unknown month and for a date that does not exist.
common::TDateTime ParseFcsDateTime(QStringView dateText, QStringView timeText);

// yyyy-mm-ddThh:mm:ss with an optional fraction (ignored) and zone (Z, +hh, +hhmm, +hh:mm).
// Value is the clock reading as written; the zone is returned as written, not applied.
bool ParseIsoDateTime(const QString& text, common::TDateTime& Value, QString& Zone);
// d-Mmm-yy or dd-MMM-yyyy, month names in any case; yy < 70 is 20yy, else 19yy.
bool ParseFcsDate(const QString& text, common::TDateTime& Value);
// h:mm:ss or hh:mm:ss with an ignored fraction after "." or ":"; the time of day as a fraction.
bool ParseFcsTime(const QString& text, common::TDateTime& Value);
// "05-Mar-2026" and "14:03:59".
void FormatFcsDateTime(common::TDateTime Value, QString& DateText, QString& TimeText);

// Fills every missing date and time keyword ($BEGINDATETIME, $ENDDATETIME, $DATE, $BTIM, $ETIM)
// of text from the others, Fallback standing in for a begin that none of them gives. A keyword
// that holds a value is never overwritten.
void CompleteDateTime(TText& text, common::TDateTime Fallback);

} // namespace lumora::fcs
