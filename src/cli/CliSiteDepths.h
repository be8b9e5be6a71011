// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What return-period and design-storm compute from: the chosen location on the session's
// edition, its tile and the tile's depths.
#include <cstdint>
#include <string>
#include <vector>

#include "CliLocation.h"
#include "core/EditionCatalogue.h"
#include "rain/DatasetReader.h"
#include "rain/DepthTable.h"

namespace nimbora::cli {

struct TSiteDepths {
    TKLocationData kld;
    TKOSTRA_LinkData version;
    std::string sDataSource; // "KOSTRA-DWD 2010R"
    std::int32_t iTile = -1;
    std::vector<TKOSTRA_Values> values;

    // The location's name and coordinates, e.g. "Münsterbusch (50.46 N, 6.09 O)".
    std::string SiteText() const;
    // "Rasterfeld: Spalte ..., Zeile ... (INDEX_RC ...)".
    std::string TileText() const;
    TDepthTable Table() const;
};

// Switches the session to the options' edition, chooses the location, finds its tile and reads
// the tile's depths. What the reader had to go without is told on stderr, one "Warnung:" line
// each, as export tells it. Raises nimbora::Exception for a location outside the raster.
TSiteDepths ReadSiteDepths(const TLocationOptions& o, TCliSession& session);

} // namespace nimbora::cli
