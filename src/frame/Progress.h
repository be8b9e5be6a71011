// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Progress of a long run (loading the tile workbook, searching a tile, reading the depths of an
// export, a download, an update run) and the user's request to stop it.
//
// A run reports (iCur, iTotal) through a TProgressFunc; the last report of a run has iCur equal
// to iTotal. The receiver stops the run by raising EStopped from the callback (or from a network
// wait's heartbeat). Every layer lets EStopped pass: code that must clean up does so by RAII, so a
// stopped run leaves no partial file and keeps the file it would have replaced.
#include <atomic>
#include <cstdint>
#include <functional>

namespace nimbora {

using TProgressFunc = std::function<void(std::int64_t iCur, std::int64_t iTotal)>;

// Raised to stop a run at the user's request. Not derived from std::exception on purpose: the
// places that turn errors into results, records or messages (catch (const std::exception&)) let
// it through to the code that started the run, which reports the run as stopped, not as failed.
class EStopped final {
public:
    static constexpr const char* kText = "Abgebrochen.";
};

// A stop request shared by the one who asks (a Cancel button, a signal handler, another thread)
// and the run that checks. Request is lock-free and may be called from a signal handler.
class TStopToken {
public:
    void Request() noexcept { FbRequested.store(true, std::memory_order_relaxed); }
    void Reset() noexcept { FbRequested.store(false, std::memory_order_relaxed); }
    bool Requested() const noexcept { return FbRequested.load(std::memory_order_relaxed); }
    void ThrowIfRequested() const
    {
        if (Requested())
            throw EStopped();
    }

private:
    std::atomic<bool> FbRequested{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the flag");
};

} // namespace nimbora
