// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The KOSTRA XML file is ISO-8859-1. Names and remarks may hold characters that Latin-1 lacks
// (the euro sign, dashes, letters of other alphabets); they are written as numeric character
// references so that any XML reader gets the original text back instead of a '?'.
#include <string>
#include <string_view>

namespace nimbora {

// The text as valid UTF-8 (invalid bytes taken as Windows-1252) with every character that XML 1.0
// does not allow (control characters other than tab, line feed and carriage return, U+FFFE and
// U+FFFF) replaced by U+FFFD, so that a name or remark cannot break the document.
std::string XmlSafeText(std::string_view text);

// UTF-8 XML text to ISO-8859-1 bytes; characters above U+00FF become "&#N;". Only valid for
// text where a character reference is allowed (content and attribute values, not names).
// Bytes that are not valid UTF-8 are taken as Windows-1252 first.
std::string XmlUtf8ToLatin1(std::string_view utf8);

} // namespace nimbora
