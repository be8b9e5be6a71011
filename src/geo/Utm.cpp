// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utm.h"

#include <array>
#include <cmath>
#include <limits>

#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {

namespace {

struct TAxes {
    double a;
    double b;
};

// Semi-minor axes are stored as published, not derived from a flattening.
constexpr std::array<TAxes, 14> kEllipsoids{{
    {6378137, 6356752.3142}, // WGS84
    {6378137, 6356752.3142}, // NAD83
    {6378137, 6356752.3141}, // GRS80
    {6378135, 6356750.5},    // WGS72
    {6378160, 6356774.7},    // Australian1965
    {6378245, 6356863.0},    // Krasovsky1940
    {6378206.4, 6356583.8},  // NorthAmerican1927
    {6378388, 6356911.9},    // International1924
    {6378388, 6356911.9},    // Hayford1909
    {6378249.1, 6356514.9},  // Clarke1880
    {6378206.4, 6356583.8},  // Clarke1866
    {6377563.4, 6356256.9},  // Airy1830
    {6377397.2, 6356079.0},  // Bessel1841
    {6377276.3, 6356075.4},  // Everest1830
}};

TAxes Axes(TUTMDatum datum)
{
    const int i = static_cast<int>(datum);
    if (i < 0 || i >= static_cast<int>(kEllipsoids.size()))
        return {0, 0};
    return kEllipsoids[static_cast<std::size_t>(i)];
}

// Latitude bands of 8 degrees from -72 to 72, "I" and "O" left out. The bounds are compared
// directly: (lat + 80) / 8 would round a latitude just below a bound into the next band.
constexpr const char* kBands = "DEFGHJKLMNPQRSTUVW";

std::string BandLetter(double lat, double lon)
{
    if (lat > -90 && lat < -84)
        return lon < 0 ? "A" : "B";
    if (lat >= -84 && lat < -72)
        return "C";
    for (int i = 0; i < 18; ++i) {
        const double lower = -72 + 8 * i;
        if (lat >= lower && lat < lower + 8)
            return std::string(1, kBands[i]);
    }
    if (lat >= 72 && lat < 84)
        return "X";
    if (lat > 84 && lat < 90)
        return lon < 0 ? "Y" : "Z";
    return {};
}

// Longitudes are not normalised, but one far outside +-180 (or no number at all) has no zone
// or meridian that an integer can hold.
int ToInt(double value, double lon)
{
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
        throw EConvertError("Längengrad außerhalb des Zahlenbereichs: " + FloatToStr(lon, UserFormat()));
    return static_cast<int>(value);
}

double ZoneOf(double lon)
{
    // A bounding meridian belongs to the western zone, hence ceil.
    return lon < 0 ? std::ceil((lon + 180) / 6) : std::ceil(lon / 6) + 30;
}

struct TUTMPoint {
    double easting;
    double northing;
};

TUTMPoint Project(double lat, double lon, double dCentralMeridian, TUTMDatum datum)
{
    constexpr double kPi = 3.141592653589793;
    constexpr double kArcSecond = 4.84813681109536e-6;

    const auto [a, b] = Axes(datum);
    const double e = std::sqrt(1 - std::pow(b / a, 2));
    const double e2 = std::pow(e, 2) / (1 - std::pow(e, 2));
    const double n = (a - b) / (a + b);
    const double phi = lat * kPi / 180;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    const double nu = a / std::sqrt(1 - std::pow(e * sinPhi, 2));

    const double A0 = a * (1 - n + (5 * std::pow(n, 2) / 4) * (1 - n) + (81 * std::pow(n, 4) / 64) * (1 - n));
    const double B0 = (3 * a * n / 2) * (1 - n + (7 * std::pow(n, 2) / 8) * (1 - n) + 55 * std::pow(n, 4) / 64);
    const double C0 = (15 * a * std::pow(n, 2) / 16) * (1 - n + (3 * std::pow(n, 2) / 4) * (1 - n));
    const double D0 = (35 * a * std::pow(n, 3) / 48) * (1 - n + 11 * std::pow(n, 2) / 16);
    const double E0 = (315 * a * std::pow(n, 4) / 512) * (1 - n);
    const double S =
        A0 * phi - B0 * std::sin(2 * phi) + C0 * std::sin(4 * phi) - D0 * std::sin(6 * phi) + E0 * std::sin(8 * phi);

    // Longitude difference in units of 10 000 arc-seconds; the factors below undo that unit.
    const double p = (lon - dCentralMeridian) * 3600 / 10000;
    const double s = kArcSecond;

    const double K1 = S * 0.9996;
    const double K2 = nu * sinPhi * cosPhi * std::pow(s, 2) * 99960000 / 2;
    const double K3 =
        (std::pow(s, 4) * nu * sinPhi * std::pow(cosPhi, 3) / 24) *
        (5 - std::pow(tanPhi, 2) + 9 * e2 * std::pow(cosPhi, 2) + 4 * std::pow(e2, 2) * std::pow(cosPhi, 4)) * 9.996e15;
    const double K4 = nu * cosPhi * s * 9996;
    const double K5 =
        std::pow(s * cosPhi, 3) * (nu / 6) * (1 - std::pow(tanPhi, 2) + e2 * std::pow(cosPhi, 2)) * 9.996e11;

    TUTMPoint result{K4 * p + K5 * std::pow(p, 3) + 500000, K1 + K2 * std::pow(p, 2) + K3 * std::pow(p, 4)};
    if (lat < 0)
        result.northing += 10000000;
    return result;
}

} // namespace

double SemiMajorAxis(TUTMDatum datum)
{
    return Axes(datum).a;
}

double SemiMinorAxis(TUTMDatum datum)
{
    return Axes(datum).b;
}

int UTMZoneNumber(double lon)
{
    return ToInt(ZoneOf(lon), lon);
}

int UTMCentralMeridian(double lon)
{
    return ToInt(6 * ZoneOf(lon) - 183, lon);
}

std::string UTMZoneDesignator(double lat, double lon)
{
    return IntToStr(UTMZoneNumber(lon)) + BandLetter(lat, lon);
}

bool TryLatLongToUTM(double lat, double lon, TUTMDatum datum, std::string& zone, double& easting, double& northing)
{
    zone = UTMZoneDesignator(lat, lon);
    // Floating-point arithmetic does not trap: a failed step shows as a result that is no
    // finite number (an unknown datum divides 0 by 0).
    const TUTMPoint pt = Project(lat, lon, UTMCentralMeridian(lon), datum);
    if (!std::isfinite(pt.easting) || !std::isfinite(pt.northing))
        return false;
    easting = pt.easting;
    northing = pt.northing;
    return true;
}

TCADVec2 LatLongToTransverseMercator(double lat, double lon, double dCentralMeridian, TUTMDatum datum)
{
    const TUTMPoint pt = Project(lat, lon, dCentralMeridian, datum);
    return {pt.easting, pt.northing};
}

} // namespace nimbora
