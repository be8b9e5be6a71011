// SPDX-License-Identifier: GPL-3.0-or-later
#include "geo/MapProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geo/Utm.h"

namespace nimbora {
namespace {

// At 9° E, zone 32's central meridian, the easting must be exactly the 500000 m false easting and
// the northing the scaled arc, within 5 cm.
TEST(MapProjection, CentralMeridianIsTheScaledMeridianArc)
{
    // GRS80's meridian arc to 50° N is 5 540 847.04 m (numerical integration), times 0.9996.
    const TCADVec2 p = MapFromLonLat({9.0, 50.0});
    EXPECT_NEAR(p.X, 500000.0, 1e-6);
    EXPECT_NEAR(p.Y, 5538630.70, 0.05);
}

// Inside zone 32 the map coordinates must equal the UTM conversion's exactly. East of 12° E the
// zone is kept, so eastings keep growing to the east.
TEST(MapProjection, IsZone32WestOfTwelveAndStaysInItEastOfIt)
{
    for (const double lon : {6.01, 8.5, 11.9}) {
        std::string zone;
        double easting = 0;
        double northing = 0;
        ASSERT_TRUE(TryLatLongToUTM(51.0, lon, GRS80, zone, easting, northing));
        ASSERT_EQ(zone.substr(0, 2), "32");
        const TCADVec2 p = MapFromLonLat({lon, 51.0});
        EXPECT_DOUBLE_EQ(p.X, easting) << lon;
        EXPECT_DOUBLE_EQ(p.Y, northing) << lon;
    }
    // Görlitz lies in zone 33; on the map it stays east of Dresden instead of jumping west.
    EXPECT_GT(MapFromLonLat({14.99, 51.15}).X, MapFromLonLat({13.74, 51.05}).X + 80000.0);
}

// Eight points spread over the map area must come back within 1e-9 degrees after a forward and
// then an inverse projection.
TEST(MapProjection, InverseGivesThePointBack)
{
    const TCADVec2 points[] = {{9.0, 50.0},  {5.8, 47.2},   {15.1, 55.1}, {6.09, 50.46},
                               {13.4, 52.5}, {10.0, 53.55}, {7.5, 47.5},  {16.5, 45.0}};
    for (const TCADVec2& lonLat : points) {
        const std::optional<TCADVec2> back = LonLatFromMap(MapFromLonLat(lonLat));
        ASSERT_TRUE(back) << lonLat.X << " " << lonLat.Y;
        EXPECT_NEAR(back->X, lonLat.X, 1e-9);
        EXPECT_NEAR(back->Y, lonLat.Y, 1e-9);
    }
}

// For a NaN or infinite coordinate, or a northing far out of range, the inverse returns an empty
// optional instead of a position.
TEST(MapProjection, InverseRefusesWhatNoPointMapsTo)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (const TCADVec2& map : {TCADVec2{nan, 5e6}, TCADVec2{5e5, std::numeric_limits<double>::infinity()},
                                TCADVec2{5e5, 9.9e6}, TCADVec2{5e5, -9.5e6}})
        EXPECT_FALSE(LonLatFromMap(map)) << map.X << " " << map.Y;
}

} // namespace
} // namespace nimbora
