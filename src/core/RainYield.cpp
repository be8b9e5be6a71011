// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RainYield.h"

#include <cmath>

#include "frame/NumberText.h"
#include "geo/Tolerance.h"

namespace nimbora {

namespace {

// Litres per second and hectare from millimetres per minute.
constexpr double kYieldFactor = 166.66666666666666;

} // namespace

double RainYield(double dDuration, double d_hN)
{
    const double rn = d_hN * kYieldFactor / dDuration;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return std::nearbyint(rn * 10) / 10;
}

std::string FormatRainYield(double dDuration, double d_hN)
{
    if (IsNearZero(dDuration))
        return {};
    return FormatPointDecimal(RainYield(dDuration, d_hN));
}

} // namespace nimbora
