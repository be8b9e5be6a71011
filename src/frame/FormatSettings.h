// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Number and date-time formats. What the user sees takes the user's format (from the locale
// once at start; German under the C/POSIX locale, the program being made for German users).
// Files never do: each file format has a fixed form of its own, so that a file reads the same
// whatever the locale of the session that wrote it.
#include <array>
#include <string>

namespace nimbora {

struct TFormatSettings {
    std::string DecimalSeparator = ",";  // UTF-8, usually one character
    std::string ThousandSeparator = "."; // UTF-8, may be empty
    std::string DateSeparator = ".";
    std::string TimeSeparator = ":";
    // Date and time patterns use the tokens d, dd, m, mm, mmm, yy, yyyy, h, hh, n, nn, s, ss and
    // ampm; any other character is a literal; "/" and ":" stand for the separators above.
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string ShortTimeFormat = "hh:nn";
    std::string TimeAMString; // empty: 24-hour clock
    std::string TimePMString;
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                                "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    std::array<std::string, 12> LongMonthNames{"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    // Two-digit years fall into the 100 years ending this many years after the current one;
    // 0 takes the century of the current year as it stands.
    int TwoDigitYearCenturyWindow = 50;

    static TFormatSettings German();
    // The regional settings of "en-US".
    static TFormatSettings EnglishUS();
    // Numbers with a decimal point (and "," as the thousands separator the tolerant parser may
    // meet): the form of XML, data files, server answers and the command line's outputs.
    static TFormatSettings PointDecimal();
    // The settings of the user's locale (LC_NUMERIC, LC_TIME as the environment sets them);
    // German under the C/POSIX locale.
    static TFormatSettings FromEnvironment();
};

// A date or time pattern of strftime (as a locale's D_FMT or T_FMT gives it) in the tokens
// above, with the separator it uses: "%d.%m.%Y" -> "dd/mm/yyyy" and ".".
struct TConvertedPattern {
    std::string Pattern;
    std::string Separator;
};
TConvertedPattern StrftimeToPattern(const std::string& strftimePattern, char separatorToken);

// The user's settings, for what the user sees (dialogs, log, PDF); German until InitUserFormat
// or SetUserFormat ran.
const TFormatSettings& UserFormat();
void SetUserFormat(const TFormatSettings& fs);
// Takes the settings from the user's locale; called once at program start.
void InitUserFormat();

// The one form of numbers and date-times in the ini file and the value store, whatever the
// session's locale: German (decimal comma, "dd.mm.yyyy hh:nn:ss").
const TFormatSettings& StoredFormat();

// Replaces the user's settings for its lifetime (tests).
class TScopedUserFormat {
public:
    explicit TScopedUserFormat(const TFormatSettings& fs);
    ~TScopedUserFormat();
    TScopedUserFormat(const TScopedUserFormat&) = delete;
    TScopedUserFormat& operator=(const TScopedUserFormat&) = delete;

private:
    TFormatSettings FSaved;
};

} // namespace nimbora
