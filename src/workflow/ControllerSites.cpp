// SPDX-License-Identifier: GPL-3.0-or-later
// The controller: the sites (choose, add, edit, remove) and what the window shows of them
// (the lists, the log and the actions).
#include "workflow/WorkflowController.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "core/EditionCatalogue.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "workflow/ControllerShared.h"

namespace nimbora {

// Keeps the window's site list, selection, log and enabled actions in step with the configuration
// FConfig. Each operation changes FConfig first and then calls Refresh. Refresh rebuilds
// FasLocations and FiLocation from FConfig, then the log, then the action flags. SelectLocation
// relies on FasLocations from the last Refresh to turn a list index into a site name. Adding and
// editing go through the view's edit dialog. Afterwards they warn when a site given by position
// falls in no tile of the workbook.
void TNimboraController::SelectLocation(int iIndex)
{
    // An index outside the list changes nothing, but the view is still refreshed.
    if (iIndex >= 0 && iIndex < static_cast<int>(FasLocations.size())) {
        const std::string& text = FasLocations[static_cast<std::size_t>(iIndex)];
        const auto& locations = FConfig.aLocations;
        // Matches by name, so with duplicate names the first site of that name is selected.
        const auto it = std::find_if(locations.begin(), locations.end(),
                                     [&](const TKLocationData& kld) { return kld.sLocation == text; });
        if (it != locations.end())
            FConfig.iSelectedLocation = static_cast<std::int32_t>(it - locations.begin());
    }
    // Refreshing even after a rejected index makes the view show FConfig's selection again.
    Refresh();
}

void TNimboraController::RemoveLocation()
{
    // Only Yes removes: Esc or closing the question keeps the location.
    if (!FView.Confirm("Soll der aktuelle Ort wirklich entfernt werden?"))
        return;
    // Deletes whichever site iSelectedLocation names at the moment of the answer.
    FConfig.DeleteLocation(FConfig.iSelectedLocation);
    Refresh();
}

void TNimboraController::AddLocation()
{
    // The place search is offered only while a server is connected.
    AddLocationWith(FbConnected);
}

void TNimboraController::AddLocationAt(const TCADVec2& lonLat)
{
    TKLocationData kld;
    // The dialog opens on a freshly initialised site with the longitude (X) and latitude (Y)
    // already filled in.
    kld.Init();
    kld.SetLongLat(lonLat.X, lonLat.Y);
    AddLocationWith(FbConnected, kld);
}

void TNimboraController::AddLocationWith(bool bPlaceSearch, TKLocationData kld)
{
    if (const std::optional<TKLocationData> added =
            FView.EditLocation(kld, FasLocations, "neuen Ort hinzufügen", true, bPlaceSearch)) {
        FConfig.AddLocation(*added);
        // Refreshing before the warning lets the list show the new site when the message appears.
        Refresh();
        WarnOutsideRaster(*added);
        return;
    }
    // A cancelled dialog refreshes too.
    Refresh();
}

void TNimboraController::EditLocation()
{
    TKLocationData kld;
    if (!FConfig.GetCurrentLocation(kld))
        return;
    // The site's own name is left out of the taken names, so keeping it unchanged is allowed.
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
        // A workbook that does not load ends the check without a warning.
        if (!FbCoordDataLoaded && !LoadTileGrid())
            return;
        // GetLocationTile gives -1 when the position lies in no tile; any other value means no
        // warning.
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

void TNimboraController::Refresh()
{
    FillLocationList();
    UpdateLog();
    // Export needs a chosen version, local datasets and a site.
    const bool bExport = FiVersion >= 0 && FConfig.HasLocalFiles() && FConfig.HasLocation();
    FActions.bExportPDF = bExport;
    FActions.bExportXML = bExport;
    // FiLocation comes from FillLocationList, which must therefore run first.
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
    // A selection out of range becomes -1: iSelectedLocation 3 with three sites gives -1.
    FiLocation = selected >= 0 && selected < static_cast<int>(FasLocations.size()) ? selected : -1;
    FView.ShowLocationList(FasLocations);
    FView.ShowLocationSelection(FiLocation);
}

void TNimboraController::UpdateLog()
{
    FaLog.clear();
    // A skipped server check is reported before any connection state.
    if (FbCheckStopped) {
        FaLog.push_back(kServerNotAsked);
    } else if (FbConnected && !FsCheckFailure.empty()) {
        FaLog.push_back(kServerFound);
        FaLog.push_back({FsCheckFailure, TLogColor::Red});
    } else if (FbConnected) {
        FaLog.push_back(kServerFound);
        FaLog.push_back(FasUpdates.empty() ? kUpToDate : kUpdatesAvailable);
    } else {
        // An active updater that found nothing reads as "no server", an inactive one as "offline".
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
    // The site's position is logged in the form it was given: tile, latitude/longitude, or
    // projected coordinates.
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
    // Notices come last, in yellow.
    for (const std::string& notice : FasNotices)
        FaLog.push_back({notice, TLogColor::Yellow});
    FView.ShowLog(FaLog);
}

} // namespace nimbora
