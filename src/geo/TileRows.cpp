#include "TileRows.h"

#include <charconv>
#include <limits>

#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "xlsx/SheetDataReader.h"

namespace nimbora {

namespace {

// "-12.345": optional minus, digits, optionally a point and digits.
bool IsPlainDecimal(std::string_view t)
{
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

// The tile of a complete row: column, row, then the corners NW, SW, SE, NE as x and y.
TTileEntry TileOfRow(const TRowCells& cells, const TFormatSettings& fs)
{
    const std::int32_t col = StrToInt(cells.Value(0));
    const std::int32_t row = StrToInt(cells.Value(1));
    const std::int64_t tile = std::int64_t{col} + 1000 * std::int64_t{row};
    if (tile < std::numeric_limits<std::int32_t>::min() || tile > std::numeric_limits<std::int32_t>::max())
        throw EConvertError("Spalte " + std::to_string(col) + " und Zeile " + std::to_string(row) +
                            " ergeben keine gültige Kachelnummer");
    const auto corner = [&](std::size_t x, std::size_t y) {
        return TCADVec2{ParseCornerValue(cells.Value(x), fs), ParseCornerValue(cells.Value(y), fs)};
    };
    return {static_cast<std::int32_t>(tile), TKRect{corner(2, 3), corner(4, 5), corner(6, 7), corner(8, 9)}};
}

} // namespace

double ParseCornerValue(std::string_view text, const TFormatSettings& fs)
{
    // Under either separator the tolerant parser ends up reading such a text as it stands,
    // unless a thousands separator of a point locale occurs in it.
    const bool plainReading =
        fs.DecimalSeparator == "," ||
        (fs.DecimalSeparator == "." &&
         (fs.ThousandSeparator.empty() || text.find(fs.ThousandSeparator) == std::string_view::npos));
    if (plainReading && IsPlainDecimal(text)) {
        double d = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec == std::errc{} && ptr == text.data() + text.size())
            return d;
    }
    double d = 0;
    TryParseDecimal(text, d, fs);
    return d;
}

bool ReadTileRows(std::string& worksheet, const TKOSTRA_SheetData& layout, const std::string& where,
                  const std::function<void(std::int64_t, std::int64_t)>& onRow, std::vector<TTileEntry>& tiles)
{
    TRowCells cells({layout.sCol, layout.sRow, layout.sNW_x, layout.sNW_y, layout.sSW_x, layout.sSW_y, layout.sSE_x,
                     layout.sSE_y, layout.sNE_x, layout.sNE_y});
    const TFormatSettings& fs = ProcessFormat();
    return ReadSheetRows(worksheet, where, cells, onRow, [&](const TRowCells& row) {
        if (row.RowNumber() != "1" && row.Complete())
            tiles.push_back(TileOfRow(row, fs));
    });
}

} // namespace nimbora
