// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"

namespace nimbora {
namespace {

const TFormatSettings kGerman = TFormatSettings::German();
const TFormatSettings kEnglish = TFormatSettings::EnglishUS();

// English month abbreviations, `-` between the date parts, the day first and a time without
// seconds.
TFormatSettings DwdListingFormat()
{
    TFormatSettings fs = TFormatSettings::EnglishUS();
    fs.DateSeparator = "-";
    fs.ShortDateFormat = "dd-mmm-yyyy";
    fs.ShortTimeFormat = "hh:nn";
    return fs;
}

TEST(DateTime, SerialNumbersOfKnownDays)
{
    // Whole numbers count days from 1899-12-30 and the fraction is the time of day. 1900-01-01 is
    // 2, so no 1900-02-29 lies between, and 2000-02-29 at 12:00 is 36585.5.
    EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDateTime(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDateTime(1970, 1, 1), 25569.0);
    EXPECT_EQ(EncodeDateTime(2022, 12, 12), 44907.0);
    EXPECT_EQ(EncodeDateTime(2000, 2, 29, 12), 36585.5);
    EXPECT_EQ(EncodeDateTime(9999, 12, 31), 2958465.0);
}

TEST(DateTime, EncodeRejectsWhatDoesNotExist)
{
    // Rejected: 29 February in 2023 and in 1900 (a century year not divisible by 400), months 13
    // and 0, 31 April, year 0, and hour 24, minute 60 or second 60.
    const int bad[][6] = {{2023, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}, {2022, 13, 1, 0, 0, 0},
                          {2022, 0, 1, 0, 0, 0},  {2022, 4, 31, 0, 0, 0}, {0, 1, 1, 0, 0, 0},
                          {2022, 1, 1, 24, 0, 0}, {2022, 1, 1, 0, 60, 0}, {2022, 1, 1, 0, 0, 60}};
    for (const auto& b : bad)
        EXPECT_THROW(EncodeDateTime(b[0], b[1], b[2], b[3], b[4], b[5]), EConvertError) << b[0] << "-" << b[1];
    EXPECT_THROW(EncodeDateTime(2022, 1, 1, 0, 0, 0, 1000), EConvertError);
    EXPECT_NO_THROW(EncodeDateTime(2000, 2, 29, 23, 59, 59, 999));
}

TEST(DateTime, DecodeRoundsToTheMillisecond)
{
    // 999 ms survive the round trip, so decoding rounds to the millisecond rather than cutting
    // off.
    const TDateTime dt = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    const TDateTimeParts p = DecodeDateTime(dt);
    EXPECT_EQ(p.Year, 2024);
    EXPECT_EQ(p.Month, 2);
    EXPECT_EQ(p.Day, 29);
    EXPECT_EQ(p.Hour, 23);
    EXPECT_EQ(p.Minute, 59);
    EXPECT_EQ(p.Second, 59);
    EXPECT_EQ(p.Millisecond, 999);
    // A hair below midnight is midnight of the next day, never 24:00.
    const TDateTimeParts q = DecodeDateTime(EncodeDateTime(2024, 12, 31) + 1.0 - 1e-12);
    EXPECT_EQ(q.Year, 2025);
    EXPECT_EQ(q.Month, 1);
    EXPECT_EQ(q.Day, 1);
    EXPECT_EQ(q.Hour, 0);
}

TEST(DateTime, DecodeRefusesWhatIsNoDate)
{
    // Out of range on both sides, including 2958466, the day after 9999-12-31 (2958465 above), as
    // well as NaN and infinity.
    for (const double bad : {1e300, -1e300, 2958466.0, -693595.0, std::nan(""), HUGE_VAL})
        EXPECT_THROW(DecodeDateTime(bad), EConvertError) << bad;
    EXPECT_EQ(DecodeDateTime(EncodeDateTime(1, 1, 1)).Year, 1);
    EXPECT_EQ(DecodeDateTime(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)).Year, 9999);
    EXPECT_EQ(DecodeDateTime(EncodeDateTime(1899, 12, 29, 6)).Hour, 6);
    // Before day 0 the fraction still counts forward from midnight: -1.25 is day -1 (1899-12-29)
    // plus 0.25 day, 06:00, not -2 + 0.75.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6), -1.25);
}

TEST(DateTime, UnixSeconds)
{
    EXPECT_EQ(UnixToDateTime(0), 25569.0);
    // 2022-12-12 is day 44907, 19338 days after 25569. 19338 × 86400 = 1670803200, and adding
    // 10:37 (38220 s) gives 1670841420.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2022, 12, 12, 10, 37)), 1670841420);
    EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1670841425)), 1670841425);
    EXPECT_NEAR(NowUtc(), UnixToDateTime(std::time(nullptr)), 2.0 / 86400);
}

TEST(DateTimeToStr, ShortDateAndLongTime)
{
    // German drops a time of exactly midnight, and a lone millisecond is not shown. English uses
    // 12-hour time, where 0:04 is 12:04 AM and noon is 12:00 PM, with no leading zeros.
    struct {
        TDateTime dt;
        bool german;
        const char* text;
    } const cases[] = {
        {EncodeDateTime(2022, 12, 12, 10, 37, 5), true, "12.12.2022 10:37:05"},
        {EncodeDateTime(2022, 12, 12), true, "12.12.2022"},
        {EncodeDateTime(2022, 1, 2, 0, 0, 1), true, "02.01.2022 00:00:01"},
        {EncodeDateTime(2022, 1, 2, 0, 0, 0, 1), true, "02.01.2022 00:00:00"},
        {EncodeDateTime(2022, 1, 2, 15, 4, 5), false, "1/2/2022 3:04:05 PM"},
        {EncodeDateTime(2022, 1, 2, 0, 4, 5), false, "1/2/2022 12:04:05 AM"},
        {EncodeDateTime(2022, 1, 2, 12, 0, 0), false, "1/2/2022 12:00:00 PM"},
        {EncodeDateTime(2022, 1, 2), false, "1/2/2022"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeToStr(c.dt, c.german ? kGerman : kEnglish), c.text);
}

TEST(FormatDateTime, TokensAndLiterals)
{
    const TDateTime dt = EncodeDateTime(2022, 3, 5, 7, 8, 9, 45);
    // Single-letter tokens are not padded and `yy` keeps the last two digits. `mmm` and `mmmm`
    // take German month names, quoted text in either quote kind is copied, upper-case tokens act
    // the same, and `AMPM` switches to 12-hour time.
    EXPECT_EQ(FormatDateTime("d.m.yy h:n:s", dt, kGerman), "5.3.22 7:8:9");
    EXPECT_EQ(FormatDateTime("dd-mmm-yyyy", dt, kGerman), "05-Mrz-2022");
    EXPECT_EQ(FormatDateTime("mmmm", dt, kGerman), "März");
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", dt, kEnglish), "2022/03/05");
    EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", dt, kGerman), "07:08:09.045");
    EXPECT_EQ(FormatDateTime("\"Tag\" d, 'am' h", dt, kGerman), "Tag 5, am 7");
    EXPECT_EQ(FormatDateTime("HH:NN AMPM", dt, kEnglish), "07:08 AM");
}

struct TParseCase {
    const char* text;
    // Index into the `formats` array built below.
    int fmt; // 0 German, 1 English, 2 DWD listing, 3 ISO date
    bool ok;
    int y, m, d, h, n, s;
};

TEST(TryStrToDateTime, ParsesInTheOrderOfTheShortDate)
{
    const TParseCase cases[] = {
        {"12.12.2022 10:37:05", 0, true, 2022, 12, 12, 10, 37, 5},
        {"12.12.2022", 0, true, 2022, 12, 12, 0, 0, 0},
        {"1.2.2022 7:05", 0, true, 2022, 2, 1, 7, 5, 0},
        {"  01.02.2022   23:59:59  ", 0, true, 2022, 2, 1, 23, 59, 59},
        {"29.02.2024", 0, true, 2024, 2, 29, 0, 0, 0},
        {"29.02.2023", 0, false, 0, 0, 0, 0, 0, 0},
        {"31.04.2022", 0, false, 0, 0, 0, 0, 0, 0},
        {"12.12.2022 24:00", 0, false, 0, 0, 0, 0, 0, 0},
        {"12.12.2022 10:60", 0, false, 0, 0, 0, 0, 0, 0},
        {"12.12.2022 10", 0, false, 0, 0, 0, 0, 0, 0},
        {"12.12.2022x", 0, false, 0, 0, 0, 0, 0, 0},
        {"12.12.2022 10:37 Uhr", 0, false, 0, 0, 0, 0, 0, 0},
        {"12/12/2022", 0, false, 0, 0, 0, 0, 0, 0},
        {"12.12", 0, false, 0, 0, 0, 0, 0, 0},
        {"123.12.2022", 0, false, 0, 0, 0, 0, 0, 0},
        {"", 0, false, 0, 0, 0, 0, 0, 0},
        {"1/2/2022 3:04:05 PM", 1, true, 2022, 1, 2, 15, 4, 5},
        {"1/2/2022 12:04 am", 1, true, 2022, 1, 2, 0, 4, 0},
        {"1/2/2022 12:00:00 PM", 1, true, 2022, 1, 2, 12, 0, 0},
        {"1/2/2022 13:00 PM", 1, false, 0, 0, 0, 0, 0, 0},
        {"12/31/2022 23:15", 1, true, 2022, 12, 31, 23, 15, 0},
        {"31/12/2022", 1, false, 0, 0, 0, 0, 0, 0},
        {"12-Dec-2022 10:37", 2, true, 2022, 12, 12, 10, 37, 0},
        {"01-jan-2023 00:00", 2, true, 2023, 1, 1, 0, 0, 0},
        {"5-SEP-2019 8:05", 2, true, 2019, 9, 5, 8, 5, 0},
        {"12-12-2022 10:37", 2, true, 2022, 12, 12, 10, 37, 0},
        {"12-Dez-2022 10:37", 2, false, 0, 0, 0, 0, 0, 0},
        {"12-Decx-2022", 2, false, 0, 0, 0, 0, 0, 0},
        {"31-Feb-2022 10:37", 2, false, 0, 0, 0, 0, 0, 0},
        {"2022-12-12 10:37", 3, true, 2022, 12, 12, 10, 37, 0},
        {"2022-1-2 0:00:59", 3, true, 2022, 1, 2, 0, 0, 59},
        {"12-Dec-2022 10:37", 3, false, 0, 0, 0, 0, 0, 0},
        {"2022-12-12T10:37", 3, false, 0, 0, 0, 0, 0, 0},
    };
    // An ISO-style date order built from the German settings, with `-` as the separator.
    TFormatSettings iso = kGerman;
    iso.DateSeparator = "-";
    iso.ShortDateFormat = "yyyy-mm-dd";
    const TFormatSettings formats[] = {kGerman, kEnglish, DwdListingFormat(), iso};
    for (const auto& c : cases) {
        const auto dt = TryStrToDateTime(c.text, formats[c.fmt]);
        // ASSERT stops at the first case whose success differs, since reading `*dt` would be wrong
        // then.
        ASSERT_EQ(dt.has_value(), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(*dt, EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s)) << c.text;
        }
    }
    EXPECT_THROW(StrToDateTime("kein Datum", kGerman), EConvertError);
}

TEST(TryStrToDateTime, MonthNamesOfTheFormat)
{
    // The `/` in the pattern stands for the separator, here a space. Full and abbreviated month
    // names match regardless of case, umlauts included.
    TFormatSettings fs = kGerman;
    fs.DateSeparator = " ";
    fs.ShortDateFormat = "d/mmm/yyyy";
    EXPECT_EQ(TryStrToDateTime("3 Juni 2021", fs), EncodeDateTime(2021, 6, 3));
    EXPECT_EQ(TryStrToDateTime("3 jun 2021", fs), EncodeDateTime(2021, 6, 3));
    EXPECT_EQ(TryStrToDateTime("3 MÄRZ 2021", fs), EncodeDateTime(2021, 3, 3));
    EXPECT_FALSE(TryStrToDateTime("3 Juno 2021", fs).has_value());
    fs.ShortDateFormat = "mmm/yyyy"; // no day in the pattern: it is read last
    // With no day in the pattern, the trailing 7 is read as the day.
    EXPECT_EQ(TryStrToDateTime("Mai 2021 7", fs), EncodeDateTime(2021, 5, 7));
}

TEST(TryStrToDateTime, TwoDigitYearsFollowTheWindow)
{
    const int current = DecodeDateTime(Now()).Year;
    TFormatSettings fs = kGerman;
    // Two-digit years go up to `last` and then wrap a century back. For example, with a current
    // year of 2025 and a window of 50, "75" gives 2075 and "76" gives 1976, that is, 2075 - 99.
    const int last = current + fs.TwoDigitYearCenturyWindow;
    const int lastTwo = last % 100;
    const auto text = [](int yy) { return "01.01." + std::string(yy < 10 ? "0" : "") + std::to_string(yy); };
    EXPECT_EQ(DecodeDateTime(*TryStrToDateTime(text(lastTwo), fs)).Year, last);
    EXPECT_EQ(DecodeDateTime(*TryStrToDateTime(text((lastTwo + 1) % 100), fs)).Year, last - 99);
    fs.TwoDigitYearCenturyWindow = 0;
    // A window of 0 keeps the current century, so "05" becomes 2005 when the current year is in
    // the 2000s.
    EXPECT_EQ(DecodeDateTime(*TryStrToDateTime("01.01.05", fs)).Year, current / 100 * 100 + 5);
}

TEST(TryStrToDateTime, WrittenTextReadsBack)
{
    for (const auto& fs : {kGerman, kEnglish}) {
        // 2000 dates spread between 1900 and 9899. Days up to 28 exist in every month, and the
        // tolerance 1e-10 allows for the rounding of the serial number.
        for (int i = 0; i < 2000; ++i) {
            const int day = 1 + (i * 7) % 28;
            const int month = 1 + (i * 5) % 12;
            const int year = 1900 + (i * 37) % 8000;
            const TDateTime dt = EncodeDateTime(year, month, day, (i * 13) % 24, (i * 17) % 60, (i * 31) % 60);
            const auto back = TryStrToDateTime(DateTimeToStr(dt, fs), fs);
            ASSERT_TRUE(back.has_value()) << DateTimeToStr(dt, fs);
            ASSERT_NEAR(*back, dt, 1e-10) << DateTimeToStr(dt, fs);
        }
    }
}

} // namespace
} // namespace nimbora
