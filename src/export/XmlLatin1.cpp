#include "XmlLatin1.h"

#include <cstdint>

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

} // namespace

std::string XmlUtf8ToLatin1(std::string_view utf8)
{
    const std::string valid = IsValidUtf8(utf8) ? std::string(utf8) : SanitizeUtf8(utf8);
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        const std::size_t len = SequenceLength(static_cast<unsigned char>(valid[i]));
        const char32_t cp = DecodeSequence(std::string_view(valid).substr(i, len));
        if (cp <= 0xFF)
            out += static_cast<char>(cp);
        else
            out += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ';';
        i += len;
    }
    return out;
}

} // namespace nimbora
