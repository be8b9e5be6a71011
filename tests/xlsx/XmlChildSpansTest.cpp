// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsx/XmlChildSpans.h"

#include <gtest/gtest.h>

#include "frame/Errors.h"

namespace nimbora {
namespace {

// Each case gives a text, a needle, a start position and the expected index, or npos when no match
// begins at or after the start. "aaab" finds "aab" at 1 after a false start, and "w</ro</row"
// skips the partial "</ro" at 1.
TEST(FindByRareChar, FirstOccurrenceFromTheGivenPosition)
{
    struct TCase {
        std::string_view s;
        std::string_view needle;
        std::size_t from;
        std::size_t expected;
    };
    constexpr auto npos = std::string_view::npos;
    const TCase cases[] = {
        {"</row>", "</row", 0, 0},
        {"<c></c></row>", "</row", 0, 7},
        {"aaab", "aab", 0, 1},
        {"abab", "ab", 1, 2},
        {"abab", "ab", 3, npos},
        {"ab", "abc", 0, npos},
        {"x14ac:x14ac:", "x14ac:", 1, 6},
        {"", "a", 0, npos},
        {"ba", "a", 0, 1},
        {"w</ro</row", "</row", 0, 5},
        {"</row", "</row", 1, npos},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " / " + std::string(c.needle));
        EXPECT_EQ(FindByRareChar(c.s, c.needle, c.from), c.expected);
        // The answer must not depend on the key position passed in, so every index of the needle
        // is tried against the same expectation.
        for (std::size_t key = 0; key < c.needle.size(); ++key)
            EXPECT_EQ(FindByRareChar(c.s, c.needle, c.from, key), c.expected) << key;
    }
}

TEST(XmlChildSpans, ChildElementsPassingOverOtherContent)
{
    // A '>' in a quoted attribute, "<b>" in a comment, "<c>" in a processing instruction and
    // "</d>" in CDATA must all be passed over, so only a and d count as children.
    const std::string_view content = "text <a x='>'/> <!-- <b> --><?pi <c>?><d><![CDATA[</d>]]><d/></d>tail";
    const TXmlChildSpans spans(content, "t");
    const std::vector<TXmlSpan> children = spans.Children(0, false);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(content.substr(children[0].begin, children[0].end - children[0].begin), "<a x='>'/>");
    EXPECT_EQ(content.substr(children[1].begin), "<d><![CDATA[</d>]]><d/></d>tail");
    // The quick split takes the first "</d>" and then meets an end tag without a start.
    EXPECT_THROW(spans.Children(0, true), EFileError);

    // Here the quick split succeeds: the first child ends just before the newline, and "</r >"
    // with a space still closes the second.
    const std::string_view plain = "<r a=\"1\"><c/></r>\n<r><!-- --></r >";
    const std::vector<TXmlSpan> quick = TXmlChildSpans(plain, "t").Children(0, true);
    ASSERT_EQ(quick.size(), 2u);
    EXPECT_EQ(quick[0].end, plain.find('\n'));
    EXPECT_EQ(quick[1].end, plain.size());
    const std::size_t d = content.find("<d>");
    // The exact scan passes the CDATA "</d>" and the nested "<d/>", ending after the outer "</d>",
    // four characters before the end where "tail" begins.
    EXPECT_EQ(spans.ExactEnd(d), content.size() - 4);
}

TEST(XmlChildSpans, UnterminatedMarkupRaises)
{
    // Each text stops inside markup, closes an unopened element, holds a declaration other than a
    // comment or CDATA, or opens a tag within a tag.
    for (const std::string_view content :
         {"<a>", "<a", "<a b='1>", "<!-- x", "<![CDATA[", "<?pi", "</a>", "<!ENTITY x>", "<a <b/>"}) {
        SCOPED_TRACE(content);
        EXPECT_THROW(TXmlChildSpans(content, "t").Children(0, false), EFileError);
    }
}

} // namespace
} // namespace nimbora
