// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/ProgressDisplay.h"

#include "frame/TimeLeft.h"

namespace nimbora {

// A null `now` falls back to steady_clock, so tests can inject a clock and drive the interval
// without waiting.
TProgressDisplay::TProgressDisplay(IWorkflowView& view, IMessagePump* pump, const TStopToken& stop,
                                   std::chrono::milliseconds interval, TNow now)
    : FView(view)
    , FPump(pump)
    , FStop(stop)
    , FInterval(interval)
    , FNow(now ? std::move(now) : TNow([] { return TClock::now(); }))
{
}

bool TProgressDisplay::Due() const
{
    // A delivery is due once at least FInterval has passed since the last one recorded by
    // Delivered.
    return FNow() - FLastDelivery >= FInterval;
}

void TProgressDisplay::Delivered()
{
    // Pending window messages are handled on every delivery, so a Cancel click can set the stop
    // request that the next report raises.
    if (FPump != nullptr)
        FPump->ProcessMessages();
    FLastDelivery = FNow();
}

void TProgressDisplay::Report(std::int64_t iCur, std::int64_t iTotal, const std::string& text)
{
    // The stop is checked before any throttling, so even a report that is skipped below raises
    // EStopped.
    FStop.ThrowIfRequested();
    // iCur beyond iTotal also counts as the last report.
    const bool bLast = iCur >= iTotal;
    // The first report opens the run and is always shown. Later reports other than the last are
    // dropped until the interval has passed; e.g. with a 33 ms interval and a report every 1 ms,
    // about one in 33 reaches the view.
    if (!FbOpen) {
        BeginRun(iTotal);
    } else if (!bLast && !Due()) {
        return;
    }
    FView.ShowStatusText(text, false);
    FView.ProgressPosition(iCur);
    Repaint();
    // The run is closed before Delivered, so the window is enabled again when its pending messages
    // are processed.
    if (bLast)
        EndRun();
    Delivered();
}

void TProgressDisplay::Download(std::int64_t iReceived, std::int64_t iAnnounced)
{
    FStop.ThrowIfRequested();
    // Outside a download run (a check, a listing) the bytes are no progress to show; and a body
    // of unknown length moves no bar.
    if (!FbOpen || iAnnounced <= 0) {
        Heartbeat();
        return;
    }
    // The first byte report after StepCounter fixes the start time and byte count that the
    // remaining-time estimate measures from.
    if (!FbFileStarted) {
        FbFileStarted = true;
        FFileStart = FNow();
        FiFileStartBytes = iReceived;
    }
    // Example: 250 of 1000 bytes give 25. A body longer than announced stays at 100.
    const std::int64_t percent = iReceived >= iAnnounced ? 100 : iReceived * 100 / iAnnounced;
    // Percentages that change show at the pace of the reports; the first of the run and the
    // whole file always.
    const bool bFirst = FiLastDownloadPercent < 0;
    // An unchanged percentage is never redrawn. A rising one below 100 waits for the interval,
    // unless it is the run's first. Messages are still pumped when due.
    if (percent == FiLastDownloadPercent || (percent < 100 && !bFirst && !Due())) {
        if (Due())
            Delivered();
        return;
    }
    FiLastDownloadPercent = percent;
    FView.ProgressPosition(percent);
    if (!FsStep.empty()) {
        const double seconds = std::chrono::duration<double>(FNow() - FFileStart).count();
        const std::int64_t iGot = iReceived - FiFileStartBytes;
        std::string shown = FsStep;
        if (seconds >= 1 && iGot > 0 && iReceived < iAnnounced) {
            // Linear estimate: 2 MB received in 10 s with 8 MB still to come gives 40 s. It is
            // divided by 86400 because TimeLeftText takes days.
            const double left = seconds * static_cast<double>(iAnnounced - iReceived) / static_cast<double>(iGot);
            if (const std::string time = TimeLeftText(left / 86400); !time.empty())
                shown += ", noch: " + time;
        }
        // The step counter is only sent to the view when its text has changed.
        if (shown != FsStepShown) {
            FsStepShown = shown;
            FView.ShowStepCounter(shown);
        }
    }
    Delivered();
}

void TProgressDisplay::StepCounter(const std::string& text)
{
    FsStep = text;
    FsStepShown = text;
    // A new step means a new file, so its timing starts again at the next Download.
    FbFileStarted = false;
    FView.ShowStepCounter(text);
}

void TProgressDisplay::Heartbeat()
{
    FStop.ThrowIfRequested();
    if (Due())
        Delivered();
}

void TProgressDisplay::Status(const std::string& text)
{
    FView.ShowStatusText(text, false);
    Delivered();
}

void TProgressDisplay::Repaint()
{
    if (FPump != nullptr)
        FPump->RepaintWindow();
}

void TProgressDisplay::BeginRun(std::int64_t iMax)
{
    FView.ProgressStart(iMax);
    if (FPump != nullptr)
        FPump->EnableWindow(false);
    FbOpen = true;
    // Resetting the last percentage makes the run's first download percentage show regardless of
    // the interval.
    FiLastDownloadPercent = -1;
}

void TProgressDisplay::EndRun()
{
    // Closing twice does nothing, so an owner may call EndRun after a run that its last report
    // already closed.
    if (!FbOpen)
        return;
    FbOpen = false;
    if (FPump != nullptr)
        FPump->EnableWindow(true);
    FView.ProgressEnd();
}

} // namespace nimbora
