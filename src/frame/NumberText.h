// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers to text and text to numbers, strict and tolerant, never through the C library's
// locale: every function that places a decimal separator is told the format to use.
// All strings are UTF-8.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FormatSettings.h"

namespace nimbora {

// ---- numbers to text ---------------------------------------------------------------------

// Shortest general text with up to 15 significant digits, no thousands separators, in the
// given format (12.3 -> "12,3" in German; 1e20 -> "1E20"; 0.0001 -> "0,0001").
std::string FloatToStr(double d, const TFormatSettings& fs);
// Fixed-point text with `decimals` digits after the separator, halves away from zero as a
// "0.0" pattern does (13.75 -> "13,8" for one decimal in German).
std::string FormatFixed(double d, int decimals, const TFormatSettings& fs);
// The shortest general text (FloatToStr) with its first "," turned into "."; written into XML.
std::string FormatPointDecimal(double d);
// The decimal text of an integer ("-12"); the one way integers become text.
template <std::integral T>
std::string IntToStr(T n)
{
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, result.ptr);
}
// d rounded to `decimals` places as its 15-digit decimal text reads, halves away from zero, so
// that 2.25 becomes 2.3 although the double lies a little below it (as FormatFixed rounds).
double RoundHalfAway(double d, int decimals);
// "%.<digits>d": the decimal text of n, zero-padded to at least `digits` digits.
std::string FormatIntDigits(std::int64_t n, int digits);

// ---- text to numbers ---------------------------------------------------------------------

// Strict conversion of a whole decimal number (optional sign, digits; surrounding blanks are
// not allowed). nullopt when the text does not convert or overflows 32 bits.
std::optional<std::int32_t> TryStrToInt(std::string_view s);
// As TryStrToInt; raises EConvertError ("'<text>' ist kein gültiger Integerwert") on failure.
std::int32_t StrToInt(std::string_view s);
// A decimal number in the given format: optional sign, digits with at most one decimal
// separator, optional exponent; no thousands separators, no surrounding blanks.
std::optional<double> TryStrToFloat(std::string_view s, const TFormatSettings& fs);
// As TryStrToFloat; raises EConvertError on failure.
double StrToFloat(std::string_view s, const TFormatSettings& fs);
// The tolerant parser: trims characters up to blank, tries the locale's separators (thousands
// separators removed when one stands before the first decimal separator), then once more with
// "." and "," swapped. Gives 0 and false on failure.
bool TryParseDecimal(std::string_view s, double& d, const TFormatSettings& fs);

} // namespace nimbora
