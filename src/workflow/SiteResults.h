// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a site's depths answer, for nimbora-cli and the window's results alike: the site's tile and
// depths on the store's edition, how rare a measured rain is there, a design storm, the tile of a
// point, places found by name. Values in, values out: nothing here shows or asks anything.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EditionCatalogue.h"
#include "export/DesignStormCsv.h"
#include "frame/FormatSettings.h"
#include "geo/Point.h"
#include "geocoding/GeoCodingConsts.h"
#include "rain/DatasetReader.h"
#include "rain/DepthTable.h"
#include "rain/DesignStorm.h"
#include "rain/ReturnPeriod.h"
#include "workflow/WorkflowController.h"

namespace nimbora {

struct TSiteDepths {
    TKLocationData kld;
    TKOSTRA_LinkData version;
    std::string sDataSource; // "KOSTRA-DWD 2010R"
    std::int32_t iTile = -1;
    std::vector<TKOSTRA_Values> values;
    // What reading the depths had to go without, for the caller to tell.
    std::vector<TReadWarning> warnings;

    // The location's name and coordinates, e.g. "Münsterbusch (50.46 N, 6.09 O)", in `fs`'s
    // decimal separator ("50,46 N" for a German desktop); point decimals without one.
    std::string SiteText() const;
    std::string SiteText(const TFormatSettings& fs) const;
    // "Rasterfeld: Spalte ..., Zeile ... (INDEX_RC ...)".
    std::string TileText() const;
    TDepthTable Table() const;
    // The table, raising EMissingDepths when the tile has no depths at all (marked missing, or
    // no dataset files).
    TDepthTable FilledTable() const;
};

// The tile and depths of `kld` on the store's edition (long: the workbook may be loaded, the
// dataset files are read). Raises nimbora::Exception for a location outside the raster.
TSiteDepths ReadSiteDepths(TNimboraController& controller, const TKLocationData& kld);

// ReadSiteDepths from the edition in memory (TNimboraController::EditionInMemory), read first
// when it is not (long then): the same values and the same kinds of warnings.
TSiteDepths ReadSiteDepthsFromMemory(TNimboraController& controller, const TKLocationData& kld);

// The store's current location's depths from the edition in memory, for the results window;
// without them the reason, as the window says it (long; EStopped passes).
struct TCurrentSite {
    std::optional<TSiteDepths> site;
    std::string sProblem;
    // With the site: the edition in memory, for its neighbours, and for a site given by
    // latitude/longitude the distance from its point to the nearest border of its tile.
    std::shared_ptr<const TEditionDepths> edition;
    std::optional<double> dBorderMetres;
};
TCurrentSite ReadCurrentSite(TNimboraController& controller);
// Why the store's edition has nothing to show: no dataset files in the data folder; empty when
// it has them.
std::string EditionFilesProblem(const TNimboraController& controller);
// The same for any location, stored or not.
TCurrentSite ReadSiteResults(TNimboraController& controller, const TKLocationData& kld);
// The same for tile `iTile` (column + 1000 x row) without a name, as the map shows a tile.
TCurrentSite ReadTileResults(TNimboraController& controller, std::int32_t iTile);
// The location as stored, in one line: equal keys, equal locations.
std::string LocationKey(const TKLocationData& kld);
// What the results of the current location depend on: the edition, its registered files and
// the location as stored. Equal keys give equal results; quick, nothing is read.
std::string CurrentSiteKey(const TNimboraController& controller);

// The return periods of measured depths (mm) of a rain of `dDuration` minutes at the site: from the
// edition's distribution parameters where it has them for the tile, else from the depth table.
// Raises EMissingDepths when the tile has no depths.
std::vector<TReturnPeriodResult> SiteReturnPeriods(const TNimboraController& controller, const TSiteDepths& site,
                                                   double dDuration, const std::vector<double>& depths);

// A block rain of `iDuration` minutes and return period `dAnnual` in steps of `iStep` minutes, the
// depth of each step in mm. Raises EMissingDepths when the tile has no depths.
std::vector<double> SiteDesignStorm(const TSiteDepths& site, std::int32_t iDuration, double dAnnual, std::int32_t iStep,
                                    TEulerType type);

// The tile of a point on the store's edition and its index as the edition's files write it.
struct TPointTile {
    std::int32_t iTile = -1; // -1: outside the raster
    std::string sIndex;
};
// Latitude/longitude (X longitude, Y latitude) or, with bProjected, the edition's projected
// coordinates. Raises when the edition has no tile workbook or it cannot be read.
TPointTile FindPointTile(TNimboraController& controller, const TCADVec2& pt, bool bProjected);

// A place found by the place search.
struct TFoundPlace {
    std::string sName;
    std::optional<double> dLat; // none when the server gave no readable position
    std::optional<double> dLon;
};
struct TPlaceSearch {
    std::vector<TFoundPlace> places; // at most the search's limit
    std::string sFailure;            // why the request failed ("TGeoCoding-1: ..."); empty when it did not
};
// Searches `text` with the server configuration `sConfigFile` (an .SOI file; empty: the
// program's own, as the place search of the window finds it).
TPlaceSearch SearchPlaces(const std::string& text, const std::string& sConfigFile);

} // namespace nimbora
