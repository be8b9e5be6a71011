/*
 * Reads tile rows out of a worksheet's XML text without building a tree of the whole sheet.
 * ReadSheetRows locates the <sheetData> part, strips the x14ac: prefix from it in place, and has
 * TXmlChildSpans cut it into one span per row. Each span is copied into a reused buffer and parsed
 * on its own by pugixml, and TRowReader then picks the layout's ten cells from the row and appends
 * a tile. Corner texts go through ParseCornerValue, which reads plain decimals directly and leaves
 * all other texts to the format-dependent parser.
 */
#include "SheetDataReader.h"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>

#include "XmlChildSpans.h"
#include "frame/Errors.h"
#include "frame/TBStrings.h"

namespace nimbora {

namespace {

constexpr std::string_view kOpenTag = "<sheetData>";
constexpr std::string_view kCloseTag = "</sheetData>";
// Excel's attributes with this prefix come without their namespace declaration once the part
// is cut out of the worksheet.
constexpr std::string_view kDroppedPrefix = "x14ac:";

constexpr std::size_t kFieldCount = 10;
constexpr unsigned kAllFields = (1u << kFieldCount) - 1;

// Boyer-Moore-Horspool search starting at offset from, which must not exceed s.size(); returns the
// absolute offset of the first hit, or npos.
std::size_t Find(std::string_view s, std::string_view needle, std::size_t from)
{
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    const auto hit = std::search(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(), searcher);
    return hit == s.end() ? std::string_view::npos : static_cast<std::size_t>(hit - s.begin());
}

// Removes every occurrence of the prefix from text[begin, end) in place (occurrences that the
// removal itself brings together stay, as with a plain replace-all); returns the new end.
std::size_t RemoveDroppedPrefix(std::string& text, std::size_t begin, std::size_t end)
{
    const std::string_view view(text.data(), end);
    std::size_t hit = Find(view, kDroppedPrefix, begin);
    if (hit == std::string_view::npos)
        return end;
    // Compacts in place: each segment between two hits slides down to write. For "a x14ac:b
    // x14ac:c" the segments "b " and "c" follow "a ", giving "a b c"; the bytes between the
    // returned end and the old end are left stale.
    std::size_t write = hit;
    for (;;) {
        const std::size_t read = hit + kDroppedPrefix.size();
        hit = Find(view, kDroppedPrefix, read);
        const std::size_t stop = hit == std::string_view::npos ? end : hit;
        std::memmove(text.data() + write, text.data() + read, stop - read);
        write += stop - read;
        if (hit == std::string_view::npos)
            return write;
    }
}

// "-12.345": optional minus, digits, optionally a point and digits.
bool IsPlainDecimal(std::string_view t)
{
    // Rejects "", "-", ".5", "5.", "+5" and exponents; such texts go to the tolerant parser
    // instead.
    std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > start;
    };
    if (!digits())
        return false;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    return i == t.size();
}

struct TRowReader {
    std::array<std::string_view, kFieldCount> letters;
    const TFormatSettings& fs;
    std::vector<TTileEntry>& tiles;

    // Picks the ten layout fields out of one parsed row and appends its tile. The views in values
    // point into the parse buffer, so they are used up before Read returns and the next row is
    // loaded.
    void Read(const pugi::xml_node& row) const
    {
        const std::string_view rowNumber = row.attribute("r").value();
        if (rowNumber == "1")
            return;
        std::array<std::string_view, kFieldCount> values;
        unsigned found = 0;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
            const pugi::xml_node v = cell.child("v");
            if (!v)
                continue;
            const std::string_view ref = cell.attribute("r").value();
            if (ref.size() < rowNumber.size() || ref.substr(ref.size() - rowNumber.size()) != rowNumber)
                continue;
            const std::string_view column = ref.substr(0, ref.size() - rowNumber.size());
            // A cell goes to the first field that names its column; a later cell with the same
            // reference overwrites the earlier value.
            for (std::size_t k = 0; k < kFieldCount; ++k) {
                if (column == letters[k]) {
                    values[k] = v.text().get();
                    found |= 1u << k;
                    break;
                }
            }
        }
        if (found != kAllFields)
            return;
        const std::int32_t col = StrToInt(values[0]);
        const std::int32_t rowNo = StrToInt(values[1]);
        // Widened to 64 bits so that column + 1000 x row cannot overflow before the check; column
        // 7 and row 42 give tile 42007.
        const std::int64_t tile = std::int64_t{col} + 1000 * std::int64_t{rowNo};
        if (tile < std::numeric_limits<std::int32_t>::min() || tile > std::numeric_limits<std::int32_t>::max())
            throw EConvertError("Spalte " + std::to_string(col) + " und Zeile " + std::to_string(rowNo)
                                + " ergeben keine gültige Kachelnummer");
        const auto corner = [&](std::size_t x, std::size_t y) {
            return TCADVec2{ParseCornerValue(values[x], fs), ParseCornerValue(values[y], fs)};
        };
        tiles.push_back({static_cast<std::int32_t>(tile), TKRect{corner(2, 3), corner(4, 5), corner(6, 7), corner(8, 9)}});
    }
};

} // namespace

double ParseCornerValue(std::string_view text, const TFormatSettings& fs)
{
    // Under either separator the tolerant parser ends up reading such a text as it stands,
    // unless a thousands separator of a point locale occurs in it.
    const bool plainReading = fs.DecimalSeparator == ","
                              || (fs.DecimalSeparator == "."
                                  && (fs.ThousandSeparator.empty() || text.find(fs.ThousandSeparator) == std::string_view::npos));
    // from_chars ignores the locale and reads "-12.345" with a point exactly; it is tried only
    // when the tolerant parser would read the text the same way.
    if (plainReading && IsPlainDecimal(text)) {
        double d = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec == std::errc{} && ptr == text.data() + text.size())
            return d;
    }
    double d = 0;
    // The fallback's own success is not checked here; d starts at 0 and is returned as
    // TryParseDecimal leaves it.
    TryParseDecimal(text, d, fs);
    return d;
}

bool ReadSheetRows(std::string& worksheet, const TKOSTRA_SheetData& layout, const std::string& where,
                   const std::function<void(std::int64_t, std::int64_t)>& onRow, std::vector<TTileEntry>& tiles)
{
    const std::size_t open = worksheet.find(kOpenTag);
    const std::size_t close = Find(worksheet, kCloseTag, 0);
    // Fails when either tag is missing, when the open tag starts at offset 0, or when the close
    // tag comes before the open tag ends.
    if (open == std::string::npos || open == 0 || close == std::string::npos || close < open + kOpenTag.size())
        return false;
    // Stripping runs from the open tag through the close tag, so the end of the content is taken
    // from the shortened fragment end rather than from close.
    const std::size_t fragmentEnd = RemoveDroppedPrefix(worksheet, open, close + kCloseTag.size());
    const std::size_t contentBegin = open + kOpenTag.size();
    const std::string_view content(worksheet.data() + contentBegin, fragmentEnd - kCloseTag.size() - contentBegin);

    const TXmlChildSpans splitter(content, where);
    std::vector<TXmlSpan> rows = splitter.Children(0, true);
    const TRowReader reader{{layout.sCol, layout.sRow, layout.sNW_x, layout.sNW_y, layout.sSW_x, layout.sSW_y,
                             layout.sSE_x, layout.sSE_y, layout.sNE_x, layout.sNE_y},
                            ProcessFormat(),
                            tiles};
    tiles.reserve(tiles.size() + rows.size());

    // Each row is parsed on its own in one reused buffer and document: a tree of the whole part
    // would take several times the memory of the text.
    constexpr unsigned kParseFlags = pugi::parse_minimal | pugi::parse_escapes | pugi::parse_embed_pcdata;
    pugi::xml_document doc;
    std::string buffer;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Reports (row, rows) before each row; after a resplit the total can change and the same
        // row number is reported again.
        if (onRow)
            onRow(static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(rows.size()));
        const TXmlSpan span = rows[i];
        buffer.assign(content.substr(span.begin, span.end - span.begin));
        const pugi::xml_parse_result result =
            doc.load_buffer_inplace(buffer.data(), buffer.size(), kParseFlags, pugi::encoding_utf8);
        if (!result) {
            if (splitter.ExactEnd(span.begin) != span.end) {
                // The row's first end tag was not its own: split the rest following every tag.
                std::vector<TXmlSpan> rest = splitter.Children(span.begin, false);
                // The rows before i are kept, the failed span and all later ones are replaced by
                // the finer split, and --i makes the loop retry index i.
                rows.resize(i);
                rows.insert(rows.end(), rest.begin(), rest.end());
                --i;
                continue;
            }
            // The byte offset is counted in the worksheet after the prefix removal, so it can lie
            // before the position of the same byte in the file.
            throw EFileError(where + ": XML-Fehler bei Byte "
                             + std::to_string(contentBegin + span.begin + static_cast<std::size_t>(result.offset)) + ": "
                             + result.description());
        }
        reader.Read(doc.document_element());
    }
    return true;
}

} // namespace nimbora
