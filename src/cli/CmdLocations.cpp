// SPDX-License-Identifier: GPL-3.0-or-later
// locations: the stored locations with the current one marked.
#include <iostream>

#include <nlohmann/json.hpp>

#include "CliCommand.h"
#include "CliSession.h"
#include "frame/NumberText.h"

namespace nimbora::cli {

namespace {

// The stored kind is given as JSON text. klpLongLat, and any value outside the enum, falls out of
// the switch to "longlat".
const char* KindName(TKLocationPos klp)
{
    switch (klp) {
    case klpTile: return "tile";
    case klpCoord: return "coord";
    case klpLongLat: break;
    }
    return "longlat";
}

// The position uses UserFormat, so the decimal separator follows the user's settings; the JSON
// output holds raw numbers instead. A latitude/longitude position, or an unknown kind, is shown as
// "N, O" text.
std::string Position(const TKLocationData& loc)
{
    switch (loc.klp) {
    case klpTile: return "Spalte " + IntToStr(loc.iColTile) + ", Zeile " + IntToStr(loc.iRowTile);
    case klpCoord: return "X " + FloatToStr(loc.dXCoord, UserFormat()) + ", Y " + FloatToStr(loc.dYCoord, UserFormat());
    case klpLongLat: break;
    }
    return FloatToStr(loc.dLat, UserFormat()) + " N, " + FloatToStr(loc.dLong, UserFormat()) + " O";
}

int RunLocations(const TCliGlobals& globals, TCliArgs& args)
{
    const bool bJson = args.Flag("--json");
    args.ExpectEnd();
    TCliSession session(globals, TCliAccess::Reading);
    const TKConfigData& config = session.Config();

    if (!bJson) {
        for (std::size_t i = 0; i < config.aLocations.size(); ++i) {
            const TKLocationData& loc = config.aLocations[i];
            // The index is cast to compare with the signed iSelectedLocation. A negative or
            // out-of-range selection marks no line.
            const bool bCurrent = static_cast<std::int32_t>(i) == config.iSelectedLocation;
            // Each line is tab-separated: the marker and index, the name, the position and the
            // class factor, e.g. "* 0<TAB>name<TAB>Spalte 12, Zeile 34<TAB>...".
            std::cout << (bCurrent ? "* " : "  ") << i << '\t' << loc.sLocation << '\t' << Position(loc) << '\t'
                      << ClassFactorText(loc.ClassFactorType) << '\n';
        }
        return 0;
    }

    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < config.aLocations.size(); ++i) {
        const TKLocationData& loc = config.aLocations[i];
        // Every field is written whatever the kind, so tile, coordinate and longitude/latitude
        // values all appear. "kind" tells which of them holds the position.
        list.push_back({{"index", i},
                        {"name", loc.sLocation},
                        {"current", static_cast<std::int32_t>(i) == config.iSelectedLocation},
                        {"kind", KindName(loc.klp)},
                        {"column", loc.iColTile},
                        {"row", loc.iRowTile},
                        {"longitude", loc.dLong},
                        {"latitude", loc.dLat},
                        {"x", loc.dXCoord},
                        {"y", loc.dYCoord},
                        {"remark", loc.sRemark},
                        {"classFactor", ClassFactorText(loc.ClassFactorType)}});
    }
    const nlohmann::json doc{{"current", config.iSelectedLocation}, {"locations", list}};
    // With error_handler_t::replace, invalid UTF-8 in a name or remark is written as U+FFFD
    // instead of making dump throw.
    std::cout << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

const TCliRegistration kRegistration({"locations", "locations [--json]", RunLocations});

} // namespace

} // namespace nimbora::cli
