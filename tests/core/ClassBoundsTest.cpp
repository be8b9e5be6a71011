#include "core/ClassBounds.h"

#include "frame/FormatSettings.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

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
        double upper = 0;
        double lower = 0;
        GetClassBounds(c.x, upper, lower);
        EXPECT_DOUBLE_EQ(upper, c.upper) << c.x;
        EXPECT_DOUBLE_EQ(lower, c.lower) << c.x;
    }
}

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
        const TScopedProcessFormat scope(fs);
        for (const auto& c : cases)
            EXPECT_EQ(FormatRainYield(c.duration, c.hN), c.text) << c.duration << " " << c.hN;
    }
}

} // namespace
} // namespace nimbora
