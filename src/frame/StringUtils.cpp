// SPDX-License-Identifier: GPL-3.0-or-later
#include "StringUtils.h"

#include "TextEncoding.h"

namespace nimbora {

std::string Trim(std::string_view s)
{
    // Codes 0 to 32 count as blanks: the space, the tab, the line ends and the other control
    // characters. Every byte of a multi-byte UTF-8 character is 0x80 or above, so such a character
    // is never cut.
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
    // An empty separator is found at every position, so the search below would never move on; the
    // whole text comes back as one part instead.
    if (sep.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    std::size_t start = 0;
    for (auto pos = s.find(sep); pos != std::string_view::npos; pos = s.find(sep, start)) {
        parts.emplace_back(s.substr(start, pos - start));
        start = pos + sep.size();
    }
    // The rest after the last separator is always added, so "a,,b" split at "," gives "a", "",
    // "b", and "a," gives "a", "".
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
        // CR followed by LF is a single line end, while a lone CR or LF ends a line too:
        // "a\r\n\nb" gives "a", "", "b".
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last line end makes another line, so "a\n" gives just "a" and an empty
    // input gives no line at all.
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
        // The search goes on after the inserted text, so a `to` that contains `from` is not
        // replaced again: "a" to "aa" on "aa" gives "aaaa".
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

bool StrToBoolEx(const std::string& text)
{
    // The words are compared with the upper case of the text, so "ja", "Yes" and "wahr" match;
    // blanks around the word make it no match.
    const std::string upper = AnsiUpperCase(text);
    for (const char* word : {"J", "JA", "TRUE", "WAHR", "1", "Y", "YES", "X"})
        if (upper == word)
            return true;
    return false;
}

std::string ShortForMessage(std::string_view s, std::size_t maxBytes)
{
    if (s.size() <= maxBytes)
        return std::string(s);
    std::size_t cut = maxBytes;
    // Steps back over continuation bytes (10xxxxxx) until the cut falls on a character's start.
    // For "ab€" and maxBytes 3, s[3] is inside "€", so the cut moves to 2 and the result is "ab…".
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(s.substr(0, cut)) + "…";
}

} // namespace nimbora
