// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The logic behind the main window, without the window: start-up and shutdown, the choice of the
// dataset edition, the location list, the check for newer dataset files, the log, which actions
// are enabled, and the long runs (downloading the updates, exporting a location). It talks to the
// window only through IWorkflowView. nimbora-cli uses the same controller with a view of its own.
//
// Every operation is synchronous and runs to its end on the calling thread. Operations marked
// "long" may wait for the network or read large files; a GUI runs them on a worker thread while
// its window is disabled (see WorkflowView.h), or on its own thread, keeping the window painted
// through the view's ProcessMessages. A long operation ends early, raising EStopped, when
// RequestStop is called meanwhile; it then leaves no partial file and keeps the file it would
// have replaced, and the progress bar and the window are restored. Errors are raised to the
// caller (MainWindowHandlers.h shows them as the window does).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "export/ExportDriver.h"
#include "frame/Progress.h"
#include "geo/TileGrid.h"
#include "net/HttpClient.h"
#include "rain/DatasetReader.h"
#include "rain/EditionDepths.h"
#include "update/Updater.h"
#include "workflow/DataFolderLock.h"
#include "workflow/MessagePump.h"
#include "workflow/ProgressDisplay.h"
#include "workflow/UserInterface.h"
#include "workflow/WorkflowView.h"

namespace nimbora {

struct TWorkflowOptions {
    // The data folder; empty: the program's own (see ChooseDataDir).
    std::string sDataDir;
    // An ini file to read and write instead of the one in the data folder (nimbora-cli --ini).
    std::string sIniFile;
    // Time-outs and the heartbeat of the requests to the dataset server.
    THttpOptions http;
    // The least time between two progress reports to the view.
    std::chrono::milliseconds progressInterval{33};
    // The clock of the progress pacing; empty: the steady clock.
    TProgressDisplay::TNow clock;
    // A stop request shared with the one who asks (nimbora-cli's signal handler); null: the
    // controller's own, set by RequestStop.
    TStopToken* stop = nullptr;
    // The window's message pump for a front end that turns its window from inside the long
    // operations; null: none (the window runs them on a worker thread, or there is no window).
    IMessagePump* pump = nullptr;
};

enum class TExportFormat { Pdf, Xml };

// What a front-end settled on for one export before anything is written.
struct TExportRequest {
    TExportFormat format = TExportFormat::Pdf;
    // The file to write, with its extension.
    std::string sTarget;
    // Whether a file that exists at sTarget may be replaced.
    bool bOverwrite = false;
    // A PDF with the ranges of the uncertainty columns on a page of its own.
    bool bUncertainty = false;
};

// A file of a download run that did not arrive, and why.
struct TDownloadFailure {
    std::string sFileName;
    std::string sReason;
};

// What a download run brought.
struct TDownloadResult {
    std::vector<TKFile> arrived;
    std::vector<TDownloadFailure> failed;
};

// What an import brought: the files copied into the data folder and registered, and the files of
// the folder that are no files of the edition and were left alone.
struct TImportResult {
    std::string sEdition;
    std::vector<std::string> imported;
    std::vector<std::string> skipped;
    // Whether the registrations reached the ini (the view has been told why not).
    bool bSaved = false;
};

class TNimboraController {
public:
    // The view must outlive the controller; it is the process's user interface meanwhile.
    explicit TNimboraController(IWorkflowView& view, TWorkflowOptions options = {});
    ~TNimboraController();
    TNimboraController(const TNimboraController&) = delete;
    TNimboraController& operator=(const TNimboraController&) = delete;

    // ---- the program's life ----------------------------------------------------------------------
    // Start-up: chooses the data folder and the ini file, locks the data folder, loads the edition
    // catalogue and the store. False, after a message, when the program must end at once: no ini
    // file and no template, or another instance holds the data folder.
    bool StartUp();
    // Deferred start, once the window is shown (long): asks for a first location when there is
    // none (with the place search unless the internet functions are off), lists the editions
    // and selects the stored one (Version change). The status bar says which servers it waits
    // for; a stop while it waits skips the servers, not the start: the editions with files in
    // the data folder are listed, the update check is left out (the log says so) and the
    // window is filled as after any start.
    void DeferredStart();
    // Shutdown: keeps the stored settings, saves the catalogue and the store.
    void ShutDown();

    // ---- what a command-line tool needs instead ------------------------------------------------
    // Start-up without the window: the data folder, the ini, the catalogue and the store as the
    // program would find them; raises when there is no ini file. A writer (bWrite) also takes the
    // data folder's lock for the controller's life, raising EDataFolderInUse when another
    // instance holds it (a read-only folder, where nothing can be written anyway, has no lock),
    // and a first run's template is copied into the data folder as StartUp does. Readers change
    // nothing on disk.
    void Open(bool bWrite);
    // Whether the catalogue holds the edition `name`.
    static bool VersionExists(const std::string& name);
    // Switches the store to an edition of the catalogue, as choosing it in the version list does,
    // without asking the server; the edition's files are read from the ini that was read. Meant
    // right after Open: unlike VersionChange it does not save the store first.
    void SwitchToVersion(const std::string& name);
    // The edition the store is on.
    std::string CurrentVersionName() const;
    // Saves the catalogue and the store into the ini file; false (after one message that names
    // the file and the cause) when they could not be saved.
    bool Save();
    // Import (long): dataset files obtained another way (a copy from a colleague, a download by
    // hand) are copied from the folder `sDir` into the data folder and registered as if they had
    // been downloaded, then the store is saved. Only the store's edition's files count, by their
    // exact names (TEditionFileNames); the others are skipped. Each copy takes the place of the
    // old file only when complete, and keeps its source's time, which the store records as the
    // file's version. `onImported` hears of each file registered. Raises when `sDir` is no
    // folder, holds no file of the edition or a copy fails; a stop between two files saves what
    // was registered so far, then raises EStopped.
    TImportResult ImportFiles(const std::string& sDir, const std::function<void(const std::string&)>& onImported = {});

    // ---- the window's operations -----------------------------------------------------------------
    // Version change (long): the user chose the entry `iIndex` of the version list (-1: none).
    void VersionChange(int iIndex);
    // Select location: the user chose the entry `iIndex` of the location list.
    void SelectLocation(int iIndex);
    // Remove location: asks, then removes the current location on Yes.
    void RemoveLocation();
    // Add location (long): asks the view for a new location; it becomes the current one. A
    // location given by a position that lies in no tile of the edition is told at once (the
    // workbook is loaded for that).
    void AddLocation();
    // Add location (long) as AddLocation, the dialog filled with the point `lonLat` (longitude X,
    // latitude Y), as the map's "Neuer Ort hier" asks.
    void AddLocationAt(const TCADVec2& lonLat);
    // Edit location (long): asks the view to edit the current location; told as by AddLocation.
    void EditLocation();
    // The version configuration command (long): the view's dialog, then the version list anew.
    void ConfigureVersions();
    // The window's import (long): asks the view for the folder and the edition (the one
    // selected in the version list; the user's choice when none is listed), imports the
    // folder's files of that edition as ImportFiles does, then lists the editions anew and
    // selects the imported one. An empty result (no edition) when the user cancelled.
    TImportResult ImportDatasets();
    // Download updates (long): fetches the files of the update list into the data folder and
    // registers each that arrived. The update list keeps the files that did not arrive.
    TDownloadResult DownloadUpdates();
    // Export (long), the window's: reads the current location's depths, then asks the view for
    // the target file (SaveFileName, the overwrite question), writes it and tells the result:
    // what the export went without (ShowExportWarnings), the PDF and the parameter check's
    // differences shown (OpenFile), "Der Export der Daten wurde beendet!". Without a location it
    // returns at once; a cancelled dialog says "Der Export wurde abgebrochen!". Raises when the
    // tile workbook is needed and cannot be read.
    void Export(TExportFormat format);
    // Export (long) of a location that need not be stored, with the store's edition and files,
    // into the request's file; nothing is asked or told.
    TExportResult ExportLocation(const TKLocationData& kld, const TExportRequest& request);
    // Export (long) of a batch: locations[i] into requests[i], each file as ExportLocation writes
    // it for its location alone, but every dataset archive is read once for the whole batch.
    // `beforeEach(i)` runs before the export of locations[i] is written, `afterEach(i, result)`
    // once it is. A location that cannot be exported (a stored tile outside the numbering) is
    // left out: its result names no file and has the warning why. A stop request is taken up
    // while the depths are read and between two exports; the files written before stay.
    void ExportLocations(const std::vector<TKLocationData>& locations, const std::vector<TExportRequest>& requests,
                         const std::function<void(std::size_t)>& beforeEach,
                         const std::function<void(std::size_t, const TExportResult&)>& afterEach);
    // The tile of a location (long): a location given by coordinates is searched in the
    // workbook, loaded when needed; -1 outside the raster or without a registered workbook.
    // Raises when the registered workbook cannot be read.
    std::int32_t LocationTile(const TKLocationData& kld);
    // The tile of a point (long): latitude/longitude, or projected coordinates taken through the
    // edition's grid transform; -1 outside the raster. Raises when no workbook is registered or
    // it cannot be read.
    std::int32_t FindTile(const TCADVec2& pt, bool bProjected);
    // The edition's tile workbook (long: loaded when it is not); the copy shares the loaded tiles.
    // Raises as FindTile does.
    TKCoordData TileGrid();
    // The depths of every tile of the store's edition, read into memory (long): the archives are
    // read on all cores the first time, and again only once the edition or its registered files
    // have changed; the window's results then need no archive reading. Kept while the edition is
    // selected. The status bar shows the reading; a stop raises EStopped.
    std::shared_ptr<const TEditionDepths> EditionInMemory();
    // What the edition in memory would be read from now: the data folder, the edition and its
    // registered files (names and times). Quick, nothing is read.
    std::string EditionDepthsKey() const;
    // The corners of a tile in the loaded workbook; none while it is not loaded or lacks the tile.
    std::optional<TKRect> TileCorners(std::int32_t iTile) const { return FCoord.TileCorners(iTile); }
    // "KOSTRA-DWD Version <newest edition>", the caption of the program information.
    std::string InfoCaption() const;

    // Asks the running long operation to stop; from any thread, also from a signal handler.
    void RequestStop() noexcept { FStop->Request(); }
    // Forgets a stop request that no operation has taken up.
    void ClearStop() noexcept { FStop->Reset(); }

    // ---- the operations the window's commands call back into ---------------------------------
    // The update check (long): asks the server and lists the new files; "Es gibt %d
    // Aktualisierung(en)!" when there are any. A listing that cannot be read leaves the update
    // list empty and is told by a line of the log, not raised. A stop while it waits leaves the
    // check out ("Abgebrochen." in the status bar, a line of the log) and is not raised.
    void CheckForUpdates();
    // The update check without the view: FbConnected and Fakf (nimbora-cli's updates).
    void SearchUpdates();
    void Refresh();
    // A line the log keeps for the rest of the run, below the state of server and location: what
    // went wrong before the window could say it (the per-user settings file set aside).
    void AddNotice(const std::string& text);
    // The progress handler of every long run: see TProgressDisplay.
    void ShowProgress(std::int64_t iCur, std::int64_t iTotal, const std::string& text);
    void ShowDownloadProgress(std::int64_t iReceived, std::int64_t iAnnounced);
    // Saves the store into the ini file; a failure is told once (until a save succeeds again).
    bool SaveConfig();
    // Whether a tile workbook is registered for the edition the store is on.
    bool HasTileGridFile() const;

    // ---- state -------------------------------------------------------------------------------------
    TKConfigData& Config() { return FConfig; }
    const TKConfigData& Config() const { return FConfig; }
    const TKOSTRA_Updater& Updater() const { return *FUpdater; }
    const std::vector<TKFile>& Updates() const { return Fakf; }
    const std::string& WriteDir() const { return FsWriteDir; }
    const std::string& IniFile() const { return FsIni; }
    bool Connected() const { return FbConnected; }
    bool CoordDataLoaded() const { return FbCoordDataLoaded; }

private:
    void FillVersionList();
    // Whether files of edition `name` are registered and present; the ini's registrations, but
    // for the store's current edition what the store holds now.
    bool VersionHasLocalFiles(const std::string& name);
    void UpdateLog();
    // Removes what runs killed while writing left in the data folder (part files, the ini's write
    // probe) and beside the ini. Only for the holder of the data folder's lock.
    void RemoveLeftovers();
    // Loads the tile workbook when the current location needs it and it is not loaded yet; false
    // when the registered workbook did not load.
    bool EnsureTileGrid();
    // The selected entry of the version list; empty when none.
    std::string VersionText() const;
    // The version list; without bAskServers only the editions with files in the data folder.
    void ListVersions(bool bAskServers);
    // Asks the view for a new location, starting from `kld`.
    void AddLocationWith(bool bPlaceSearch, TKLocationData kld = {});
    // The parts of Open shared with StartUp.
    bool ChooseFiles();
    void LoadSettings();
    // A first run writes the template's settings into the data folder at once.
    void CopyTemplate();
    void SelectVersionEntry(int iIndex);
    void ShowUpdateList(std::vector<std::string> names);
    void FillLocationList();
    void ResetTileGrid();
    bool LoadTileGrid();
    // The export of `format` for the store `config`, its depths read (with `depths`, taken from a
    // batch read beforehand); null when the store has no current location.
    std::unique_ptr<TKOSTRA_ExportBase> ReadExport(TExportFormat format, const TKConfigData& config, bool bUncertainty,
                                                   const TTileDepthsMap* depths = nullptr);
    // The window's question for the target of `exporter`: the save dialog, the extension added,
    // the overwrite question; nullopt when the user cancelled.
    std::optional<std::string> AskExportTarget(const TKOSTRA_ExportBase& exporter);
    // The store with `kld` as its one and current location, as an export of `kld` sees it.
    TKConfigData StoreFor(const TKLocationData& kld) const;
    // Loads the workbook when `kld` is given by coordinates, one is registered and none is loaded.
    void LoadTileGridFor(const TKLocationData& kld);
    // The warning of AddLocation and EditLocation for a position outside the raster.
    void WarnOutsideRaster(const TKLocationData& kld);
    // Writes the store, with bVersions the catalogue too, into the ini in one write; the cause
    // when that failed, else empty.
    std::string WriteSettings(bool bVersions);
    // Tells the view once why the settings could not be saved (`sCause` empty: they were).
    void ReportSaveFailure(const std::string& sCause);
    // Whether `name` is a file the program writes into its folders itself (its ini file and
    // template, the comparison file, the lock, the write probe, part files of replaced files):
    // a listed file of that name is never downloaded.
    bool IsOwnFileName(const std::string& name) const;

    IWorkflowView& FView;
    TWorkflowOptions FOptions;
    TStopToken FOwnStop;
    TStopToken* FStop;
    TScopedUserInterface FUserInterface;
    TProgressDisplay FProgress;

    // The state of the main window's class.
    TKConfigData FConfig;
    std::unique_ptr<TKOSTRA_Updater> FUpdater;
    TKCoordData FCoord;
    std::string FsWriteDir;
    std::string FsIni;
    std::vector<TKFile> Fakf;
    bool FbConnected = false;
    // Why the last update check could not read the server's listing; empty when it could.
    std::string FsCheckFailure;
    // The user stopped the last update check, or the start that would have run it.
    bool FbCheckStopped = false;
    bool FbSkipNextCheck = false;
    bool FbCoordDataLoaded = false;

    std::string FsIniRead;
    std::unique_ptr<TDataFolderLock> FLock;
    // The edition in memory and what it was read from (edition and registered files).
    std::shared_ptr<const TEditionDepths> FEditionDepths;
    std::string FsEditionDepthsKey;
    bool FbSaveFailureShown = false;

    // What the view shows, kept here so that the user's choices come back as indices.
    std::vector<std::string> FasVersions;
    int FiVersion = -1;
    std::vector<std::string> FasLocations;
    int FiLocation = -1;
    std::vector<std::string> FasUpdates;
    std::vector<TMemoLine> FaLog;
    std::vector<std::string> FasNotices;
    TActionStates FActions;
};

} // namespace nimbora
