// SPDX-License-Identifier: GPL-3.0-or-later
#include "Point.h"

namespace nimbora {

TCADVec2 operator-(const TCADVec2& a, const TCADVec2& b)
{
    return {a.X - b.X, a.Y - b.Y};
}

double& TCADVec3::A(int i)
{
    // Any index other than 0 or 1 gives Z, so A(2), A(5) and A(-1) all refer to Z.
    return i == 0 ? X : (i == 1 ? Y : Z);
}

double TCADVec3::A(int i) const
{
    return i == 0 ? X : (i == 1 ? Y : Z);
}

} // namespace nimbora
