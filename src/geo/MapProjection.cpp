// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapProjection.h"

#include <cmath>
#include <numbers>

#include "Utm.h"

namespace nimbora {

namespace {

// Metres per degree of latitude, near enough for a first guess.
constexpr double kMetresPerDegree = 111320.0;

} // namespace

TCADVec2 MapFromLonLat(const TCADVec2& lonLat)
{
    return LatLongToTransverseMercator(lonLat.Y, lonLat.X, kMapCentralMeridian, GRS80);
}

std::optional<TCADVec2> LonLatFromMap(const TCADVec2& map)
{
    if (!std::isfinite(map.X) || !std::isfinite(map.Y))
        return std::nullopt;
    // Newton's method on the forward conversion itself, so that a point and its image agree to
    // the conversion's last digit: the tile under the mouse is the tile drawn there.
    TCADVec2 x{kMapCentralMeridian, map.Y / kMetresPerDegree};
    x.X += (map.X - 500000.0) / (kMetresPerDegree * std::cos(x.Y * std::numbers::pi / 180.0));
    constexpr double kStep = 1e-6; // degrees, for the derivatives
    // Until the step no longer moves the point: the conversion's own rounding then limits it, some
    // 1e-14 degrees.
    for (int i = 0; i < 40; ++i) {
        if (!(x.Y > -80.0 && x.Y < 84.0) || !std::isfinite(x.X))
            return std::nullopt;
        const TCADVec2 at = MapFromLonLat(x);
        const TCADVec2 f = at - map;
        const TCADVec2 dLon = MapFromLonLat({x.X + kStep, x.Y}) - at;
        const TCADVec2 dLat = MapFromLonLat({x.X, x.Y + kStep}) - at;
        // The Jacobian (per degree), inverted and applied to f.
        const double a = dLon.X / kStep, b = dLat.X / kStep, c = dLon.Y / kStep, d = dLat.Y / kStep;
        const double det = a * d - b * c;
        if (!(std::abs(det) > 0))
            return std::nullopt;
        const double stepLon = (d * f.X - b * f.Y) / det;
        const double stepLat = (a * f.Y - c * f.X) / det;
        x.X -= stepLon;
        x.Y -= stepLat;
        if (std::abs(stepLon) < 1e-13 && std::abs(stepLat) < 1e-13)
            return x;
    }
    return std::nullopt;
}

} // namespace nimbora
