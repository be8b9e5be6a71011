// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include "CrashNotice.h"
#include "DpiScaling.h"
#include "ErrorDisplay.h"
#include "MainWindowView.h"
#include "MapWindow.h"
#include "ProgramIcon.h"
#include "ResultsWindow.h"
#include "StatusBarProgress.h"
#include "frame/ValueStore.h"

namespace nimbora {

// The construction order matters. The view is built on the controls, the controller on the view,
// and the handlers on both. Each one holds on to the one before, so the destructor drops them in
// the reverse order.
TNimbora::TNimbora(TWorkflowOptions options, TNimboraDialogs dialogs)
    : TVemo_Allgemein(nullptr, TWindowRole::Main)
    , FDialogs(std::move(dialogs))
{
    // The store first: the controller's start-up reads the window's values, and the base window
    // reads colours and geometry from it when the window is shown.
    InitSelfReg("Nimbora", "");
    setWindowIcon(ProgramIcon());
    FControls = BuildNimboraControls(*this);
    // Both minimum sides are DPI-scaled. The window starts at exactly that minimum size.
    setMinimumSize(ScaleDpi(kMinWindowWidth, this), ScaleDpi(kMinWindowHeight, this));
    resize(minimumSize());

    FView = std::make_unique<TNimboraView>(*this, FControls);
    FController = std::make_unique<TNimboraController>(*FView, std::move(options));
    FHandlers = std::make_unique<TNimboraHandlers>(*FController, *FView);
    // The store was read before the window could show anything.
    if (const TSelfReg* store = SelfReg(); store != nullptr && !store->LoadProblem().empty())
        FController->AddNotice(store->LoadProblem());
    // ConnectControls dereferences FHandlers, so it can only run once the handlers exist.
    ConnectControls();
    // With FbStarted false, showEvent never posts the deferred start.
    FbStarted = FHandlers->FormCreate();
}

TNimbora::~TNimbora()
{
    // Waiting first means no worker thread is still inside the handlers, controller or view when
    // they are torn down below.
    WaitForRun();
    // FormDestroy runs while the controller and view still exist, before the resets tear them
    // down.
    FHandlers->FormDestroy();
    FHandlers.reset();
    FController.reset();
    FView.reset();
    FormDestroy();
    DoneSelfReg();
}

void TNimbora::ConnectControls()
{
    const TNimboraActions& a = FControls.actions;
    TNimboraHandlers& h = *FHandlers;
    // The handler is captured by reference; it is the object owned by FHandlers, which lives as
    // long as the window. RunLong's result is dropped, so a trigger during a run does nothing.
    connect(a.AcExportPDF, &QAction::triggered, this, [this, &h] { RunLong([&h] { h.AcExportPDFExecute(); }); });
    connect(a.AcExportXML, &QAction::triggered, this, [this, &h] { RunLong([&h] { h.AcExportXMLExecute(); }); });
    connect(a.AcUpdate, &QAction::triggered, this, [this, &h] { RunLong([&h] { h.AcUpdateExecute(); }); });
    connect(a.acVersConfig, &QAction::triggered, this, [this, &h] { RunLong([&h] { h.acVersConfigExecute(); }); });
    connect(a.AcAddLocation, &QAction::triggered, this, [this, &h] { RunLong([&h] { h.AcAddLocationExecute(); }); });
    connect(a.AcOptions, &QAction::triggered, this, [this, &h] { RunLong([&h] { h.AcOptionsExecute(); }); });
    connect(a.AcImport, &QAction::triggered, this, [this, &h] { RunLong([&h] { h.AcImportExecute(); }); });
    // Removing a location, like the other short actions, runs on the GUI thread and emits
    // StateChanged afterwards.
    connect(a.AcRemoveLocation, &QAction::triggered, this,
            [this, &h] { RunShort([&h] { h.AcRemoveLocationExecute(); }); });
    connect(a.AcInfo, &QAction::triggered, this, [this] { RunShort([this] { AcInfoExecute(); }); });
    // Closing goes through closeEvent, which defers the close while a run is under way.
    connect(a.AcClose, &QAction::triggered, this, &QWidget::close);
    connect(a.AcShowValues, &QAction::triggered, this, [this] { RunShort([this] { ShowResults(); }); });
    connect(a.AcShowMap, &QAction::triggered, this, [this] { RunShort([this] { ShowMap(); }); });

    // The user's choices only: the view sets the lists with their signals blocked.
    connect(FControls.cbVersion, &QComboBox::activated, this,
            [this, &h](int index) { RunLong([&h, index] { h.cbVersionChange(index); }); });
    // The index is captured by value because the handler runs after the signal's arguments are
    // gone.
    connect(FControls.cbLocations, &QComboBox::activated, this,
            [this, &h](int index) { RunShort([&h, index] { h.cbLocationsChange(index); }); });
    connect(FControls.lvUpdates, &QTableWidget::itemSelectionChanged, this,
            [this, &h] { RunShort([&h] { h.lvUpdatesChange(); }); });

    // Cancel only asks for a stop. The run ends by itself, and RunEnded tidies up.
    connect(FControls.sbUpdate, &TVemoStatusBar::CancelRequested, this, [this] { FController->RequestStop(); });
}

void TNimbora::showEvent(QShowEvent* event)
{
    TVemo_Allgemein::showEvent(event);
    // The flag limits the deferred start to one posting per window, even when the window is shown
    // again.
    if (FbDeferredStartPosted || !FbStarted)
        return;
    FbDeferredStartPosted = true;
    // Once the window is on the screen: a crash of the last run is told, then the deferred start.
    QTimer::singleShot(0, this, [this] {
        ShowCrashReportNotice(this, FController->WriteDir());
        // The deferred start is a long run. If another run were busy, RunLong would refuse it and
        // it would not run.
        RunLong([this] { FHandlers->DeferredStart(); });
    });
}

void TNimbora::closeEvent(QCloseEvent* event)
{
    if (Busy()) {
        // The run ends first; RunEnded closes the window then.
        FbCloseAfterRun = true;
        FController->RequestStop();
        event->ignore();
        return;
    }
    TVemo_Allgemein::closeEvent(event);
}

bool TNimbora::RunLong(std::function<void()> handler)
{
    if (Busy())
        return false;
    // The focused widget is kept so that RunEnded can hand focus back after the controls were
    // re-enabled.
    FFocusBeforeRun = QApplication::focusWidget();
    FWorker = QThread::create(std::move(handler));
    // The QThread object belongs to the GUI thread, so finished arrives queued and RunEnded runs
    // on the GUI thread.
    connect(FWorker, &QThread::finished, this, &TNimbora::RunEnded);
    SetESCusrBreak([this] { FController->RequestStop(); });
    FControls.sbUpdate->SetCancelVisible(true);
    // FWorker is already set here, so Busy is true and everything is disabled before the handler
    // starts.
    ApplyInputState();
    FWorker->start();
    return true;
}

void TNimbora::RunShort(const std::function<void()>& handler)
{
    if (Busy())
        return;
    // Unlike RunLong, this runs synchronously, so StateChanged follows right after the handler
    // returns.
    handler();
    emit StateChanged();
}

void TNimbora::PlaceBeside(QWidget& window) const
{
    // Beside the main window, where the screen has room; a stored place takes precedence when
    // the window is shown.
    const QRect main = frameGeometry();
    const QRect area = screen()->availableGeometry();
    const int gap = ScaleDpi(8, this);
    // The height is capped to the screen's free height less a scaled 40. For example, with a
    // 1040-pixel area at 100%, a 1200-pixel window becomes 1000.
    window.resize(window.width(), std::min(window.height(), area.height() - ScaleDpi(40, this)));
    const int width = window.frameGeometry().width();
    // The window goes to the right if it fits, otherwise to the left, clamped to the screen. For
    // example, with main.right 900, gap 8 and width 400 on an area ending at 1920, 1308 fits, so
    // left is 908.
    const int left = main.right() + gap + width <= area.right() ? main.right() + gap
                                                                : std::max(area.left(), main.left() - gap - width);
    // The window's top follows the main window's top. It is raised so the window's bottom stays on
    // screen, but never above the area's top.
    window.move(left, std::max(area.top(), std::min(main.top(), area.bottom() - window.frameGeometry().height())));
}

void TNimbora::ShowResults()
{
    // QPointer turns null once the window is destroyed, so a deleted window is made and placed
    // again. An existing one keeps its place.
    if (FResults == nullptr) {
        FResults = new TResultsWindow(*this);
        PlaceBeside(*FResults);
    }
    FResults->show();
    FResults->raise();
    FResults->activateWindow();
}

void TNimbora::ShowMap()
{
    if (FMap == nullptr) {
        FMap = new TMapWindow(*this);
        PlaceBeside(*FMap);
    }
    FMap->show();
    FMap->raise();
    FMap->activateWindow();
}

void TNimbora::ShowTileValues(std::int32_t iTile)
{
    if (Busy())
        return;
    // ShowResults guarantees FResults exists before ShowTile is called on it.
    ShowResults();
    FResults->ShowTile(iTile);
}

void TNimbora::AddLocationAt(const TCADVec2& lonLat)
{
    // lonLat is copied into the closure because the worker runs after this call returns.
    RunLong([this, lonLat] { FHandlers->AcAddLocationAtExecute(lonLat); });
}

void TNimbora::RunEnded()
{
    // finished is emitted while the thread is still winding down. Waiting ensures it has stopped
    // before it is deleted.
    FWorker->wait();
    delete FWorker;
    FWorker = nullptr;
    // With the run over, Esc no longer requests a stop.
    SetESCusrBreak({});
    FControls.sbUpdate->SetCancelVisible(false);
    ApplyInputState();
    // The QPointer is null if the widget was deleted during the run. A widget that is still
    // disabled is skipped.
    if (FFocusBeforeRun != nullptr && FFocusBeforeRun->isEnabled())
        FFocusBeforeRun->setFocus(Qt::OtherFocusReason);
    // WaitForRun's nested loop quits on this signal.
    emit RunFinished();
    if (FbCloseAfterRun) {
        // Busy is false now, so closeEvent lets the close through. StateChanged is not emitted in
        // this case.
        close();
        return;
    }
    emit StateChanged();
}

void TNimbora::WaitForRun()
{
    if (!Busy())
        return;
    // Clearing the flag stops RunEnded from calling close while the window is being destroyed.
    FbCloseAfterRun = false;
    FController->RequestStop();
    // The run's calls into the window are served until it has ended.
    QEventLoop loop;
    connect(this, &TNimbora::RunFinished, &loop, &QEventLoop::quit);
    // The loop only runs while a run is still under way, so it never waits for a RunFinished that
    // has already gone.
    if (Busy())
        loop.exec();
}

void TNimbora::SetActionStates(const TActionStates& states)
{
    // The wishes are stored so that the ApplyInputState in RunEnded restores them after a run.
    FActionStates = states;
    ApplyInputState();
}

void TNimbora::ApplyInputState()
{
    const bool enabled = !Busy();
    Panel()->setEnabled(enabled);
    FControls.menu->setEnabled(enabled);
    const TNimboraActions& a = FControls.actions;
    // These five follow the controller's wishes and are always off during a run. For example, with
    // bUpdate false, AcUpdate stays disabled after a run.
    a.AcExportPDF->setEnabled(enabled && FActionStates.bExportPDF);
    a.AcExportXML->setEnabled(enabled && FActionStates.bExportXML);
    a.AcRemoveLocation->setEnabled(enabled && FActionStates.bRemoveLocation);
    a.AcOptions->setEnabled(enabled && FActionStates.bOptions);
    a.AcUpdate->setEnabled(enabled && FActionStates.bUpdate);
    // These seven depend only on the run state.
    for (QAction* always :
         {a.AcAddLocation, a.AcClose, a.AcInfo, a.acVersConfig, a.AcImport, a.AcShowValues, a.AcShowMap})
        always->setEnabled(enabled);
}

void TNimbora::AcInfoExecute()
{
    GuardedCall("TNimbora.AcInfoExecute", [this] { FDialogs.info(this, FController->InfoCaption()); });
}

} // namespace nimbora
