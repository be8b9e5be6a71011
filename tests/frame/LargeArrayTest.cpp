// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/LargeArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace nimbora {
namespace {

// Larger than a huge page, so that the array spans several and an odd size ends inside one.
constexpr std::size_t kCount = (std::size_t{5} << 20) + 7;

void Fill(const TLargeArray<std::uint32_t>& a, std::uint32_t seed)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<std::uint32_t>(i) * 2654435761u + seed;
}

bool Holds(const TLargeArray<std::uint32_t>& a, std::uint32_t seed)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != static_cast<std::uint32_t>(i) * 2654435761u + seed)
            return false;
    return true;
}

TEST(LargeArray, HoldsWhatIsWrittenAndMovesWithoutACopyOrADoubleRelease)
{
    TLargeArray<std::uint32_t> a(kCount);
    ASSERT_EQ(a.size(), kCount);
    Fill(a, 1);
    const std::uint32_t* const data = a.data();

    TLargeArray<std::uint32_t> b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(b.data(), data);
    EXPECT_TRUE(Holds(b, 1));

    // Assigning over a live array releases that one and takes the other's memory.
    TLargeArray<std::uint32_t> c(3);
    c = std::move(b);
    EXPECT_EQ(c.data(), data);
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(Holds(c, 1));
    c = TLargeArray<std::uint32_t>(kCount / 2);
    Fill(c, 2);
    EXPECT_TRUE(Holds(c, 2));

    const TLargeArray<std::uint32_t> none(0);
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace nimbora
