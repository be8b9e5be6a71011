// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversion of latitude/longitude to UTM on fourteen reference ellipsoids.
#include <string>

#include "Point.h"

namespace nimbora {

enum TUTMDatum : int {
    WGS84 = 0,
    NAD83,
    GRS80,
    WGS72,
    Australian1965,
    Krasovsky1940,
    NorthAmerican1927,
    International1924,
    Hayford1909,
    Clarke1880,
    Clarke1866,
    Airy1830,
    Bessel1841,
    Everest1830
};

double SemiMajorAxis(TUTMDatum datum); // 0 outside the table
double SemiMinorAxis(TUTMDatum datum);
// Longitudes are not normalised; one whose zone or meridian no int holds (NaN, +-1e300)
// raises EConvertError, here and in UTMZoneDesignator and TryLatLongToUTM.
int UTMZoneNumber(double lon);
int UTMCentralMeridian(double lon);
std::string UTMZoneDesignator(double lat, double lon);
// Zone designator, easting and northing in metres; false when the arithmetic fails (an unknown
// datum), easting and northing then unchanged. The caller says what failed: a caller that converts
// many points says it once for all of them.
bool TryLatLongToUTM(double lat, double lon, TUTMDatum datum, std::string& zone, double& easting, double& northing);
// The same conversion on a central meridian of the caller's choice rather than the point's zone
// (easting X, northing Y), for a map that keeps one zone across a zone border. NaN for an unknown
// datum.
TCADVec2 LatLongToTransverseMercator(double lat, double lon, double dCentralMeridian, TUTMDatum datum);

} // namespace nimbora
