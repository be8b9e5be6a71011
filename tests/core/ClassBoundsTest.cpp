// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ClassBounds.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

// Each case gives a depth and the class bounds expected around it. A depth on a bound takes it as
// its upper bound (12.0 gives 11.5 to 12). Class widths grow with depth: 0.5 near 12, 2 between 26
// and 28, 4 between 28 and 32, 50 between 400 and 450. Zero, 520 and −99.9 come back as both
// bounds.
TEST(ClassBounds, Table)
{
    const struct {
        double x, upper, lower;
    } cases[] = {
        {13.7, 14, 13},
        {0.3, 0.5, 0},
        {500, 500, 450},
        {520, 520, 520},
        {12.0, 12, 11.5},
        {12.2, 13, 12},
        {0.5, 0.5, 0},
        {28, 28, 26},
        {28.1, 32, 28},
        {400, 400, 360},
        {400.1, 450, 400},
        {59.99, 60, 55},
        {0, 0, 0},
        {-99.9, -99.9, -99.9},
        // Within the tolerance of a bound the depth counts as lying on it.
        {36 + 1e-11, 36, 32},
        {36 - 1e-11, 36, 32},
    };
    for (const auto& c : cases) {
        // Both bounds start at zero so every case begins from the same state.
        double upper = 0;
        double lower = 0;
        GetClassBounds(c.x, upper, lower);
        EXPECT_DOUBLE_EQ(upper, c.upper) << c.x;
        EXPECT_DOUBLE_EQ(lower, c.lower) << c.x;
    }
}

// The printed depth by class factor: DWD keeps the depth, DIN 1986-100 takes the upper class bound
// and the minimum takes the lower one, so 13.7 prints as 13.7, 14 and 13. −99.9 and 520 print
// unchanged.
TEST(ClassBounds, PrintedDepthByClassFactor)
{
    const struct {
        double d_hN;
        TKClassFactor cf;
        double printed;
    } cases[] = {
        {13.7, cfDWD, 13.7},   {13.7, cfDIN1986_100, 14}, {13.7, cfMinimum, 13},
        {12.0, cfDWD, 12},     {12.0, cfDIN1986_100, 12}, {12.0, cfMinimum, 11.5},
        {-99.9, cfDWD, -99.9}, {-99.9, cfMinimum, -99.9}, {520, cfDIN1986_100, 520},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PrintedDepth(c.d_hN, c.cf), c.printed) << c.d_hN << " " << c.cf;
}

} // namespace
} // namespace nimbora
