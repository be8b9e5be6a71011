// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the reports and the command-line tool name the tile whose depths they give, so that an
// engineer can cite it: column, row and the tile's index as the edition's files write it.
#include <cstdint>
#include <string>

#include "core/EditionCatalogue.h"

namespace nimbora {

// "Rasterfeld: Spalte 123, Zeile 45 (INDEX_RC 045123)" for tile 45123 of an edition that pads the
// index to six digits; "Rasterfeld: keines (der Ort liegt außerhalb des Rasters)" for tile -1.
std::string TileCaption(std::int32_t iTile, const TKOSTRA_LinkData& version);

} // namespace nimbora
