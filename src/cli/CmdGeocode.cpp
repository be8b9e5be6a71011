// SPDX-License-Identifier: GPL-3.0-or-later
// geocode: the places a Nominatim server finds for a text, as the place search dialog lists them.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "CliCommand.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "geocoding/Geocoding.h"
#include "geocoding/GlobalSearchData.h"
#include "workflow/UserInterface.h"

namespace nimbora::cli {

namespace {

// The configuration the program uses, or the file --config names (it must exist, since a
// silent fall-back to the public server is not what the caller asked for).
std::unique_ptr<TGeoCodingConfig> LoadConfig(const std::string& sFile)
{
    if (sFile.empty())
        return std::make_unique<TGeoCodingConfig>(GeoCodingConfigName);
    const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(sFile));
    if (path.extension() != GeoCodingConfigExt)
        throw EUsageError(std::string("--config needs a file ending in ") + GeoCodingConfigExt);
    if (!std::filesystem::is_regular_file(path))
        throw Exception("Datei <" + sFile + "> existiert nicht!");
    return std::make_unique<TGeoCodingConfig>(path.stem().string(), path.parent_path().string() + "/");
}

std::optional<std::pair<double, double>> LonLat(const TGeoCoding& geo, int i)
{
    double dLon = 0;
    double dLat = 0;
    if (!geo.osm_lonlat(dLon, dLat, i))
        return std::nullopt;
    return std::make_pair(dLon, dLat);
}

int RunGeocode(const TCliGlobals&, TCliArgs& args)
{
    const bool bJson = args.Flag("--json");
    const std::string sConfig = args.Option("--config");
    const std::string sText = args.Positional("search text");
    args.ExpectEnd();

    TGeoCoding geo(LoadConfig(sConfig));
    if (!geo.Retrieve(sText, WGS84)) {
        UI().Message(geo.LastFailure(), TMessageKind::Error);
        return 2;
    }

    const TGlobalSearchData search{10, 0};
    const int iCount = std::min(geo.ResultCount(), search.iLimit);
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < iCount; ++i) {
        const auto pos = LonLat(geo, i);
        if (bJson) {
            list.push_back({{"displayName", geo.getDisplayName(i)},
                            {"lon", pos ? nlohmann::json(pos->first) : nlohmann::json()},
                            {"lat", pos ? nlohmann::json(pos->second) : nlohmann::json()}});
            continue;
        }
        std::cout << geo.getDisplayName(i) << '\t' << (pos ? FormatPointDecimal(pos->first) : "-") << '\t'
                  << (pos ? FormatPointDecimal(pos->second) : "-") << '\n';
    }
    if (bJson)
        std::cout << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

const TCliRegistration kRegistration({"geocode", "geocode TEXT [--json] [--config FILE.SOI]", RunGeocode});

} // namespace

} // namespace nimbora::cli
