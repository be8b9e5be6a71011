// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Date-time values as the system stores them: days since 30 December 1899 plus the fraction of
// the day (0.5 = noon), to and from text in a format's short date and long time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FormatSettings.h"

namespace nimbora {

using TDateTime = double;

// Raises EConvertError for a date or time that does not exist.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);
struct TDateTimeParts {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
// Raises EConvertError for a value outside the years 1 to 9999 (or not a number).
TDateTimeParts DecodeDateTime(TDateTime dt);

TDateTime Now(); // local time
TDateTime NowUtc();
TDateTime UnixToDateTime(std::int64_t secondsSinceEpoch);
std::int64_t DateTimeToUnix(TDateTime dt);

// Short date, a blank and the long time; the time is left out when it is exactly midnight.
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs);
// Text in a date or time pattern (tokens of TFormatSettings).
std::string FormatDateTime(std::string_view pattern, TDateTime dt, const TFormatSettings& fs);
// A date in the order of the short date format (numbers or, where the format has "mmm", month
// names compared without regard to case), separated by the date separator, optionally followed
// by blanks and a time (hours, minutes, optional seconds, optional AM/PM designator).
std::optional<TDateTime> TryStrToDateTime(std::string_view s, const TFormatSettings& fs);
// As TryStrToDateTime; raises EConvertError on failure.
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs);

} // namespace nimbora
