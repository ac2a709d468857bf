#pragma once
// A moment written as its parts, for the expectations of date and time readers.
#include "common/date_time.h"

namespace lumora::support {

inline common::TDateTime At(int year, int month, int day, int hour, int minute, int second,
                            int milliSecond = 0) {
    return common::EncodeDate(year, month, day) +
           common::EncodeTime(hour, minute, second, milliSecond);
}

} // namespace lumora::support
