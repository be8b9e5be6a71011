#pragma once
// Point records, the numeric tolerance of the computational code, the grid transform and the
// conversion of latitude/longitude to UTM on fourteen reference ellipsoids.
#include <string>

namespace nimbora {

struct TCADVec2 {
    double X = 0;
    double Y = 0;
};
TCADVec2 operator-(const TCADVec2& a, const TCADVec2& b);

struct TCADVec3 {
    double X = 0;
    double Y = 0;
    double Z = 0;
    // Indexed view: 0 = X, 1 = Y, 2 = Z.
    double& A(int i);
    double A(int i) const;
};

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

// The grid transform an edition names.
enum TKOSTRA_Transform : int { ktNone = 0, ktLambert = 1, ktWGS84 = 2 };

double SemiMajorAxis(TUTMDatum datum); // 0 outside the table
double SemiMinorAxis(TUTMDatum datum);
// Longitudes are not normalised; one whose zone or meridian no int holds (NaN, +-1e300)
// raises EConvertError, here and in UTMZoneDesignator and LatLongToUTM.
int UTMZoneNumber(double lon);
int UTMCentralMeridian(double lon);
std::string UTMZoneDesignator(double lat, double lon);
// Zone designator, easting and northing in metres; false (with the message "Error") when the
// arithmetic fails, easting and northing then unchanged.
bool LatLongToUTM(double lat, double lon, TUTMDatum datum, std::string& zone, double& easting, double& northing);

// The identity for every transform an edition can name: the workbook's corners are in the
// coordinate system of the locations.
TCADVec2 TransformPoint(const TCADVec2& pt, TKOSTRA_Transform kv);

// Absolute tolerance 1e-10.
bool IsNearZero(double d);
bool IsSameValue(double a, double b);

} // namespace nimbora
