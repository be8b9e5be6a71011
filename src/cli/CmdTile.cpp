// SPDX-License-Identifier: GPL-3.0-or-later
// tile: which tile of an edition's raster contains a point.
#include <iostream>

#include "CliCommand.h"
#include "CliLocation.h"
#include "CliSession.h"
#include "CliTileGrid.h"
#include "frame/Errors.h"
#include "workflow/SiteResults.h"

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
    const TPointTile found = FindPointTile(session.Controller(), pt, !bLatLon);
    // As an export says it: no tile is no answer, and a script must not take it for one.
    if (found.iTile == -1) {
        std::cerr << "Warnung: Der Punkt liegt außerhalb des Rasters der Version " << sVersion << ".\n";
        return kExitDepthsMissing;
    }
    // The index as the edition's files write it (2020: six digits), to find the tile's lines.
    std::cout << "Spalte " << found.iTile % 1000 << ", Zeile " << found.iTile / 1000 << ", Kachel " << found.iTile
              << ", INDEX_RC " << found.sIndex << '\n';
    return 0;
}

const TCliRegistration kRegistration({"tile", "tile --version NAME (--lat LAT --lon LON | --x X --y Y)", RunTile});

} // namespace

} // namespace nimbora::cli
