// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The class bounds of a depth and the depth the exports print for a class factor.
#include "core/EditionCatalogue.h"

namespace nimbora {

struct TKRegion {
    int iUpper;
    int iLower;
    double dRaster;
};

// Upper and lower class bound of a depth; both equal the depth outside the class table.
void GetClassBounds(double x, double& upper, double& lower);
// The depth as printed for the class factor: the upper bound for DIN 1986-100, the lower bound
// for the minimum, the depth itself for the DWD's.
double PrintedDepth(double d_hN, TKClassFactor cf);

} // namespace nimbora
