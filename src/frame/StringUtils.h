// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers on UTF-8 strings: trimming, splitting, joining, replacing, affixes, Boolean words.
#include <string>
#include <string_view>
#include <vector>

namespace nimbora {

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
// The text for a message: cut after `maxBytes` bytes (at a character's start) with "…", so that
// a huge field of an input does not flood the message.
std::string ShortForMessage(std::string_view s, std::size_t maxBytes = 200);
// Whether the text is one of the words for yes ("J", "Ja", "True", "Wahr", "1", "Y", "Yes", "X"),
// without regard to case.
bool StrToBoolEx(const std::string& text);

} // namespace nimbora
