// SPDX-License-Identifier: GPL-3.0-or-later
#include "geo/Utm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "frame/Errors.h"

namespace nimbora {
namespace {

// Latitude 52, longitude 13 falls in zone 33, band U. Easting and northing must match the expected
// metres within 5 mm.
TEST(LatLongToUTM, WorkedExampleToTheCentimetre)
{
    std::string zone;
    double easting = 0;
    double northing = 0;
    ASSERT_TRUE(TryLatLongToUTM(52.0, 13.0, WGS84, zone, easting, northing));
    EXPECT_EQ(zone, "33U");
    EXPECT_NEAR(easting, 362705.63, 0.005);
    EXPECT_NEAR(northing, 5762926.81, 0.005);
}

// The central meridian is zone * 6 - 183: zone 31 gives 3, zone 30 gives -3, zone 60 gives 177 and
// zone 0 gives -183. A longitude on a zone bound (0, 6, 180) goes to the western zone, and -180
// gives zone 0.
TEST(UTMZone, BoundingMeridiansBelongToTheWesternZone)
{
    struct TCase {
        double lon;
        int zone;
        int meridian;
    };
    const TCase cases[] = {
        {0, 30, -3},  {6, 31, 3},   {180, 60, 177}, {-180, 0, -183}, {-0.5, 30, -3},  {0.5, 31, 3},
        {13, 33, 15}, {-3, 30, -3}, {5.999, 31, 3}, {6.001, 32, 9},  {-174, 1, -177}, {-174.5, 1, -177},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.lon);
        EXPECT_EQ(UTMZoneNumber(c.lon), c.zone);
        EXPECT_EQ(UTMCentralMeridian(c.lon), c.meridian);
    }
}

TEST(UTMZone, LongitudeWithoutAnIntegerZoneRaises)
{
    // NaN, infinity and ±1e300 have no zone that an int can hold, so all three functions raise
    // EConvertError.
    for (const double lon :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        SCOPED_TRACE(lon);
        EXPECT_THROW(UTMZoneNumber(lon), EConvertError);
        EXPECT_THROW(UTMCentralMeridian(lon), EConvertError);
        EXPECT_THROW(UTMZoneDesignator(50, lon), EConvertError);
    }
    // Far outside +-180 but with a zone an integer holds: the meridian must not overflow either.
    EXPECT_EQ(UTMZoneNumber(3e9), 500000030);
    EXPECT_THROW(UTMCentralMeridian(3e9), EConvertError);
}

TEST(UTMZoneDesignator, BandLetters)
{
    struct TCase {
        double lat;
        double lon;
        const char* designator;
    };
    // Bands are 8 degrees wide and include their lower bound: -72 is D but -72.0001 is C, and 0 is
    // N but -0.0001 is M. C reaches down to -84, and X runs from 72 to below 84. Exactly ±90, 84
    // and anything beyond 90 get no letter. Between 84 and 90 in either direction, the letter is A
    // or Y west of longitude 0 and B or Z from 0 eastward.
    const TCase cases[] = {
        {52, 13, "33U"},
        {84, 8, "32"},
        {90, 8, "32"},
        {-90, 8, "32"},
        {95, 8, "32"},
        {-84, 8, "32C"},
        {-85, -10, "29A"},
        {-85, 10, "32B"},
        {85, 10, "32Z"},
        {85, -10, "29Y"},
        {83.99, 8, "32X"},
        {72, 8, "32X"},
        {71.99, 8, "32W"},
        {0, 8, "32N"},
        {-0.0001, 8, "32M"},
        {8, 8, "32P"},
        {-72, 8, "32D"},
        {-72.0001, 8, "32C"},
        {-8, 8, "32M"},
        {-64, 8, "32E"},
        {-56, 8, "32F"},
        {-48, 8, "32G"},
        {-40, 8, "32H"},
        {-32, 8, "32J"},
        {-24, 8, "32K"},
        {-16, 8, "32L"},
        {16, 8, "32Q"},
        {24, 8, "32R"},
        {32, 8, "32S"},
        {40, 8, "32T"},
        {48, 8, "32U"},
        {56, 8, "32V"},
        {64, 8, "32W"},
        {-89.9, 0, "30B"},
        // Just below a band bound: a division by the band height would round into the next band.
        {std::nextafter(8.0, 0.0), 8, "32N"},
        {std::nextafter(-64.0, -90.0), 8, "32D"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon);
        EXPECT_EQ(UTMZoneDesignator(c.lat, c.lon), c.designator);
    }
}

struct TUTM {
    std::string zone;
    double easting = 0;
    double northing = 0;
};

// EXPECT_TRUE records a failed conversion but still returns r, so the calling test goes on with
// its default fields.
TUTM Convert(double lat, double lon, TUTMDatum datum)
{
    TUTM r;
    EXPECT_TRUE(TryLatLongToUTM(lat, lon, datum, r.zone, r.easting, r.northing));
    return r;
}

TEST(LatLongToUTM, SouthernHemisphereAddsTheFalseNorthing)
{
    // For each latitude, the southern northing is 10000000 minus the northern one, and the easting
    // is the same, to 1e-6 m.
    for (const double lat : {10.0, 45.5, 0.25}) {
        SCOPED_TRACE(lat);
        const TUTM north = Convert(lat, 13.7, WGS84);
        const TUTM south = Convert(-lat, 13.7, WGS84);
        EXPECT_NEAR(south.northing, 10000000 - north.northing, 1e-6);
        EXPECT_NEAR(south.easting, north.easting, 1e-6);
    }
    // At the equator the northing is 0 and the band is N, the band that starts at latitude 0.
    const TUTM equator = Convert(0, 13.7, WGS84);
    EXPECT_NEAR(equator.northing, 0, 1e-9);
    EXPECT_EQ(equator.zone, "33N");
    // The central meridian maps to the false easting.
    EXPECT_NEAR(Convert(50, 15, WGS84).easting, 500000, 1e-9);
}

TEST(LatLongToUTM, EllipsoidsSharingTheirAxesGiveTheSameResult)
{
    // Requires exact equality, not closeness, when two datums convert the same point.
    const auto same = [](TUTMDatum a, TUTMDatum b) {
        const TUTM ra = Convert(51.3, 7.2, a);
        const TUTM rb = Convert(51.3, 7.2, b);
        EXPECT_EQ(ra.easting, rb.easting);
        EXPECT_EQ(ra.northing, rb.northing);
    };
    same(International1924, Hayford1909);
    same(NorthAmerican1927, Clarke1866);
    same(WGS84, NAD83);

    // GRS80 differs from WGS84 in the fourth decimal of b only: well below a millimetre.
    const TUTM wgs = Convert(51.3, 7.2, WGS84);
    const TUTM grs = Convert(51.3, 7.2, GRS80);
    // The 0.0001 m difference in the semi-minor axis must still change the northing, but by less
    // than 1 mm.
    EXPECT_NE(wgs.northing, grs.northing);
    EXPECT_NEAR(wgs.northing, grs.northing, 1e-3);
    EXPECT_NEAR(wgs.easting, grs.easting, 1e-3);
    // A different ellipsoid moves the point by metres.
    EXPECT_GT(std::fabs(Convert(51.3, 7.2, Bessel1841).northing - wgs.northing), 10);
}

TEST(Ellipsoids, AxesAsPublishedAndZeroOutsideTheTable)
{
    // Axes are in metres. WGS84's 6356752.3142 against GRS80's 6356752.3141 is the difference the
    // test above relies on.
    EXPECT_EQ(SemiMajorAxis(WGS84), 6378137);
    EXPECT_EQ(SemiMinorAxis(WGS84), 6356752.3142);
    EXPECT_EQ(SemiMinorAxis(GRS80), 6356752.3141);
    EXPECT_EQ(SemiMajorAxis(Airy1830), 6377563.4);
    EXPECT_EQ(SemiMinorAxis(Everest1830), 6356075.4);
    EXPECT_EQ(SemiMajorAxis(Bessel1841), 6377397.2);
    // Ordinals -1, 14 and 100 lie outside the table and give 0 for both axes. 14 is also the datum
    // the failure test below uses.
    for (const int ordinal : {-1, 14, 100}) {
        EXPECT_EQ(SemiMajorAxis(static_cast<TUTMDatum>(ordinal)), 0);
        EXPECT_EQ(SemiMinorAxis(static_cast<TUTMDatum>(ordinal)), 0);
    }
}

TEST(LatLongToUTM, FailureKeepsThePreviousCoordinates)
{
    std::string zone = "old";
    double easting = 1.5;
    double northing = 2.5;
    // Datum 14 has no axes, so the conversion returns false. The zone is still written as "33U",
    // but easting and northing keep their old values.
    EXPECT_FALSE(TryLatLongToUTM(52, 13, static_cast<TUTMDatum>(14), zone, easting, northing));
    EXPECT_EQ(zone, "33U");
    EXPECT_EQ(easting, 1.5);
    EXPECT_EQ(northing, 2.5);
}

TEST(LatLongToUTM, LongitudeMinus180StillConverts)
{
    // Longitude -180 gives zone 0, and latitude 10 lies in band P (8 to 16), hence "0P". The
    // easting must still be finite.
    const TUTM r = Convert(10, -180, WGS84);
    EXPECT_EQ(r.zone, "0P");
    EXPECT_TRUE(std::isfinite(r.easting));
}

} // namespace
} // namespace nimbora
