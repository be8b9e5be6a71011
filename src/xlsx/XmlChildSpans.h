// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Splits the content of one XML element into its child elements without building a tree of
// the whole: each child can then be parsed on its own, in memory that is used again for the next.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nimbora {

// The first occurrence of `needle` in s from `from` on, or npos. Candidates are found by the
// needle's character at `key` (its last one when npos), so this is fast when that character
// is rare in s, as the last letter of a tag name is among markup and numbers.
std::size_t FindByRareChar(std::string_view s, std::string_view needle, std::size_t from,
                           std::size_t key = std::string_view::npos);

// Byte range [begin, end) of one child element inside the scanned content.
struct TXmlSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

class TXmlChildSpans {
public:
    // `content` is what lies between the parent's start and end tag; `where` names it in errors.
    TXmlChildSpans(std::string_view content, std::string where);

    // All child elements from byte `from` on, in document order. Character data, comments,
    // processing instructions and CDATA sections between them are passed over. With `quick`
    // an element's end is taken to be the first end tag of its name; that is right for every
    // well-formed child without a nested namesake or commented-out end tag, and a wrong guess
    // never yields a well-formed element, so a parse of the span shows it (see Exact).
    // Raises EFileError for markup that is not terminated or not allowed in content.
    std::vector<TXmlSpan> Children(std::size_t from, bool quick) const;

    // The end of the element that starts at `begin`, following every nested tag.
    std::size_t ExactEnd(std::size_t begin) const;

private:
    [[noreturn]] void Fail(const char* what, std::size_t at) const;
    std::size_t SkipPast(std::size_t at, std::string_view terminator, const char* what) const;
    // From the '<' of a start tag to just past its '>'; sets selfClosed.
    std::size_t SkipStartTag(std::size_t at, bool& selfClosed) const;
    // Just past a comment, processing instruction or CDATA section at `at`, or npos when
    // there is none; raises for any other "<!" markup.
    std::size_t SkipSpecial(std::size_t at) const;
    std::size_t QuickEnd(std::size_t begin, std::size_t afterStartTag) const;

    std::string_view FContent;
    std::string FWhere;
};

} // namespace nimbora
