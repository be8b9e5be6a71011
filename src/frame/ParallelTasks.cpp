// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParallelTasks.h"

#include <algorithm>

namespace nimbora {

TParallelTasks::TParallelTasks(std::size_t count, unsigned threads, TTask task)
    : FCount(count)
    , FTask(std::move(task))
{
    // With no tasks no thread starts; otherwise the thread count is kept between 1 and count, so
    // threads 8 with count 3 gives 3 threads, and threads 0 with count 5 gives 1.
    const std::size_t n = count == 0 ? 0 : std::clamp<std::size_t>(threads, 1, count);
    FThreads.reserve(n);
    try {
        for (std::size_t i = 0; i < n; ++i) {
            {
                // The thread is counted before it exists, so its own decrement in Run can never
                // come first and drive FRunning through zero while later threads are still being
                // started.
                const std::lock_guard lock(FMutex);
                ++FRunning;
            }
            try {
                FThreads.emplace_back([this, i] { Run(i, FAbandon.get_token()); });
            } catch (...) {
                // The thread did not start, so the count taken for it is given back before the
                // error goes on.
                const std::lock_guard lock(FMutex);
                --FRunning;
                throw;
            }
        }
    } catch (...) {
        // Tasks watch FAbandon's token, not the one each jthread stops, so the stop request must
        // come before clear() joins the threads already started.
        FAbandon.request_stop();
        FThreads.clear();
        throw;
    }
}

TParallelTasks::~TParallelTasks()
{
    // The stop request comes first for the same reason: the joins in clear() would otherwise wait
    // for every remaining task.
    FAbandon.request_stop();
    FThreads.clear();
}

void TParallelTasks::Run(std::size_t worker, std::stop_token abandoned)
{
    for (;;) {
        std::size_t index = 0;
        {
            const std::lock_guard lock(FMutex);
            // Indices are handed out under the lock, so each index goes to exactly one thread and
            // none is left out; once a stop is requested, no further task begins.
            if (abandoned.stop_requested() || FNext == FCount)
                break;
            index = FNext++;
        }
        try {
            // The task runs outside the lock, so the other threads can take indices meanwhile.
            FTask(index, worker, abandoned);
        } catch (...) {
            const std::lock_guard lock(FMutex);
            // Only the first exception is kept, and the stop keeps the remaining tasks from
            // starting.
            if (!FError)
                FError = std::current_exception();
            FAbandon.request_stop();
        }
        {
            const std::lock_guard lock(FMutex);
            // A failed task counts as ended too, so FDone reaches count only when every task has
            // run.
            ++FDone;
        }
        FChanged.notify_all();
    }
    {
        const std::lock_guard lock(FMutex);
        // The notify that follows wakes a WaitBeyond caller whose predicate now holds because no
        // thread runs any more.
        --FRunning;
    }
    FChanged.notify_all();
}

std::size_t TParallelTasks::WaitBeyond(std::size_t seen, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(FMutex);
    // On timeout the count is returned as it stands, possibly still equal to seen.
    FChanged.wait_for(lock, timeout, [&] { return FDone > seen || FRunning == 0; });
    return FDone;
}

bool TParallelTasks::Running()
{
    const std::lock_guard lock(FMutex);
    return FRunning > 0;
}

void TParallelTasks::Finish()
{
    // Clearing joins every thread first, so FError is final when it is read; it is never reset, so
    // a second call raises it again.
    FThreads.clear();
    const std::lock_guard lock(FMutex);
    if (FError)
        std::rethrow_exception(FError);
}

} // namespace nimbora
