// SPDX-License-Identifier: GPL-3.0-or-later
// The controller: exports (the window's, a site's, a batch), the tile of a site or point, and
// the tile workbook.
#include "workflow/WorkflowController.h"

#include "core/EditionCatalogue.h"
#include "core/EditionFiles.h"
#include "export/PdfExport.h"
#include "export/XmlExport.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/StringUtils.h"
#include "rain/ParameterCheck.h"
#include "workflow/ControllerShared.h"

namespace nimbora {

// Turns the configured sites into PDF or XML files and finds which tile a site or point lies in.
// Each entry point opens a TRunGuard, so the progress run ends however the call is left. The tile
// workbook in FCoord is loaded only when first needed, by LoadTileGrid; FbCoordDataLoaded records
// that it loaded, and ResetTileGrid clears both. Every export goes through ReadExport, which
// builds the exporter, attaches progress and reads the depths. Single-site and batch exports give
// it a copy of the configuration narrowed to one site by StoreFor. A batch reads the depths of all
// its sites once and lends them to each exporter.
void TNimboraController::Export(TExportFormat format)
{
    const TRunGuard guard(FProgress);
    // EnsureTileGrid also returns true when no workbook is needed or none is registered, so only a
    // registered workbook that fails to load stops the export here.
    if (!EnsureTileGrid())
        throw Exception("Die Koordinatendatei \"" + FsWriteDir + FConfig.dcFiles.at(kKeyBezugFile).sFileName +
                        "\" konnte nicht gelesen werden.");
    const std::unique_ptr<TKOSTRA_ExportBase> exporter = ReadExport(format, FConfig, false);
    // A null exporter comes from a failed ReadDepths; this method then ends without a message of
    // its own.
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
    // Only a PDF is opened for the user; a comparison file is opened whichever format wrote it.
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
    // A stored folder that is empty or no longer reachable falls back to the data folder.
    if (folder.empty() || !DirectoryExistsReconnect(folder))
        folder = FsWriteDir;
    TKLocationData kld;
    const std::string name = FConfig.GetCurrentLocation(kld) ? kld.sLocation : std::string();
    const std::string proposed = WithTrailingSep(folder) + FileNameFromText(name, "KOSTRA") + exporter.Extension();
    std::optional<std::string> chosen =
        AskSaveTarget(FView, exporter.ExtensionFilter(), exporter.Extension(), proposed);
    // Only a chosen file updates the stored folder, so a cancelled dialog keeps the previous one.
    if (chosen)
        FView.WriteStoredText(kStoredExportFolder, ExtractFilePath(*chosen));
    return chosen;
}

// Writes one site with the request's format, uncertainty flag, target and overwrite flag, without
// any dialog.
TExportResult TNimboraController::ExportLocation(const TKLocationData& kld, const TExportRequest& request)
{
    const TRunGuard guard(FProgress);
    // Throws if the site is given by position and a registered workbook will not load.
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
    // Only the first call can load the workbook; later ones find FbCoordDataLoaded set, or a tile
    // site that needs none.
    for (const TKLocationData& kld : locations)
        LoadTileGridFor(kld);
    // The depths of every site are read here, once, and each exporter below is lent this map
    // instead of reading archives itself.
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
        // at() throws std::out_of_range when there are fewer requests than locations; that ends
        // the batch, and files already written stay.
        const TExportRequest& request = requests.at(i);
        const TKConfigData config = StoreFor(locations[i]);
        TExportResult result;
        try {
            // Only ELocationError is turned into a warning; any other exception ends the whole
            // batch.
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
    // The closing report has iCur equal to iTotal: with three sites the loop reports 0/3, 1/3 and
    // 2/3, and this reports 3/3.
    ShowProgress(iTotal, iTotal, "Exportiere Daten...");
}

// Copies the whole configuration but keeps only kld, selected at index 0, so an exporter that
// reads the current site sees this one.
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
    // A site given by tile needs no workbook, and without a registered workbook nothing is loaded
    // or thrown; otherwise the workbook is loaded at most once.
    if (kld.klp != klpTile && HasTileGridFile() && !FbCoordDataLoaded && !LoadTileGrid())
        throw Exception("Die Koordinatendatei \"" + FsWriteDir + FConfig.dcFiles.at(kKeyBezugFile).sFileName +
                        "\" konnte nicht gelesen werden.");
}

std::int32_t TNimboraController::LocationTile(const TKLocationData& kld)
{
    const TRunGuard guard(FProgress);
    LoadTileGridFor(kld);
    // The transform is the one of the edition found by the configured URL.
    return GetLocationTile(kld, FCoord, FindVersionByUrl(FConfig.sUrl).kvTrans);
}

std::unique_ptr<TKOSTRA_ExportBase> TNimboraController::ReadExport(TExportFormat format, const TKConfigData& config,
                                                                   bool bUncertainty, const TTileDepthsMap* depths)
{
    std::unique_ptr<TKOSTRA_ExportBase> exporter;
    // Only the PDF takes the uncertainty flag; the XML exporter is built without it.
    if (format == TExportFormat::Pdf) {
        auto pdf = std::make_unique<TKOSTRA_ExportPDF>(config, FCoord);
        pdf->SetWithUncertainty(bUncertainty);
        exporter = std::move(pdf);
    } else {
        exporter = std::make_unique<TKOSTRA_ExportXML>(config, FCoord);
    }
    exporter->OnExport(
        [this](std::int64_t iCur, std::int64_t iTotal) { ShowProgress(iCur, iTotal, "Exportiere Daten..."); });
    // The lent depths are set before ReadDepths runs, so that call finds them already in place.
    if (depths != nullptr)
        exporter->UseReadDepths(*depths);
    // A failed read yields nullptr; the exporter is dropped.
    if (!exporter->ReadDepths(FsWriteDir))
        return nullptr;
    return exporter;
}

// Unlike EnsureTileGrid, this throws when no workbook is registered; it returns a copy of FCoord.
TKCoordData TNimboraController::TileGrid()
{
    const TRunGuard guard(FProgress);
    if (!HasTileGridFile())
        throw Exception("Für die Version " + CurrentVersionName() + " ist keine Koordinatendatei registriert.");
    if (!FbCoordDataLoaded && !LoadTileGrid())
        throw Exception("Die Koordinatendatei \"" + FsWriteDir + FConfig.dcFiles.at(kKeyBezugFile).sFileName +
                        "\" konnte nicht gelesen werden.");
    return FCoord;
}

std::int32_t TNimboraController::FindTile(const TCADVec2& pt, bool bProjected)
{
    // TileGrid ends its own run when it returns; the guard below covers the search.
    const TKCoordData grid = TileGrid();
    const TRunGuard guard(FProgress);
    // Latitude/longitude is the workbook's own system; projected coordinates take the edition's
    // transform.
    if (bProjected)
        return grid.GetTileFromPoint(pt, true, GetVersionTransform(CurrentVersionName()));
    // Latitude/longitude take no transform.
    return grid.GetTileFromPoint(pt, false, ktNone);
}

bool TNimboraController::HasTileGridFile() const
{
    // Tells only whether a workbook is registered, not whether its file exists.
    return FConfig.dcFiles.count(kKeyBezugFile) != 0;
}

bool TNimboraController::EnsureTileGrid()
{
    // Nothing is loaded when the workbook is already in memory or the configuration does not
    // require it.
    if (FbCoordDataLoaded || !FConfig.RequiresBezugFile() || FCoord.Loaded())
        return true;
    // A required but unregistered workbook also counts as success; the export goes on without it.
    if (!HasTileGridFile())
        return true;
    return LoadTileGrid();
}

bool TNimboraController::LoadTileGrid()
{
    const std::string sFile = FsWriteDir + FConfig.dcFiles.at(kKeyBezugFile).sFileName;
    // The flag takes the load's result, so a failed load leaves it false and the next call tries
    // again.
    FbCoordDataLoaded = FCoord.LoadTileCoords(sFile, FindSheetData(VersionOfUrl(FConfig.sUrl)));
    // Skipped rows are reported as a warning even when the load succeeded.
    if (const std::string skipped = FCoord.SkippedRowsText(); !skipped.empty())
        FView.Message(skipped, TMessageKind::Warning);
    return FbCoordDataLoaded;
}

void TNimboraController::ResetTileGrid()
{
    // Clearing both makes the next use read the workbook again.
    FbCoordDataLoaded = false;
    FCoord.Reset();
}

} // namespace nimbora
