#pragma once
// TDateTime: a double counting days since 1899-12-30, the fraction being the time of day. For a
// negative value the integer part is the day and the absolute fraction the time (-1.25 is
// 1899-12-29 06:00). Files store it as an 8-byte double.
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace lumora::common {

using TDateTime = double;

// Raises lumora::Error "Invalid argument to date encode" unless 1 <= year <= 9999 and the day
// exists.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
// Raises lumora::Error "Invalid argument to time encode" unless hour < 24, minute < 60,
// second < 60 and milliSecond < 1000.
TDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& value);
// Joins a date and a time of day, following the sign convention of negative values.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
};
struct TimeParts {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliSecond = 0;
};
// The value is first rounded to whole milliseconds. Raises lumora::Error for NaN, an infinity
// or a value outside years 1..9999.
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);

// The default date-time text of the user's locale: the short date, a blank and the long time
// (with seconds, without the zone name), e.g. "12/5/24 2:07:09 PM" or "05.12.24 14:07:09".
QString DateTimeText(const QDateTime& dateTime);

// The local date and time of the QDateTime, as a TDateTime (an invalid QDateTime gives 0).
TDateTime DateTimeFromQt(const QDateTime& dateTime);
// The value read as a local date and time.
QDateTime QtFromDateTime(TDateTime value);
TDateTime NowDateTime();

} // namespace lumora::common
