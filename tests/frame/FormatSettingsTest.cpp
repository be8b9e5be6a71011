// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "TestSupport.h"
#include "frame/DateTimeUtils.h"

#include "frame/FormatSettings.h"

namespace nimbora {
namespace {

using test::TScopedEnv;

// StrftimeToPattern turns a C locale's strftime format into pattern letters (d, m, y for dates; h,
// n, s for times). The given token replaces the locale's separator, and that separator is reported
// on its own. Weekday fields such as %a drop out together with their space, and "%-" fields become
// single letters. Literal text such as "Uhr" becomes quoted letters. Where only spaces separate
// the fields, as in "%e %b %Y", the reported separator is empty.
TEST(StrftimeToPattern, TranslatesLocalePatterns)
{
    struct {
        const char* strftime;
        char token;
        const char* pattern;
        const char* separator;
    } const cases[] = {
        {"%d.%m.%Y", '/', "dd/mm/yyyy", "."},
        {"%m/%d/%Y", '/', "mm/dd/yyyy", "/"},
        {"%D", '/', "mm/dd/yy", "/"},
        {"%F", '/', "yyyy/mm/dd", "-"},
        {"%Y-%m-%d", '/', "yyyy/mm/dd", "-"},
        {"%e %b %Y", '/', "d mmm yyyy", ""},
        {"%d/%B/%Y", '/', "dd/mmmm/yyyy", "/"},
        {"%a %d.%m.%Y", '/', "dd/mm/yyyy", "."},
        {"%T", ':', "hh:nn:ss", ":"},
        {"%r", ':', "hh:nn:ss ampm", ":"},
        {"%I:%M:%S %p", ':', "hh:nn:ss ampm", ":"},
        {"%R", ':', "hh:nn", ":"},
        {"%H.%M.%S", ':', "hh:nn:ss", "."},
        {"%k:%M", ':', "h:nn", ":"},
        {"%H:%M:%S Uhr", ':', "hh:nn:ss \"U\"\"h\"\"r\"", ":"},
        {"%Ey", '/', "yy", ""},
        {"%-m/%-d/%Y", '/', "m/d/yyyy", "/"},
        {"%-H:%-M:%-S", ':', "h:n:s", ":"},
    };
    for (const auto& c : cases) {
        const TConvertedPattern r = StrftimeToPattern(c.strftime, c.token);
        EXPECT_EQ(r.Pattern, c.pattern) << c.strftime;
        EXPECT_EQ(r.Separator, c.separator) << c.strftime;
    }
}

TEST(FormatSettings, GermanAndEnglishDefaults)
{
    // Fixed defaults that need no locale; month name arrays are zero-based, so index 2 is March.
    const TFormatSettings de = TFormatSettings::German();
    EXPECT_EQ(de.DecimalSeparator, ",");
    EXPECT_EQ(de.ThousandSeparator, ".");
    EXPECT_EQ(de.DateSeparator, ".");
    EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(de.ShortMonthNames[2], "Mrz");
    const TFormatSettings en = TFormatSettings::EnglishUS();
    EXPECT_EQ(en.DecimalSeparator, ".");
    EXPECT_EQ(en.ThousandSeparator, ",");
    EXPECT_EQ(en.ShortDateFormat, "m/d/yyyy");
    EXPECT_EQ(en.TimeAMString, "AM");
    EXPECT_EQ(en.TimePMString, "PM");
    EXPECT_EQ(en.ShortMonthNames[11], "Dec");
}

TEST(FormatSettings, PlainOrUnknownLocaleGivesGerman)
{
    // Each name is either a plain locale or one that cannot be loaded; every one of them must fall
    // back to the German defaults.
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        // LC_ALL overrides every category, so this one name alone decides what FromEnvironment
        // sees.
        const TScopedEnv env("LC_ALL", name);
        const TFormatSettings fs = TFormatSettings::FromEnvironment();
        EXPECT_EQ(fs.DecimalSeparator, ",") << name;
        EXPECT_EQ(fs.ThousandSeparator, ".") << name;
        EXPECT_EQ(fs.ShortDateFormat, TFormatSettings::German().ShortDateFormat) << name;
        EXPECT_EQ(fs.LongMonthNames[2], "März") << name;
    }
}

// glibc's newlocale never frees its copy of LOCPATH; that leak is glibc's, not ours.
class TLocPathLeakScope {
public:
#if defined(__SANITIZE_ADDRESS__)
    // Leak checking stays off for the whole lifetime of the object, which covers the
    // FromEnvironment calls made while LOCPATH is set.
    TLocPathLeakScope()
    {
        __lsan_disable();
    }
    ~TLocPathLeakScope()
    {
        __lsan_enable();
    }
#else
    // Without AddressSanitizer there is nothing to switch off.
    TLocPathLeakScope()
    {
    }
#endif
    // Copying is deleted so that each disable is matched by exactly one enable.
    TLocPathLeakScope(const TLocPathLeakScope&) = delete;
    TLocPathLeakScope& operator=(const TLocPathLeakScope&) = delete;
};

// Real locales, compiled for the test and found through LOCPATH; skipped where the system has
// no locale sources.
TEST(FormatSettings, ReadsTheLocalesOfTheEnvironment)
{
    // localedef compiles a German locale in ISO-8859-1 and an English one in UTF-8 into the
    // temporary folder; any nonzero exit skips the test instead of failing it.
    const test::TTempDir dir;
    const std::string base = dir.Path().string();
    struct {
        const char* args;
        const char* name;
    } const locales[] = {{"-i de_DE -f ISO-8859-1", "de_DE.ISO-8859-1"}, {"-i en_US -f UTF-8", "en_US.UTF-8"}};
    for (const auto& l : locales) {
        const std::string cmd = std::string("localedef ") + l.args + " '" + base + "/" + l.name + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            GTEST_SKIP() << "localedef cannot build the test locales";
    }
    // LOCPATH makes glibc look for locales in the temporary folder. LC_ALL and LC_TIME are unset
    // so that LANG decides every category until a narrower variable is set below.
    const TScopedEnv locPath("LOCPATH", base.c_str());
    const TLocPathLeakScope glibcLeak;
    const TScopedEnv all("LC_ALL", nullptr);
    const TScopedEnv time("LC_TIME", nullptr);
    const TScopedEnv lang("LANG", "de_DE.ISO-8859-1");
    {
        const TFormatSettings de = TFormatSettings::FromEnvironment();
        EXPECT_EQ(de.DecimalSeparator, ",");
        EXPECT_EQ(de.ThousandSeparator, ".");
        // The German "%d.%m.%Y" becomes "dd/mm/yyyy", with "." kept apart as the DateSeparator,
        // matching the first StrftimeToPattern case.
        EXPECT_EQ(de.ShortDateFormat, "dd/mm/yyyy");
        EXPECT_EQ(de.DateSeparator, ".");
        EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
        EXPECT_EQ(de.ShortTimeFormat, "hh:nn");
        EXPECT_EQ(de.TimeAMString, "");
        EXPECT_EQ(de.ShortMonthNames[2], "Mär"); // Latin-1 in the locale, UTF-8 here
        EXPECT_EQ(de.LongMonthNames[2], "März");
    }
    {
        // Only the numeric category switches to English; the date format still comes from LANG, so
        // FromEnvironment reads each category on its own.
        const TScopedEnv numeric("LC_NUMERIC", "en_US.UTF-8");
        const TFormatSettings mixed = TFormatSettings::FromEnvironment();
        EXPECT_EQ(mixed.DecimalSeparator, ".");
        EXPECT_EQ(mixed.ShortDateFormat, "dd/mm/yyyy");
    }
    // LC_ALL now overrides LANG for every category, so all fields come from the English locale.
    const TScopedEnv english("LC_ALL", "en_US.UTF-8");
    const TFormatSettings en = TFormatSettings::FromEnvironment();
    EXPECT_EQ(en.DecimalSeparator, ".");
    EXPECT_EQ(en.ThousandSeparator, ",");
    EXPECT_EQ(en.ShortDateFormat, "mm/dd/yyyy");
    EXPECT_EQ(en.DateSeparator, "/");
    EXPECT_EQ(en.LongTimeFormat, "hh:nn:ss ampm");
    EXPECT_EQ(en.TimePMString, "PM");
    EXPECT_EQ(en.LongMonthNames[11], "December");
    // A round trip: 22:37:05 is printed in 12-hour form with the PM string, and TryStrToDateTime
    // must parse that text back to exactly the same value.
    const TDateTime dt = EncodeDateTime(2022, 12, 12, 22, 37, 5);
    EXPECT_EQ(DateTimeToStr(dt, en), "12/12/2022 10:37:05 PM");
    EXPECT_EQ(TryStrToDateTime(DateTimeToStr(dt, en), en), dt);

    // The current process format is saved and restored when the test ends, because InitUserFormat
    // replaces it with one read from the environment.
    const TScopedUserFormat keep(UserFormat());
    InitUserFormat();
    EXPECT_EQ(UserFormat().DecimalSeparator, ".");
}

// Nested scopes must restore in reverse order: the inner scope gives back the English format, and
// the outer scope gives back whatever was there before the test.
TEST(FormatSettings, ScopedProcessFormatRestores)
{
    const TFormatSettings before = UserFormat();
    {
        const TScopedUserFormat scope(TFormatSettings::EnglishUS());
        EXPECT_EQ(UserFormat().DecimalSeparator, ".");
        {
            // A default-constructed format with only the decimal separator changed, so the value
            // seen can come from nowhere but this scope.
            TFormatSettings odd;
            odd.DecimalSeparator = "#";
            const TScopedUserFormat inner(odd);
            EXPECT_EQ(UserFormat().DecimalSeparator, "#");
        }
        EXPECT_EQ(UserFormat().DecimalSeparator, ".");
    }
    EXPECT_EQ(UserFormat().DecimalSeparator, before.DecimalSeparator);
}

} // namespace
} // namespace nimbora
