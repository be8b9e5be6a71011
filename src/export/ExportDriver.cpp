// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportDriver.h"

#include "core/EditionCatalogue.h"
#include "frame/FileNames.h"
#include "frame/StringUtils.h"
#include "frame/UserInterface.h"
#include "rain/ParameterCheck.h"

namespace nimbora {

namespace {
constexpr const char* kOverwriteQuestion =
    "Es existiert bereits eine Datei mit diesen Namen!\r\nSoll die alte Datei überschrieben werden?";
constexpr const char* kExportCancelled = "Der Export wurde abgebrochen!";
constexpr const char* kExportFinished = "Der Export der Daten wurde beendet!";
} // namespace

TKOSTRA_ExportBase::TKOSTRA_ExportBase(const TKConfigData& config, const TKCoordData& coord)
    : FConfig(config)
    , FCoord(coord)
{
}

void TKOSTRA_ExportBase::ExportDaten(const std::string& sBasePath)
{
    TKLocationData kld;
    if (!FConfig.GetCurrentLocation(kld))
        return;

    FiTile = GetLocationTile(kld, FCoord, FindVersionByUrl(FConfig.sUrl).kvTrans);
    if (FiTile == -1)
        FaWarnings.push_back(OutsideRasterWarning(kld, FCoord));
    const auto read = FpReadDepths ? FpReadDepths->find(FiTile) : TTileDepthsMap::const_iterator();
    if (FpReadDepths && read != FpReadDepths->end()) {
        FaValues.insert(FaValues.end(), read->second.values.begin(), read->second.values.end());
        FaWarnings.insert(FaWarnings.end(), read->second.warnings.begin(), read->second.warnings.end());
    } else {
        const std::vector<TKOSTRA_Values> values = ReadTileValues(FConfig, FiTile, sBasePath, FcbExport, FaWarnings);
        FaValues.insert(FaValues.end(), values.begin(), values.end());
    }

    const std::optional<std::string> sFileName = AskFileName();
    if (!sFileName) {
        UI().Message(kExportCancelled, TMessageKind::Information);
        return;
    }
    WriteExport(*sFileName);
    UI().Message(kExportFinished, TMessageKind::Information);
}

void TKOSTRA_ExportBase::WithComparison(const std::function<void()>& write) const
{
    StartComparison(FiTile);
    try {
        write();
    } catch (...) {
        // The differences found so far are still worth showing; the original error matters more
        // than one from writing them.
        try {
            WriteComparison();
        } catch (const std::exception&) {
        }
        throw;
    }
    WriteComparison();
}

std::optional<std::string> TKOSTRA_ExportBase::AskFileName() const
{
    for (;;) {
        std::optional<std::string> chosen = UI().SaveFileName(FsExportExtensionFilter);
        if (!chosen)
            return std::nullopt;
        // Case-sensitive on purpose: "bericht.PDF" becomes "bericht.PDF.pdf".
        if (!EndsWith(*chosen, FsExtension))
            *chosen += FsExtension;
        if (!FileExistsReconnect(*chosen) || UI().Question(kOverwriteQuestion))
            return chosen;
    }
}

} // namespace nimbora
