// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/SiteResults.h"

#include <filesystem>
#include <memory>

#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "geocoding/Geocoding.h"
#include "geocoding/GeocodingConfig.h"
#include "geocoding/GlobalSearchData.h"
#include "rain/ParameterCheck.h"
#include "rain/TileCaption.h"

namespace nimbora {

std::string TSiteDepths::SiteText() const
{
    // Without settings the text always uses a point as the decimal separator.
    return SiteText(TFormatSettings::PointDecimal());
}

std::string TSiteDepths::SiteText(const TFormatSettings& fs) const
{
    std::string coordinates;
    // A tile location answers with its name alone, or with its column and row when it has none. A
    // coordinate location puts its coordinates, latitude first, in parentheses after the name, or
    // gives them alone.
    switch (kld.klp) {
    case klpTile:
        if (kld.sLocation.empty())
            return "Rasterfeld Spalte " + IntToStr(kld.iColTile) + ", Zeile " + IntToStr(kld.iRowTile);
        return kld.sLocation;
    case klpLongLat: coordinates = FloatToStr(kld.dLat, fs) + " N, " + FloatToStr(kld.dLong, fs) + " O"; break;
    case klpCoord: coordinates = "X " + FloatToStr(kld.dXCoord, fs) + ", Y " + FloatToStr(kld.dYCoord, fs); break;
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

TDepthTable TSiteDepths::FilledTable() const
{
    TDepthTable table = Table();
    // Callers that compute with the depths use this, so an empty table raises EMissingDepths
    // before any result is derived from it.
    if (table.IsEmpty())
        throw EMissingDepths(TileText() + ": keine Niederschlagshöhen (Fehlwert -99.9 oder keine Datensatzdateien).");
    return table;
}

namespace {

// The site without its depths; raises for a location outside the raster.
TSiteDepths SiteOf(TNimboraController& controller, const TKLocationData& kld)
{
    // Fills everything but the values and warnings, so both readers resolve the edition from the
    // configured URL and check the raster in the same way before any depth is read.
    const TKConfigData& config = controller.Config();
    TSiteDepths site;
    site.kld = kld;
    site.version = FindVersionByUrl(config.sUrl);
    site.sDataSource = config.sDataSource;
    site.iTile = controller.LocationTile(kld);
    // A tile of -1 from LocationTile means the location lies outside the raster; raising here
    // means no reader is ever asked for tile -1.
    if (site.iTile == -1)
        throw Exception("Der Ort " + ShortForMessage(site.SiteText()) +
                        " liegt außerhalb des Rasters; es gibt keine Niederschlagshöhen.");
    return site;
}

} // namespace

TSiteDepths ReadSiteDepths(TNimboraController& controller, const TKLocationData& kld)
{
    const TKConfigData& config = controller.Config();
    TSiteDepths site = SiteOf(controller, kld);
    // Reads the dataset files for the single tile, reporting progress through the controller; what
    // the read had to skip is collected in site.warnings.
    site.values = ReadTileValues(
        config, site.iTile, controller.WriteDir(),
        [&controller](std::int64_t iCur, std::int64_t iTotal) {
            controller.ShowProgress(iCur, iTotal, "Lese Niederschlagshöhen...");
        },
        site.warnings);
    return site;
}

TSiteDepths ReadSiteDepthsFromMemory(TNimboraController& controller, const TKLocationData& kld)
{
    TSiteDepths site = SiteOf(controller, kld);
    // Uses the controller's edition object instead of the files; its warnings are collected in the
    // same site.warnings.
    site.values = controller.EditionInMemory()->TileValues(site.iTile, site.warnings);
    return site;
}

TCurrentSite ReadCurrentSite(TNimboraController& controller)
{
    TCurrentSite current;
    TKLocationData kld;
    // Having no current location is not raised: the result carries the problem text and no site.
    if (!controller.Config().GetCurrentLocation(kld)) {
        current.sProblem = "Kein Ort ausgewählt: bitte im Hauptfenster einen Ort hinzufügen oder wählen.";
        return current;
    }
    return ReadSiteResults(controller, kld);
}

TCurrentSite ReadTileResults(TNimboraController& controller, std::int32_t iTile)
{
    TKLocationData kld;
    // Tile 42017 becomes SetTiles(17, 42).
    kld.SetTiles(iTile % 1000, iTile / 1000);
    return ReadSiteResults(controller, kld);
}

std::string EditionFilesProblem(const TNimboraController& controller)
{
    // The file check runs first, so without local files nothing is read.
    if (controller.Config().HasLocalFiles())
        return {};
    return "Für die Version " + controller.CurrentVersionName() + " liegen keine Datensätze im Datenordner.";
}

TCurrentSite ReadSiteResults(TNimboraController& controller, const TKLocationData& kld)
{
    TCurrentSite current;
    // On a problem, site and edition stay empty; callers tell success from failure by whether site
    // is set.
    current.sProblem = EditionFilesProblem(controller);
    if (!current.sProblem.empty())
        return current;
    // Only nimbora::Exception and its subclasses become problem text; other exceptions leave this
    // function.
    try {
        current.site = ReadSiteDepthsFromMemory(controller, kld);
        current.edition = controller.EditionInMemory();
        // The border distance is computed only for latitude/longitude locations, and only when
        // TileCorners gives corners; the point is passed longitude first.
        if (kld.klp == klpLongLat)
            if (const std::optional<TKRect> corners = controller.TileCorners(current.site->iTile))
                current.dBorderMetres = DistanceToBorderMetres(*corners, {kld.dLong, kld.dLat});
    } catch (const Exception& e) {
        current.sProblem = e.what();
    }
    return current;
}

std::string LocationKey(const TKLocationData& kld)
{
    // Joins every stored field with ';' using point decimals, so the key does not depend on
    // locale. The name comes last, so a ';' inside it cannot shift the earlier fields.
    return IntToStr(static_cast<int>(kld.klp)) + ";" + IntToStr(kld.iColTile) + ";" + IntToStr(kld.iRowTile) + ";" +
           FormatPointDecimal(kld.dLong) + ";" + FormatPointDecimal(kld.dLat) + ";" + FormatPointDecimal(kld.dXCoord) +
           ";" + FormatPointDecimal(kld.dYCoord) + ";" + IntToStr(static_cast<int>(kld.ClassFactorType)) + ";" +
           kld.sLocation;
}

std::string CurrentSiteKey(const TNimboraController& controller)
{
    // Without a current location the key is the edition key alone.
    std::string key = controller.EditionDepthsKey();
    TKLocationData kld;
    if (!controller.Config().GetCurrentLocation(kld))
        return key;
    return key + LocationKey(kld);
}

std::vector<TReturnPeriodResult> SiteReturnPeriods(const TNimboraController& controller, const TSiteDepths& site,
                                                   double dDuration, const std::vector<double>& depths)
{
    // The tile's depths say whether it has data, whichever method answers: a tile marked missing
    // may still have a row in the parameter table.
    const TDepthTable table = site.FilledTable();
    // The edition's distribution parameters, where it has them, serve every duration.
    std::optional<TParamTuple> params;
    // The parameter file is checked before SelectTileParameters is called. The tile must be
    // selected before CurrentTileParameters is read, and this is done once for all depths.
    if (controller.Config().HasParamFile() && SelectTileParameters(site.iTile))
        params = CurrentTileParameters();
    std::vector<TReturnPeriodResult> results;
    for (const double dDepth : depths) {
        std::optional<TReturnPeriodResult> r;
        // For each depth, the parameters are tried first; when they give no answer, the depth
        // table answers. The results keep the order of `depths`.
        if (params)
            r = ReturnPeriodFromParameters(*params, dDuration, dDepth);
        if (!r)
            r = ReturnPeriodFromTable(table, dDuration, dDepth);
        results.push_back(*r);
    }
    return results;
}

std::vector<double> SiteDesignStorm(const TSiteDepths& site, std::int32_t iDuration, double dAnnual, std::int32_t iStep,
                                    TEulerType type)
{
    // FilledTable raises EMissingDepths before EulerBlockRain is reached.
    return EulerBlockRain(site.FilledTable(), iDuration, dAnnual, iStep, type);
}

TPointTile FindPointTile(TNimboraController& controller, const TCADVec2& pt, bool bProjected)
{
    // Fails early with the version name when no coordinate file is registered, before FindTile is
    // asked.
    if (!controller.HasTileGridFile())
        throw Exception("Für die Version " + controller.CurrentVersionName() +
                        " ist keine Koordinatendatei registriert.");
    TPointTile found;
    found.iTile = controller.FindTile(pt, bProjected);
    // For a point outside the raster, sIndex stays empty; otherwise the edition pads the tile
    // number in its own format.
    if (found.iTile != -1)
        found.sIndex = FindVersionByUrl(controller.Config().sUrl).PadTile(found.iTile);
    return found;
}

TPlaceSearch SearchPlaces(const std::string& text, const std::string& sConfigFile)
{
    std::unique_ptr<TGeoCodingConfig> config;
    // An empty name uses the program's configuration name. Otherwise the path is split into stem
    // and folder, so "C:/x/geo.soi" gives "geo" and "C:/x/".
    if (sConfigFile.empty()) {
        config = std::make_unique<TGeoCodingConfig>(GeoCodingConfigName);
    } else {
        const std::filesystem::path path = ToPath(sConfigFile);
        config = std::make_unique<TGeoCodingConfig>(FromPath(path.stem()), FromPath(path.parent_path()) + "/");
    }
    TGeoCoding geo(std::move(config));
    TPlaceSearch search;
    // A failed request returns the failure text and no places.
    if (!geo.Retrieve(text, WGS84)) {
        search.sFailure = geo.LastFailure();
        return search;
    }
    // Only iLimit is read here, so at most 10 results are taken.
    const TGlobalSearchData limits{10, 0};
    for (int i = 0; i < geo.ResultCount() && i < limits.iLimit; ++i) {
        TFoundPlace place{geo.getDisplayName(i), std::nullopt, std::nullopt};
        double dLon = 0;
        double dLat = 0;
        // When osm_lonlat cannot give a position, the place keeps its name and both coordinates
        // stay empty.
        if (geo.osm_lonlat(dLon, dLat, i)) {
            place.dLon = dLon;
            place.dLat = dLat;
        }
        search.places.push_back(std::move(place));
    }
    return search;
}

} // namespace nimbora
