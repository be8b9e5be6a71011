// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A synthetic, 2020-style KOSTRA-DWD edition for tests and benchmarks: the 22 dataset archives,
// the parameter archive and the tile workbook of an N x N grid, written into one folder.
#include <cstdint>
#include <string>
#include <vector>

#include "geo/Point.h"

namespace nimbora {

struct TKostraGenOptions {
    std::string sOutDir;
    std::int32_t iGridSize = 300;
    std::uint32_t iSeed = 2020;
};

// A catalogue depth written deliberately unlike the depth its tile's parameters give.
struct TKostraGenOffValue {
    std::int32_t iTile = -1;
    std::int32_t iDuration = 0;
    double dAnnual = 0;
    double dCatalogue = 0;
    double dComputed = 0;
};

struct TKostraGenEdition {
    std::int32_t iGridSize = 0;
    // Tiles with data (depths and parameters), ascending; every other tile holds -99.9.
    std::vector<std::int32_t> aValidTiles;
    std::vector<TKostraGenOffValue> aOffValues;
};

inline constexpr const char* kGenWorkbookName = "KOSTRA-DWD-2020_geog_Bezug.xlsx";
inline constexpr const char* kGenParameterEntryName = "Parameter_KOSTRA-DWD-2020.csv";

// "StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip" for 60 minutes.
std::string GenDatasetArchiveName(std::int32_t iDuration);

// Corner (i, j) of the grid, 0 <= i, j <= N, as (longitude, latitude); i runs east, j south.
// Tile (col, row) has the corners NW (col, row), SW (col, row+1), SE (col+1, row+1), NE (col+1, row).
TCADVec2 GenGridPoint(std::int32_t iGridSize, std::int32_t i, std::int32_t j);
// A point well inside the tile.
TCADVec2 GenTileCentre(std::int32_t iGridSize, std::int32_t iCol, std::int32_t iRow);

// Writes the edition into opt.sOutDir (which must exist); the same options give the same files.
TKostraGenEdition GenerateEdition(const TKostraGenOptions& opt);

} // namespace nimbora
