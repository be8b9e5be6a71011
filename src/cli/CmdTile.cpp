// SPDX-License-Identifier: GPL-3.0-or-later
// tile: which tile of an edition's raster contains a point.
#include <iostream>

#include "CliCommand.h"
#include "CliLocation.h"
#include "CliSession.h"
#include "CliTileGrid.h"
#include "core/EditionCatalogue.h"
#include "frame/Errors.h"

namespace nimbora::cli {

namespace {

int RunTile(const TCliGlobals& globals, TCliArgs& args)
{
    const std::string sVersion = args.Option("--version");
    const std::string sLat = args.Option("--lat");
    const std::string sLon = args.Option("--lon");
    const std::string sX = args.Option("--x");
    const std::string sY = args.Option("--y");
    args.ExpectEnd();
    if (sVersion.empty())
        throw EUsageError("tile needs --version");
    const bool bLatLon = !sLat.empty() || !sLon.empty();
    const bool bXY = !sX.empty() || !sY.empty();
    if (bLatLon == bXY || (bLatLon && (sLat.empty() || sLon.empty())) || (bXY && (sX.empty() || sY.empty())))
        throw EUsageError("tile needs either --lat and --lon or --x and --y");

    const TCADVec2 pt = bLatLon ? TCADVec2{ParseCliNumber(sLon, "--lon"), ParseCliNumber(sLat, "--lat")}
                                : TCADVec2{ParseCliNumber(sX, "--x"), ParseCliNumber(sY, "--y")};

    TCliSession session(globals, TCliAccess::Reading);
    session.SelectVersion(sVersion);
    if (!session.Controller().HasTileGridFile())
        throw Exception("Für die Version " + sVersion + " ist keine Koordinatendatei registriert.");
    const std::int32_t iTile = session.Controller().FindTile(pt, !bLatLon);
    // As an export says it: no tile is no answer, and a script must not take it for one.
    if (iTile == -1) {
        std::cerr << "Warnung: Der Punkt liegt außerhalb des Rasters der Version " << sVersion << ".\n";
        return kExitDepthsMissing;
    }
    // The index as the edition's files write it (2020: six digits), to find the tile's lines.
    std::cout << "Spalte " << iTile % 1000 << ", Zeile " << iTile / 1000 << ", Kachel " << iTile << ", INDEX_RC "
              << FindVersion(sVersion).PadTile(iTile) << '\n';
    return 0;
}

const TCliRegistration kRegistration({"tile", "tile --version NAME (--lat LAT --lon LON | --x X --y Y)", RunTile});

} // namespace

} // namespace nimbora::cli
