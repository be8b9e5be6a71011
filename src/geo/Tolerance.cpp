// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tolerance.h"

#include <cmath>

namespace nimbora {

bool IsNearZero(double d)
{
    // Strict comparison: a magnitude of exactly 1e-10 is not near zero, and NaN never is.
    return std::fabs(d) < 1e-10;
}

bool IsSameValue(double a, double b)
{
    return IsNearZero(a - b);
}

} // namespace nimbora
