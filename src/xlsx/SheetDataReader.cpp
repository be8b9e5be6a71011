// SPDX-License-Identifier: GPL-3.0-or-later
#include "SheetDataReader.h"

#include <pugixml.hpp>

#include <cstring>

#include "PlainRowScanner.h"
#include "RowCells.h"
#include "XmlChildSpans.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {

namespace {

constexpr std::string_view kOpenTag = "<sheetData>";
constexpr std::string_view kCloseTag = "</sheetData>";
// Excel's attributes with this prefix come without their namespace declaration once the part
// is cut out of the worksheet.
constexpr std::string_view kDroppedPrefix = "x14ac:";

// Removes every occurrence of the prefix from text[begin, end) in place (occurrences that the
// removal itself brings together stay, as with a plain replace-all); returns the new end.
std::size_t RemoveDroppedPrefix(std::string& text, std::size_t begin, std::size_t end)
{
    const std::string_view view(text.data(), end);
    std::size_t hit = FindByRareChar(view, kDroppedPrefix, begin);
    if (hit == std::string_view::npos)
        return end;
    std::size_t write = hit;
    for (;;) {
        const std::size_t read = hit + kDroppedPrefix.size();
        hit = FindByRareChar(view, kDroppedPrefix, read);
        const std::size_t stop = hit == std::string_view::npos ? end : hit;
        std::memmove(text.data() + write, text.data() + read, stop - read);
        write += stop - read;
        if (hit == std::string_view::npos)
            return write;
    }
}

} // namespace

bool ReadSheetRows(std::string& worksheet, const std::string& where, TRowCells& cells,
                   const std::function<void(std::int64_t, std::int64_t)>& onRow,
                   const std::function<void(const TRowCells&)>& onRowEnd)
{
    const std::size_t open = worksheet.find(kOpenTag);
    const std::size_t close = FindByRareChar(worksheet, kCloseTag, 0, kCloseTag.find('D'));
    if (open == std::string::npos || open == 0 || close == std::string::npos || close < open + kOpenTag.size())
        return false;
    const std::size_t fragmentEnd = RemoveDroppedPrefix(worksheet, open, close + kCloseTag.size());
    const std::size_t contentBegin = open + kOpenTag.size();
    const std::string_view content(worksheet.data() + contentBegin, fragmentEnd - kCloseTag.size() - contentBegin);

    const TXmlChildSpans splitter(content, where);
    std::vector<TXmlSpan> rows;
    try {
        rows = splitter.Children(0, true);
    } catch (const EFileError&) {
        // A wrongly guessed row end can put the quick split out of step with the markup.
        rows = splitter.Children(0, false);
    }

    // Rows in the plain form are read in place. Any other row is parsed on its own in one
    // reused buffer and document: a tree of the whole part would take several times the memory
    // of the text, and filling fresh memory costs more than the parsing.
    constexpr unsigned kParseFlags = pugi::parse_minimal | pugi::parse_escapes | pugi::parse_embed_pcdata;
    pugi::xml_document doc;
    std::string buffer;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (onRow)
            onRow(static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(rows.size()));
        const TXmlSpan span = rows[i];
        if (ScanPlainRow(content.substr(span.begin, span.end - span.begin), cells)) {
            onRowEnd(cells);
            continue;
        }
        buffer.assign(content.substr(span.begin, span.end - span.begin));
        const pugi::xml_parse_result result =
            doc.load_buffer_inplace(buffer.data(), buffer.size(), kParseFlags, pugi::encoding_utf8);
        if (!result) {
            if (splitter.ExactEnd(span.begin) != span.end) {
                // The row's first end tag was not its own: split the rest following every tag.
                std::vector<TXmlSpan> rest = splitter.Children(span.begin, false);
                rows.resize(i);
                rows.insert(rows.end(), rest.begin(), rest.end());
                --i;
                continue;
            }
            throw EFileError(where + ": XML-Fehler bei Byte " +
                             IntToStr(contentBegin + span.begin + static_cast<std::size_t>(result.offset)) + ": " +
                             result.description());
        }
        const pugi::xml_node row = doc.document_element();
        cells.Begin(row.attribute("r").value());
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling())
            if (const pugi::xml_node v = cell.child("v"))
                cells.Cell(cell.attribute("r").value(), v.text().get());
        onRowEnd(cells);
    }
    return true;
}

} // namespace nimbora
