#pragma once
// Number texts, tolerant number parsing, text encodings and small string helpers.
// All strings are UTF-8; numbers use the process format unless a function says otherwise.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FormatSettings.h"

namespace nimbora {

// ---- numbers to text ---------------------------------------------------------------------

// Shortest general text with up to 15 significant digits, no thousands separators, in the
// given format (12.3 -> "12,3" in German; 1e20 -> "1E20"; 0.0001 -> "0,0001").
std::string FloatToStr(double d, const TFormatSettings& fs = ProcessFormat());
// Fixed-point text with `decimals` digits after the separator, halves away from zero as a
// "0.0" pattern does (13.75 -> "13,8" for one decimal in German).
std::string FormatFixed(double d, int decimals, const TFormatSettings& fs = ProcessFormat());
// The shortest general text (FloatToStr) with its first "," turned into "."; written into XML.
std::string FormatPointDecimal(double d);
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
std::optional<double> TryStrToFloat(std::string_view s, const TFormatSettings& fs = ProcessFormat());
// As TryStrToFloat; raises EConvertError on failure.
double StrToFloat(std::string_view s, const TFormatSettings& fs = ProcessFormat());
// The tolerant parser: trims characters up to blank, tries the locale's separators (thousands
// separators removed when one stands before the first decimal separator), then once more with
// "." and "," swapped. Gives 0 and false on failure.
bool TryParseDecimal(std::string_view s, double& d, const TFormatSettings& fs = ProcessFormat());

// ---- encodings ---------------------------------------------------------------------------

// Windows-1252 bytes to UTF-8 (the five undefined bytes map to U+0081 etc., as Windows does).
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; characters the code page cannot hold become '?'. Invalid UTF-8 bytes
// are taken as Windows-1252 bytes.
std::string Utf8ToCp1252(std::string_view utf8);
// Whether every character of the UTF-8 text has a Windows-1252 byte.
bool FitsCp1252(std::string_view utf8);
// Whether the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);
// Turns bytes that may be invalid UTF-8 into valid UTF-8 (invalid bytes read as Windows-1252).
std::string SanitizeUtf8(std::string_view bytes);

// ---- string helpers ----------------------------------------------------------------------

// Lower and upper case of a UTF-8 text for the letters of Windows-1252 (as the German system
// compares names); other characters stay.
std::string AnsiLowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// Removes leading and trailing characters with codes up to 32.
std::string Trim(std::string_view s);
// Splits at every occurrence of `sep` (adjacent separators give empty parts).
std::vector<std::string> SplitString(std::string_view s, std::string_view sep);
// Splits into lines at CR LF, CR or LF; a final line end gives no empty last line.
std::vector<std::string> SplitLines(std::string_view s);
std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep);
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
bool Contains(std::string_view s, std::string_view part);

} // namespace nimbora
