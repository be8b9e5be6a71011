// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Independent tasks 0 .. count-1 run on a few threads, each task once, while the calling thread
// waits for them and reports; the threads are joined whatever way the caller leaves.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace nimbora {

class TParallelTasks {
public:
    // A task is told its number, the number of the thread that runs it (for what a thread keeps
    // from task to task) and a token that is stopped once another task has failed or the caller
    // has left; a long task checks it and ends early by throwing.
    using TTask = std::function<void(std::size_t index, std::size_t worker, std::stop_token abandoned)>;

    // Starts min(threads, count) threads (at least one when there are tasks), numbered from 0.
    TParallelTasks(std::size_t count, unsigned threads, TTask task);
    // Stops the tasks not yet begun, tells the running ones and joins.
    ~TParallelTasks();
    TParallelTasks(const TParallelTasks&) = delete;
    TParallelTasks& operator=(const TParallelTasks&) = delete;

    // Waits until more than `seen` tasks have ended, no thread runs any more or `timeout` has
    // passed (so that a caller who waits can report meanwhile); the count ended.
    std::size_t WaitBeyond(std::size_t seen, std::chrono::milliseconds timeout);
    // Whether a thread is still at work.
    bool Running();
    // Joins the threads and raises the first exception a task raised, if any.
    void Finish();

private:
    void Run(std::size_t worker, std::stop_token abandoned);

    const std::size_t FCount;
    const TTask FTask;
    std::stop_source FAbandon;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::size_t FNext = 0;
    std::size_t FDone = 0;
    std::size_t FRunning = 0;
    std::exception_ptr FError;
    // Last: joined first, while everything the threads use is still there.
    std::vector<std::jthread> FThreads;
};

} // namespace nimbora
