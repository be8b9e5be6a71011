// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RainYield.h"

#include <gtest/gtest.h>

#include "frame/FormatSettings.h"

namespace nimbora {
namespace {

TEST(RainYield, TableUnderBothNumberFormats)
{
    const struct {
        double duration, hN;
        const char* text;
    } cases[] = {
        {60, 17.2, "47.8"},
        {0, 17.2, ""},
        {1e-11, 17.2, ""},
        {5, 10, "333.3"},
        {1440, 100, "11.6"},
        // RN lands exactly on a half: it goes to the even neighbour.
        {166.66666666666666, 0.25, "0.2"},
        {166.66666666666666, 0.75, "0.8"},
        {60, -99.9, "-277.5"},
    };
    for (const TFormatSettings& fs : {TFormatSettings::German(), TFormatSettings::EnglishUS()}) {
        const TScopedUserFormat scope(fs);
        for (const auto& c : cases)
            EXPECT_EQ(FormatRainYield(c.duration, c.hN), c.text) << c.duration << " " << c.hN;
    }
}

} // namespace
} // namespace nimbora
