// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The store's edition as a map draws it: every tile of the workbook that has depths in the
// edition in memory, with its corners on the map's plane (geo/MapProjection.h); the hN field of
// one duration and return period; the stored sites; the tile under a point of the map. Values in,
// values out: the window draws them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EditionCatalogue.h"
#include "geo/TileGrid.h"
#include "rain/EditionDepths.h"
#include "workflow/WorkflowController.h"

namespace nimbora {

struct TMapTile {
    std::int32_t iTile = -1;
    std::uint32_t iDepthIndex = 0; // into TEditionDepths::Tiles()
    // The workbook's corners on the map, in its order: NW, SW, SE, NE.
    std::array<TCADVec2, 4> corners{};
};

struct TMapBounds {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return !(x1 > x0 && y1 > y0); }
};

struct TMapSite {
    std::string sName;
    TCADVec2 position; // on the map: the site's point, or the centre of a site given by its tile
    std::int32_t iTile = -1;
    bool bCurrent = false;
};

// The depths of one duration and return period, one per map tile.
struct TMapField {
    std::size_t iDuration = 0;
    std::size_t iPeriod = 0;
    std::vector<float> depths; // per TEditionMap::Tiles(); NaN: no depth
    // Over the tiles with a depth; NaN when none has one.
    float fMin = std::numeric_limits<float>::quiet_NaN();
    float fMax = std::numeric_limits<float>::quiet_NaN();
};

class TEditionMap {
public:
    // Projects the tiles of `grid` that have a depth in `edition` (some ten milliseconds for a
    // full grid). `sKey` names what they were made from.
    TEditionMap(const TKCoordData& grid, std::shared_ptr<const TEditionDepths> edition, TKOSTRA_LinkData version,
                std::string sDataSource, std::string sKey);

    // In ascending tile order.
    const std::vector<TMapTile>& Tiles() const { return FShared->tiles; }
    const TEditionDepths& Edition() const { return *FShared->edition; }
    const TKOSTRA_LinkData& Version() const { return FShared->version; }
    // "KOSTRA-DWD 2010R".
    const std::string& DataSource() const { return FShared->sDataSource; }
    // Around the tiles that have a depth.
    const TMapBounds& Bounds() const { return FShared->bounds; }
    // The field of duration `iDuration` (into the edition's Durations()) and return period
    // `iPeriod` (into kReturnPeriods).
    TMapField Field(std::size_t iDuration, std::size_t iPeriod) const;
    // The position of tile `iTile` in Tiles(); none for a tile the map does not draw.
    std::optional<std::size_t> MapIndex(std::int32_t iTile) const;
    // The tile under a point of the map, as the workbook's tile search finds it at the point's
    // latitude/longitude (a point within a micrometre of a border counts as on it);
    // -1 outside the raster. Also tiles without depths have a number.
    std::int32_t TileAt(const TCADVec2& map) const;
    // The corners of tile `iTile` on the map, also of a tile without depths; none for a tile the
    // workbook does not have.
    std::optional<std::array<TCADVec2, 4>> TileOutline(std::int32_t iTile) const;

    const std::vector<TMapSite>& Sites() const { return FSites; }
    // The same tiles with other sites.
    TEditionMap WithSites(std::vector<TMapSite> sites) const;
    // The sites of `config` on this map: by their point or their tile's centre; a site outside
    // the raster is left out.
    std::vector<TMapSite> SitesOf(const TKConfigData& config) const;

    // What the tiles were made from (EditionDepthsKey); for a caller that keeps them.
    const std::string& TilesKey() const { return FShared->sKey; }

private:
    struct TShared {
        TKCoordData grid;
        std::shared_ptr<const TEditionDepths> edition;
        TKOSTRA_LinkData version;
        std::string sDataSource;
        std::string sKey;
        std::vector<TMapTile> tiles;
        TMapBounds bounds;
    };
    std::shared_ptr<const TShared> FShared;
    std::vector<TMapSite> FSites;
};

// The map of the store's edition with its stored sites (long: the edition is read into memory
// and the workbook loaded when they are not). The tiles of `previous` (may be null) are taken
// over when they were made from the same edition and files. Raises as the tile search does when
// no workbook is registered or it cannot be read.
std::shared_ptr<const TEditionMap> ReadEditionMap(TNimboraController& controller, const TEditionMap* previous);
// What the map depends on: the edition, its registered files, the stored sites and which is
// current. Quick, nothing is read.
std::string EditionMapKey(const TNimboraController& controller);

} // namespace nimbora
