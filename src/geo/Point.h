// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plain point records, copied by value.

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

} // namespace nimbora
