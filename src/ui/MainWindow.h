// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TNimbora, the program's main window: the version note, the location list with its commands,
// the list of available updates, the version list with the log below it and the status bar with
// the progress display. The logic behind it is the workflow controller (workflow/); the window
// binds each control to one of the controller's handlers (workflow/MainWindowHandlers.h) and
// plays its view (MainWindowView.h).
//
// Long operations (the deferred start, a version change, the version configuration, the
// download of the updates, the exports) run on a worker thread, one at a time. Meanwhile the
// window's panel, menu and actions are disabled; the status bar shows a Cancel button, which,
// like Esc, asks the run to stop. Closing the window during a run stops the run and closes the
// window once it has ended. Short operations run on the GUI thread, only while no run is under
// way.
#include <QPointer>
#include <functional>
#include <memory>

#include "BaseWindow.h"
#include "DialogEntryPoints.h"
#include "MainWindowControls.h"
#include "workflow/MainWindowHandlers.h"
#include "workflow/WorkflowController.h"

class QThread;

namespace nimbora {

class TNimboraView;
class TMapWindow;
class TResultsWindow;

class TNimbora final : public TVemo_Allgemein {
    Q_OBJECT

public:
    // Sets up the value store ("Nimbora") and runs the controller's start-up; see Started.
    explicit TNimbora(TWorkflowOptions options = {}, TNimboraDialogs dialogs = {});
    ~TNimbora() override;

    // False when the program must end at once (no ini file and no template, the data folder in
    // use by another instance): the message has been shown, the window is not to be shown.
    bool Started() const { return FbStarted; }

    const TNimboraControls& Controls() const { return FControls; }
    TNimboraController& Controller() { return *FController; }
    const TNimboraDialogs& Dialogs() const { return FDialogs; }
    // A long operation is under way.
    bool Busy() const { return FWorker != nullptr; }

    void SetActionStates(const TActionStates& states);

    // Runs `handler` on the worker thread as the window's own long operations run (the window
    // disabled meanwhile, the status bar's Cancel and Esc asking it to stop); false, and nothing
    // runs, while another is under way.
    bool RunLong(std::function<void()> handler);
    // The results window ("Werte anzeigen"), opened or brought to the front.
    void ShowResults();
    // The map window ("Karte"), opened or brought to the front.
    void ShowMap();
    // The results window with the values of tile `iTile` instead of the location's, until the
    // location or the edition changes; nothing while a run is under way.
    void ShowTileValues(std::int32_t iTile);
    // The location dialog for a new location at `lonLat` (longitude X, latitude Y), as a long run.
    void AddLocationAt(const TCADVec2& lonLat);

signals:
    // A long operation has ended (after the window was enabled again).
    void RunFinished();
    // An operation has ended that may have changed the location, the edition or its files.
    void StateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectControls();
    // Runs a handler on the GUI thread, unless a run is under way.
    void RunShort(const std::function<void()>& handler);
    void RunEnded();
    // Enables the panel, the menu and the actions by the controller's wishes and the run state.
    void ApplyInputState();
    void WaitForRun();

    void AcInfoExecute();
    // Places a window of the program's beside this one.
    void PlaceBeside(QWidget& window) const;

    TNimboraDialogs FDialogs;
    TNimboraControls FControls;
    std::unique_ptr<TNimboraView> FView;
    std::unique_ptr<TNimboraController> FController;
    std::unique_ptr<TNimboraHandlers> FHandlers;
    QThread* FWorker = nullptr;
    QPointer<TResultsWindow> FResults;
    QPointer<TMapWindow> FMap;
    QPointer<QWidget> FFocusBeforeRun;
    // Until the first refresh every action but AcUpdate is enabled.
    TActionStates FActionStates{true, true, true, true, false};
    bool FbStarted = false;
    bool FbDeferredStartPosted = false;
    bool FbCloseAfterRun = false;
};

} // namespace nimbora
