// SPDX-License-Identifier: GPL-3.0-or-later
// The pace and the bracketing of progress reports, on a clock the test moves.
#include <gtest/gtest.h>

#include "RecordingView.h"
#include "workflow/ProgressDisplay.h"

namespace nimbora::test {
namespace {

using namespace std::chrono_literals;

class ProgressDisplayTest : public ::testing::Test {
protected:
    TRecordingView view;
    TStopToken stop;
    TProgressDisplay::TClock::time_point now{};
    TProgressDisplay display{view, &view, stop, 33ms, [this] { return now; }};
};

TEST_F(ProgressDisplayTest, ALongRunReachesTheViewAboutThirtyTimesASecondFirstAndLastAlways)
{
    const std::int64_t total = 90000;
    for (std::int64_t i = 1; i <= total; ++i) {
        now += 100us; // 9 s in all
        display.Report(i, total, "Suche Kachel...");
        if (i == 1) {
            EXPECT_FALSE(view.bWindowEnabled);
        }
    }
    ASSERT_GE(view.progressPositions.size(), 2u);
    EXPECT_EQ(view.progressPositions.front(), 1);
    EXPECT_EQ(view.progressPositions.back(), total);
    EXPECT_LE(view.progressPositions.size(), 9 * 31u);
    EXPECT_GE(view.progressPositions.size(), 9 * 29u);
    EXPECT_EQ(view.processMessages.size(), view.progressPositions.size());
    EXPECT_EQ(view.progressStarts, 1);
    EXPECT_EQ(view.progressEnds, 1);
    EXPECT_TRUE(view.bWindowEnabled);
    EXPECT_FALSE(display.RunOpen());
}

TEST_F(ProgressDisplayTest, AStopRequestRaisesAtTheNextReportOrHeartbeat)
{
    display.Report(1, 10, "Exportiere Daten...");
    stop.Request();
    EXPECT_THROW(display.Report(2, 10, "Exportiere Daten..."), EStopped);
    EXPECT_THROW(display.Heartbeat(), EStopped);
    EXPECT_THROW(display.Download(10, 100), EStopped);
    // The run's owner ends it; the window comes back.
    EXPECT_TRUE(display.RunOpen());
    display.EndRun();
    EXPECT_TRUE(view.bWindowEnabled);
    EXPECT_EQ(view.progressEnds, 1);
}

TEST_F(ProgressDisplayTest, DownloadsShowPercentagesAndLeaveTheBarWithoutALength)
{
    display.BeginRun(100);
    now += 1s;
    display.Download(500, -1);
    display.Download(500, 0);
    EXPECT_TRUE(view.progressPositions.empty());
    EXPECT_EQ(view.processMessages.size(), 1u) << "the window still turns";
    display.Download(250, 1000);
    now += 1ms;
    display.Download(260, 1000); // too soon for another report
    display.Download(1000, 1000);
    EXPECT_EQ(view.progressPositions, (std::vector<std::int64_t>{25, 100}));
    display.EndRun();
    EXPECT_EQ(view.progressStarts, view.progressEnds);
}

TEST_F(ProgressDisplayTest, ADownloadShowsItsRemainingTimeBesideTheStepCounterOnceItCanBeEstimated)
{
    display.BeginRun(100);
    display.StepCounter("1/2");
    display.Download(0, 1000);
    now += 500ms;
    display.Download(100, 1000); // half a second says too little
    now += 1500ms;
    display.Download(200, 1000); // 200 bytes in 2 s: the other 800 take 8 s
    now += 2s;
    display.Download(500, 1000);
    now += 2s;
    display.Download(1000, 1000); // complete: the counter alone again
    display.StepCounter("2/2");
    display.Download(0, 5000);
    now += 3s;
    display.Download(1000, 5000); // the second file is estimated from its own start
    display.EndRun();

    std::vector<std::string> counters;
    for (const std::string& e : view.events)
        if (e.rfind("ShowStepCounter:", 0) == 0)
            counters.push_back(e.substr(16));
    EXPECT_EQ(counters,
              (std::vector<std::string>{"1/2", "1/2, noch: 8s", "1/2, noch: 4s", "1/2", "2/2", "2/2, noch: 12s"}));
}

} // namespace
} // namespace nimbora::test
