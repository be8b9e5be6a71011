// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "frame/ErrorTextRing.h"

namespace nimbora {
namespace {

TEST(ErrorTextRing, TextIsHeldInTheEightBitCodePage)
{
    // "ü" and "€" exist in Windows-1252; the arrow does not and is replaced.
    EXPECT_EQ(std::string(ToRingPChar("TNimbora.AcUpdateExecute: Größe 5 €")),
              "TNimbora.AcUpdateExecute: Gr\xF6\xDF"
              "e 5 \x80");
    EXPECT_EQ(std::string(ToRingPChar("a \xE2\x86\x92 b")), "a ? b");
}

TEST(ErrorTextRing, SlotsAreReusedOnlyAfterAFullRound)
{
    const char* first = ToRingPChar("first");
    for (std::size_t i = 1; i < kErrorTextRingSize; ++i)
        ToRingPChar("filler");
    // Every other slot was used once; the text of the first one is still there.
    EXPECT_STREQ(first, "first");
    const char* again = ToRingPChar("second round");
    EXPECT_EQ(again, first);
    EXPECT_STREQ(first, "second round");
}

} // namespace
} // namespace nimbora
