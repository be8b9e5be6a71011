// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ClassBounds.h"

#include "geo/Tolerance.h"

#include <cmath>

namespace nimbora {

namespace {

// Each region holds the depths above iLower up to and including iUpper.
constexpr TKRegion kRegions[] = {
    {12, 0, 0.5},  {20, 12, 1},    {28, 20, 2},    {40, 28, 4},    {60, 40, 5},
    {100, 60, 10}, {200, 100, 20}, {400, 200, 40}, {500, 400, 50},
};

} // namespace

// Finds the region whose range (iLower, iUpper] holds x and rounds x up to that region's raster.
// Example: x = 13.3 lies in (12, 20] with raster 1; trunc gives 13, and 13 is not 13.3, so upper =
// 14 and lower = 13. A depth on the raster, such as x = 14, keeps upper = 14 and gets lower = 13.
// Depths of 0 or less, or above 500, leave both bounds at x.
void GetClassBounds(double x, double& upper, double& lower)
{
    upper = x;
    lower = x;
    for (const TKRegion& region : kRegions) {
        if (region.iLower < x && x <= region.iUpper && region.dRaster != 0) {
            const double r = region.dRaster;
            const double c = std::trunc(x / r);
            upper = IsSameValue(c * r, x) ? c * r : (c + 1) * r;
            lower = upper - r;
            return;
        }
    }
}

double PrintedDepth(double d_hN, TKClassFactor cf)
{
    double upper = 0;
    double lower = 0;
    GetClassBounds(d_hN, upper, lower);
    switch (cf) {
    case cfDIN1986_100: return upper;
    case cfMinimum: return lower;
    case cfDWD: break;
    }
    return d_hN;
}

} // namespace nimbora
