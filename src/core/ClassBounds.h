#pragma once
// Class bounds and rain yield of a depth, as the exports print them.
#include <string>

namespace nimbora {

struct TKRegion {
    int iUpper;
    int iLower;
    double dRaster;
};

// Upper and lower class bound of a depth; both equal the depth outside the class table.
void GetClassBounds(double x, double& upper, double& lower);
// Rain yield RN = hN x 166.67 / D in l/(s ha), one decimal (halves to even), point-decimal;
// empty when D is zero.
std::string FormatRainYield(double dDuration, double d_hN);

} // namespace nimbora
