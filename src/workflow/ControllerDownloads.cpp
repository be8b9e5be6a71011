// SPDX-License-Identifier: GPL-3.0-or-later
// The controller: the download run and the import of dataset files.
#include "workflow/WorkflowController.h"

#include <algorithm>
#include <filesystem>

#include "core/EditionCatalogue.h"
#include "core/EditionFiles.h"
#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "frame/ReplacingFile.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "rain/ParameterCheck.h"
#include "workflow/ControllerShared.h"
#include "workflow/DataFolderLock.h"
#include "workflow/StartupPaths.h"

namespace nimbora {

// Collects the regular files of sDir that belong to the current edition, sorted by name, then
// copies and registers them one by one. It saves once at the end, or after a failure when some
// file already got in.
TImportResult TNimboraController::ImportFiles(const std::string& sDir,
                                              const std::function<void(const std::string&)>& onImported)
{
    namespace fs = std::filesystem;
    const TRunGuard guard(FProgress);
    std::error_code ec;
    // The error_code form turns a missing or unreadable folder into this message rather than a
    // filesystem exception.
    if (!fs::is_directory(ToPath(sDir), ec))
        throw Exception("Das Verzeichnis \"" + sDir + "\" existiert nicht.");
    const std::string sVersion = CurrentVersionName();
    const TEditionFileNames names(sVersion, FConfig.sUrl);
    TImportResult result;
    result.sEdition = sVersion;
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(ToPath(sDir))) {
        const std::string sName = FromPath(entry.path().filename());
        // Folders and other non-regular entries are neither imported nor reported as skipped.
        if (!entry.is_regular_file(ec))
            continue;
        if (names.Matches(sName))
            files.push_back(sName);
        else
            result.skipped.push_back(sName);
    }
    // Sorting by name fixes the import order and the order of the reported lists.
    std::sort(files.begin(), files.end());
    std::sort(result.skipped.begin(), result.skipped.end());
    if (files.empty())
        throw Exception("In \"" + sDir + "\" liegen keine Dateien der Version " + sVersion + ".");

    // When sDir is the write folder itself, files are only registered, not copied. A comparison
    // error yields false, so the copy happens.
    const bool bInPlace = fs::equivalent(ToPath(sDir), ToPath(FsWriteDir), ec);
    const auto iTotal = static_cast<std::int64_t>(files.size());
    try {
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Takes up a stop request between two files.
            ShowProgress(static_cast<std::int64_t>(i), iTotal, "Importiere Daten...");
            const std::string source = WithTrailingSep(sDir) + files[i];
            if (!bInPlace)
                CopyFileReplacing(source, FsWriteDir + files[i]);
            // The source's modification time is registered: file_clock is converted to system
            // time, then to whole Unix seconds for UnixToDateTime.
            const auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(ToPath(source)));
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
            FConfig.AddNewFile({files[i], UnixToDateTime(seconds)});
            result.imported.push_back(files[i]);
            if (onImported)
                onImported(files[i]);
        }
        // The final call shows the run as complete.
        ShowProgress(iTotal, iTotal, "Importiere Daten...");
    } catch (...) {
        // What was copied before a stop or a failed copy stays registered.
        if (!result.imported.empty())
            Save();
        throw;
    }
    // Importing an .xlsx workbook resets the tile grid, but only after a run that completed.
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
    // No source means the user cancelled, and the result stays empty.
    if (!source)
        return {};
    if (!nimbora::VersionExists(source->sEdition))
        throw Exception("Die Version \"" + source->sEdition + "\" ist nicht konfiguriert.");
    // The current edition's settings are saved before the store switches to the chosen edition's
    // section.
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

TDownloadResult TNimboraController::DownloadUpdates()
{
    const TRunGuard guard(FProgress);
    TDownloadResult result;
    // This is a copy, because finish erases arrived files from Fakf while this loop still walks
    // the list.
    const std::vector<TKFile> files = Fakf;
    bool bWorkbook = false;
    // However the run ends, the files that did not arrive stay offered, and a workbook that did
    // is read anew by the next export.
    const auto finish = [&] {
        // Arrived files are matched by name and leave the offered list. Failed ones stay offered.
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
            // The counter reads, for example, "3/12" for the third of twelve files.
            FProgress.StepCounter(IntToStr(i + 1) + "/" + IntToStr(files.size()));
            FView.ShowStatusText("beziehe " + kf.sFileName + "...", true);
            FProgress.Repaint();
            // A failed file is recorded with its reason and the loop goes on. Only an exception
            // ends the run early.
            const TFileDownload download = FUpdater->UpdateFile(FConfig, FsWriteDir, kf.sFileName);
            if (download.bArrived) {
                // Only an arrived file is registered, with the time the listing gave it.
                FConfig.AddNewFile(kf);
                result.arrived.push_back(kf);
                bWorkbook = bWorkbook || Contains(kf.sFileName, ".xlsx");
            } else {
                result.failed.push_back({kf.sFileName, download.sReason});
            }
        }
    } catch (...) {
        // Finish runs before the rethrow, so the list and the progress show what arrived before
        // the stop or error.
        finish();
        throw;
    }
    finish();
    return result;
}

// Names are compared case-insensitively. Leftover part files count as own files too.
bool TNimboraController::IsOwnFileName(const std::string& name) const
{
    const std::string ini = ToPath(FsIni).filename().string();
    const std::string comparison = ToPath(ComparisonFilePath()).filename().string();
    // Covers both the default ini name and the ini actually in use, each also with the template
    // suffix.
    const std::string own[] = {kIniName,   std::string(kIniName) + kIniTemplateSuffix,
                               ini,        ini + kIniTemplateSuffix,
                               comparison, TDataFolderLock::kFileName,
                               "chk.tmp"};
    return IsLeftoverPartFile(name) ||
           std::any_of(std::begin(own), std::end(own), [&](const std::string& o) { return SameText(name, o); });
}

} // namespace nimbora
