// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's handlers, without the window: each runs one operation of the controller as
// the window's event handler does, so that the GUI binds every control to one call here.
//
// A handler that the window lets catch shows an error as "TNimbora.<handler>: <message>"; the
// others (a version chosen, a location chosen, the deferred start) show the bare message, as an
// error that reaches the application does. A stopped run is no error: the status text says
// "Abgebrochen." and nothing else is shown. Each handler forgets a stop request at its end.
// The handlers marked "long" run long operations (see WorkflowController.h).
#include <string>

#include "workflow/WorkflowController.h"

namespace nimbora {

enum class THandlerResult { Done, Stopped, Failed };

class TNimboraHandlers {
public:
    TNimboraHandlers(TNimboraController& controller, IWorkflowView& view);

    // Window creation. False when the program must end at once (the message has been shown).
    bool FormCreate();
    // The message the window posts itself at creation, handled once the window is shown (long).
    THandlerResult DeferredStart();
    // Window destruction.
    THandlerResult FormDestroy();

    THandlerResult cbVersionChange(int iIndex); // long
    THandlerResult cbLocationsChange(int iIndex);
    THandlerResult lvUpdatesChange();
    THandlerResult AcAddLocationExecute(); // long
    // A new location at a point of the map (long).
    THandlerResult AcAddLocationAtExecute(const TCADVec2& lonLat);
    THandlerResult AcOptionsExecute(); // long
    THandlerResult AcRemoveLocationExecute();
    THandlerResult acVersConfigExecute(); // long
    // Downloads the updates and says whether all arrived, and which did not and why (long).
    THandlerResult AcUpdateExecute();
    THandlerResult AcExportPDFExecute(); // long
    THandlerResult AcExportXMLExecute(); // long
    // Imports dataset files from a folder the user picks and says which arrived (long).
    THandlerResult AcImportExecute();

    // "N Datei(en) der Version X importiert: ..." and what was left out.
    static std::string ImportMessage(const TImportResult& result);

    // "Die Dateien wurden erfolgreich heruntergeladen!", or a first line with the counts and the
    // first failure's cause, then after an empty line which files failed and why.
    static std::string DownloadMessage(const TDownloadResult& result);

private:
    template <typename TOperation>
    THandlerResult Run(const char* handler, bool bCatches, TOperation&& operation);

    TNimboraController& FController;
    IWorkflowView& FView;
};

} // namespace nimbora
