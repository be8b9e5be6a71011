// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tile numbers: column + 1000 x row, -1 for no tile.
#include <cstdint>
#include <limits>
#include <optional>

namespace nimbora {

// Columns run from 0 to 999 and rows from 0 up to the last one whose numbers fit 32 bits. Any
// other pair would name another tile (column 1020 in row 5 is column 20 in row 6), the marker
// for no tile, or no 32-bit number at all.
inline constexpr std::int32_t kMaxTileColumn = 999;
inline constexpr std::int32_t kMaxTileRow = (std::numeric_limits<std::int32_t>::max() - kMaxTileColumn) / 1000;

// The number of the tile in `iCol` and `iRow`, or nullopt when the pair lies outside the numbering.
std::optional<std::int32_t> TileNumber(std::int64_t iCol, std::int64_t iRow);

} // namespace nimbora
