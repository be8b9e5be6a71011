// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tiles of a workbook in ascending tile order, with a uniform grid over their bounding
// boxes so that a point is tested only against the tiles that can contain it.
#include <cstdint>
#include <functional>
#include <vector>

#include "TileGrid.h"

namespace nimbora {

struct TTileEntry {
    std::int32_t iTile = -1;
    TKRect rect;
};

// Whether q lies inside or on the border of the tile: left of or on every edge.
bool TileContains(const TKRect& rect, const TCADVec2& q);

class TTileMap {
public:
    // Rows in workbook order; a later row with the same tile number replaces the earlier one.
    explicit TTileMap(std::vector<TTileEntry> rows);

    std::size_t Size() const { return FTiles.size(); }
    const std::vector<TTileEntry>& Entries() const { return FTiles; }
    // The corners of tile `iTile`; null when the map has no such tile.
    const TKRect* Corners(std::int32_t iTile) const;
    // The first tile in ascending order that contains q, or -1: exactly what testing every tile
    // in ascending order gives. Before each tested tile `onTest` gets (its position from 1,
    // number of tiles); every search of a non-empty map ends with (number, number).
    std::int32_t Find(const TCADVec2& q, const std::function<void(std::int64_t, std::int64_t)>& onTest) const;

private:
    struct TBox {
        double x0, y0, x1, y1;
    };
    void BuildGrid();
    int CellX(double x) const;
    int CellY(double y) const;

    std::vector<TTileEntry> FTiles;
    // Tiles whose shape gives no safe bounding box; they are tested for every point.
    std::vector<std::uint32_t> FUnindexed;
    TBox FBounds{};
    int FNx = 0;
    int FNy = 0;
    double FCellW = 0;
    double FCellH = 0;
    // Compressed cell lists: the tiles of cell c are FCellTiles[FCellStart[c] .. FCellStart[c+1]).
    std::vector<std::uint32_t> FCellStart;
    std::vector<std::uint32_t> FCellTiles;
};

} // namespace nimbora
