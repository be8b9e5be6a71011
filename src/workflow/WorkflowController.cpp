// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/WorkflowController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/EditionCatalogue.h"
#include "core/EditionFiles.h"
#include "export/PdfExport.h"
#include "export/XmlExport.h"
#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/IniFile.h"
#include "frame/NumberText.h"
#include "frame/ReplacingFile.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "rain/ParameterCheck.h"
#include "workflow/DataFolderLock.h"
#include "workflow/StartupPaths.h"

namespace nimbora {

namespace {

const TMemoLine kNoServer{"Es konnte kein Server gefunden werden!", TLogColor::Red};
const TMemoLine kOffline{"Internetfunktionen sind deaktiviert!", TLogColor::Yellow};
const TMemoLine kServerFound{"Der Server wurde gefunden!", TLogColor::Green};
const TMemoLine kServerNotAsked{"Der Server wurde nicht gefragt (mit Esc übersprungen).", TLogColor::Yellow};
const TMemoLine kNoDatasets{"Keine Datensätze: Im Datenordner liegen keine, und kein Server ist erreichbar.",
                            TLogColor::Red};
const TMemoLine kHowToGetDatasets{
    "Abhilfe: Datei > Datensätze importieren... (anderswo geladene Dateien), oder mit "
    "Internetverbindung neu starten und Daten aktualisieren.",
    TLogColor::Black};
constexpr const char* kWaitForVersionServers = "Warte auf die Server der Versionen ... (Esc: ohne sie weiter)";
constexpr const char* kWaitForListing = "Warte auf die Dateiliste des Servers ... (Esc: ohne sie weiter)";
const TMemoLine kNoLocation{"Die Daten zur Ortsangabe sind unvollständig!", TLogColor::Red};
const TMemoLine kUpdatesAvailable{"Es sind DWD-Aktualisierungsdaten verfügbar!", TLogColor::Red};
const TMemoLine kUpToDate{"Alle DWD-Daten sind aktuell!", TLogColor::Green};

constexpr const char* kNoVersion = "<keine>";
constexpr const char* kVersionNote =
    "Auswertung von: DWD Climate Data Center (CDC), Raster der Wiederkehrintervalle für Starkregen "
    "(Bemessungsniederschläge) in Deutschland (KOSTRA-DWD), Version %s.\r\n\r\nzur ingenieurtechnischen "
    "Dimensionierung wasserwirtschaftlicher Bauwerke.";
constexpr const char* kCaption = "KOSTRA-DWD Version ";
constexpr const char* kNoIniFile = "Konfigurationsdatei konnte nicht gefunden werden!";
constexpr const char* kOverwriteQuestion =
    "Es existiert bereits eine Datei mit diesem Namen!\r\nSoll die alte Datei überschrieben werden?";
constexpr const char* kExportCancelled = "Der Export wurde abgebrochen!";
constexpr const char* kExportFinished = "Der Export der Daten wurde beendet!";

// The stored settings of the main window.
constexpr const char* kStoredVersion = "curversion";
constexpr const char* kStoredVersionName = "curversionname";
constexpr const char* kStoredUpdater = "updater";
// The folder the last export went into, where the next save dialog opens.
constexpr const char* kStoredExportFolder = "exportfolder";

std::string ReplaceFirst(std::string text, const std::string& placeholder, const std::string& value)
{
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

int IndexOf(const std::vector<std::string>& list, const std::string& text)
{
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A coordinate in the log; one that could not be read from the ini is said so.
std::string ShownNumber(double d)
{
    return std::isnan(d) ? std::string("nicht lesbar") : FloatToStr(d, UserFormat());
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(ToPath(path), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (!in.is_open() || in.bad())
        throw EFileError("Die Datei \"" + path + "\" kann nicht gelesen werden.");
    return bytes;
}

} // namespace

// However an operation that changes what the window shows is left by an error, the window then
// shows the state that results: lists, log and actions (the operation refreshes at its own end).
class TRefreshOnError {
public:
    explicit TRefreshOnError(TNimboraController& controller)
        : FController(controller)
        , FiExceptions(std::uncaught_exceptions())
    {
    }
    ~TRefreshOnError()
    {
        if (std::uncaught_exceptions() <= FiExceptions)
            return;
        try {
            FController.Refresh();
        } catch (...) {
            // The error that is on its way matters more.
        }
    }
    TRefreshOnError(const TRefreshOnError&) = delete;
    TRefreshOnError& operator=(const TRefreshOnError&) = delete;

private:
    TNimboraController& FController;
    int FiExceptions;
};

// Ends the progress run of a long operation however the operation ends: a run that fails or is
// stopped before its last report still enables the window and ends the bar.
class TRunGuard {
public:
    explicit TRunGuard(TProgressDisplay& progress)
        : FProgress(progress)
    {
    }
    ~TRunGuard() { FProgress.EndRun(); }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;

private:
    TProgressDisplay& FProgress;
};

TNimboraController::TNimboraController(IWorkflowView& view, TWorkflowOptions options)
    : FView(view)
    , FOptions(std::move(options))
    , FStop(FOptions.stop != nullptr ? FOptions.stop : &FOwnStop)
    , FUserInterface(view)
    , FProgress(view, *FStop, FOptions.progressInterval, FOptions.clock)
    , FUpdater(std::make_unique<TKOSTRA_Updater>(FOptions.http))
{
    FUpdater->SetDownloadWorker([this](const THttpClient& sender, TWorkMode mode, std::int64_t iCount) {
        if (mode == TWorkMode::wmRead)
            ShowDownloadProgress(iCount, sender.ContentLength());
    });
    FUpdater->SetHeartbeat([this] { FProgress.Heartbeat(); });
    FCoord.OnPrepareCoord([this] { FProgress.Status("Öffne Koordinatendatei..."); });
    FCoord.OnLoadCoords(
        [this](std::int64_t iCur, std::int64_t iTotal) { ShowProgress(iCur, iTotal, "Ermittle Koordinaten..."); });
    FCoord.OnGetTile([this](std::int64_t iCur, std::int64_t iTotal) { ShowProgress(iCur, iTotal, "Suche Kachel..."); });
}

TNimboraController::~TNimboraController() = default;

// ---- the program's life ------------------------------------------------------------------------

bool TNimboraController::ChooseFiles()
{
    FsWriteDir = ChooseDataDir(FOptions.sDataDir);
    FsIni = FOptions.sIniFile.empty() ? FsWriteDir + kIniName : FOptions.sIniFile;
    FsIniRead = FOptions.sIniFile.empty() ? GetIniToRead(FsIni) : FOptions.sIniFile;
    return FileExistsReconnect(FsIniRead);
}

void TNimboraController::LoadSettings()
{
    ClearVersions();
    LoadVersions(FsIniRead);
    FConfig.LoadFromIni(FsIniRead);
    if (!FConfig.aLoadProblems.empty())
        FView.Message(JoinStrings(FConfig.aLoadProblems, "\n"), TMessageKind::Warning);
    Fakf.clear();
    FbCoordDataLoaded = false;
    FbConnected = false;
}

bool TNimboraController::StartUp()
{
    const bool bIniFound = ChooseFiles();
    FLock = std::make_unique<TDataFolderLock>(FsWriteDir);
    if (FLock->State() == TDataFolderLock::TState::Busy || FLock->State() == TDataFolderLock::TState::Blocked) {
        FView.Message(DataFolderRefusalText(*FLock, FsWriteDir), TMessageKind::Error);
        return false;
    }
    if (!bIniFound) {
        FView.Message(kNoIniFile, TMessageKind::Error);
        return false;
    }
    if (FLock->State() == TDataFolderLock::TState::Held)
        RemoveLeftovers();
    CopyTemplate();
    LoadSettings();
    FUpdater->SetActive(FView.ReadStoredBool(kStoredUpdater, true));
    return true;
}

void TNimboraController::CopyTemplate()
{
    if (FsIniRead == FsIni)
        return;
    // Read from the template until now, the settings would reach the data folder piecemeal (the
    // store at the first version change, the catalogue at shutdown); a crash in between would
    // lose what the template holds.
    try {
        const std::string bytes = ReadWholeFile(FsIniRead);
        std::filesystem::create_directories(ToPath(ExtractFilePath(FsIni)));
        TReplacingFile file(FsIni);
        file.Write(bytes);
        file.Commit();
        FsIniRead = FsIni;
    } catch (const std::exception& e) {
        ReportSaveFailure(e.what());
    }
}

void TNimboraController::Open(bool bWrite)
{
    if (!ChooseFiles())
        throw Exception(FOptions.sIniFile.empty() ? std::string(kNoIniFile)
                                                  : std::string(kNoIniFile) + " (" + FOptions.sIniFile + ")");
    if (bWrite) {
        FLock = std::make_unique<TDataFolderLock>(FsWriteDir);
        if (FLock->State() == TDataFolderLock::TState::Busy || FLock->State() == TDataFolderLock::TState::Blocked)
            throw EDataFolderInUse(DataFolderRefusalText(*FLock, FsWriteDir));
        if (FLock->State() == TDataFolderLock::TState::Held)
            RemoveLeftovers();
        CopyTemplate();
    }
    LoadSettings();
}

void TNimboraController::DeferredStart()
{
    const TRunGuard guard(FProgress);
    const TRefreshOnError refresh(*this);
    // The place search has a server of its own: whether the dataset server answers is not known
    // yet, and must not keep a first user from searching.
    if (!FConfig.HasLocation())
        AddLocationWith(FUpdater->Active());
    try {
        ListVersions(true);
    } catch (const EStopped&) {
        ClearStop();
        FbSkipNextCheck = true;
        ListVersions(false);
    }
    if (!FasVersions.empty()) {
        // The name is the user's choice; the position in the list is only the fallback, since the
        // list changes with the editions that can be reached.
        int index = IndexOf(FasVersions, FView.ReadStoredText(kStoredVersionName, ""));
        if (index < 0)
            index = FView.ReadStoredInteger(kStoredVersion, static_cast<int>(FasVersions.size()) - 1);
        SelectVersionEntry(index);
    }
    VersionChange(FiVersion);
}

void TNimboraController::ShutDown()
{
    FView.WriteStoredInteger(kStoredVersion, FiVersion);
    FView.WriteStoredText(kStoredVersionName, VersionText());
    FView.WriteStoredBool(kStoredUpdater, FUpdater->Active());
    Save();
}

bool TNimboraController::Save()
{
    const std::string sCause = WriteSettings(true);
    ReportSaveFailure(sCause);
    return sCause.empty();
}

TImportResult TNimboraController::ImportFiles(const std::string& sDir,
                                              const std::function<void(const std::string&)>& onImported)
{
    namespace fs = std::filesystem;
    const TRunGuard guard(FProgress);
    std::error_code ec;
    if (!fs::is_directory(ToPath(sDir), ec))
        throw Exception("Das Verzeichnis \"" + sDir + "\" existiert nicht.");
    const std::string sVersion = CurrentVersionName();
    const TEditionFileNames names(sVersion, FConfig.sUrl);
    TImportResult result;
    result.sEdition = sVersion;
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(ToPath(sDir))) {
        const std::string sName = FromPath(entry.path().filename());
        if (!entry.is_regular_file(ec))
            continue;
        if (names.Matches(sName))
            files.push_back(sName);
        else
            result.skipped.push_back(sName);
    }
    std::sort(files.begin(), files.end());
    std::sort(result.skipped.begin(), result.skipped.end());
    if (files.empty())
        throw Exception("In \"" + sDir + "\" liegen keine Dateien der Version " + sVersion + ".");

    const bool bInPlace = fs::equivalent(ToPath(sDir), ToPath(FsWriteDir), ec);
    const auto iTotal = static_cast<std::int64_t>(files.size());
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Takes up a stop request between two files.
            ShowProgress(static_cast<std::int64_t>(i), iTotal, "Importiere Daten...");
            const std::string source = WithTrailingSep(sDir) + files[i];
            if (!bInPlace)
                CopyFileReplacing(source, FsWriteDir + files[i]);
            const auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(ToPath(source)));
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
            FConfig.AddNewFile({files[i], UnixToDateTime(seconds)});
            result.imported.push_back(files[i]);
            if (onImported)
                onImported(files[i]);
        }
        ShowProgress(iTotal, iTotal, "Importiere Daten...");
    } catch (...) {
        // What was copied before a stop or a failed copy stays registered.
        if (!result.imported.empty())
            Save();
        throw;
    }
    if (std::any_of(files.begin(), files.end(), [](const std::string& f) { return Contains(f, ".xlsx"); }))
        ResetTileGrid();
    result.bSaved = Save();
    return result;
}

TImportResult TNimboraController::ImportDatasets()
{
    const TRunGuard guard(FProgress);
    const TRefreshOnError refresh(*this);
    const std::optional<TImportSource> source = FView.AskImportSource(GetVersionNames(), VersionText());
    if (!source)
        return {};
    if (!nimbora::VersionExists(source->sEdition))
        throw Exception("Die Version \"" + source->sEdition + "\" ist nicht konfiguriert.");
    if (!SameText(source->sEdition, CurrentVersionName())) {
        SaveConfig();
        FConfig.ChangeSection(FindVersion(source->sEdition).sUrl, FsIni);
        ResetTileGrid();
    }
    const TImportResult result = ImportFiles(source->sFolder);
    // The edition has files now, so the list holds it whatever the servers say.
    FillVersionList();
    VersionChange(IndexOf(FasVersions, FindVersion(source->sEdition).sVersNr));
    return result;
}

bool TNimboraController::VersionExists(const std::string& name)
{
    return nimbora::VersionExists(name);
}

void TNimboraController::SwitchToVersion(const std::string& name)
{
    // Not FsIni: a reader on a first run would create it empty, and the next run would find the
    // template's settings gone.
    FConfig.ChangeSection(FindVersion(name).sUrl, FsIniRead);
    FConfig.RemoveDeletedFiles(FsWriteDir);
    ResetTileGrid();
}

std::string TNimboraController::CurrentVersionName() const
{
    return VersionOfUrl(FConfig.sUrl);
}

std::string TNimboraController::InfoCaption() const
{
    return kCaption + LastVersionName();
}

// ---- the window's operations ---------------------------------------------------------------------

std::string TNimboraController::VersionText() const
{
    return FiVersion >= 0 && FiVersion < static_cast<int>(FasVersions.size()) ? FasVersions[FiVersion] : std::string();
}

void TNimboraController::SelectVersionEntry(int iIndex)
{
    FiVersion = iIndex >= 0 && iIndex < static_cast<int>(FasVersions.size()) ? iIndex : -1;
    FView.ShowVersionSelection(FiVersion);
}

void TNimboraController::VersionChange(int iIndex)
{
    const TRunGuard guard(FProgress);
    const TRefreshOnError refresh(*this);
    SaveConfig();
    SelectVersionEntry(iIndex);
    std::string name = VersionText();
    if (name.empty())
        name = kNoVersion;
    const TKOSTRA_LinkData version = FindVersion(name);
    if (name != kNoVersion) {
        const int canonical = IndexOf(FasVersions, version.sVersNr);
        if (canonical >= 0 && canonical != FiVersion)
            SelectVersionEntry(canonical);
    }
    FConfig.ChangeSection(version.sUrl, FsIni);
    FView.ShowVersionNote(ReplaceFirst(kVersionNote, "%s", name));
    FView.ShowCaption(kCaption + VersionText());
    ResetTileGrid();
    CheckForUpdates();
    Refresh();
}

void TNimboraController::SelectLocation(int iIndex)
{
    if (iIndex >= 0 && iIndex < static_cast<int>(FasLocations.size())) {
        const std::string& text = FasLocations[static_cast<std::size_t>(iIndex)];
        const auto& locations = FConfig.aLocations;
        const auto it = std::find_if(locations.begin(), locations.end(),
                                     [&](const TKLocationData& kld) { return kld.sLocation == text; });
        if (it != locations.end())
            FConfig.iSelectedLocation = static_cast<std::int32_t>(it - locations.begin());
    }
    Refresh();
}

void TNimboraController::RemoveLocation()
{
    // Only Yes removes: Esc or closing the question keeps the location.
    if (!FView.Confirm("Soll der aktuelle Ort wirklich entfernt werden?"))
        return;
    FConfig.DeleteLocation(FConfig.iSelectedLocation);
    Refresh();
}

void TNimboraController::AddLocation()
{
    AddLocationWith(FbConnected);
}

void TNimboraController::AddLocationWith(bool bPlaceSearch)
{
    TKLocationData kld;
    kld.Init();
    if (const std::optional<TKLocationData> added =
            FView.EditLocation(kld, FasLocations, "neuen Ort hinzufügen", true, bPlaceSearch)) {
        FConfig.AddLocation(*added);
        Refresh();
        WarnOutsideRaster(*added);
        return;
    }
    Refresh();
}

void TNimboraController::EditLocation()
{
    TKLocationData kld;
    if (!FConfig.GetCurrentLocation(kld))
        return;
    std::vector<std::string> taken;
    std::copy_if(FasLocations.begin(), FasLocations.end(), std::back_inserter(taken),
                 [&](const std::string& name) { return name != kld.sLocation; });
    if (const std::optional<TKLocationData> edited = FView.EditLocation(kld, taken, "", false, FbConnected)) {
        FConfig.SetCurrentLocation(*edited);
        Refresh();
        WarnOutsideRaster(*edited);
        return;
    }
    Refresh();
}

void TNimboraController::WarnOutsideRaster(const TKLocationData& kld)
{
    // A tile is named by the user; only a position needs the workbook to find its tile. Without
    // a workbook, or with one that does not load, the export tells what is missing.
    if (kld.klp == klpTile || !HasTileGridFile())
        return;
    try {
        const TRunGuard guard(FProgress);
        if (!FbCoordDataLoaded && !LoadTileGrid())
            return;
        if (GetLocationTile(kld, FCoord, FindVersionByUrl(FConfig.sUrl).kvTrans) != -1)
            return;
    } catch (const EStopped&) {
        throw;
    } catch (const std::exception&) {
        return;
    }
    FView.Message("Der Ort \"" + ShortForMessage(kld.sLocation) + "\" liegt in keiner Kachel der Version " +
                      CurrentVersionName() +
                      ": für ihn gibt es keine Niederschlagshöhen. Bitte die Koordinaten prüfen.",
                  TMessageKind::Warning);
}

void TNimboraController::ConfigureVersions()
{
    const TRunGuard guard(FProgress);
    const TRefreshOnError refresh(*this);
    const bool bOld = FUpdater->Active();
    bool bActive = bOld;
    const TCatalogueContent before = CatalogueContent();
    FView.EditVersionConfig(FsIni, bActive, VersionText());
    // Left without a change, nothing changes: the update list and the log stay as they were.
    if (bActive == bOld && CatalogueContent() == before)
        return;
    const std::string text = VersionText();
    const int index = FiVersion;
    FUpdater->SetActive(bActive);
    FillVersionList();
    const int size = static_cast<int>(FasVersions.size());
    if (!text.empty() && IndexOf(FasVersions, text) >= 0)
        SelectVersionEntry(IndexOf(FasVersions, text));
    else
        SelectVersionEntry(index < 0 || index >= size ? size - 1 : index);
    // An edition that is gone from the catalogue (deleted, or moved to another folder) must not
    // stay the store's: exports would read it under a name that no longer exists. The store
    // switches to the edition the list now selects. Otherwise it keeps its edition until the
    // user picks one.
    if (!CatalogueHasUrl(FConfig.sUrl)) {
        VersionChange(FiVersion);
        return;
    }
    FbConnected = false;
    FsCheckFailure.clear();
    Fakf.clear();
    ShowUpdateList({});
    if (bActive && bActive != bOld)
        CheckForUpdates();
    Refresh();
}

TDownloadResult TNimboraController::DownloadUpdates()
{
    const TRunGuard guard(FProgress);
    TDownloadResult result;
    const std::vector<TKFile> files = Fakf;
    bool bWorkbook = false;
    // However the run ends, the files that did not arrive stay offered, and a workbook that did
    // is read anew by the next export.
    const auto finish = [&] {
        std::erase_if(Fakf, [&](const TKFile& kf) {
            return std::any_of(result.arrived.begin(), result.arrived.end(),
                               [&](const TKFile& done) { return done.sFileName == kf.sFileName; });
        });
        std::vector<std::string> names;
        for (const TKFile& kf : Fakf)
            names.push_back(kf.sFileName);
        ShowUpdateList(std::move(names));
        if (bWorkbook)
            ResetTileGrid();
        Refresh();
        FProgress.EndRun();
    };

    FProgress.BeginRun(100);
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            const TKFile& kf = files[i];
            FProgress.StepCounter(IntToStr(i + 1) + "/" + IntToStr(files.size()));
            FView.ShowStatusText("beziehe " + kf.sFileName + "...", true);
            FView.RepaintWindow();
            const TFileDownload download = FUpdater->UpdateFile(FConfig, FsWriteDir, kf.sFileName);
            if (download.bArrived) {
                FConfig.AddNewFile(kf);
                result.arrived.push_back(kf);
                bWorkbook = bWorkbook || Contains(kf.sFileName, ".xlsx");
            } else {
                result.failed.push_back({kf.sFileName, download.sReason});
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return result;
}

bool TNimboraController::IsOwnFileName(const std::string& name) const
{
    const std::string ini = ToPath(FsIni).filename().string();
    const std::string comparison = ToPath(ComparisonFilePath()).filename().string();
    const std::string own[] = {kIniName,   std::string(kIniName) + kIniTemplateSuffix,
                               ini,        ini + kIniTemplateSuffix,
                               comparison, TDataFolderLock::kFileName,
                               "chk.tmp"};
    return IsLeftoverPartFile(name) ||
           std::any_of(std::begin(own), std::end(own), [&](const std::string& o) { return SameText(name, o); });
}

void TNimboraController::Export(TExportFormat format)
{
    const TRunGuard guard(FProgress);
    if (!EnsureTileGrid())
        throw Exception("Die Koordinatendatei \"" + FsWriteDir + FConfig.dcFiles.at(kKeyBezugFile).sFileName +
                        "\" konnte nicht gelesen werden.");
    const std::unique_ptr<TKOSTRA_ExportBase> exporter = ReadExport(format, FConfig, false);
    if (!exporter)
        return;
    const std::optional<std::string> target = AskExportTarget(*exporter);
    if (!target) {
        FView.Message(kExportCancelled, TMessageKind::Information);
        return;
    }
    const TExportResult result = exporter->WriteTo(*target, true);
    // What the file goes without comes first, so that the user reads the file knowing it.
    if (!result.warnings.empty())
        FView.ShowExportWarnings(result.warnings);
    if (format == TExportFormat::Pdf)
        FView.OpenFile(result.sFile);
    if (!result.sComparisonFile.empty())
        FView.OpenFile(result.sComparisonFile);
    FView.Message(kExportFinished, TMessageKind::Information);
}

std::optional<std::string> TNimboraController::AskExportTarget(const TKOSTRA_ExportBase& exporter)
{
    // The site's name in the folder of the last export (the data folder at first), so that a
    // user who exports several sites types no name and finds the files together.
    std::string folder = FView.ReadStoredText(kStoredExportFolder, "");
    if (folder.empty() || !DirectoryExistsReconnect(folder))
        folder = FsWriteDir;
    TKLocationData kld;
    const std::string name = FConfig.GetCurrentLocation(kld) ? kld.sLocation : std::string();
    const std::string proposed = WithTrailingSep(folder) + FileNameFromText(name, "KOSTRA") + exporter.Extension();
    for (;;) {
        std::optional<std::string> chosen = FView.SaveFileName(exporter.ExtensionFilter(), proposed);
        if (!chosen)
            return std::nullopt;
        // Case-sensitive on purpose: "bericht.PDF" becomes "bericht.PDF.pdf".
        if (!EndsWith(*chosen, exporter.Extension()))
            *chosen += exporter.Extension();
        if (!NameTaken(*chosen) || FView.Question(kOverwriteQuestion)) {
            FView.WriteStoredText(kStoredExportFolder, ExtractFilePath(*chosen));
            return chosen;
        }
    }
}

TExportResult TNimboraController::ExportLocation(const TKLocationData& kld, const TExportRequest& request)
{
    const TRunGuard guard(FProgress);
    LoadTileGridFor(kld);
    // The export holds on to the store it reads.
    const TKConfigData config = StoreFor(kld);
    return ReadExport(request.format, config, request.bUncertainty)->WriteTo(request.sTarget, request.bOverwrite);
}

void TNimboraController::ExportLocations(const std::vector<TKLocationData>& locations,
                                         const std::vector<TExportRequest>& requests,
                                         const std::function<void(std::size_t)>& beforeEach,
                                         const std::function<void(std::size_t, const TExportResult&)>& afterEach)
{
    const TRunGuard guard(FProgress);
    for (const TKLocationData& kld : locations)
        LoadTileGridFor(kld);
    const TTileDepthsMap depths =
        ReadLocationsDepths(FConfig, FCoord, locations, FsWriteDir, [this](std::int64_t iCur, std::int64_t iTotal) {
            ShowProgress(iCur, iTotal, "Exportiere Daten...");
        });
    const auto iTotal = static_cast<std::int64_t>(locations.size());
    for (std::size_t i = 0; i < locations.size(); ++i) {
        // The exports read no archive and so report nothing: each location is a step of its own,
        // which also takes up a stop request before the next file.
        ShowProgress(static_cast<std::int64_t>(i), iTotal, "Exportiere Daten...");
        if (beforeEach)
            beforeEach(i);
        const TExportRequest& request = requests.at(i);
        const TKConfigData config = StoreFor(locations[i]);
        TExportResult result;
        try {
            result = ReadExport(request.format, config, request.bUncertainty, &depths)
                         ->WriteTo(request.sTarget, request.bOverwrite);
        } catch (const ELocationError& e) {
            // A site that cannot be exported (a stored tile outside the numbering) is left out; the
            // others are written.
            result.warnings.push_back(TReadWarning{TReadProblem::NoTile,
                                                   0,
                                                   {},
                                                   "Der Ort \"" + ShortForMessage(locations[i].sLocation) +
                                                       "\" wird übersprungen: " + e.what()});
        }
        if (afterEach)
            afterEach(i, result);
    }
    ShowProgress(iTotal, iTotal, "Exportiere Daten...");
}

TKConfigData TNimboraController::StoreFor(const TKLocationData& kld) const
{
    // The store itself stays as it is.
    TKConfigData config = FConfig;
    config.aLocations = {kld};
    config.iSelectedLocation = 0;
    return config;
}

void TNimboraController::LoadTileGridFor(const TKLocationData& kld)
{
    if (kld.klp != klpTile && HasTileGridFile() && !FbCoordDataLoaded && !LoadTileGrid())
        throw Exception("Die Koordinatendatei \"" + FsWriteDir + FConfig.dcFiles.at(kKeyBezugFile).sFileName +
                        "\" konnte nicht gelesen werden.");
}

std::int32_t TNimboraController::LocationTile(const TKLocationData& kld)
{
    const TRunGuard guard(FProgress);
    LoadTileGridFor(kld);
    return GetLocationTile(kld, FCoord, FindVersionByUrl(FConfig.sUrl).kvTrans);
}

std::unique_ptr<TKOSTRA_ExportBase> TNimboraController::ReadExport(TExportFormat format, const TKConfigData& config,
                                                                   bool bUncertainty, const TTileDepthsMap* depths)
{
    std::unique_ptr<TKOSTRA_ExportBase> exporter;
    if (format == TExportFormat::Pdf) {
        auto pdf = std::make_unique<TKOSTRA_ExportPDF>(config, FCoord);
        pdf->SetWithUncertainty(bUncertainty);
        exporter = std::move(pdf);
    } else {
        exporter = std::make_unique<TKOSTRA_ExportXML>(config, FCoord);
    }
    exporter->OnExport(
        [this](std::int64_t iCur, std::int64_t iTotal) { ShowProgress(iCur, iTotal, "Exportiere Daten..."); });
    if (depths != nullptr)
        exporter->UseReadDepths(*depths);
    if (!exporter->ReadDepths(FsWriteDir))
        return nullptr;
    return exporter;
}

std::int32_t TNimboraController::FindTile(const TCADVec2& pt, bool bProjected)
{
    const TRunGuard guard(FProgress);
    if (!HasTileGridFile())
        throw Exception("Für die Version " + CurrentVersionName() + " ist keine Koordinatendatei registriert.");
    if (!FbCoordDataLoaded && !LoadTileGrid())
        throw Exception("Die Koordinatendatei \"" + FsWriteDir + FConfig.dcFiles.at(kKeyBezugFile).sFileName +
                        "\" konnte nicht gelesen werden.");
    // Latitude/longitude is the workbook's own system; projected coordinates take the edition's
    // transform.
    if (bProjected)
        return FCoord.GetTileFromPoint(pt, true, GetVersionTransform(CurrentVersionName()));
    return FCoord.GetTileFromPoint(pt, false, ktNone);
}

// ---- the operations the window's commands call back into ---------------------------------------

void TNimboraController::FillVersionList()
{
    ListVersions(true);
}

void TNimboraController::ListVersions(bool bAskServers)
{
    const std::vector<std::string> names = GetVersionNames();
    std::vector<bool> listed(names.size(), false);
    std::vector<std::string> urls;
    std::vector<std::size_t> asked;
    for (std::size_t i = 0; i < names.size(); ++i) {
        listed[i] = VersionHasLocalFiles(names[i]);
        if (!listed[i]) {
            urls.push_back(FindVersion(names[i]).sUrl);
            asked.push_back(i);
        }
    }
    if (bAskServers && !urls.empty()) {
        FProgress.Status(kWaitForVersionServers);
        const std::vector<bool> online = FUpdater->AreOnline(urls);
        for (std::size_t k = 0; k < asked.size(); ++k)
            listed[asked[k]] = online[k];
        FProgress.Status("");
    }

    FasVersions.clear();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (listed[i])
            FasVersions.push_back(names[i]);
    FiVersion = -1;
    FView.ShowVersionList(FasVersions);
}

bool TNimboraController::VersionHasLocalFiles(const std::string& name)
{
    const std::string url = FindVersion(name).sUrl;
    // The store's own edition counts with what it holds now: files downloaded since the last
    // save are not in the ini yet.
    TKConfigData config;
    if (FConfig.sUrl == url) {
        config = FConfig;
    } else {
        config.LoadFromIni(GetIniToRead(FsIni));
        config.ChangeSection(url, FsIni);
    }
    config.RemoveDeletedFiles(FsWriteDir);
    return config.HasLocalFiles();
}

void TNimboraController::CheckForUpdates()
{
    const TRunGuard guard(FProgress);
    ShowUpdateList({});
    FbCheckStopped = false;
    try {
        if (FbSkipNextCheck) {
            FbSkipNextCheck = false;
            throw EStopped();
        }
        if (FUpdater->Active())
            FProgress.Status(kWaitForListing);
        SearchUpdates();
        FProgress.Status("");
    } catch (const EStopped&) {
        // Stopping the wait for the server leaves the check out; the window goes on with the
        // data folder's files.
        ClearStop();
        FbConnected = false;
        FsCheckFailure.clear();
        Fakf.clear();
        FbCheckStopped = true;
        FProgress.Status(EStopped::kText);
        return;
    } catch (const std::exception& e) {
        // The window goes on with what it has; the log says why no update is listed.
        FsCheckFailure = e.what();
        FProgress.Status("");
        return;
    }
    if (Fakf.empty())
        return;
    std::vector<std::string> names;
    for (const TKFile& kf : Fakf)
        names.push_back(kf.sFileName);
    ShowUpdateList(std::move(names));
    FView.Message("Es gibt " + IntToStr(Fakf.size()) + " Aktualisierung(en)!", TMessageKind::Information);
}

void TNimboraController::SearchUpdates()
{
    FsCheckFailure.clear();
    FbConnected = FUpdater->IsOnline(FConfig.sUrl);
    FConfig.RemoveDeletedFiles(FsWriteDir);
    Fakf.clear();
    if (!FbConnected)
        return;
    try {
        const std::vector<std::string> skipped = FUpdater->FindUpdates(FConfig, Fakf);
        if (!skipped.empty())
            FView.Message(SkippedEntriesText(FConfig.sUrl, skipped), TMessageKind::Warning);
    } catch (...) {
        // A listing that fails half-way leaves the entries read so far, unfiltered.
        Fakf.clear();
        throw;
    }
    std::vector<std::string> own;
    std::erase_if(Fakf, [&](const TKFile& kf) {
        if (!IsOwnFileName(kf.sFileName))
            return false;
        own.push_back(kf.sFileName);
        return true;
    });
    if (!own.empty())
        FView.Message(
            "Die Dateiliste des Servers nennt Dateien, die das Programm selbst schreibt; sie werden nicht "
            "heruntergeladen: " +
                JoinStrings(own, ", "),
            TMessageKind::Warning);
}

void TNimboraController::ShowUpdateList(std::vector<std::string> names)
{
    FasUpdates = std::move(names);
    FView.ShowUpdateList(FasUpdates);
}

void TNimboraController::Refresh()
{
    FillLocationList();
    UpdateLog();
    const bool bExport = FiVersion >= 0 && FConfig.HasLocalFiles() && FConfig.HasLocation();
    FActions.bExportPDF = bExport;
    FActions.bExportXML = bExport;
    FActions.bRemoveLocation = FiLocation >= 0;
    FActions.bOptions = FConfig.HasLocation();
    FActions.bUpdate = !FasUpdates.empty();
    FView.EnableActions(FActions);
}

void TNimboraController::FillLocationList()
{
    FasLocations.clear();
    for (const TKLocationData& kld : FConfig.aLocations)
        FasLocations.push_back(kld.sLocation);
    const int selected = FConfig.iSelectedLocation;
    FiLocation = selected >= 0 && selected < static_cast<int>(FasLocations.size()) ? selected : -1;
    FView.ShowLocationList(FasLocations);
    FView.ShowLocationSelection(FiLocation);
}

void TNimboraController::UpdateLog()
{
    FaLog.clear();
    if (FbCheckStopped) {
        FaLog.push_back(kServerNotAsked);
    } else if (FbConnected && !FsCheckFailure.empty()) {
        FaLog.push_back(kServerFound);
        FaLog.push_back({FsCheckFailure, TLogColor::Red});
    } else if (FbConnected) {
        FaLog.push_back(kServerFound);
        FaLog.push_back(FasUpdates.empty() ? kUpToDate : kUpdatesAvailable);
    } else {
        FaLog.push_back(FUpdater->Active() ? kNoServer : kOffline);
    }
    // What a user without datasets does next; an export could only give empty tables.
    if (FasVersions.empty()) {
        FaLog.push_back(kNoDatasets);
        FaLog.push_back(kHowToGetDatasets);
    } else if (!FConfig.HasLocalFiles() && FbConnected) {
        FaLog.push_back({"Für die Version " + VersionText() +
                             " liegen noch keine Datensätze im Datenordner: \"Daten aktualisieren\" (Strg+R) lädt "
                             "sie herunter.",
                         TLogColor::Red});
    } else if (!FConfig.HasLocalFiles()) {
        FaLog.push_back(
            {"Für die Version " + VersionText() + " liegen keine Datensätze im Datenordner.", TLogColor::Red});
        FaLog.push_back(kHowToGetDatasets);
    }
    TKLocationData kld;
    if (!FConfig.GetCurrentLocation(kld)) {
        FaLog.push_back(kNoLocation);
    } else if (kld.klp == klpTile) {
        FaLog.push_back(
            {"Kachel: (" + IntToStr(kld.iRowTile) + " | " + IntToStr(kld.iColTile) + ")", TLogColor::Black});
    } else if (kld.klp == klpLongLat) {
        FaLog.push_back({"Breitengrad/Längengrad: (" + ShownNumber(kld.dLat) + " | " + ShownNumber(kld.dLong) + ")",
                         TLogColor::Black});
    } else {
        FaLog.push_back(
            {"Koordinate: (" + ShownNumber(kld.dXCoord) + " | " + ShownNumber(kld.dYCoord) + ")", TLogColor::Black});
    }
    for (const std::string& value : kld.UnreadValues())
        FaLog.push_back({"Gespeicherter Wert ist keine Zahl: " + value, TLogColor::Red});
    for (const std::string& notice : FasNotices)
        FaLog.push_back({notice, TLogColor::Yellow});
    FView.ShowLog(FaLog);
}

void TNimboraController::AddNotice(const std::string& text)
{
    FasNotices.push_back(text);
    UpdateLog();
}

void TNimboraController::ShowProgress(std::int64_t iCur, std::int64_t iTotal, const std::string& text)
{
    FProgress.Report(iCur, iTotal, text);
}

void TNimboraController::ShowDownloadProgress(std::int64_t iReceived, std::int64_t iAnnounced)
{
    FProgress.Download(iReceived, iAnnounced);
}

bool TNimboraController::SaveConfig()
{
    const std::string sCause = WriteSettings(false);
    ReportSaveFailure(sCause);
    return sCause.empty();
}

std::string TNimboraController::WriteSettings(bool bVersions)
{
    try {
        // The data folder may have gone since the start; an ini elsewhere (--ini) is the user's
        // to provide, and is never swapped for a file of the same name in the data folder.
        if (ExtractFilePath(FsIni) == FsWriteDir)
            std::filesystem::create_directories(ToPath(FsWriteDir));
        TVemoMemIniFile ini(FsIni);
        if (bVersions)
            AddVersionsToIni(ini);
        FConfig.AddToIni(ini);
        TVemoMemIniFile::TWriteOutcome outcome = ini.UpdateFile();
        if (outcome.kind == TVemoMemIniFile::TWriteOutcome::ReadOnly && FView.Question(outcome.sText))
            outcome = ini.UpdateFileOverReadOnly();
        if (outcome.kind == TVemoMemIniFile::TWriteOutcome::ReadOnly)
            return FsIni + ": Die Datei ist schreibgeschützt.";
        if (!outcome)
            return ReplaceAll(outcome.sText, "\r\n", " ");
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

void TNimboraController::ReportSaveFailure(const std::string& sCause)
{
    if (sCause.empty()) {
        FbSaveFailureShown = false;
        return;
    }
    if (FbSaveFailureShown)
        return;
    FbSaveFailureShown = true;
    FView.Message("Die Einstellungen konnten nicht in \"" + FsIni + "\" gespeichert werden (" + sCause +
                      "). Neue Orte und heruntergeladene Dateien sind dort nicht vermerkt und fehlen beim "
                      "nächsten Start.",
                  TMessageKind::Error);
}

void TNimboraController::RemoveLeftovers()
{
    RemoveLeftoverPartFiles(FsWriteDir);
    RemoveWriteProbeLeftover(FsWriteDir);
    const std::string iniDir = ExtractFilePath(FsIni);
    if (iniDir != FsWriteDir)
        RemoveLeftoverPartFiles(iniDir.empty() ? "." : iniDir, ExtractFileName(FsIni));
}

bool TNimboraController::HasTileGridFile() const
{
    return FConfig.dcFiles.count(kKeyBezugFile) != 0;
}

bool TNimboraController::EnsureTileGrid()
{
    if (FbCoordDataLoaded || !FConfig.RequiresBezugFile() || FCoord.Loaded())
        return true;
    if (!HasTileGridFile())
        return true;
    return LoadTileGrid();
}

bool TNimboraController::LoadTileGrid()
{
    const std::string sFile = FsWriteDir + FConfig.dcFiles.at(kKeyBezugFile).sFileName;
    FbCoordDataLoaded = FCoord.LoadTileCoords(sFile, FindSheetData(VersionOfUrl(FConfig.sUrl)));
    if (const std::string skipped = FCoord.SkippedRowsText(); !skipped.empty())
        FView.Message(skipped, TMessageKind::Warning);
    return FbCoordDataLoaded;
}

void TNimboraController::ResetTileGrid()
{
    FbCoordDataLoaded = false;
    FCoord.Reset();
}

} // namespace nimbora
