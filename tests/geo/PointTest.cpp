// SPDX-License-Identifier: GPL-3.0-or-later
#include "geo/Point.h"

#include <gtest/gtest.h>

#include <utility>

namespace nimbora {
namespace {

// Subtraction works coordinate by coordinate, and A(i) reads and writes the i-th coordinate, with
// index 1 being Y, both writable and through a const object.
TEST(PointRecords, DifferenceAndIndexedView)
{
    const TCADVec2 d = TCADVec2{5, 7} - TCADVec2{1.5, 10};
    EXPECT_EQ(d.X, 3.5);
    EXPECT_EQ(d.Y, -3);
    TCADVec3 v{1, 2, 3};
    v.A(1) = 20;
    EXPECT_EQ(v.Y, 20);
    EXPECT_EQ(v.A(0), 1);
    EXPECT_EQ(std::as_const(v).A(2), 3);
}

} // namespace
} // namespace nimbora
