// SPDX-License-Identifier: GPL-3.0-or-later
// The map of an edition on the real 2010R files: the tile under a point of the map is the tile
// the workbook's search finds at that latitude/longitude, the field is the edition's depths, and
// every stored site's marker lies in its tile.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CliDataFolder.h"
#include "OpenedFolder.h"
#include "geo/MapProjection.h"
#include "rain/DatasetReader.h"
#include "workflow/EditionMap.h"
#include "workflow/SiteResults.h"

using namespace nimbora;
using namespace nimbora::test;

namespace {

class EditionMap2010R : public ::testing::Test {
protected:
    TCliDataFolder FFolder{{
        LocationSection(0, 1, 0, 0, "9.99", "53.55", "Hamburg-Altstadt"),
        LocationSection(1, 0, 11, 49, "0", "0", "Kachel 11/49"),
        // In a tile at the border that every file marks missing.
        LocationSection(2, 1, 0, 0, "6.09", "50.46", "Münsterbusch"),
        LocationSection(3, 1, 0, 0, "-20", "10", "Weit draußen"),
    }};
    TOpenedFolder FOpened{[this]() -> const TCliDataFolder& {
                              FFolder.Import();
                              return FFolder;
                          }(),
                          "2010R"};
    std::shared_ptr<const TEditionMap> FMap = ReadEditionMap(FOpened.Controller(), nullptr);
};

TEST_F(EditionMap2010R, TheTileUnderAPointIsTheTileSearchsAnswer)
{
    TNimboraController& controller = FOpened.Controller();
    std::vector<TCADVec2> points = {
        {9.99, 53.55}, {6.09, 50.46}, {13.4, 52.5}, {7.0, 47.0}, // inside
        {3.2, 55.6},   {0.0, 0.0},    {-20, 10},    {30, 60},    // outside the data or the raster
    };
    // The corners of every 37th tile: points on a border, where the first tile in ascending order
    // that touches it is the answer.
    const TKCoordData grid = controller.TileGrid();
    int i = 0;
    grid.ForEachTile([&](std::int32_t, const TKRect& r) {
        if (i++ % 37 != 0)
            return;
        points.insert(points.end(), {r.TopLeft, r.BottomLeft, r.BottomRight, r.TopRight});
    });
    ASSERT_GT(points.size(), 100u);
    int inside = 0;
    for (const TCADVec2& p : points) {
        const std::int32_t expected = controller.FindTile(p, false);
        inside += expected != -1;
        EXPECT_EQ(FMap->TileAt(MapFromLonLat(p)), expected) << p.X << " " << p.Y;
    }
    EXPECT_GT(inside, 100);
}

TEST_F(EditionMap2010R, FieldHoldsTheDepthsTheFileReaderGives)
{
    const TEditionDepths& edition = FMap->Edition();
    const std::size_t d60 = 6; // 5, 10, 15, 20, 30, 45, 60
    ASSERT_EQ(edition.Durations()[d60], 60);
    for (const std::size_t period : {0u, 4u, 8u}) {
        const TMapField field = FMap->Field(d60, period);
        ASSERT_EQ(field.depths.size(), FMap->Tiles().size());
        for (const std::int32_t iTile : {49011, 22043, 61003, 100014}) {
            const std::optional<std::size_t> index = FMap->MapIndex(iTile);
            ASSERT_TRUE(index) << iTile;
            const TKLocationData kld = [&] {
                TKLocationData k;
                k.Init();
                k.SetTiles(iTile % 1000, iTile / 1000);
                return k;
            }();
            const TSiteDepths site = ReadSiteDepths(FOpened.Controller(), kld);
            const TDepthTable table = site.FilledTable();
            EXPECT_FLOAT_EQ(field.depths[*index], static_cast<float>(table.DepthAt(60, kReturnPeriods[period])))
                << iTile << " T=" << kReturnPeriods[period];
            EXPECT_GE(field.depths[*index], field.fMin);
            EXPECT_LE(field.depths[*index], field.fMax);
        }
        EXPECT_LT(field.fMin, field.fMax);
    }
    // Tiles without any depth are not drawn; nor is anything outside the raster.
    EXPECT_FALSE(FMap->MapIndex(0));
    EXPECT_FALSE(FMap->MapIndex(61002)); // marked missing in every file
    EXPECT_FALSE(FMap->MapIndex(-1));
    for (const TMapTile& tile : FMap->Tiles())
        ASSERT_FALSE(std::isnan(edition.Depth(tile.iDepthIndex, d60, 4))) << tile.iTile;
}

TEST_F(EditionMap2010R, EverySiteMarkerLiesInItsTile)
{
    TNimboraController& controller = FOpened.Controller();
    const std::vector<TMapSite>& sites = FMap->Sites();
    // "Weit draußen" lies in no tile: it has no marker.
    ASSERT_EQ(sites.size(), 3u);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const TMapSite& site = sites[i];
        SCOPED_TRACE(site.sName);
        EXPECT_EQ(site.iTile, controller.LocationTile(controller.Config().aLocations[i]));
        EXPECT_EQ(FMap->TileAt(site.position), site.iTile);
        EXPECT_EQ(site.bCurrent, i == 0);
    }
    EXPECT_EQ(sites[1].iTile, 49011);
    EXPECT_NE(sites[0].iTile, -1);
    // Münsterbusch has a tile, but the map draws none there.
    EXPECT_EQ(sites[2].iTile, 61002);
    EXPECT_FALSE(FMap->MapIndex(sites[2].iTile));
}

TEST_F(EditionMap2010R, OtherSitesKeepTheTilesAndTheEditionFollowsItsFiles)
{
    TNimboraController& controller = FOpened.Controller();
    const std::string key = EditionMapKey(controller);
    controller.Config().iSelectedLocation = 2;
    EXPECT_NE(EditionMapKey(controller), key);
    const std::shared_ptr<const TEditionMap> again = ReadEditionMap(controller, FMap.get());
    EXPECT_EQ(&again->Tiles(), &FMap->Tiles());
    EXPECT_TRUE(again->Sites()[2].bCurrent);
    EXPECT_FALSE(again->Sites()[0].bCurrent);
    // A newer file is a new edition in memory, and new tiles.
    controller.Config().dcFiles.at(60).dtLastModified += 1;
    const std::shared_ptr<const TEditionMap> reread = ReadEditionMap(controller, again.get());
    EXPECT_NE(&reread->Tiles(), &again->Tiles());
    EXPECT_EQ(reread->Tiles().size(), again->Tiles().size());
}

} // namespace
