// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/MainWindowHandlers.h"

#include <exception>

#include "frame/NumberText.h"
#include "frame/Progress.h"
#include "frame/StringUtils.h"

namespace nimbora {

TNimboraHandlers::TNimboraHandlers(TNimboraController& controller, IWorkflowView& view)
    : FController(controller)
    , FView(view)
{
}

// Runs one controller operation and turns its outcome into a THandlerResult, so that no exception
// leaves a handler. EStopped is caught before std::exception, so a stop shows only the status text
// and is not counted as a failure.
template <typename TOperation>
THandlerResult TNimboraHandlers::Run(const char* handler, bool bCatches, TOperation&& operation)
{
    // This guard's destructor clears the stop request on every way out of Run: after Done, Stopped
    // or Failed, and also when an exception not derived from std::exception passes through. A stop
    // requested during one handler therefore never stops the next one.
    struct TForgetStop {
        TNimboraController& controller;
        ~TForgetStop() { controller.ClearStop(); }
    } const forget{FController};
    try {
        operation();
        return THandlerResult::Done;
    } catch (const EStopped&) {
        FView.ShowStatusText(EStopped::kText, false);
        return THandlerResult::Stopped;
    } catch (const std::exception& e) {
        // With bCatches the message carries the handler's name, e.g. "TNimbora.FormDestroy:
        // <what>". Without it only e.what() is shown.
        FView.Message(bCatches ? std::string("TNimbora.") + handler + ": " + e.what() : std::string(e.what()),
                      TMessageKind::Error);
        return THandlerResult::Failed;
    }
}

bool TNimboraHandlers::FormCreate()
{
    bool bStarted = false;
    // bStarted is captured by reference and stays false when StartUp throws. A failed start
    // therefore also counts as "end at once".
    const THandlerResult result = Run("FormCreate", true, [&] { bStarted = FController.StartUp(); });
    // Both must hold: Stopped or Failed returns false even if StartUp had already set bStarted.
    return result == THandlerResult::Done && bStarted;
}

THandlerResult TNimboraHandlers::DeferredStart()
{
    return Run("DeferredStart", false, [&] { FController.DeferredStart(); });
}

THandlerResult TNimboraHandlers::FormDestroy()
{
    return Run("FormDestroy", true, [&] { FController.ShutDown(); });
}

THandlerResult TNimboraHandlers::cbVersionChange(int iIndex)
{
    return Run("cbVersionChange", false, [&] { FController.VersionChange(iIndex); });
}

THandlerResult TNimboraHandlers::cbLocationsChange(int iIndex)
{
    return Run("cbLocationsChange", false, [&] { FController.SelectLocation(iIndex); });
}

THandlerResult TNimboraHandlers::lvUpdatesChange()
{
    return Run("lvUpdatesChange", true, [&] { FController.Refresh(); });
}

THandlerResult TNimboraHandlers::AcAddLocationExecute()
{
    return Run("AcAddLocationExecute", true, [&] { FController.AddLocation(); });
}

THandlerResult TNimboraHandlers::AcAddLocationAtExecute(const TCADVec2& lonLat)
{
    return Run("AcAddLocationAtExecute", true, [&] { FController.AddLocationAt(lonLat); });
}

THandlerResult TNimboraHandlers::AcOptionsExecute()
{
    return Run("AcOptionsExecute", true, [&] { FController.EditLocation(); });
}

THandlerResult TNimboraHandlers::AcRemoveLocationExecute()
{
    return Run("AcRemoveLocationExecute", true, [&] { FController.RemoveLocation(); });
}

THandlerResult TNimboraHandlers::acVersConfigExecute()
{
    return Run("acVersConfigExecute", true, [&] { FController.ConfigureVersions(); });
}

THandlerResult TNimboraHandlers::AcUpdateExecute()
{
    return Run("AcUpdateExecute", true, [&] {
        // The message is shown inside the operation, so an exception from DownloadUpdates skips it
        // and Run shows the error instead.
        const TDownloadResult result = FController.DownloadUpdates();
        // Any failed file turns the message into a warning. A full success is only information.
        FView.Message(DownloadMessage(result),
                      result.failed.empty() ? TMessageKind::Information : TMessageKind::Warning);
    });
}

THandlerResult TNimboraHandlers::AcExportPDFExecute()
{
    return Run("AcExportPDFExecute", true, [&] { FController.Export(TExportFormat::Pdf); });
}

THandlerResult TNimboraHandlers::AcExportXMLExecute()
{
    return Run("AcExportXMLExecute", true, [&] { FController.Export(TExportFormat::Xml); });
}

THandlerResult TNimboraHandlers::AcImportExecute()
{
    return Run("AcImportExecute", true, [&] {
        // A result with an empty sEdition shows no message at all. An exception is still reported
        // by Run.
        const TImportResult result = FController.ImportDatasets();
        if (!result.sEdition.empty())
            FView.Message(ImportMessage(result), TMessageKind::Information);
    });
}

namespace {

// The names one per line; a long list (a folder full of other files) ends after 20 names.
std::string NameLines(const std::vector<std::string>& names)
{
    // Each name is preceded by "\r\n", so the text starts on a new line after the caller's colon.
    // An empty list gives an empty string.
    constexpr std::size_t kShown = 20;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
        text += "\r\n" + names[i];
    // Example: 23 names give 20 lines plus "... und 3 weitere".
    if (names.size() > kShown)
        text += "\r\n... und " + IntToStr(names.size() - kShown) + " weitere";
    return text;
}

} // namespace

std::string TNimboraHandlers::ImportMessage(const TImportResult& result)
{
    // The count is the number of imported names, and the list below it is capped by NameLines.
    std::string text = IntToStr(result.imported.size()) + " Datei(en) der Version " + result.sEdition +
                       " wurden importiert:" + NameLines(result.imported);
    // The skipped section, with its empty line before it, appears only when something was skipped.
    if (!result.skipped.empty())
        text += "\r\n\r\nÜbersprungen (keine Dateien dieser Version):" + NameLines(result.skipped);
    return text;
}

std::string TNimboraHandlers::DownloadMessage(const TDownloadResult& result)
{
    if (result.failed.empty())
        return "Die Dateien wurden erfolgreich heruntergeladen!";
    // total counts both lists, e.g. 3 arrived and 2 failed give "3 von 5".
    const std::size_t total = result.arrived.size() + result.failed.size();
    // The first line says it all: a window shows the list behind it only on request.
    const TDownloadFailure& first = result.failed.front();
    std::string text = IntToStr(result.arrived.size()) + " von " + IntToStr(total) +
                       " Dateien wurden heruntergeladen. Nicht heruntergeladen: " + IntToStr(result.failed.size()) +
                       ", die erste wegen: " + first.sReason + "\r\n\r\nNicht heruntergeladen:";
    // Every failure is listed, including the first one already named in the opening line. This
    // list is not capped like NameLines.
    for (const TDownloadFailure& failure : result.failed)
        text += "\r\n" + failure.sFileName + ": " + failure.sReason;
    return text;
}

} // namespace nimbora
