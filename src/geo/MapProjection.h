// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plane a map of Germany is drawn on: UTM zone 32 (central meridian 9° E) on the GRS80
// ellipsoid, the grid of ETRS89/UTM 32N that the German survey offices use. One zone for the
// whole country keeps the tiles of its east (zone 33) joined to the rest; at 15° E, six degrees
// off the meridian, the scale is 0.4 % too large, which a picture does not show.
#include <optional>

#include "Point.h"

namespace nimbora {

inline constexpr double kMapCentralMeridian = 9.0;

// Longitude X and latitude Y in degrees to easting X and northing Y in metres.
TCADVec2 MapFromLonLat(const TCADVec2& lonLat);
// The inverse of MapFromLonLat, to some 1e-14 degrees: longitude X and latitude Y
// in degrees. None for a point that no latitude between 80° S and 84° N maps to (far off the
// zone) or that is no finite number.
std::optional<TCADVec2> LonLatFromMap(const TCADVec2& map);

} // namespace nimbora
