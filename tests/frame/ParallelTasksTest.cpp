// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/ParallelTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace nimbora {
namespace {

constexpr std::chrono::hours kLong{1};

TEST(ParallelTasks, EveryTaskRunsOnceWhateverTheThreads)
{
    for (const unsigned threads : {1u, 2u, 5u, 64u}) {
        SCOPED_TRACE(threads);
        std::vector<std::atomic<int>> runs(40);
        TParallelTasks tasks(runs.size(), threads, [&](std::size_t i, std::size_t, std::stop_token) { ++runs[i]; });
        std::size_t seen = 0;
        while (seen < runs.size()) {
            const std::size_t done = tasks.WaitBeyond(seen, kLong);
            ASSERT_GT(done, seen);
            seen = done;
        }
        tasks.Finish();
        for (const std::atomic<int>& n : runs)
            EXPECT_EQ(n, 1);
    }
    TParallelTasks none(0, 2, [](std::size_t, std::size_t, std::stop_token) { FAIL(); });
    EXPECT_EQ(none.WaitBeyond(0, kLong), 0u);
    none.Finish();
}

// A failing task's exception reaches the caller once the threads have ended; the tasks still
// running are told to give up and no further task starts.
TEST(ParallelTasks, AFailingTaskStopsTheOthersAndItsErrorReachesTheCaller)
{
    std::atomic<int> started{0};
    std::atomic<bool> toldToGiveUp{false};
    TParallelTasks tasks(100, 2, [&](std::size_t i, std::size_t, std::stop_token abandoned) {
        ++started;
        if (i == 0) {
            while (started < 2)
                std::this_thread::yield();
            throw std::runtime_error("task 0 failed");
        }
        while (!abandoned.stop_requested())
            std::this_thread::yield();
        toldToGiveUp = true;
    });
    while (tasks.WaitBeyond(0, kLong) < 2) {
    }
    try {
        tasks.Finish();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "task 0 failed");
    }
    EXPECT_TRUE(toldToGiveUp);
    EXPECT_EQ(started, 2);
}

// A caller that leaves early (its progress receiver raised) leaves no thread behind.
TEST(ParallelTasks, LeavingWithoutFinishTellsTheRunningTasksAndJoins)
{
    std::atomic<int> started{0};
    std::atomic<int> toldToGiveUp{0};
    {
        TParallelTasks tasks(3, 3, [&](std::size_t, std::size_t, std::stop_token abandoned) {
            ++started;
            while (!abandoned.stop_requested())
                std::this_thread::yield();
            ++toldToGiveUp;
        });
        while (started < 3)
            std::this_thread::yield();
    }
    EXPECT_EQ(toldToGiveUp, 3);
}

// A wait with a time-out returns while a task still runs, so that the caller can report.
TEST(ParallelTasks, AWaitEndsAtItsTimeOutWhileATaskRuns)
{
    std::atomic<bool> release{false};
    TParallelTasks tasks(1, 1, [&](std::size_t, std::size_t, std::stop_token) {
        while (!release)
            std::this_thread::yield();
    });
    EXPECT_EQ(tasks.WaitBeyond(0, std::chrono::milliseconds(20)), 0u);
    EXPECT_TRUE(tasks.Running());
    release = true;
    EXPECT_EQ(tasks.WaitBeyond(0, kLong), 1u);
    tasks.Finish();
    EXPECT_FALSE(tasks.Running());
}

} // namespace
} // namespace nimbora
