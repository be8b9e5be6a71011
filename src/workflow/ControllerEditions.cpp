// SPDX-License-Identifier: GPL-3.0-or-later
// The controller: the editions (the version list, a change of version, the version
// configuration) and the update check.
#include "workflow/WorkflowController.h"

#include <exception>

#include "core/EditionCatalogue.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "workflow/ControllerShared.h"
#include "workflow/StartupPaths.h"

namespace nimbora {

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
    // Another edition's depths are of no use now, and they are some tens of MB.
    if (FsEditionDepthsKey != EditionDepthsKey())
        FEditionDepths.reset();
    CheckForUpdates();
    Refresh();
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

} // namespace nimbora
