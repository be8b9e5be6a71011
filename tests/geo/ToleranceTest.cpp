// SPDX-License-Identifier: GPL-3.0-or-later
#include "geo/Tolerance.h"

#include <gtest/gtest.h>

#include <limits>

namespace nimbora {
namespace {

TEST(Tolerance, AbsoluteOneE10)
{
    // Values within 1e-10 count as equal, and the bound is strict: 9.9e-11 is near zero, 1e-10 is
    // not, and NaN never is.
    EXPECT_TRUE(IsSameValue(0.1 + 0.2, 0.3));
    EXPECT_FALSE(IsNearZero(1e-9));
    EXPECT_TRUE(IsNearZero(9.9e-11));
    EXPECT_TRUE(IsNearZero(-9.9e-11));
    EXPECT_FALSE(IsNearZero(1e-10));
    EXPECT_FALSE(IsSameValue(-99.9, -99.8999999));
    EXPECT_TRUE(IsSameValue(-99.9, -99.9 + 5e-11));
    EXPECT_FALSE(IsNearZero(std::numeric_limits<double>::quiet_NaN()));
}

} // namespace
} // namespace nimbora
