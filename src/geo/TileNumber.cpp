// SPDX-License-Identifier: GPL-3.0-or-later
#include "TileNumber.h"

namespace nimbora {

std::optional<std::int32_t> TileNumber(std::int64_t iCol, std::int64_t iRow)
{
    if (iCol < 0 || iCol > kMaxTileColumn || iRow < 0 || iRow > kMaxTileRow)
        return std::nullopt;
    // Column 42 in row 3 gives 3042; the bounds checked above keep every sum within the int32
    // range.
    return static_cast<std::int32_t>(iCol + 1000 * iRow);
}

} // namespace nimbora
