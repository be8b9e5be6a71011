// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSiteDepths.h"

#include "CliUserInterface.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "rain/TileCaption.h"

namespace nimbora::cli {

std::string TSiteDepths::SiteText() const
{
    std::string coordinates;
    switch (kld.klp) {
    case klpTile:
        if (kld.sLocation.empty())
            return "Rasterfeld Spalte " + IntToStr(kld.iColTile) + ", Zeile " + IntToStr(kld.iRowTile);
        return kld.sLocation;
    case klpLongLat: coordinates = FormatPointDecimal(kld.dLat) + " N, " + FormatPointDecimal(kld.dLong) + " O"; break;
    case klpCoord:
        coordinates = "X " + FormatPointDecimal(kld.dXCoord) + ", Y " + FormatPointDecimal(kld.dYCoord);
        break;
    }
    return kld.sLocation.empty() ? coordinates : kld.sLocation + " (" + coordinates + ")";
}

std::string TSiteDepths::TileText() const
{
    return TileCaption(iTile, version);
}

TDepthTable TSiteDepths::Table() const
{
    return TDepthTable(values, EditionDurations(version));
}

TSiteDepths ReadSiteDepths(const TLocationOptions& o, TCliSession& session)
{
    if (!o.sVersion.empty())
        session.SelectVersion(o.sVersion);
    const TKConfigData& config = session.Config();
    TSiteDepths site;
    site.kld = ChooseLocation(o, config);
    site.version = FindVersionByUrl(config.sUrl);
    site.sDataSource = config.sDataSource;

    WarnWithoutTileGrid({site.kld}, session);
    site.iTile = session.Controller().LocationTile(site.kld);
    if (site.iTile == -1)
        throw Exception("Der Ort " + ShortForMessage(site.SiteText()) +
                        " liegt außerhalb des Rasters; es gibt keine Niederschlagshöhen.");
    std::vector<TReadWarning> warnings;
    site.values = ReadTileValues(
        config, site.iTile, session.DataDir(),
        [](std::int64_t iCur, std::int64_t iTotal) {
            CliStop().ThrowIfRequested();
            CliUI().Progress(iCur, iTotal);
        },
        warnings);
    if (!warnings.empty())
        CliUI().ShowExportWarnings(warnings);
    return site;
}

} // namespace nimbora::cli
