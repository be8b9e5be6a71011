// SPDX-License-Identifier: GPL-3.0-or-later
// The controller: the program's life (start-up, the deferred start, shutdown), saving the
// settings, the log's notices and the progress of the long operations.
#include "workflow/WorkflowController.h"

#include <exception>
#include <filesystem>

#include "core/EditionCatalogue.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/IniFile.h"
#include "frame/ReplacingFile.h"
#include "frame/StringUtils.h"
#include "workflow/ControllerShared.h"
#include "workflow/DataFolderLock.h"
#include "workflow/StartupPaths.h"

namespace nimbora {

TNimboraController::TNimboraController(IWorkflowView& view, TWorkflowOptions options)
    : FView(view)
    , FOptions(std::move(options))
    , FStop(FOptions.stop != nullptr ? FOptions.stop : &FOwnStop)
    , FUserInterface(view)
    , FProgress(view, FOptions.pump, *FStop, FOptions.progressInterval, FOptions.clock)
    , FUpdater(std::make_unique<TKOSTRA_Updater>(FOptions.http))
{
    FUpdater->SetProgress(
        [this](std::int64_t iReceived, std::int64_t iAnnounced) { ShowDownloadProgress(iReceived, iAnnounced); });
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

std::string TNimboraController::InfoCaption() const
{
    return kCaption + LastVersionName();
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
        return ini.Cause(outcome);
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

} // namespace nimbora
