// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliLocation.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "CliTileGrid.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"

namespace nimbora::cli {

namespace {

// "COL,ROW". The tile number is column + 1000 x row, so a column outside 0 to 999 or a negative
// row would name another tile (1011,48 is 11,49) and its depths would be printed for this one.
void ParseTile(const std::string& s, TKLocationData& kld)
{
    // The largest row whose tile number 999 + 1000 × row fits in int32: (2147483647 − 999) / 1000
    // = 2147482, and 2147482999 stays below the limit.
    constexpr std::int32_t kMaxRow = (std::numeric_limits<std::int32_t>::max() - 999) / 1000;
    const std::vector<std::string> parts = SplitString(s, ",");
    // Anything but exactly two comma-separated parts leaves both empty: "3", "3,4,5" and "a,4" are
    // all refused.
    const auto col = parts.size() == 2 ? TryStrToInt(parts[0]) : std::nullopt;
    const auto row = parts.size() == 2 ? TryStrToInt(parts[1]) : std::nullopt;
    if (!col || !row || *col < 0 || *col > 999 || *row < 0 || *row > kMaxRow)
        throw EUsageError("--tile needs COL,ROW with COL from 0 to 999 and ROW from 0 to " + IntToStr(kMaxRow) +
                          ", not \"" + ShortForMessage(s) + "\"");
    kld.SetTiles(*col, *row);
}

} // namespace

TLocationOptions TLocationOptions::Take(TCliArgs& args)
{
    // Each option is removed from the arguments and stays empty when absent. Later ExpectEnd calls
    // therefore see only what no command took.
    TLocationOptions o;
    o.sVersion = args.Option("--version");
    o.sLocation = args.Option("--location");
    o.sTile = args.Option("--tile");
    o.sLat = args.Option("--lat");
    o.sLon = args.Option("--lon");
    return o;
}

int TLocationOptions::Choices() const
{
    // --lat and --lon count as one choice even when only one is given; CheckSingle's second test
    // catches a lone one.
    return (!sLocation.empty() ? 1 : 0) + (!sTile.empty() ? 1 : 0) + (!sLat.empty() || !sLon.empty() ? 1 : 0);
}

void TLocationOptions::CheckSingle(const std::string& sCommand) const
{
    // For example, --tile 3,4 together with --lat 50 gives 2 and is refused.
    if (Choices() > 1)
        throw EUsageError(sCommand + " takes one of --location, --tile and --lat/--lon");
    if (sLat.empty() != sLon.empty())
        throw EUsageError("--lat and --lon go together");
}

TKLocationData ChooseLocation(const TLocationOptions& o, const TKConfigData& config)
{
    TKLocationData kld;
    // Precedence is tile, then coordinates, then stored name, then current location. Only
    // CheckSingle keeps more than one from being present; without it the first one here would win
    // silently.
    if (!o.sTile.empty()) {
        ParseTile(o.sTile, kld);
    } else if (!o.sLat.empty()) {
        // Longitude is passed first, latitude second.
        kld.SetLongLat(ParseCliNumber(o.sLon, "--lon"), ParseCliNumber(o.sLat, "--lat"));
    } else if (!o.sLocation.empty()) {
        // The first stored location with exactly this name is copied whole.
        const auto it = std::find_if(config.aLocations.begin(), config.aLocations.end(),
                                     [&](const TKLocationData& l) { return l.sLocation == o.sLocation; });
        if (it == config.aLocations.end())
            throw Exception("Der Ort \"" + ShortForMessage(o.sLocation) + "\" ist nicht gespeichert.");
        kld = *it;
    } else if (!config.GetCurrentLocation(kld)) {
        throw Exception("Es ist kein aktueller Ort gespeichert.");
    }
    return kld;
}

void WarnWithoutTileGrid(const std::vector<TKLocationData>& locations, TCliSession& session)
{
    // Only locations not given as tiles need the coordinate file, so a list of tiles alone, or an
    // empty list, never warns.
    const bool bNeeded =
        std::any_of(locations.begin(), locations.end(), [](const TKLocationData& l) { return l.klp != klpTile; });
    if (bNeeded && !session.Controller().HasTileGridFile())
        std::cerr << "Für diese Version ist keine Koordinatendatei registriert; ein Ort mit Koordinaten liegt "
                     "daher in keiner Kachel.\n";
}

} // namespace nimbora::cli
