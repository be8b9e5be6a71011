// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextEncoding.h"

#include <array>

namespace nimbora {

namespace {

// Code points of the bytes 0x80..0x9F; the five bytes the code page leaves undefined keep
// their own value, as Windows converts them.
constexpr std::array<char32_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252CodePoint(unsigned char b)
{
    // Only 0x80 to 0x9F differ from Latin-1; every other byte is its own code point, so 0xE4 gives
    // U+00E4.
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b;
}

// The byte of a code point, or -1 when Windows-1252 has none.
int Cp1252Byte(char32_t cp)
{
    // Code points below 0x80 and from 0xA0 to 0xFF are their own byte. The others are looked up in
    // the table, so U+20AC gives 0x80, and U+0081 comes back as the byte 0x81.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Takes one to four bytes by the size of the code point; U+20AC lies between 0x800 and 0x10000
    // and becomes E2 82 AC.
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
    // C0 and C1 could only start overlong two-byte forms, and F5 to FF would lead beyond U+10FFFF,
    // so none of these bytes counts as a lead byte.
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
    // A sequence cut off by the end of the text is not well-formed; the callers then take its lead
    // byte on its own.
    if (pos + len > s.size())
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, which is below 0x800. Surrogates
    // D800 to DFFF may not appear in UTF-8 at all.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Calls `f` with every code point; invalid bytes are read as Windows-1252.
template <typename F>
void ForEachCodePoint(std::string_view s, F f)
{
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        std::size_t len = DecodeUtf8(s, i, cp);
        // A byte that starts no well-formed sequence becomes one Windows-1252 character, and
        // decoding goes on at the next byte; a lone 0xE4 followed by ASCII gives "ä".
        if (len == 0) {
            cp = Cp1252CodePoint(static_cast<unsigned char>(s[i]));
            len = 1;
        }
        f(cp);
        i += len;
    }
}

// Applies `map` to every code point; invalid bytes are read as Windows-1252.
template <typename F>
std::string MapCodePoints(std::string_view s, F map)
{
    std::string out;
    out.reserve(s.size());
    ForEachCodePoint(s, [&](char32_t cp) { AppendUtf8(out, map(cp)); });
    return out;
}

char32_t LowerCp1252Letter(char32_t cp)
{
    // The Latin-1 capitals À to Þ lie 0x20 below their small letters; 0xD7 (×) is no letter and is
    // passed over. The switch holds the letters of 0x80 to 0x9F, and also Ÿ, whose small letter ÿ
    // lies in Latin-1.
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
    // 0xF7 (÷) is no letter and is passed over; ß (0xDF) lies outside the range and stays, and ÿ
    // goes to Ÿ through the switch.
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
} // namespace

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
            // A byte that is not well-formed UTF-8 is copied as it stands, as a byte that is
            // already Windows-1252.
            out += utf8[i++];
            continue;
        }
        const int b = Cp1252Byte(cp);
        // A character outside the code page becomes '?': "€" gives 0x80, but "Ω" gives '?'.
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
        // Bytes that are not well-formed UTF-8 count as fitting, since Utf8ToCp1252 copies them
        // unchanged.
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
    // Valid input comes back unchanged, without the pass over every code point.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    // The identity map still changes the text: well-formed sequences are encoded again as the same
    // bytes, and invalid bytes become their Windows-1252 characters in UTF-8.
    return MapCodePoints(bytes, [](char32_t cp) { return cp; });
}

std::string PrintableText(std::string_view bytes)
{
    // Invalid bytes are decoded first, so the byte 0x80 gives "€" and stays, while U+0081, which
    // the undefined byte 0x81 turns into, lies in C1 and becomes a blank.
    return MapCodePoints(bytes, [](char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ? U' ' : cp; });
}

std::string Utf8ToUtf16LE(std::string_view utf8)
{
    const auto append = [](std::string& out, char32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    std::string out;
    out.reserve(utf8.size() * 2);
    ForEachCodePoint(utf8, [&](char32_t cp) {
        // Above U+FFFF a code point becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
        // which gives the units D83D and DE00.
        if (cp >= 0x10000) {
            append(out, 0xD800 | ((cp - 0x10000) >> 10));
            append(out, 0xDC00 | ((cp - 0x10000) & 0x3FF));
        } else {
            // Such a code point fits one unit. DecodeUtf8 never yields a surrogate, and every
            // Windows-1252 fallback is below 0x10000.
            append(out, cp);
        }
    });
    return out;
}

std::string Utf16LEToUtf8(std::string_view bytes)
{
    const auto unitAt = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])) |
               static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    const auto isHigh = [](char32_t u) { return u >= 0xD800 && u < 0xDC00; };
    const auto isLow = [](char32_t u) { return u >= 0xDC00 && u < 0xE000; };
    std::string out;
    out.reserve(bytes.size());
    // The loop needs both bytes of a unit, so an odd last byte is never read.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        // A high surrogate forms a pair only when a low one follows; D83D DE00 gives U+1F600, and
        // the second unit is skipped.
        if (isHigh(unit) && i + 3 < bytes.size() && isLow(unitAt(i + 2))) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00));
            i += 2;
        } else {
            // A lone surrogate cannot be encoded in UTF-8 and becomes U+FFFD.
            AppendUtf8(out, isHigh(unit) || isLow(unit) ? char32_t{0xFFFD} : unit);
        }
    }
    return out;
}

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
    // Compares the upper cases, so "Ärger" and "äRGER" are the same text; characters outside
    // Windows-1252 must match exactly.
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

} // namespace nimbora
