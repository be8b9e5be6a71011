#pragma once
// The class bounds of a depth, as the exports print them.

namespace nimbora {

struct TKRegion {
    int iUpper;
    int iLower;
    double dRaster;
};

// Upper and lower class bound of a depth; both equal the depth outside the class table.
void GetClassBounds(double x, double& upper, double& lower);

} // namespace nimbora
