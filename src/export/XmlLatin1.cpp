// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlLatin1.h"

#include <cstdint>

#include "frame/NumberText.h"
#include "frame/TextEncoding.h"

namespace nimbora {

namespace {

// Length of the UTF-8 sequence that starts with `lead`; the text is known to be valid.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

char32_t DecodeSequence(std::string_view seq)
{
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(seq[0]) & kLeadMask[seq.size()];
    for (std::size_t i = 1; i < seq.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(seq[i]) & 0x3F);
    return cp;
}

bool IsXmlChar(char32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp != 0xFFFE && cp != 0xFFFF);
}

// Calls `visit` with the code point and the UTF-8 bytes of every character of `text`; bytes that
// are not valid UTF-8 are taken as Windows-1252.
template <typename TVisit>
void ForEachChar(std::string_view text, TVisit&& visit)
{
    const std::string valid = IsValidUtf8(text) ? std::string(text) : SanitizeUtf8(text);
    for (std::size_t i = 0; i < valid.size();) {
        const std::string_view seq =
            std::string_view(valid).substr(i, SequenceLength(static_cast<unsigned char>(valid[i])));
        visit(DecodeSequence(seq), seq);
        i += seq.size();
    }
}

} // namespace

std::string XmlSafeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    ForEachChar(text, [&](char32_t cp, std::string_view seq) {
        if (IsXmlChar(cp))
            out += seq;
        else
            out += "\xEF\xBF\xBD"; // U+FFFD
    });
    return out;
}

std::string XmlUtf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    ForEachChar(utf8, [&](char32_t cp, std::string_view) {
        if (cp <= 0xFF)
            out += static_cast<char>(cp);
        else
            out += "&#" + IntToStr(static_cast<std::uint32_t>(cp)) + ';';
    });
    return out;
}

} // namespace nimbora
