// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/TileCaption.h"

#include "frame/NumberText.h"

namespace nimbora {

std::string TileCaption(std::int32_t iTile, const TKOSTRA_LinkData& version)
{
    if (iTile < 0)
        return "Rasterfeld: keines (der Ort liegt außerhalb des Rasters)";
    // The index is the text the reader looks for at the start of the tile's data lines.
    return "Rasterfeld: Spalte " + IntToStr(iTile % 1000) + ", Zeile " + IntToStr(iTile / 1000) + " (INDEX_RC " +
           version.PadTile(iTile) + ")";
}

} // namespace nimbora
