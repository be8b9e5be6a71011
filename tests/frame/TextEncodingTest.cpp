// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/TextEncoding.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

TEST(Cp1252, AllBytesRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_TRUE(FitsCp1252(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, KnownCharacters)
{
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "€");
    EXPECT_EQ(Cp1252ToUtf8("Gr\xE4"
                           "fenhainichen"),
              "Gräfenhainichen");
    EXPECT_EQ(Cp1252ToUtf8("\x8A\x9F\x81"), "ŠŸ\u0081");
    EXPECT_EQ(Utf8ToCp1252("Straße €"),
              "Stra\xDF"
              "e \x80");
    // Not in the code page: replaced, and the text is known not to fit.
    EXPECT_EQ(Utf8ToCp1252("Łódź"),
              "?\xF3"
              "d?");
    EXPECT_FALSE(FitsCp1252("Brno-Žabovřesky"));
    EXPECT_TRUE(FitsCp1252("Žabov"));
    EXPECT_EQ(Utf8ToCp1252("\u0080"), "?"); // C1 controls other than the five undefined bytes
    // Bytes that are no UTF-8 pass through as Windows-1252 bytes.
    EXPECT_EQ(Utf8ToCp1252("a\xE4z"), "a\xE4z");
}

TEST(Utf8, ValidityAndRepair)
{
    struct {
        const char* bytes;
        bool valid;
    } const cases[] = {
        {"plain", true},     {"\xC3\xA4", true},      {"\xF0\x9F\x98\x80", true}, {"\xC3", false},
        {"\xC0\xAF", false}, {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false},    {"\xF4\x90\x80\x80", false},
        {"\xFF", false},     {"\x80", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
        EXPECT_TRUE(IsValidUtf8(SanitizeUtf8(c.bytes)));
    }
    EXPECT_EQ(SanitizeUtf8("M\xFCnchen \xC3\xA4"), "München ä");
    EXPECT_EQ(SanitizeUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Utf8, PrintableTextBlanksControlCharacters)
{
    struct {
        const char* bytes;
        const char* printable;
    } const cases[] = {
        {"Gießen, Hessen", "Gießen, Hessen"},
        {"a\x1b[2Jb", "a [2Jb"}, // a terminal's escape sequence loses its escape
        {"a\r\nb\tc", "a  b c"}, // one line
        {"a\xC2\x9B"
         "31mb",
         "a 31mb"}, // the C1 control sequence introducer
        {"a\x7F", "a "},
        {"M\xFCnchen", "München"}, // not UTF-8: read as Windows-1252
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText(c.bytes), c.printable) << c.bytes;
}

TEST(Utf16, ConvertsToAndFromUtf8)
{
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"A", "A\0"s},
        {"\xC3\x9F", "\xDF\0"s},                   // ß
        {"\xE2\x82\xAC", "\xAC\x20"s},             // €
        {"\xF0\x9D\x84\x9E", "\x34\xD8\x1E\xDD"s}, // U+1D11E, a surrogate pair
    };
    for (const auto& [utf8, utf16] : cases) {
        EXPECT_EQ(Utf8ToUtf16LE(utf8), utf16) << utf8;
        EXPECT_EQ(Utf16LEToUtf8(utf16), utf8) << utf8;
    }
    EXPECT_EQ(Utf8ToUtf16LE("M\xFC"), "M\0\xFC\0"s); // a stray byte is read as Windows-1252
    EXPECT_EQ(Utf16LEToUtf8("\0\xDC"
                            "A\0"s),
              "\xEF\xBF\xBD"
              "A"); // unpaired surrogate
    EXPECT_EQ(Utf16LEToUtf8("A\0B"s), "A");
}

TEST(CaseMapping, CoversTheLettersOfTheCodePage)
{
    EXPECT_EQ(AnsiUpperCase("äöü straße šœžÿ é"), "ÄÖÜ STRAßE ŠŒŽŸ É");
    EXPECT_EQ(AnsiLowerCase("ÄÖÜ ŠŒŽŸ ÉÀ ×"), "äöü šœžÿ éà ×");
    EXPECT_EQ(AnsiUpperCase("Łódź ÷"), "ŁÓDź ÷");
    EXPECT_TRUE(SameText("Größe", "GRÖßE"));
    EXPECT_FALSE(SameText("Größe", "Grösse"));
    EXPECT_EQ(AnsiUpperCase("a\xE4z"), "AÄZ"); // a stray byte is read as Windows-1252
}

} // namespace
} // namespace nimbora
