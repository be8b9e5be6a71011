// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlChildSpans.h"

#include <cstring>

#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {

namespace {

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsAt(std::string_view s, std::size_t at, std::string_view part)
{
    return s.substr(at, part.size()) == part;
}

} // namespace

std::size_t FindByRareChar(std::string_view s, std::string_view needle, std::size_t from, std::size_t key)
{
    // A key at or past the needle's end picks its last character: for "</row" the byte looked for
    // is 'w', at lead 4.
    const std::size_t lead = key < needle.size() ? key : needle.size() - 1;
    const char rare = needle[lead];
    // Starting lead bytes on means that a candidate's start, pos - lead, is never before from.
    std::size_t pos = from + lead;
    while (pos < s.size()) {
        const void* hit = std::memchr(s.data() + pos, rare, s.size() - pos);
        if (hit == nullptr)
            break;
        pos = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
        // Near the end of s the substring comes out shorter than the needle and so cannot match.
        if (s.substr(pos - lead, needle.size()) == needle)
            return pos - lead;
        ++pos;
    }
    return std::string_view::npos;
}

TXmlChildSpans::TXmlChildSpans(std::string_view content, std::string where)
    : FContent(content)
    , FWhere(std::move(where))
{
}

void TXmlChildSpans::Fail(const char* what, std::size_t at) const
{
    throw EFileError(FWhere + ": XML-Fehler bei Byte " + IntToStr(at) + ": " + what);
}

std::size_t TXmlChildSpans::SkipPast(std::size_t at, std::string_view terminator, const char* what) const
{
    const std::size_t p = FContent.find(terminator, at);
    if (p == std::string_view::npos)
        Fail(what, at);
    return p + terminator.size();
}

std::size_t TXmlChildSpans::SkipStartTag(std::size_t at, bool& selfClosed) const
{
    // Quoted values are jumped over whole, so a '>' or '<' inside quotes neither ends the tag nor
    // raises.
    for (std::size_t i = at + 1; i < FContent.size(); ++i) {
        const char c = FContent[i];
        if (c == '"' || c == '\'') {
            const std::size_t q = FContent.find(c, i + 1);
            if (q == std::string_view::npos)
                Fail("Attributwert nicht abgeschlossen", i);
            i = q;
        } else if (c == '>') {
            // A '/' right before '>' marks the tag as self-closing, as in `<c r="A1"/>`.
            selfClosed = FContent[i - 1] == '/';
            return i + 1;
        } else if (c == '<') {
            Fail("'<' in einem Start-Tag", i);
        }
    }
    // Fail always throws, so no value is returned after it.
    Fail("Start-Tag nicht abgeschlossen", at);
}

std::size_t TXmlChildSpans::SkipSpecial(std::size_t at) const
{
    // The longer forms are tested before the plain "<!", which raises for anything else such as a
    // DOCTYPE.
    if (StartsAt(FContent, at, "<!--"))
        return SkipPast(at + 4, "-->", "Kommentar nicht abgeschlossen");
    if (StartsAt(FContent, at, "<![CDATA["))
        return SkipPast(at + 9, "]]>", "CDATA-Abschnitt nicht abgeschlossen");
    if (StartsAt(FContent, at, "<?"))
        return SkipPast(at + 2, "?>", "Verarbeitungsanweisung nicht abgeschlossen");
    if (StartsAt(FContent, at, "<!"))
        Fail("Deklaration im Elementinhalt", at);
    return std::string_view::npos;
}

std::size_t TXmlChildSpans::ExactEnd(std::size_t begin) const
{
    bool selfClosed = false;
    std::size_t pos = SkipStartTag(begin, selfClosed);
    // depth counts the elements still open; end tags lower it without their names being compared.
    std::size_t depth = selfClosed ? 0 : 1;
    while (depth > 0) {
        const std::size_t lt = FContent.find('<', pos);
        if (lt == std::string_view::npos)
            Fail("Element nicht abgeschlossen", begin);
        if (const std::size_t skipped = SkipSpecial(lt); skipped != std::string_view::npos) {
            pos = skipped;
        } else if (StartsAt(FContent, lt, "</")) {
            pos = SkipPast(lt, ">", "End-Tag nicht abgeschlossen");
            --depth;
        } else {
            pos = SkipStartTag(lt, selfClosed);
            if (!selfClosed)
                ++depth;
        }
    }
    return pos;
}

std::size_t TXmlChildSpans::QuickEnd(std::size_t begin, std::size_t afterStartTag) const
{
    // The name ends at white space, '/' or '>': for `<row r="3">` the end tag sought is "</row".
    std::size_t nameEnd = begin + 1;
    while (nameEnd < afterStartTag && !IsXmlSpace(FContent[nameEnd]) && FContent[nameEnd] != '/' &&
           FContent[nameEnd] != '>')
        ++nameEnd;
    const std::string endTag = "</" + std::string(FContent.substr(begin + 1, nameEnd - begin - 1));
    std::size_t from = afterStartTag;
    for (;;) {
        // The end tag is sought without its '>', so "</rows>" would also be found; the check after
        // it rejects that case, since 's' is neither white space nor '>', and the search goes on
        // one byte further.
        const std::size_t at = FindByRareChar(FContent, endTag, from);
        if (at == std::string_view::npos)
            return ExactEnd(begin);
        std::size_t i = at + endTag.size();
        while (i < FContent.size() && IsXmlSpace(FContent[i]))
            ++i;
        if (i < FContent.size() && FContent[i] == '>')
            return i + 1;
        from = at + 1;
    }
}

std::vector<TXmlSpan> TXmlChildSpans::Children(std::size_t from, bool quick) const
{
    std::vector<TXmlSpan> spans;
    std::size_t pos = from;
    for (;;) {
        const std::size_t lt = FContent.find('<', pos);
        // Text after the last child is ignored, and empty content gives an empty list.
        if (lt == std::string_view::npos)
            return spans;
        if (const std::size_t skipped = SkipSpecial(lt); skipped != std::string_view::npos) {
            pos = skipped;
            continue;
        }
        if (StartsAt(FContent, lt, "</"))
            Fail("End-Tag ohne Start-Tag", lt);
        if (quick) {
            bool selfClosed = false;
            const std::size_t afterStartTag = SkipStartTag(lt, selfClosed);
            // A self-closed child ends just after its start tag; any other child ends at the
            // guessed end tag.
            pos = selfClosed ? afterStartTag : QuickEnd(lt, afterStartTag);
        } else {
            pos = ExactEnd(lt);
        }
        spans.push_back({lt, pos});
    }
}

} // namespace nimbora
