// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A dialog's step that waits on a server (a place search, a server test), run on a worker thread
// while the dialog's event loop keeps turning: the window paints, and Esc, the dialog's Cancel and
// closing the window stop the step within one heartbeat of the network wait (50 ms). The step
// must not touch widgets; it hands its result back through what it captures.
//
//   TDialogStep FSearch{*this, statusBar};
//   FSearch.Run("Suche läuft ... (Esc bricht ab)", [&](const TStopToken& stop) {
//       geo.SetProgress([&stop](std::int64_t, std::int64_t) { stop.ThrowIfRequested(); });
//       found = geo.Retrieve(text, WGS84, failure);
//   });  // raises EStopped when the user stopped it
#include <functional>
#include <string>

#include "frame/Progress.h"

class QStatusBar;

namespace nimbora {

class TVemo_Allgemein;

class TDialogStep {
public:
    // `status` (may be null) shows the step's text while it runs.
    TDialogStep(TVemo_Allgemein& dialog, QStatusBar* status);

    // Runs `work` on a worker thread and returns when it has ended; what it raises comes back
    // here. Esc stops the step while it runs. Not re-entrant: a call while a step runs raises.
    void Run(const std::string& sStatus, const std::function<void(const TStopToken&)>& work);
    bool Running() const { return FbRunning; }
    // Asks the running step to stop; nothing when none runs.
    void Stop() { FStop.Request(); }
    // For the dialog's close (its button or the window's): stops a running step and keeps that
    // the dialog is to close once it has ended (CloseRequested). False when no step runs: the
    // dialog closes at once.
    bool StopToClose();
    // The last step was stopped to close the dialog.
    bool CloseRequested() const { return FbCloseRequested; }

private:
    TVemo_Allgemein& FDialog;
    QStatusBar* FStatus;
    TStopToken FStop;
    bool FbRunning = false;
    bool FbCloseRequested = false;
};

} // namespace nimbora
