// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "frame/TimeLeft.h"

namespace nimbora {
namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr TDateTime kStart = 46000.25;

TEST(TimeLeftText, FieldsAsTheyMatter)
{
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {90, "1m 30s"},
        {3600 + 5 * 60 + 30, "1h 5m"}, // seconds dropped once there are hours
        {5 * 60 + 30, "5m 30s"},
        {45, "45s"},
        {120, "2m"},
        {3600, "1h"},
        {0.4, ""},
        {0, ""},
        {-5, ""},
        {26 * 3600 + 5 * 60, "26h 5m"}, // a day or more keeps counting hours
        {89.9996, "1m 30s"},            // whole milliseconds first, as a date-time decodes
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeLeftText(c.seconds * kSecond), c.text) << c.seconds;
}

TEST(TimeLeftPrintOut, ThirtySecondsForAQuarterLeaveNinety)
{
    TZeitAbschRec rr;
    TimeLeftStart(rr, kStart);
    std::string text;
    EXPECT_TRUE(TimeLeftPrintOut(rr, 0, 0, 25, 100, text, kStart + 30 * kSecond));
    EXPECT_EQ(text, "1m 30s");
    EXPECT_NEAR(rr.FdTimeLeftOld / kSecond, 90, 1e-6);
    EXPECT_EQ(rr.FiCopyInc, 1);
}

TEST(TimeLeftPrintOut, NoTextWhileAtMostOnePercentIsDone)
{
    TZeitAbschRec rr;
    TimeLeftStart(rr, kStart);
    std::string text;
    EXPECT_TRUE(TimeLeftPrintOut(rr, 0, 0, 1, 100, text, kStart + 100 * kSecond));
    EXPECT_EQ(text, "");
    EXPECT_EQ(rr.FdTimeLeftOld, 0);
    // The same with sizes: 1 of 100 bytes and no percentage yet.
    EXPECT_TRUE(TimeLeftPrintOut(rr, 1, 100, 0, 100, text, kStart + 200 * kSecond));
    EXPECT_EQ(text, "");
}

TEST(TimeLeftPrintOut, TextChangesAtMostEveryOneAndAHalfSeconds)
{
    TZeitAbschRec rr;
    TimeLeftStart(rr, kStart);
    std::string text;
    ASSERT_TRUE(TimeLeftPrintOut(rr, 0, 0, 50, 100, text, kStart + 10 * kSecond));
    EXPECT_EQ(text, "10s");
    // One second later the estimate moves on, but the text stays and nothing is to repaint.
    EXPECT_FALSE(TimeLeftPrintOut(rr, 0, 0, 60, 100, text, kStart + 11 * kSecond));
    EXPECT_EQ(text, "10s");
    EXPECT_NEAR(rr.FdTimeLeftOld / kSecond, 11.0 * 100 / 60 - 11, 1e-6);
    // 2e-5 days after the last text: rebuilt.
    EXPECT_TRUE(TimeLeftPrintOut(rr, 0, 0, 80, 100, text, kStart + 12 * kSecond));
    EXPECT_EQ(text, "3s");
}

TEST(TimeLeftPrintOut, SizeAndPercentageAreAveraged)
{
    TZeitAbschRec rr;
    TimeLeftStart(rr, kStart);
    std::string text;
    // A quarter of the bytes (factor 4) but half of the steps (factor 2): factor 3.
    ASSERT_TRUE(TimeLeftPrintOut(rr, 250, 1000, 50, 100, text, kStart + 60 * kSecond));
    EXPECT_NEAR(rr.FdTimeLeftOld / kSecond, 120, 1e-6);
    EXPECT_EQ(text, "2m");
}

TEST(TimeLeftPrintOut, NoPercentageButSizesGivesNoAnswer)
{
    TZeitAbschRec rr;
    TimeLeftStart(rr, kStart);
    std::string text = "old";
    // Half of the bytes but a percentage of 0: nothing to base a factor on.
    EXPECT_FALSE(TimeLeftPrintOut(rr, 500, 1000, 0, 100, text, kStart + 60 * kSecond));
    EXPECT_EQ(text, "old");
    EXPECT_EQ(rr.FdTimeOld, 0);
}

} // namespace
} // namespace nimbora
