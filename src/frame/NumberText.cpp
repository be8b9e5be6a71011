#include "NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Errors.h"

namespace nimbora {

namespace {

// ---- decimal digits of a double ------------------------------------------------------------

// A finite double as up to 15 significant decimal digits: value = 0.Digits * 10^Exponent.
struct TDecimalDigits {
    bool Negative = false;
    std::string Digits; // no trailing zeros; empty for zero
    int Exponent = 0;
};

TDecimalDigits DecimalDigits(double d)
{
    TDecimalDigits r;
    r.Negative = std::signbit(d);
    if (d == 0.0)
        return r;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(d));
    const std::string text = buf;
    const auto ePos = text.find('e');
    for (std::size_t i = 0; i < ePos; ++i)
        if (text[i] != '.')
            r.Digits += text[i];
    r.Exponent = std::atoi(text.c_str() + ePos + 1) + 1;
    while (!r.Digits.empty() && r.Digits.back() == '0')
        r.Digits.pop_back();
    return r;
}

std::string NonFiniteText(double d)
{
    if (std::isnan(d))
        return "NAN";
    return d < 0 ? "-INF" : "INF";
}

// ---- Windows-1252 ---------------------------------------------------------------------------

// Code points of the bytes 0x80..0x9F; the five bytes the code page leaves undefined keep
// their own value, as Windows converts them.
constexpr std::array<char32_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252CodePoint(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b;
}

// The byte of a code point, or -1 when Windows-1252 has none.
int Cp1252Byte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at s[pos]; its length, or 0 when the bytes there are
// not well-formed (overlong forms, surrogates and values beyond U+10FFFF included).
std::size_t DecodeUtf8(std::string_view s, std::size_t pos, char32_t& cp)
{
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (pos + len > s.size())
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Applies `map` to every code point; invalid bytes are read as Windows-1252.
template <typename F>
std::string MapCodePoints(std::string_view s, F map)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t len = DecodeUtf8(s, i, cp);
        if (len == 0) {
            cp = Cp1252CodePoint(static_cast<unsigned char>(s[i]));
            len = 1;
        }
        AppendUtf8(out, map(cp));
        i += len;
    }
    return out;
}

char32_t LowerCp1252Letter(char32_t cp)
{
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
        return cp + 0x20;
    switch (cp) {
    case 0x0160: return 0x0161;
    case 0x0152: return 0x0153;
    case 0x017D: return 0x017E;
    case 0x0178: return 0x00FF;
    default: return cp;
    }
}

char32_t UpperCp1252Letter(char32_t cp)
{
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
        return cp - 0x20;
    switch (cp) {
    case 0x0161: return 0x0160;
    case 0x0153: return 0x0152;
    case 0x017E: return 0x017D;
    case 0x00FF: return 0x0178;
    default: return cp;
    }
}

// ---- parsing --------------------------------------------------------------------------------

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Checks the shape of a decimal number with the given separator and gives it back with "." for
// the C conversion; nullopt when the shape is wrong.
std::optional<std::string> NormalizeDecimal(std::string_view s, std::string_view decimalSeparator)
{
    std::string out;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            out += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool seenSeparator = false;
    while (i < s.size()) {
        if (IsDigit(s[i])) {
            out += s[i++];
            ++mantissaDigits;
        } else if (!seenSeparator && !decimalSeparator.empty() &&
                   s.substr(i, decimalSeparator.size()) == decimalSeparator) {
            out += '.';
            i += decimalSeparator.size();
            seenSeparator = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            out += s[i++];
        int exponentDigits = 0;
        while (i < s.size() && IsDigit(s[i])) {
            out += s[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    return out;
}

// The power of ten of the first significant digit of a normalized number text.
long SignificantExponent(const std::string& text)
{
    const auto ePos = text.find('e');
    const std::string mantissa = text.substr(0, ePos);
    const long explicitExponent = ePos == std::string::npos ? 0 : std::strtol(text.c_str() + ePos + 1, nullptr, 10);
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto first = mantissa.find_first_of("123456789");
    if (first == std::string::npos)
        return 0;
    const long position = first < point ? static_cast<long>(point - first - 1) : -static_cast<long>(first - point);
    // strtol saturates an exponent of too many digits; the sum must not overflow past it.
    if (explicitExponent > 0 && position > LONG_MAX - explicitExponent)
        return LONG_MAX;
    if (explicitExponent < 0 && position < LONG_MIN - explicitExponent)
        return LONG_MIN;
    return position + explicitExponent;
}

std::optional<double> ConvertNormalized(const std::string& text)
{
    double value = 0.0;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value);
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large to hold is no number.
        if (SignificantExponent(text) > 0)
            return std::nullopt;
        return text[0] == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc{} || ptr != last)
        return std::nullopt;
    return value;
}

bool TryDecimalWith(std::string_view s, std::string_view decimalSeparator, std::string_view thousandSeparator,
                    double& d)
{
    std::string text(s);
    if (!thousandSeparator.empty()) {
        const auto thousandPos = text.find(thousandSeparator);
        const auto decimalPos = decimalSeparator.empty() ? std::string::npos : text.find(decimalSeparator);
        if (thousandPos != std::string::npos && decimalPos != std::string::npos && thousandPos < decimalPos)
            text = ReplaceAll(text, thousandSeparator, "");
    }
    const auto normalized = NormalizeDecimal(text, decimalSeparator);
    if (!normalized)
        return false;
    const auto value = ConvertNormalized(*normalized);
    if (!value)
        return false;
    d = *value;
    return true;
}

} // namespace

// ---- numbers to text ---------------------------------------------------------------------

std::string FloatToStr(double d, const TFormatSettings& fs)
{
    if (!std::isfinite(d))
        return NonFiniteText(d);
    const TDecimalDigits dd = DecimalDigits(d);
    if (dd.Digits.empty())
        return "0";
    std::string out = dd.Negative ? "-" : "";
    const int n = static_cast<int>(dd.Digits.size());
    if (dd.Exponent > 15 || dd.Exponent < -3) {
        out += dd.Digits[0];
        if (n > 1)
            out += fs.DecimalSeparator + dd.Digits.substr(1);
        out += "E" + std::to_string(dd.Exponent - 1);
    } else if (dd.Exponent <= 0) {
        out += "0" + fs.DecimalSeparator + std::string(static_cast<std::size_t>(-dd.Exponent), '0') + dd.Digits;
    } else if (n <= dd.Exponent) {
        out += dd.Digits + std::string(static_cast<std::size_t>(dd.Exponent - n), '0');
    } else {
        out += dd.Digits.substr(0, static_cast<std::size_t>(dd.Exponent)) + fs.DecimalSeparator +
               dd.Digits.substr(static_cast<std::size_t>(dd.Exponent));
    }
    return out;
}

std::string FormatFixed(double d, int decimals, const TFormatSettings& fs)
{
    if (!std::isfinite(d))
        return NonFiniteText(d);
    const auto fraction = static_cast<std::size_t>(std::max(decimals, 0));
    const TDecimalDigits dd = DecimalDigits(d);
    // The digits of the 15-digit text from the units down to the last decimal wanted, rounded
    // half away from zero; a leading "0" takes the carry and stands for an empty integer part.
    const auto intLen = static_cast<std::size_t>(std::max(dd.Exponent, 0));
    std::string digits = std::string(static_cast<std::size_t>(std::max(-dd.Exponent, 0)), '0') + dd.Digits;
    const std::size_t wanted = intLen + fraction;
    const bool roundUp = digits.size() > wanted && digits[wanted] >= '5';
    digits.resize(wanted, '0');
    digits.insert(digits.begin(), '0');
    if (roundUp) {
        std::size_t i = digits.size() - 1;
        while (digits[i] == '9')
            digits[i--] = '0';
        ++digits[i];
    }
    const std::size_t split = digits.size() - fraction;
    const auto firstNonZero = digits.find_first_not_of('0');
    const bool isZero = firstNonZero == std::string::npos;
    std::string out = (dd.Negative && !isZero) ? "-" : "";
    out += firstNonZero < split ? digits.substr(firstNonZero, split - firstNonZero) : "0";
    if (fraction > 0)
        out += fs.DecimalSeparator + digits.substr(split);
    return out;
}

std::string FormatPointDecimal(double d)
{
    TFormatSettings fs;
    fs.DecimalSeparator = ".";
    return FloatToStr(d, fs);
}

std::string FormatIntDigits(std::int64_t n, int digits)
{
    char buf[64];
    // "%.0d" would print nothing for 0.
    std::snprintf(buf, sizeof buf, "%.*lld", std::max(digits, 1), static_cast<long long>(n));
    return buf;
}

// ---- text to numbers ---------------------------------------------------------------------

std::optional<std::int32_t> TryStrToInt(std::string_view s)
{
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-')
            return std::nullopt;
    }
    if (s.empty())
        return std::nullopt;
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::int32_t StrToInt(std::string_view s)
{
    const auto value = TryStrToInt(s);
    if (!value)
        throw EConvertError("'" + std::string(s) + "' ist kein gültiger Integerwert");
    return *value;
}

std::optional<double> TryStrToFloat(std::string_view s, const TFormatSettings& fs)
{
    const auto normalized = NormalizeDecimal(s, fs.DecimalSeparator);
    if (!normalized)
        return std::nullopt;
    return ConvertNormalized(*normalized);
}

double StrToFloat(std::string_view s, const TFormatSettings& fs)
{
    const auto value = TryStrToFloat(s, fs);
    if (!value)
        throw EConvertError("'" + std::string(s) + "' ist kein gültiger Gleitkommawert");
    return *value;
}

bool TryParseDecimal(std::string_view s, double& d, const TFormatSettings& fs)
{
    d = 0.0;
    const std::string text = Trim(s);
    if (text.empty())
        return false;
    if (TryDecimalWith(text, fs.DecimalSeparator, fs.ThousandSeparator, d))
        return true;
    bool ok = false;
    if (fs.DecimalSeparator == ",")
        ok = TryDecimalWith(text, ".", ",", d);
    else if (fs.DecimalSeparator == ".")
        ok = TryDecimalWith(text, ",", ".", d);
    if (!ok)
        d = 0.0;
    return ok;
}

// ---- encodings ---------------------------------------------------------------------------

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes)
        AppendUtf8(out, Cp1252CodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            out += utf8[i++];
            continue;
        }
        const int b = Cp1252Byte(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

bool FitsCp1252(std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, cp);
        if (len != 0 && Cp1252Byte(cp) < 0)
            return false;
        i += len == 0 ? 1 : len;
    }
    return true;
}

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(bytes, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return MapCodePoints(bytes, [](char32_t cp) { return cp; });
}

// ---- string helpers ----------------------------------------------------------------------

std::string AnsiLowerCase(std::string_view s)
{
    return MapCodePoints(s, LowerCp1252Letter);
}

std::string AnsiUpperCase(std::string_view s)
{
    return MapCodePoints(s, UpperCp1252Letter);
}

bool SameText(std::string_view a, std::string_view b)
{
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

std::string Trim(std::string_view s)
{
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

std::vector<std::string> SplitString(std::string_view s, std::string_view sep)
{
    std::vector<std::string> parts;
    if (sep.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    std::size_t start = 0;
    for (auto pos = s.find(sep); pos != std::string_view::npos; pos = s.find(sep, start)) {
        parts.emplace_back(s.substr(start, pos - start));
        start = pos + sep.size();
    }
    parts.emplace_back(s.substr(start));
    return parts;
}

std::vector<std::string> SplitLines(std::string_view s)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n')
            continue;
        lines.emplace_back(s.substr(start, i - start));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < s.size())
        lines.emplace_back(s.substr(start));
    return lines;
}

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep)
{
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += sep;
        out += parts[i];
    }
    return out;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to)
{
    if (from.empty())
        return s;
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.starts_with(prefix);
}

bool EndsWith(std::string_view s, std::string_view suffix)
{
    return s.ends_with(suffix);
}

bool Contains(std::string_view s, std::string_view part)
{
    return s.find(part) != std::string_view::npos;
}

} // namespace nimbora
