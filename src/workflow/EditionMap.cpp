// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/EditionMap.h"

#include <algorithm>
#include <cmath>

#include "frame/NumberText.h"
#include "geo/MapProjection.h"
#include "rain/DatasetReader.h"
#include "workflow/SiteResults.h"

namespace nimbora {

namespace {

// Whether the tile has a depth in any duration and return period.
bool HasAnyDepth(const TEditionDepths& edition, std::size_t iIndex)
{
    // Returns at the first depth that is not NaN; NaN marks a missing depth.
    for (std::size_t d = 0; d < edition.Durations().size(); ++d)
        for (std::size_t p = 0; p < kReturnPeriods.size(); ++p)
            if (!std::isnan(edition.Depth(iIndex, d, p)))
                return true;
    return false;
}

// Each corner is quartered before adding, so X values 0, 0, 2 and 2 sum to 0 + 0 + 0.5 + 0.5 = 1.
TCADVec2 Centre(const std::array<TCADVec2, 4>& corners)
{
    TCADVec2 sum;
    for (const TCADVec2& c : corners) {
        sum.X += c.X / 4;
        sum.Y += c.Y / 4;
    }
    return sum;
}

} // namespace

TEditionMap::TEditionMap(const TKCoordData& grid, std::shared_ptr<const TEditionDepths> edition,
                         TKOSTRA_LinkData version, std::string sDataSource, std::string sKey)
{
    // Everything read is built in one block held through FShared, so the copies made by WithSites
    // differ only in their sites.
    auto shared = std::make_shared<TShared>();
    shared->grid = grid;
    // The map searches on the window's thread: the copy reports to nobody.
    shared->grid.OnGetTile({});
    shared->grid.OnLoadCoords({});
    shared->grid.OnPrepareCoord({});
    shared->edition = std::move(edition);
    shared->version = std::move(version);
    shared->sDataSource = std::move(sDataSource);
    shared->sKey = std::move(sKey);
    TMapBounds& b = shared->bounds;
    // Bounds start at +infinity for the minima and -infinity for the maxima, so the first corner
    // sets all four.
    b = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
         -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // Iterates the grid passed in; the stored copy is only for searching later.
    grid.ForEachTile([&](std::int32_t iTile, const TKRect& rect) {
        const std::optional<std::size_t> index = shared->edition->TileIndex(iTile);
        // Tiles without an entry in the edition, or with only NaN depths, are left off the map.
        if (!index || !HasAnyDepth(*shared->edition, *index))
            return;
        TMapTile tile;
        tile.iTile = iTile;
        tile.iDepthIndex = static_cast<std::uint32_t>(*index);
        // Corners go top-left, bottom-left, bottom-right, top-right, the same order TileOutline
        // uses.
        tile.corners = {MapFromLonLat(rect.TopLeft), MapFromLonLat(rect.BottomLeft), MapFromLonLat(rect.BottomRight),
                        MapFromLonLat(rect.TopRight)};
        for (const TCADVec2& c : tile.corners) {
            b.x0 = std::min(b.x0, c.X);
            b.y0 = std::min(b.y0, c.Y);
            b.x1 = std::max(b.x1, c.X);
            b.y1 = std::max(b.y1, c.Y);
        }
        shared->tiles.push_back(tile);
    });
    // With no tile drawn, the infinite bounds are replaced by default ones.
    if (shared->tiles.empty())
        b = {};
    FShared = std::move(shared);
}

TMapField TEditionMap::Field(std::size_t iDuration, std::size_t iPeriod) const
{
    TMapField field;
    field.iDuration = iDuration;
    field.iPeriod = iPeriod;
    const std::vector<TMapTile>& tiles = Tiles();
    // Depths run parallel to Tiles(), NaN where there is none; a duration or period out of range
    // leaves them all NaN.
    field.depths.resize(tiles.size(), std::numeric_limits<float>::quiet_NaN());
    if (iDuration >= Edition().Durations().size() || iPeriod >= kReturnPeriods.size())
        return field;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const float depth = Edition().Depth(tiles[i].iDepthIndex, iDuration, iPeriod);
        field.depths[i] = depth;
        // NaN depths stay in the list but are kept out of fMin and fMax.
        if (std::isnan(depth))
            continue;
        field.fMin = std::isnan(field.fMin) ? depth : std::min(field.fMin, depth);
        field.fMax = std::isnan(field.fMax) ? depth : std::max(field.fMax, depth);
    }
    return field;
}

std::optional<std::size_t> TEditionMap::MapIndex(std::int32_t iTile) const
{
    const std::vector<TMapTile>& tiles = Tiles();
    // lower_bound needs Tiles() sorted ascending by iTile.
    const auto it = std::lower_bound(tiles.begin(), tiles.end(), iTile,
                                     [](const TMapTile& tile, std::int32_t value) { return tile.iTile < value; });
    if (it == tiles.end() || it->iTile != iTile)
        return std::nullopt;
    return static_cast<std::size_t>(it - tiles.begin());
}

std::int32_t TEditionMap::TileAt(const TCADVec2& map) const
{
    const std::optional<TCADVec2> lonLat = LonLatFromMap(map);
    // A map point outside the projection lies in no tile.
    if (!lonLat)
        return -1;
    // The way to the map and back moves a point by some 1e-14 degrees, enough to put a point on
    // a border into either tile. A border belongs to the first tile in ascending order that
    // touches it, so the first of the tiles within 1e-11 degrees (a micrometre) is the answer;
    // inside a tile all of them agree.
    constexpr double kNear = 1e-11;
    std::int32_t best = -1;
    // Nine probes, the point and its neighbours 1e-11 degrees around it; a point on the border of
    // tiles 41 and 42 yields 41.
    for (const double dx : {0.0, -kNear, kNear})
        for (const double dy : {0.0, -kNear, kNear}) {
            const std::int32_t iTile = FShared->grid.GetTileFromPoint({lonLat->X + dx, lonLat->Y + dy}, false, ktNone);
            if (iTile != -1 && (best == -1 || iTile < best))
                best = iTile;
        }
    return best;
}

std::optional<std::array<TCADVec2, 4>> TEditionMap::TileOutline(std::int32_t iTile) const
{
    // A tile the grid does not know has no outline.
    const std::optional<TKRect> rect = FShared->grid.TileCorners(iTile);
    if (!rect)
        return std::nullopt;
    return std::array<TCADVec2, 4>{MapFromLonLat(rect->TopLeft), MapFromLonLat(rect->BottomLeft),
                                   MapFromLonLat(rect->BottomRight), MapFromLonLat(rect->TopRight)};
}

TEditionMap TEditionMap::WithSites(std::vector<TMapSite> sites) const
{
    // The copy keeps the tiles and takes the new sites.
    TEditionMap copy = *this;
    copy.FSites = std::move(sites);
    return copy;
}

std::vector<TMapSite> TEditionMap::SitesOf(const TKConfigData& config) const
{
    std::vector<TMapSite> sites;
    for (std::size_t i = 0; i < config.aLocations.size(); ++i) {
        const TKLocationData& kld = config.aLocations[i];
        TMapSite site;
        site.sName = kld.sLocation;
        // The current site is found by comparing its position in the list with iSelectedLocation.
        site.bCurrent = static_cast<std::int32_t>(i) == config.iSelectedLocation;
        try {
            site.iTile = GetLocationTile(kld, FShared->grid, Version().kvTrans);
        } catch (const Exception&) {
            continue; // a tile outside the numbering, coordinates that are no numbers
        }
        if (site.iTile == -1)
            continue;
        // A site given by latitude/longitude is drawn at its own point; any other site is drawn at
        // the centre of its tile.
        if (kld.klp == klpLongLat) {
            site.position = MapFromLonLat({kld.dLong, kld.dLat});
        } else if (const std::optional<std::array<TCADVec2, 4>> outline = TileOutline(site.iTile)) {
            site.position = Centre(*outline);
        } else {
            continue;
        }
        sites.push_back(std::move(site));
    }
    return sites;
}

std::shared_ptr<const TEditionMap> ReadEditionMap(TNimboraController& controller, const TEditionMap* previous)
{
    const TKConfigData& config = controller.Config();
    const std::string key = controller.EditionDepthsKey();
    // The same edition and files: only the sites may have changed, nothing is read.
    if (previous != nullptr && previous->TilesKey() == key)
        return std::make_shared<const TEditionMap>(previous->WithSites(previous->SitesOf(config)));
    std::shared_ptr<const TEditionDepths> edition = controller.EditionInMemory();
    // TileGrid throws when no workbook is registered or it will not load.
    const TKCoordData grid = controller.TileGrid();
    const TEditionMap map(grid, std::move(edition), FindVersionByUrl(config.sUrl), config.sDataSource, key);
    return std::make_shared<const TEditionMap>(map.WithSites(map.SitesOf(config)));
}

std::string EditionMapKey(const TNimboraController& controller)
{
    const TKConfigData& config = controller.Config();
    // Adds the selected index and one line per site, so a change of selection or of any site
    // changes the key.
    std::string key = controller.EditionDepthsKey() + "current=" + IntToStr(config.iSelectedLocation) + "\n";
    for (const TKLocationData& kld : config.aLocations)
        key += LocationKey(kld) + "\n";
    return key;
}

} // namespace nimbora
