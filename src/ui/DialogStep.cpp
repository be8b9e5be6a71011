// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogStep.h"

#include <QEventLoop>
#include <QStatusBar>
#include <QThread>
#include <exception>
#include <memory>

#include "BaseWindow.h"
#include "frame/Errors.h"

namespace nimbora {

TDialogStep::TDialogStep(TVemo_Allgemein& dialog, QStatusBar* status)
    : FDialog(dialog)
    , FStatus(status)
{
}

void TDialogStep::Run(const std::string& sStatus, const std::function<void(const TStopToken&)>& work)
{
    if (FbRunning)
        throw Exception("Es läuft bereits ein Vorgang.");
    FStop.Reset();
    FbCloseRequested = false;
    FbRunning = true;
    if (FStatus != nullptr)
        FStatus->showMessage(QString::fromStdString(sStatus));
    FDialog.SetESCusrBreak([this] { Stop(); });

    std::exception_ptr error;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(FStop);
        } catch (...) {
            error = std::current_exception();
        }
    }));
    // The loop lives on this thread, so the worker's end arrives as a queued event even when
    // the worker finishes before the loop starts turning.
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();

    FDialog.SetESCusrBreak({});
    FbRunning = false;
    if (FStatus != nullptr)
        FStatus->clearMessage();
    if (error)
        std::rethrow_exception(error);
}

bool TDialogStep::StopToClose()
{
    if (!FbRunning)
        return false;
    FbCloseRequested = true;
    Stop();
    return true;
}

} // namespace nimbora
