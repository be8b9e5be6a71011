// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/StringUtils.h"

#include <gtest/gtest.h>

#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {
namespace {

TEST(StringHelpers, SplitTrimJoin)
{
    // Control bytes such as \x01 are trimmed along with whitespace at both ends; the inner blank
    // stays.
    EXPECT_EQ(Trim(" \t\r\nab c\x01 "), "ab c");
    // Empty fields are kept, including a trailing one. Empty input gives one empty field, and a
    // separator may be longer than one character.
    EXPECT_EQ(SplitString("a;;b;", ";"), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(SplitString("a--b", "--"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(SplitString("", ";"), (std::vector<std::string>{""}));
    // CR LF, LF and CR each end a line. A final line ending adds no empty line, and empty input
    // gives no lines.
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(SplitLines("").empty());
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, ", "), "a, b, c");
    // Replaced text is not scanned again, so "aaa" becomes six a's. An empty pattern changes
    // nothing.
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    EXPECT_TRUE(StartsWith("Nimbora", "Nim"));
    EXPECT_TRUE(EndsWith("a.ini", ".ini"));
    EXPECT_TRUE(Contains("KOSTRA-DWD", "-DWD"));
}

TEST(StrToBoolEx, WordsForYes)
{
    for (const char* yes :
         {"J", "j", "ja", "JA", "true", "True", "wahr", "WAHR", "1", "Y", "y", "Yes", "yes", "X", "x"})
        EXPECT_TRUE(StrToBoolEx(yes)) << yes;
    // Only whole words match, with no trimming, and any other text is false.
    for (const char* no : {"nein", "N", "0", "false", "", " ja", "ja ", "2", "yes!", "wahrheit"})
        EXPECT_FALSE(StrToBoolEx(no)) << no;
}

// A field of an input can be megabytes long; a message shows its start.
TEST(ShortForMessage, CutsLongTextsAtACharacter)
{
    EXPECT_EQ(ShortForMessage("kurz"), "kurz");
    EXPECT_EQ(ShortForMessage(std::string(200, 'a')), std::string(200, 'a'));
    EXPECT_EQ(ShortForMessage("abcdef", 4), "abcd…");
    // "ü" is two bytes: a cut in its middle goes back to its start.
    EXPECT_EQ(ShortForMessage("abc\xc3\xbc\xc3\xbc", 4), "abc…");

    // The 10 MB input must not end up whole in the message; it stays under 300 bytes and shows the
    // cut with "…".
    const std::string huge(10 * 1024 * 1024, '7');
    try {
        StrToInt(huge + "x");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_LT(std::string(e.what()).size(), 300u);
        EXPECT_TRUE(Contains(e.what(), "…"));
    }
}

} // namespace
} // namespace nimbora
