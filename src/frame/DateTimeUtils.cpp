// SPDX-License-Identifier: GPL-3.0-or-later
#include "DateTimeUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "Errors.h"
#include "NumberText.h"
#include "StringUtils.h"
#include "TextEncoding.h"

namespace nimbora {

namespace {

// 24 * 60 * 60 * 1000 milliseconds.
constexpr std::int64_t kMSecsPerDay = 86400000;
// Days from 30 December 1899 to 1 January 1970.
constexpr std::int64_t kUnixDateDelta = 25569;

// Gregorian rule: 1900 is no leap year, 2000 is one.
bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, because it indexes the table directly.
int DaysInMonth(int y, int m)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    // Counts January and February as the last months of the previous year, so that a leap day
    // falls at the end of the year.
    y -= m <= 2;
    // Floor division for negative years: y = -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the year counted from 1 March: 1 March gives 0 and 1 January gives 1532 / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Trace for 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080; then 584388 + 135080 -
    // 719468 gives 0.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. Tracing z = 0: era 4, doe 135080, yoe 369, doy 306, mp 10, which
// gives day 1, month 1 and year 1970.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Years 1 to 9999, the same range DecodeDateTime accepts.
bool IsValidDate(int y, int m, int d)
{
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// Seconds stop at 59, so a leap second is rejected; Now clamps tm_sec for this reason.
bool IsValidTime(int h, int n, int s, int ms)
{
    return h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

// Dates before 1899-12-30 carry their time as a positive fraction behind a negative day
// count, as the serial date format has it.
TDateTime Combine(std::int64_t days, std::int64_t msOfDay)
{
    // For days = -1 and noon (43200000 ms) the result is -1.5, not -0.5; day 0 takes the positive
    // branch.
    const double fraction = static_cast<double>(msOfDay) / static_cast<double>(kMSecsPerDay);
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::optional<TDateTime> TryEncode(int y, int m, int d, int h, int n, int s, int ms)
{
    if (!IsValidDate(y, m, d) || !IsValidTime(h, n, s, ms))
        return std::nullopt;
    // Shifts the count so that 1899-12-30 is 0; 1970-01-01 then gives 25569.
    const std::int64_t days = DaysFromCivil(y, m, d) + kUnixDateDelta;
    // Widened to 64 bits before the multiplication by 1000; 12:00:00.000 gives 43200000.
    return Combine(days, ((h * 60 + n) * 60 + s) * std::int64_t{1000} + ms);
}

// ---- formatting -----------------------------------------------------------------------------

char LowerAscii(char c)
{
    // Only ASCII capitals are changed, so bytes of multibyte UTF-8 characters pass through
    // unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Searches the whole pattern without regard to case. Its answer switches every 'h' token to
// 12-hour form.
bool PatternHasAmPm(std::string_view pattern)
{
    std::string lower;
    for (const char c : pattern)
        lower += LowerAscii(c);
    return lower.find("ampm") != std::string::npos;
}

// Compares letters without regard to case, so "Mm" is a run of 2; the result is always at least 1.
std::size_t RunLength(std::string_view p, std::size_t i)
{
    std::size_t n = 1;
    while (i + n < p.size() && LowerAscii(p[i + n]) == LowerAscii(p[i]))
        ++n;
    return n;
}

std::string Pad2(int v)
{
    return FormatIntDigits(v, 2);
}

// ---- parsing --------------------------------------------------------------------------------

class TScanner {
public:
    // A cursor over a view that does not own the text, so the text must outlive the scanner.
    // Copies are cheap, which ScanMonthName uses to test a match without moving the original.
    explicit TScanner(std::string_view s)
        : FText(s)
    {
    }
    bool AtEnd() const { return FPos >= FText.size(); }
    // Returns the number of blanks skipped; TryStrToDateTime uses it to require a blank before the
    // time.
    std::size_t SkipBlanks()
    {
        const std::size_t start = FPos;
        while (!AtEnd() && (FText[FPos] == ' ' || FText[FPos] == '\t'))
            ++FPos;
        return FPos - start;
    }
    bool Literal(std::string_view lit)
    {
        // An empty literal never matches, so an empty separator makes a date with more than one
        // part fail.
        if (lit.empty() || FText.substr(FPos, lit.size()) != lit)
            return false;
        FPos += lit.size();
        return true;
    }
    // A literal compared without regard to case; it must not run on into further letters.
    bool Word(std::string_view word)
    {
        // Only letters count as running on: "Mai" does not match at the start of "Mais", but it
        // does before "." or a digit.
        if (word.empty() || FPos + word.size() > FText.size())
            return false;
        if (!SameText(FText.substr(FPos, word.size()), word))
            return false;
        const std::size_t end = FPos + word.size();
        if (end < FText.size()) {
            const char next = FText[end];
            if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))
                return false;
        }
        FPos = end;
        return true;
    }
    // Up to `maxDigits` digits; the number of digits read (0 when none).
    int Number(int maxDigits, int& value)
    {
        int count = 0;
        value = 0;
        while (!AtEnd() && FText[FPos] >= '0' && FText[FPos] <= '9') {
            // More than maxDigits digits gives 0, so with a limit of 2 the text "123" fails
            // instead of yielding 12. "07" reads as 7 with a count of 2.
            if (count == maxDigits)
                return 0;
            value = value * 10 + (FText[FPos] - '0');
            ++FPos;
            ++count;
        }
        return count;
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;
};

// One part of a date, in the order the short date format names them.
enum class TDatePart { Day, Month, Year };

// The reading order of the date parts. MonthNames is set when the format writes the month with
// three or more m.
struct TDateOrder {
    TDatePart Parts[3];
    bool MonthNames;
};

// The first letter of each kind decides its place: "yyyy-mm-dd" gives Year, Month, Day, and "dd.
// mmmm yyyy" also sets MonthNames. Text in quotes is skipped.
TDateOrder DateOrder(std::string_view pattern)
{
    TDateOrder order{{TDatePart::Day, TDatePart::Month, TDatePart::Year}, false};
    int found = 0;
    bool seen[3] = {false, false, false};
    // Holds the opening quote character until its twin closes the quoted text.
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size() && found < 3; ++i) {
        const char c = LowerAscii(pattern[i]);
        if (quote != 0) {
            if (pattern[i] == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        const int part = c == 'd' ? 0 : c == 'm' ? 1 : c == 'y' ? 2 : -1;
        if (part < 0 || seen[part])
            continue;
        seen[part] = true;
        order.Parts[found++] = static_cast<TDatePart>(part);
        if (part == 1 && RunLength(pattern, i) >= 3)
            order.MonthNames = true;
    }
    // A pattern that leaves a part out still reads all three, the missing ones last.
    for (int part = 0; part < 3 && found < 3; ++part)
        if (!seen[part])
            order.Parts[found++] = static_cast<TDatePart>(part);
    return order;
}

// The year of the local clock, through Now.
int CurrentYear()
{
    return DecodeDateTime(Now()).Year;
}

// Two-digit years fall into the hundred years ending `window` years after the current one.
int ExpandYear(int year, int window)
{
    // With current year 2024 and window 50 the last year is 2074, so "30" gives 2030 and "80"
    // gives 2080, pulled back to 1980. With a window of 0 or less the current century is used:
    // "80" gives 2080.
    const int current = CurrentYear();
    if (window <= 0)
        return current / 100 * 100 + year;
    const int last = current + window;
    int full = last / 100 * 100 + year;
    if (full > last)
        full -= 100;
    return full;
}

// Long names are tried before short ones, each on a copy of the scanner. Only the final Word moves
// `sc`. When nothing matched, bestName is empty and Word fails, leaving `month` untouched.
bool ScanMonthName(TScanner& sc, const TFormatSettings& fs, int& month)
{
    // The longest name that matches wins, so that "Juni" is not cut to "Jun".
    std::string_view bestName;
    // A name must be strictly longer to replace the best one, so among names of equal length the
    // first found wins.
    for (const auto* names : {&fs.LongMonthNames, &fs.ShortMonthNames}) {
        for (std::size_t i = 0; i < 12; ++i) {
            const std::string& name = (*names)[i];
            TScanner probe = sc;
            if (name.size() > bestName.size() && probe.Word(name)) {
                bestName = name;
                month = static_cast<int>(i) + 1;
            }
        }
    }
    return sc.Word(bestName);
}

bool ScanDate(TScanner& sc, const TFormatSettings& fs, int& y, int& m, int& d)
{
    // The order is derived afresh from ShortDateFormat on every call.
    const TDateOrder order = DateOrder(fs.ShortDateFormat);
    for (int i = 0; i < 3; ++i) {
        // The separator is compared exactly and with case.
        if (i > 0 && !sc.Literal(fs.DateSeparator))
            return false;
        int value = 0;
        switch (order.Parts[i]) {
        case TDatePart::Day:
            if (sc.Number(2, value) == 0)
                return false;
            d = value;
            break;
        case TDatePart::Month:
            // Digits are tried first; a month name is read only when the format uses names and no
            // digit is present.
            if (sc.Number(2, value) == 0 && !(order.MonthNames && ScanMonthName(sc, fs, value)))
                return false;
            m = value;
            break;
        case TDatePart::Year: {
            // One or two digits are expanded through the century window. Three or four are taken
            // as they stand, so "024" is the year 24.
            const int digits = sc.Number(4, value);
            if (digits == 0)
                return false;
            y = digits <= 2 ? ExpandYear(value, fs.TwoDigitYearCenturyWindow) : value;
            break;
        }
        }
    }
    return true;
}

bool ScanAmPm(TScanner& sc, const TFormatSettings& fs, bool& pm)
{
    // The format's own designators come before the plain "AM" and "PM". Word compares without case
    // and fails on an empty designator, so the fixed ones still apply.
    for (const auto& [text, isPm] : {std::pair<std::string_view, bool>{fs.TimeAMString, false},
                                     {fs.TimePMString, true},
                                     {"AM", false},
                                     {"PM", true}}) {
        if (sc.Word(text)) {
            pm = isPm;
            return true;
        }
    }
    return false;
}

// Hours and minutes take one or two digits each, so "7:5" is accepted; seconds are optional.
bool ScanTime(TScanner& sc, const TFormatSettings& fs, int& h, int& n, int& s)
{
    if (sc.Number(2, h) == 0 || !sc.Literal(fs.TimeSeparator) || sc.Number(2, n) == 0)
        return false;
    s = 0;
    // A separator after the minutes commits to reading seconds; without digits after it the time
    // fails.
    if (sc.Literal(fs.TimeSeparator) && sc.Number(2, s) == 0)
        return false;
    sc.SkipBlanks();
    bool pm = false;
    if (ScanAmPm(sc, fs, pm)) {
        // A designator demands hours 1 to 12: 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + (pm ? 12 : 0);
    }
    return true;
}

} // namespace

// The date is checked on its own first so the message can tell a bad date from a bad time; after
// that, TryEncode can fail only on the time.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    if (!IsValidDate(year, month, day))
        throw EConvertError("Ungültiges Argument für Datumskodierung");
    const auto dt = TryEncode(year, month, day, hour, minute, second, millisecond);
    if (!dt)
        throw EConvertError("Ungültiges Argument für Zeitkodierung");
    return *dt;
}

TDateTimeParts DecodeDateTime(TDateTime dt)
{
    // 1 January of year 1 and the day after 31 December 9999.
    constexpr double kMinDate = -693593.0;
    constexpr double kMaxDate = 2958466.0;
    // Written in negated form so NaN throws as well. The lower bound lies one day below kMinDate
    // because the first day's time runs down to about -693593.999.
    if (!(dt > kMinDate - 1.0 && dt < kMaxDate))
        throw EConvertError("Ungültiges Argument für Datumsdekodierung");
    std::int64_t days = 0;
    std::int64_t ms = 0;
    if (dt >= 0) {
        // Rounds to whole milliseconds before splitting, so a value a hair below midnight moves to
        // the next day through the division.
        const auto total = static_cast<std::int64_t>(std::llround(dt * static_cast<double>(kMSecsPerDay)));
        days = total / kMSecsPerDay;
        ms = total % kMSecsPerDay;
    } else {
        // trunc gives the day and the fraction's magnitude gives the time: -1.25 gives day -1 at
        // 21600000 ms (06:00).
        days = static_cast<std::int64_t>(std::trunc(dt));
        ms = std::llround(std::fabs(dt - static_cast<double>(days)) * static_cast<double>(kMSecsPerDay));
        if (ms >= kMSecsPerDay) {
            ms -= kMSecsPerDay;
            ++days;
        }
    }
    TDateTimeParts p{};
    // CivilFromDays counts from 1970-01-01, hence the shift back.
    CivilFromDays(days - kUnixDateDelta, p.Year, p.Month, p.Day);
    // Splits the milliseconds of the day: 45296789 gives 12:34:56.789.
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.Millisecond = static_cast<int>(ms % 1000);
    return p;
}

// Takes the date and time from localtime_r and the milliseconds from the system clock. Seconds are
// clamped to 59 because a leap second of 60 would make EncodeDateTime throw.
TDateTime Now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          std::min(local.tm_sec, 59), static_cast<int>(ms));
}

// UTC straight from the milliseconds since the Unix epoch, with no range check.
TDateTime NowUtc()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return static_cast<double>(kUnixDateDelta) + static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
}

// 86400 seconds gives 25570.0, the next day at midnight.
TDateTime UnixToDateTime(std::int64_t secondsSinceEpoch)
{
    return static_cast<double>(kUnixDateDelta) + static_cast<double>(secondsSinceEpoch) / 86400.0;
}

std::int64_t DateTimeToUnix(TDateTime dt)
{
    // Rounds to the nearest second, the inverse of UnixToDateTime.
    return std::llround((dt - static_cast<double>(kUnixDateDelta)) * 86400.0);
}

// Walks the pattern token by token. Quoted text is copied verbatim, and an unclosed quote runs to
// the end. "ampm" is matched before the single letters. A run longer than a token's maximum is
// split, so "ddd" prints "dd" followed by "d".
std::string FormatDateTime(std::string_view pattern, TDateTime dt, const TFormatSettings& fs)
{
    const TDateTimeParts p = DecodeDateTime(dt);
    const bool twelveHour = PatternHasAmPm(pattern);
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        const char lc = LowerAscii(c);
        const std::size_t run = RunLength(pattern, i);
        if (c == '"' || c == '\'') {
            const auto end = pattern.find(c, i + 1);
            const auto stop = end == std::string_view::npos ? pattern.size() : end;
            out += pattern.substr(i + 1, stop - i - 1);
            // For an unclosed quote this lands past the end, which ends the loop.
            i = stop + 1;
            continue;
        }
        if (lc == 'a' && pattern.size() - i >= 4 && SameText(pattern.substr(i, 4), "ampm")) {
            out += p.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
            i += 4;
            continue;
        }
        std::size_t used = 1;
        switch (lc) {
        case 'd':
            used = std::min<std::size_t>(run, 2);
            out += used == 2 ? Pad2(p.Day) : IntToStr(p.Day);
            break;
        case 'm':
            used = std::min<std::size_t>(run, 4);
            if (used == 4)
                out += fs.LongMonthNames[static_cast<std::size_t>(p.Month - 1)];
            else if (used == 3)
                out += fs.ShortMonthNames[static_cast<std::size_t>(p.Month - 1)];
            else
                out += used == 2 ? Pad2(p.Month) : IntToStr(p.Month);
            break;
        case 'y':
            used = std::min<std::size_t>(run, 4);
            // Three or four y give four digits; one or two give the last two digits.
            out += used >= 3 ? FormatIntDigits(p.Year, 4) : Pad2(p.Year % 100);
            break;
        case 'h': {
            used = std::min<std::size_t>(run, 2);
            int hour = p.Hour;
            // In 12-hour form hour 0 shows as 12 and hour 13 as 1.
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += used == 2 ? Pad2(hour) : IntToStr(hour);
            break;
        }
        case 'n':
            used = std::min<std::size_t>(run, 2);
            out += used == 2 ? Pad2(p.Minute) : IntToStr(p.Minute);
            break;
        case 's':
            used = std::min<std::size_t>(run, 2);
            out += used == 2 ? Pad2(p.Second) : IntToStr(p.Second);
            break;
        case 'z':
            used = std::min<std::size_t>(run, 3);
            out += used == 3 ? FormatIntDigits(p.Millisecond, 3) : IntToStr(p.Millisecond);
            break;
        // '/' and ':' become the format's separators; any other character is copied as it is.
        case '/': out += fs.DateSeparator; break;
        case ':': out += fs.TimeSeparator; break;
        default: out += c; break;
        }
        i += used;
    }
    return out;
}

// Decodes a second time only to test whether the time part is exactly midnight.
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs)
{
    std::string out = FormatDateTime(fs.ShortDateFormat, dt, fs);
    const TDateTimeParts p = DecodeDateTime(dt);
    if (p.Hour != 0 || p.Minute != 0 || p.Second != 0 || p.Millisecond != 0)
        out += " " + FormatDateTime(fs.LongTimeFormat, dt, fs);
    return out;
}

// Trims first, then needs a full date. A time is read only after at least one blank and is
// optional; anything left over fails. Seconds default to 0 and milliseconds are always 0.
std::optional<TDateTime> TryStrToDateTime(std::string_view s, const TFormatSettings& fs)
{
    const std::string text = Trim(s);
    TScanner sc(text);
    int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0;
    if (!ScanDate(sc, fs, y, m, d))
        return std::nullopt;
    // Blanks at the end of a date-only text skip the time instead of failing.
    if (sc.SkipBlanks() > 0 && !sc.AtEnd() && !ScanTime(sc, fs, h, n, sec))
        return std::nullopt;
    sc.SkipBlanks();
    if (!sc.AtEnd())
        return std::nullopt;
    // TryEncode checks the ranges, so "31" for a February day gives nullopt.
    return TryEncode(y, m, d, h, n, sec, 0);
}

// The message quotes the offending text.
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs)
{
    const auto dt = TryStrToDateTime(s, fs);
    if (!dt)
        throw EConvertError("'" + ShortForMessage(s) + "' ist kein gültiges Datum und Uhrzeit");
    return *dt;
}

} // namespace nimbora
