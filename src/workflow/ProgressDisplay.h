// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the controller shows its long runs in the window: the progress bar and the status text,
// the window disabled from the first report of a run to its last, the window's pending messages
// processed, and the user's stop request checked on every report and every heartbeat of a
// network wait (raising EStopped).
//
// Reports reach the view at most once per interval (about 30 a second: a search over 90,000
// tiles must not be slowed down by painting); the first and the last report of a run always
// arrive.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "frame/Progress.h"
#include "workflow/MessagePump.h"
#include "workflow/WorkflowView.h"

namespace nimbora {

class TProgressDisplay {
public:
    using TClock = std::chrono::steady_clock;
    using TNow = std::function<TClock::time_point()>;

    // `pump` (may be null) keeps a window turning from inside the run.
    TProgressDisplay(IWorkflowView& view, IMessagePump* pump, const TStopToken& stop,
                     std::chrono::milliseconds interval, TNow now);

    // One report of a run (the controller's ShowProgress): the first opens the run (the bar
    // starts with the maximum iTotal, the window is disabled), the one with iCur = iTotal closes
    // it (the window is enabled, the bar ends).
    void Report(std::int64_t iCur, std::int64_t iTotal, const std::string& text);
    // A request's bytes (the controller's ShowDownloadProgress): the bar of the open run shows
    // the percentage of the announced length; without a usable length, or outside a run (a
    // check that waits), it is a heartbeat.
    void Download(std::int64_t iReceived, std::int64_t iAnnounced);
    // A wait without progress (a request, a check of the servers): the stop request is checked
    // and, when due, the window's pending messages processed.
    void Heartbeat();
    // A status text that shows at once (before a step that reports nothing for a while).
    void Status(const std::string& text);
    // Paints the window now (before a step that reports nothing for a while).
    void Repaint();
    // The step counter of a run over several files ("2/5"), shown at once. Once a file's
    // download has run a second, its remaining time follows ("2/5, noch: 1m 30s"), estimated
    // from the bytes received since its first report.
    void StepCounter(const std::string& text);

    // A run whose bar its owner starts and ends itself (the download run).
    void BeginRun(std::int64_t iMax);
    // Ends the open run, if any: the window is enabled and the bar ends. For a run that fails or
    // is stopped before its last report.
    void EndRun();
    bool RunOpen() const { return FbOpen; }

private:
    bool Due() const;
    void Delivered();

    IWorkflowView& FView;
    IMessagePump* FPump;
    const TStopToken& FStop;
    std::chrono::milliseconds FInterval;
    TNow FNow;
    bool FbOpen = false;
    TClock::time_point FLastDelivery{};
    std::int64_t FiLastDownloadPercent = -1;
    std::string FsStep;
    std::string FsStepShown;
    bool FbFileStarted = false;
    TClock::time_point FFileStart{};
    std::int64_t FiFileStartBytes = 0;
};

} // namespace nimbora
