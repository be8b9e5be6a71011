// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/SiteNeighbours.h"

#include <vector>

#include "geo/TileNumber.h"
#include "geo/Tolerance.h"

namespace nimbora {

namespace {

// Builds one cell of the grid. It stays Outside when TileNumber has no number for the column and
// row, or when the edition has no index for that tile. It becomes NoData once the tile is indexed,
// and Data only when one of its value rows matches the duration and the return period.
TNeighbour Neighbour(const TEditionDepths& edition, std::int32_t iCol, std::int32_t iRow, std::int32_t iDuration,
                     double dAnnual)
{
    TNeighbour n;
    n.iCol = iCol;
    n.iRow = iRow;
    const std::optional<std::int32_t> tile = TileNumber(iCol, iRow);
    if (!tile)
        return n;
    n.iTile = *tile;
    if (!edition.TileIndex(*tile))
        return n;
    n.state = TNeighbourState::NoData;
    std::vector<TReadWarning> warnings;
    // The read's warnings are collected here and dropped. The first row whose duration equals
    // `iDuration` and whose return period IsSameValue accepts gives the depth.
    for (const TKOSTRA_Values& v : edition.TileValues(*tile, warnings))
        if (v.dDuration == iDuration && IsSameValue(v.dAnnual, dAnnual)) {
            n.state = TNeighbourState::Data;
            n.d_hN = v.d_hN;
            break;
        }
    return n;
}

} // namespace

TNeighbourGrid SiteNeighbours(const TEditionDepths& edition, std::int32_t iTile, std::int32_t iDuration, double dAnnual)
{
    TNeighbourGrid grid;
    // The tile number is split as column + 1000 x row: tile 42017 is column 17, row 42, so the
    // grid covers columns 16..18 and rows 41..43.
    const std::int32_t iCol = iTile % 1000;
    const std::int32_t iRow = iTile / 1000;
    for (std::int32_t r = 0; r < 3; ++r)
        for (std::int32_t c = 0; c < 3; ++c)
            grid[static_cast<std::size_t>(r * 3 + c)] =
                Neighbour(edition, iCol + c - 1, iRow + r - 1, iDuration, dAnnual);
    // Percentages are set only when the middle tile has a positive depth, which keeps a zero from
    // being a divisor. With a site depth of 20 and a neighbour of 23, the neighbour gets 15 and
    // the site itself 0.
    const std::optional<double> site = grid[4].d_hN;
    if (site && *site > 0)
        for (TNeighbour& n : grid)
            if (n.d_hN)
                n.dDifferencePercent = (*n.d_hN - *site) / *site * 100.0;
    return grid;
}

} // namespace nimbora
