// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "Errors.h"
#include "StringUtils.h"

namespace nimbora {

namespace {

// ---- decimal digits of a double ------------------------------------------------------------

// A finite double as up to 15 significant decimal digits: value = 0.Digits * 10^Exponent.
struct TDecimalDigits {
    bool Negative = false;
    // Example: 12.3 gives Digits "123" and Exponent 2, read as 0.123 * 10^2.
    std::string Digits; // no trailing zeros; empty for zero
    int Exponent = 0;
};

TDecimalDigits DecimalDigits(double d)
{
    TDecimalDigits r;
    r.Negative = std::signbit(d);
    if (d == 0.0)
        return r;
    // "d.dddddddddddddde[+-]xx", the same text in every locale.
    char buf[32];
    // Precision 14 in scientific form yields 15 significant digits, rounded by to_chars; 12.3
    // becomes "1.23000000000000e+01".
    const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific, 14);
    const std::string_view text(buf, static_cast<std::size_t>(written.ptr - buf));
    const auto ePos = text.find('e');
    // The leading digit plus the digits between the point at index 1 and the 'e'.
    r.Digits = std::string(1, text[0]) + std::string(text.substr(2, ePos - 2));
    int exponent = 0;
    const char* from = text.data() + ePos + 1;
    if (*from == '+')
        ++from;
    std::from_chars(from, text.data() + text.size(), exponent);
    // The text's exponent counts from d.ddd; one more makes it count from 0.ddd, so "e+01" becomes
    // 2.
    r.Exponent = exponent + 1;
    // Trimmed so that Digits.size() is the count of digits that matter; FloatToStr places
    // separators by it.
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
    // A '+' is dropped and a '-' kept, since the result feeds from_chars, which refuses a leading
    // '+'.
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
    // A text with no digit, such as "-" or a lone separator, is no number.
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
        // An 'e' without exponent digits, as in "1e" or "1e+", is refused.
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Anything left after the number, such as blanks or letters, makes the whole text invalid.
    if (i != s.size())
        return std::nullopt;
    return out;
}

// The power of ten of the first significant digit of a normalized number text.
long SignificantExponent(const std::string& text)
{
    const auto ePos = text.find('e');
    const std::string mantissa = text.substr(0, ePos);
    long explicitExponent = 0;
    if (ePos != std::string::npos) {
        const char* from = text.c_str() + ePos + 1;
        if (*from == '+')
            ++from;
        // An exponent of too many digits saturates, as it did with strtol.
        if (std::from_chars(from, text.c_str() + text.size(), explicitExponent).ec == std::errc::result_out_of_range)
            explicitExponent = *from == '-' ? LONG_MIN : LONG_MAX;
    }
    // With no '.', the point is taken to lie just after the last mantissa digit.
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto first = mantissa.find_first_of("123456789");
    // An all-zero mantissa has no significant digit; 0 keeps the caller from calling it too large.
    if (first == std::string::npos)
        return 0;
    // Digits before the point count down from it, those after count negative: "123.4" gives 2,
    // "0.05" gives -2, "-123.4" gives 2 since the sign is skipped by find_first_of.
    const long position = first < point ? static_cast<long>(point - first - 1) : -static_cast<long>(first - point);
    // A saturated exponent: the sum must not overflow past it.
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
    // Out of range covers both overflow and underflow, so the digit position decides: "1e400" has
    // 400 and is refused, "-1e-400" has -400 and becomes -0.0.
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large to hold is no number.
        if (SignificantExponent(text) > 0)
            return std::nullopt;
        return text[0] == '-' ? -0.0 : 0.0;
    }
    // A conversion that stops early or fails otherwise is refused.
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
        // Thousands separators are dropped only when one comes before a decimal separator: with
        // ",", "." the text "1.234,5" becomes "1234,5"; "1.234" keeps its point and fails here.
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
    // Digits is empty exactly for zero, including -0.0, which is written without its sign.
    if (dd.Digits.empty())
        return "0";
    std::string out = dd.Negative ? "-" : "";
    const int n = static_cast<int>(dd.Digits.size());
    // Scientific when the number needs more than 15 integer digits or has three zeros after the
    // separator: 1e20 has Exponent 21 and gives "1E20"; 0.0001 has Exponent -3 and gives "0,0001".
    if (dd.Exponent > 15 || dd.Exponent < -3) {
        out += dd.Digits[0];
        if (n > 1)
            out += fs.DecimalSeparator + dd.Digits.substr(1);
        out += "E" + IntToStr(dd.Exponent - 1);
    } else if (dd.Exponent <= 0) {
        out += "0" + fs.DecimalSeparator + std::string(static_cast<std::size_t>(-dd.Exponent), '0') + dd.Digits;
    } else if (n <= dd.Exponent) {
        // A whole number whose digits end before the units gets zeros: 1200 has Digits "12",
        // Exponent 4, giving "1200".
        out += dd.Digits + std::string(static_cast<std::size_t>(dd.Exponent - n), '0');
    } else {
        // 12.3 has Digits "123", Exponent 2, giving "12" + "," + "3".
        out += dd.Digits.substr(0, static_cast<std::size_t>(dd.Exponent)) + fs.DecimalSeparator +
               dd.Digits.substr(static_cast<std::size_t>(dd.Exponent));
    }
    return out;
}

std::string FormatFixed(double d, int decimals, const TFormatSettings& fs)
{
    if (!std::isfinite(d))
        return NonFiniteText(d);
    // A negative count of decimals is treated as zero.
    const auto fraction = static_cast<std::size_t>(std::max(decimals, 0));
    const TDecimalDigits dd = DecimalDigits(d);
    // The digits of the 15-digit text from the units down to the last decimal wanted, rounded
    // half away from zero; a leading "0" takes the carry and stands for an empty integer part.
    const auto intLen = static_cast<std::size_t>(std::max(dd.Exponent, 0));
    // Zeros for the places between the units and the first significant digit: 0.00137 has Digits
    // "137", Exponent -2, giving "00137" as its decimals.
    std::string digits = std::string(static_cast<std::size_t>(std::max(-dd.Exponent, 0)), '0') + dd.Digits;
    const std::size_t wanted = intLen + fraction;
    // Only the first dropped digit decides; 13.75 to one decimal has digits "1375", wanted 3,
    // digit '5', so it rounds up.
    const bool roundUp = digits.size() > wanted && digits[wanted] >= '5';
    digits.resize(wanted, '0');
    // 9.96 to one decimal: "99" with a carry becomes "099", then "100", split 2, giving "10" and
    // "0".
    digits.insert(digits.begin(), '0');
    if (roundUp) {
        std::size_t i = digits.size() - 1;
        // The inserted leading '0' stops the carry, so i never runs below zero.
        while (digits[i] == '9')
            digits[i--] = '0';
        ++digits[i];
    }
    const std::size_t split = digits.size() - fraction;
    const auto firstNonZero = digits.find_first_not_of('0');
    const bool isZero = firstNonZero == std::string::npos;
    // A value rounded to all zeros loses its sign: -0.04 with one decimal gives "0,0".
    std::string out = (dd.Negative && !isZero) ? "-" : "";
    // Leading zeros, the carry digit among them, are skipped; an integer part of only zeros prints
    // as "0".
    out += firstNonZero < split ? digits.substr(firstNonZero, split - firstNonZero) : "0";
    if (fraction > 0)
        out += fs.DecimalSeparator + digits.substr(split);
    return out;
}

std::string FormatPointDecimal(double d)
{
    return FloatToStr(d, TFormatSettings::PointDecimal());
}

double RoundHalfAway(double d, int decimals)
{
    // Numbers with no digit to drop within the 15 significant ones stay as they are.
    if (!std::isfinite(d) || d == 0.0 || DecimalDigits(d).Exponent + decimals >= 15)
        return d;
    const std::string text = FormatFixed(d, decimals, TFormatSettings::PointDecimal());
    double rounded = 0;
    // The point format keeps FormatFixed's text readable by from_chars, which always reads '.'.
    std::from_chars(text.data(), text.data() + text.size(), rounded);
    return rounded;
}

std::string FormatIntDigits(std::int64_t n, int digits)
{
    // Built by hand rather than with "%.*lld": a fixed buffer would cut wide numbers short.
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string text = IntToStr(magnitude);
    if (digits > 0 && text.size() < static_cast<std::size_t>(digits))
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return n < 0 ? "-" + text : text;
}

// ---- text to numbers ---------------------------------------------------------------------

std::optional<std::int32_t> TryStrToInt(std::string_view s)
{
    // from_chars refuses a leading '+', so it is removed here; "+-5" is refused, since from_chars
    // alone would read "-5".
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-')
            return std::nullopt;
    }
    if (s.empty())
        return std::nullopt;
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Overflow of 32 bits and trailing characters both fail.
    if (ec != std::errc{} || ptr != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::int32_t StrToInt(std::string_view s)
{
    const auto value = TryStrToInt(s);
    if (!value)
        throw EConvertError("'" + ShortForMessage(s) + "' ist kein gültiger Integerwert");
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
        throw EConvertError("'" + ShortForMessage(s) + "' ist kein gültiger Gleitkommawert");
    return *value;
}

bool TryParseDecimal(std::string_view s, double& d, const TFormatSettings& fs)
{
    // Set first so that a failure on an empty text also leaves 0.
    d = 0.0;
    const std::string text = Trim(s);
    if (text.empty())
        return false;
    if (TryDecimalWith(text, fs.DecimalSeparator, fs.ThousandSeparator, d))
        return true;
    bool ok = false;
    // The swap is tried only for a "," or "." separator: with "," as decimal, "1.234" fails above
    // and then reads as 1.234 with "." as decimal.
    if (fs.DecimalSeparator == ",")
        ok = TryDecimalWith(text, ".", ",", d);
    else if (fs.DecimalSeparator == ".")
        ok = TryDecimalWith(text, ",", ".", d);
    if (!ok)
        d = 0.0;
    return ok;
}
} // namespace nimbora
