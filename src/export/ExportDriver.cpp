// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportDriver.h"

#include "core/EditionCatalogue.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/StringUtils.h"
#include "rain/ParameterCheck.h"

namespace nimbora {

TKOSTRA_ExportBase::TKOSTRA_ExportBase(const TKConfigData& config, const TKCoordData& coord)
    : FConfig(config)
    , FCoord(coord)
{
}

bool TKOSTRA_ExportBase::ReadDepths(const std::string& sBasePath)
{
    TKLocationData kld;
    if (!FConfig.GetCurrentLocation(kld))
        return false;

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
    return true;
}

TExportResult TKOSTRA_ExportBase::WriteTo(const std::string& sTarget, bool bOverwrite)
{
    // Any entry at the name counts, a link that leads nowhere too: it is the user's.
    if (!bOverwrite && NameTaken(sTarget))
        throw EFileError("Die Datei \"" + sTarget + "\" existiert bereits.");
    WriteExport(sTarget);
    return {sTarget, FaWarnings, FsComparisonFile};
}

void TKOSTRA_ExportBase::WithComparison(const std::function<void()>& write)
{
    StartComparison(FiTile);
    try {
        write();
    } catch (...) {
        // The differences found so far are still worth writing; the original error matters more
        // than one from writing them.
        try {
            WriteComparison();
        } catch (const std::exception&) {
        }
        throw;
    }
    FsComparisonFile = WriteComparison();
}

} // namespace nimbora
