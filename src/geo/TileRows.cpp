// SPDX-License-Identifier: GPL-3.0-or-later
#include "TileRows.h"

#include <array>
#include <charconv>
#include <cmath>

#include "TileNumber.h"
#include "Tolerance.h"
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

// Twice the signed area the corners enclose, taken from the first corner so that coordinates far
// from the origin lose no digits.
double TwiceArea(const TKRect& r)
{
    const TCADVec2 a = r.BottomLeft - r.TopLeft;
    const TCADVec2 b = r.BottomRight - r.TopLeft;
    const TCADVec2 c = r.TopRight - r.TopLeft;
    return (a.X * b.Y - a.Y * b.X) + (b.X * c.Y - b.Y * c.X);
}

// The tile of a complete row: column, row, then the corners NW, SW, SE, NE as x and y; nullopt,
// counted in `skipped`, when the row cannot be a tile.
std::optional<TTileEntry> TileOfRow(const TRowCells& cells, const TFormatSettings& fs, TSkippedTileRows& skipped)
{
    const std::int32_t col = StrToInt(cells.Value(0));
    const std::int32_t row = StrToInt(cells.Value(1));
    std::array<double, 8> xy{};
    for (std::size_t i = 0; i < xy.size(); ++i) {
        const std::optional<double> d = ParseCornerValue(cells.Value(i + 2), fs);
        if (!d || !std::isfinite(*d)) {
            ++skipped.iNoNumber;
            return std::nullopt;
        }
        xy[i] = *d;
    }
    const TKRect rect{{xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}, {xy[6], xy[7]}};
    if (IsNearZero(TwiceArea(rect))) {
        ++skipped.iNoArea;
        return std::nullopt;
    }
    const std::optional<std::int32_t> tile = TileNumber(col, row);
    if (!tile) {
        ++skipped.iOutsideNumbering;
        return std::nullopt;
    }
    return TTileEntry{*tile, rect};
}

} // namespace

std::optional<double> ParseCornerValue(std::string_view text, const TFormatSettings& fs)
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
    if (TryParseDecimal(text, d, fs))
        return d;
    return std::nullopt;
}

bool ReadTileRows(std::string& worksheet, const TKOSTRA_SheetData& layout, const std::string& where,
                  const std::function<void(std::int64_t, std::int64_t)>& onRow, std::vector<TTileEntry>& tiles,
                  TSkippedTileRows& skipped)
{
    TRowCells cells({layout.sCol, layout.sRow, layout.sNW_x, layout.sNW_y, layout.sSW_x, layout.sSW_y, layout.sSE_x,
                     layout.sSE_y, layout.sNE_x, layout.sNE_y});
    // Worksheets keep their numbers with a decimal point whatever the locale they came from.
    const TFormatSettings fs = TFormatSettings::PointDecimal();
    return ReadSheetRows(worksheet, where, cells, onRow, [&](const TRowCells& row) {
        if (row.RowNumber() == "1" || !row.Complete())
            return;
        if (std::optional<TTileEntry> tile = TileOfRow(row, fs, skipped))
            tiles.push_back(*tile);
    });
}

} // namespace nimbora
