// SPDX-License-Identifier: GPL-3.0-or-later
#include "FormatSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <string_view>

#include "StringUtils.h"
#include "TextEncoding.h"

namespace nimbora {

namespace {

// The one user format lives in this function-local static, built as German on first use;
// UserFormat returns a reference to it and SetUserFormat assigns into it, so a reference taken
// earlier sees later changes.
TFormatSettings& UserFormatStorage()
{
    static TFormatSettings fs = TFormatSettings::German();
    return fs;
}

// strftime's compound conversions, spelled out so that one pass can translate them.
std::string ExpandCompounds(const std::string& p)
{
    std::string out;
    // Each "%" pair is copied or expanded as a unit, and the index then skips its second
    // character, so "%%D" stays "%%D" instead of expanding the D; a lone "%" at the end is copied
    // as it stands.
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%' || i + 1 >= p.size()) {
            out += p[i];
            continue;
        }
        const char c = p[i + 1];
        switch (c) {
        // For example "%D" becomes "%m/%d/%y", which StrftimeToPattern then turns into "mm/dd/yy"
        // with the separator "/".
        case 'D': out += "%m/%d/%y"; break;
        case 'T': out += "%H:%M:%S"; break;
        case 'r': out += "%I:%M:%S %p"; break;
        case 'R': out += "%H:%M"; break;
        case 'F': out += "%Y-%m-%d"; break;
        default: out += p.substr(i, 2); break;
        }
        ++i;
    }
    return out;
}

// The token of a conversion; `unpadded` for glibc's "%-d" and the like.
const char* TokenOf(char c, bool unpadded)
{
    switch (c) {
    case 'd': return unpadded ? "d" : "dd";
    // "%e" pads the day with a blank instead of a zero, so it maps to the unpadded token, as "%k"
    // and "%l" do for hours below.
    case 'e': return "d";
    case 'm': return unpadded ? "m" : "mm";
    case 'Y': return "yyyy";
    case 'y': return "yy";
    case 'b':
    case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'H':
    case 'I': return unpadded ? "h" : "hh";
    case 'k':
    case 'l': return "h";
    case 'M': return unpadded ? "n" : "nn";
    case 'S': return unpadded ? "s" : "ss";
    case 'p':
    case 'P': return "ampm";
    case 'n':
    case 't': return " ";
    case '%': return "%";
    default: return ""; // weekday names and the like have no token; they are left out
    }
}

bool IsAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsPlainCLocale(const std::string& name)
{
    // "C.UTF-8" and the like also count as the plain C locale, so under them the German defaults
    // stay.
    return name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// The locale name the environment gives a category, as setlocale(category, "") would take it.
std::string EnvironmentLocaleName(const char* categoryVariable)
{
    // LC_ALL wins over the category variable, which wins over LANG; a variable that is set but
    // empty is passed over, and none set gives "", which OpenLocale treats as plain C.
    for (const char* var : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

struct TLocaleDeleter {
    void operator()(locale_t loc) const { freelocale(loc); }
};
using TLocalePtr = std::unique_ptr<std::remove_pointer_t<locale_t>, TLocaleDeleter>;

TLocalePtr OpenLocale(int mask, const std::string& name)
{
    if (IsPlainCLocale(name))
        return nullptr;
    // Null both for the plain C locale and when newlocale fails, as for a locale that is not
    // installed; the callers then keep every default.
    return TLocalePtr(newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr)));
}

// nl_langinfo texts come in the locale's character set; inside everything is UTF-8.
std::string LangInfoUtf8(nl_item item, locale_t loc)
{
    const std::string raw = nl_langinfo_l(item, loc);
    const std::string codeset = nl_langinfo_l(CODESET, loc);
    const bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || codeset == "UTF-8")
        return SanitizeUtf8(raw);
    const iconv_t cd = iconv_open("UTF-8", codeset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return SanitizeUtf8(raw);
    // The buffer leaves room for four output bytes per input byte plus slack; iconv needs a
    // writable copy of the input because it advances its pointers. Any failure falls back to the
    // raw text with invalid UTF-8 sanitized.
    std::string out(raw.size() * 4 + 16, '\0');
    std::string in = raw;
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return SanitizeUtf8(raw);
    out.resize(out.size() - outLeft);
    return out;
}

// The short time pattern is the long one without its seconds.
std::string WithoutSeconds(std::string pattern)
{
    // ":ss" is tried before ":s" because ":s" also matches inside "hh:nn:ss" and would leave
    // "hh:nns"; only the first match is removed.
    for (const char* part : {":ss", ":s"}) {
        const auto pos = pattern.find(part);
        if (pos != std::string::npos) {
            pattern.erase(pos, std::strlen(part));
            break;
        }
    }
    return pattern;
}

bool HasToken(const std::string& pattern, char token)
{
    // A plain character search, so 'y' finds both "yy" and "yyyy".
    return pattern.find(token) != std::string::npos;
}

void ApplyNumeric(TFormatSettings& fs)
{
    // LC_CTYPE comes along so that CODESET names the character set of the numeric texts, which
    // LangInfoUtf8 converts from.
    const TLocalePtr loc = OpenLocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, EnvironmentLocaleName("LC_NUMERIC"));
    if (!loc)
        return;
    const std::string radix = LangInfoUtf8(RADIXCHAR, loc.get());
    // Without a radix nothing is taken, the thousands separator included; an empty THOUSEP is kept
    // as it is.
    if (radix.empty())
        return;
    fs.DecimalSeparator = radix;
    fs.ThousandSeparator = LangInfoUtf8(THOUSEP, loc.get());
}

void ApplyTime(TFormatSettings& fs)
{
    const TLocalePtr loc = OpenLocale(LC_TIME_MASK | LC_CTYPE_MASK, EnvironmentLocaleName("LC_TIME"));
    if (!loc)
        return;
    const TConvertedPattern date = StrftimeToPattern(LangInfoUtf8(D_FMT, loc.get()), '/');
    // A locale date pattern counts only with a separator and day, month and year tokens;
    // "%d.%m.%Y" gives "dd/mm/yyyy" with ".", while a pattern lacking them keeps both German
    // defaults.
    if (!date.Separator.empty() && HasToken(date.Pattern, 'd') && HasToken(date.Pattern, 'm') &&
        HasToken(date.Pattern, 'y')) {
        fs.ShortDateFormat = date.Pattern;
        fs.DateSeparator = date.Separator;
    }
    const TConvertedPattern time = StrftimeToPattern(LangInfoUtf8(T_FMT, loc.get()), ':');
    // For example "%H:%M:%S" gives "hh:nn:ss", ":" and the short form "hh:nn"; "%r" expands to
    // "%I:%M:%S %p" and gives "hh:nn:ss ampm".
    if (!time.Separator.empty() && HasToken(time.Pattern, 'h') && HasToken(time.Pattern, 'n')) {
        fs.LongTimeFormat = time.Pattern;
        fs.ShortTimeFormat = WithoutSeconds(time.Pattern);
        fs.TimeSeparator = time.Separator;
    }
    // Taken even when empty, which selects the 24-hour clock.
    fs.TimeAMString = LangInfoUtf8(AM_STR, loc.get());
    fs.TimePMString = LangInfoUtf8(PM_STR, loc.get());
    static constexpr nl_item kShort[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                           ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static constexpr nl_item kLong[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                          MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    for (std::size_t i = 0; i < 12; ++i) {
        std::string shortName = LangInfoUtf8(kShort[i], loc.get());
        std::string longName = LangInfoUtf8(kLong[i], loc.get());
        // An empty month name leaves the German one in place.
        if (!shortName.empty())
            fs.ShortMonthNames[i] = std::move(shortName);
        if (!longName.empty())
            fs.LongMonthNames[i] = std::move(longName);
    }
}

} // namespace

TConvertedPattern StrftimeToPattern(const std::string& strftimePattern, char separatorToken)
{
    const std::string p = ExpandCompounds(strftimePattern);
    // The first punctuation outside a conversion is the separator the locale uses.
    std::string separator;
    // A conversion is skipped with its flags and width digits so that the "-" of "%-d" is not
    // taken as separator; quotes are excluded because the tokens use them for literals.
    for (std::size_t i = 0; i < p.size() && separator.empty(); ++i) {
        if (p[i] == '%') {
            ++i;
            while (i < p.size() && std::strchr("EO-_0^#123456789", p[i]) != nullptr)
                ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(p[i]);
        if (c < 0x80 && std::ispunct(c) != 0 && c != '"' && c != '\'')
            separator = std::string(1, p[i]);
    }

    std::string out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '%') {
            ++i;
            bool unpadded = false;
            while (i < p.size() && std::strchr("EO-_0^#123456789", p[i]) != nullptr)
                unpadded = unpadded || p[i++] == '-';
            if (i < p.size())
                out += TokenOf(p[i], unpadded);
        } else if (!separator.empty() && c == separator[0]) {
            out += separatorToken;
        } else if (IsAsciiAlpha(c) || c == '/' || c == ':') {
            out += '"';
            out += c;
            out += '"';
        } else if (c == '"') {
            out += "'\"'";
        } else if (c == '\'') {
            out += "\"'\"";
        } else {
            out += c;
        }
    }
    // Trim drops the blank a left-out conversion leaves at an end: "%a %d.%m.%Y" yields "
    // dd/mm/yyyy" before trimming.
    return {Trim(out), separator};
}

TFormatSettings TFormatSettings::German()
{
    return TFormatSettings{};
}

TFormatSettings TFormatSettings::EnglishUS()
{
    TFormatSettings fs;
    fs.DecimalSeparator = ".";
    fs.ThousandSeparator = ",";
    fs.DateSeparator = "/";
    fs.TimeSeparator = ":";
    fs.ShortDateFormat = "m/d/yyyy";
    fs.LongTimeFormat = "h:nn:ss ampm";
    fs.ShortTimeFormat = "h:nn ampm";
    fs.TimeAMString = "AM";
    fs.TimePMString = "PM";
    fs.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    fs.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                         "July",    "August",   "September", "October", "November", "December"};
    return fs;
}

TFormatSettings TFormatSettings::PointDecimal()
{
    // Only the number separators change; dates, times and month names stay German.
    TFormatSettings fs;
    fs.DecimalSeparator = ".";
    fs.ThousandSeparator = ",";
    return fs;
}

TFormatSettings TFormatSettings::FromEnvironment()
{
    // Each part starts from German and keeps it wherever the locale gives nothing usable, so
    // numbers and dates may come from different sources.
    TFormatSettings fs = German();
    ApplyNumeric(fs);
    ApplyTime(fs);
    return fs;
}

const TFormatSettings& UserFormat()
{
    return UserFormatStorage();
}

void SetUserFormat(const TFormatSettings& fs)
{
    UserFormatStorage() = fs;
}

void InitUserFormat()
{
    SetUserFormat(TFormatSettings::FromEnvironment());
}

const TFormatSettings& StoredFormat()
{
    // A static of its own, apart from the user format, so SetUserFormat never changes how files
    // are written.
    static const TFormatSettings fs = TFormatSettings::German();
    return fs;
}

TScopedUserFormat::TScopedUserFormat(const TFormatSettings& fs)
    : FSaved(UserFormat())
{
    SetUserFormat(fs);
}

TScopedUserFormat::~TScopedUserFormat()
{
    SetUserFormat(FSaved);
}

} // namespace nimbora
