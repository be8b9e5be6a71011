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
#include "workflow/SiteResults.h"
#include "workflow/UserInterface.h"

namespace nimbora::cli {

namespace {

// The file --config names, as a full path; empty for the program's own configuration. It must
// exist, since a silent fall-back to the public server is not what the caller asked for.
std::string ConfigFile(const std::string& sFile)
{
    if (sFile.empty())
        return {};
    const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(sFile));
    if (path.extension() != GeoCodingConfigExt)
        throw EUsageError(std::string("--config needs a file ending in ") + GeoCodingConfigExt);
    if (!std::filesystem::is_regular_file(path))
        throw Exception("Datei <" + sFile + "> existiert nicht!");
    return path.string();
}

int RunGeocode(const TCliGlobals&, TCliArgs& args)
{
    const bool bJson = args.Flag("--json");
    const std::string sConfig = args.Option("--config");
    const std::string sText = args.Positional("search text");
    args.ExpectEnd();

    const TPlaceSearch search = SearchPlaces(sText, ConfigFile(sConfig));
    if (!search.sFailure.empty()) {
        UI().Message(search.sFailure, TMessageKind::Error);
        return 2;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const TFoundPlace& place : search.places) {
        if (bJson) {
            list.push_back({{"displayName", place.sName},
                            {"lon", place.dLon ? nlohmann::json(*place.dLon) : nlohmann::json()},
                            {"lat", place.dLat ? nlohmann::json(*place.dLat) : nlohmann::json()}});
            continue;
        }
        std::cout << place.sName << '\t' << (place.dLon ? FormatPointDecimal(*place.dLon) : "-") << '\t'
                  << (place.dLat ? FormatPointDecimal(*place.dLat) : "-") << '\n';
    }
    if (bJson)
        std::cout << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

const TCliRegistration kRegistration({"geocode", "geocode TEXT [--json] [--config FILE.SOI]", RunGeocode});

} // namespace

} // namespace nimbora::cli
