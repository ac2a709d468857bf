/*
 * Converts between TDateTime values, calendar dates, times of day and QDateTime. Encoding uses
 * QDate's Julian day numbers shifted so that 1899-12-30 is day 0, with the time as a fraction of a
 * day. Decoding first splits a value into a whole day and milliseconds with ToTimeStamp, which
 * also rejects values outside years 1 to 9999, then builds the parts or a local QDateTime from
 * those.
 */
#include "common/date_time.h"

#include "common/error.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <QTimeZone>
#include <cmath>

namespace lumora::common {

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
const char* const kDateError = "Invalid argument to date encode";
const char* const kTimeError = "Invalid argument to time encode";
// Days from 0001-01-01 (day 1) to 1899-12-30 (day 0 of TDateTime).
constexpr int64_t kJulianDayOfZero = 2415019; // QDate(1899, 12, 30).toJulianDay()
constexpr int64_t kMinDay = -693593;          // 0001-01-01
constexpr int64_t kMaxDay = 2958465;          // 9999-12-31

struct TimeStamp {
    int64_t day;  // days since 1899-12-30
    int64_t msec; // milliseconds into the day, 0 .. kMSecsPerDay-1
};

TimeStamp ToTimeStamp(TDateTime value) {
    const double scaled = value * double(kMSecsPerDay);
    // The range test comes before the int64 conversion, so an infinite or huge product never
    // reaches it; values up to two days past the last day still fall through to the date error
    // below.
    if (!std::isfinite(scaled) || std::fabs(scaled) > double(kMaxDay + 2) * kMSecsPerDay)
        throw lumora::Error("Invalid floating point operation");
    // Rounding to whole milliseconds can carry into the next day: a value a fraction of a
    // millisecond below 2.0 becomes day 2, 00:00.
    const auto total = static_cast<int64_t>(std::nearbyint(scaled));
    // Example: -1.25 gives a total of -108000000 ms, day -1 and msec 21600000 (06:00); -0.25 gives
    // day 0 with the same time, so it decodes like 0.25.
    const int64_t day = total / kMSecsPerDay; // toward zero, as the time is kept positive
    const int64_t msec = (total < 0 ? -total : total) % kMSecsPerDay;
    if (day < kMinDay || day > kMaxDay)
        throw lumora::Error(kDateError);
    return {day, msec};
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    if (year < 1 || year > 9999)
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    // Example: 1900-01-01 has Julian day 2415021, giving 2.
    value = double(date.toJulianDay() - kJulianDayOfZero);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw lumora::Error(kDateError);
    return value;
}

bool TryEncodeTime(int hour, int minute, int second, int milliSecond, TDateTime& value) {
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
        milliSecond < 0 || milliSecond >= 1000)
        return false;
    const int64_t ms = ((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + milliSecond;
    // Example: 12:00:00.000 is 43200000 ms, giving 0.5.
    value = double(ms) / double(kMSecsPerDay);
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int milliSecond) {
    TDateTime value = 0;
    if (!TryEncodeTime(hour, minute, second, milliSecond, value))
        throw lumora::Error(kTimeError);
    return value;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    // Subtracting for a negative date moves the fraction away from zero: date -1 and time 0.25
    // give -1.25, read back as 1899-12-29 06:00.
    return date < 0 ? date - time : date + time;
}

DateParts DecodeDate(TDateTime value) {
    const TimeStamp ts = ToTimeStamp(value);
    const QDate date = QDate::fromJulianDay(ts.day + kJulianDayOfZero);
    return {date.year(), date.month(), date.day()};
}

TimeParts DecodeTime(TDateTime value) {
    const TimeStamp ts = ToTimeStamp(value);
    int64_t ms = ts.msec;
    TimeParts parts;
    parts.milliSecond = int(ms % 1000);
    ms /= 1000;
    parts.second = int(ms % 60);
    ms /= 60;
    parts.minute = int(ms % 60);
    parts.hour = int(ms / 60);
    return parts;
}

TDateTime DateTimeFromQt(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return 0;
    // Converting to local time first makes the encoded parts local wall-clock ones; a year outside
    // 1..9999 makes EncodeDate raise its error.
    const QDateTime local = dateTime.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return ComposeDateTime(EncodeDate(d.year(), d.month(), d.day()),
                           EncodeTime(t.hour(), t.minute(), t.second(), t.msec()));
}

QDateTime QtFromDateTime(TDateTime value) {
    const TimeStamp ts = ToTimeStamp(value);
    const QDate date = QDate::fromJulianDay(ts.day + kJulianDayOfZero);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ts.msec)), Qt::LocalTime);
}

TDateTime NowDateTime() {
    return DateTimeFromQt(QDateTime::currentDateTime());
}

QString DateTimeText(const QDateTime& dateTime) {
    const QLocale locale;
    // The long time format names the zone ("t"); the date-time text has none. Quoted literals
    // are kept as they are.
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    QString format;
    bool quoted = false;
    // Every unquoted 't' is dropped while the quote characters themselves are copied, so the
    // literals stay quoted; simplified() then collapses the blanks left behind, e.g. "h:mm:ss AP
    // t" becomes "h:mm:ss AP".
    for (const QChar c : longTime) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        format += c;
    }
    return locale.toString(dateTime.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(dateTime.time(), format.simplified());
}

} // namespace lumora::common
