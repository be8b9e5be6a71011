// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tiles around a site's tile, for the results window's "Nachbarn": a site near a tile border
// is judged by its neighbours as much as by its own tile.
#include <array>
#include <cstdint>
#include <optional>

#include "rain/EditionDepths.h"

namespace nimbora {

enum class TNeighbourState {
    Data,    // the tile has the depth
    NoData,  // the tile is in the edition's files but has no depth there (marked missing)
    Outside, // no such tile: beyond the numbering or the edition's raster
};

struct TNeighbour {
    std::int32_t iCol = 0;
    std::int32_t iRow = 0;
    std::int32_t iTile = -1; // -1 beyond the tile numbering
    TNeighbourState state = TNeighbourState::Outside;
    std::optional<double> d_hN;
    // (hN - hN of the site's tile) / hN of the site's tile in percent; none without both depths.
    std::optional<double> dDifferencePercent;
};

// Rows iRow - 1 .. iRow + 1 from top to bottom, in each the columns iCol - 1 .. iCol + 1; the
// site's tile in the middle (index 4). The depths of duration `iDuration` and return period
// `dAnnual` as the exports read them (TEditionDepths::TileValues).
using TNeighbourGrid = std::array<TNeighbour, 9>;
TNeighbourGrid SiteNeighbours(const TEditionDepths& edition, std::int32_t iTile, std::int32_t iDuration,
                              double dAnnual);

} // namespace nimbora
