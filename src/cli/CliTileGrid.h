#pragma once
// What the tile and export commands share: numbers from the command line and the tile grid of
// the edition the session is on.
#include <string>

#include "CliSession.h"
#include "geo/TileGrid.h"

namespace nimbora::cli {

// A number given with a decimal point (or comma); EUsageError naming `option` otherwise.
double ParseCliNumber(const std::string& text, const std::string& option);

// Loads the workbook registered for the session's edition into `coord`, as the program does
// before it searches a tile. False when no workbook is registered; raises nimbora::Exception
// when the registered one cannot be read.
bool LoadTileGrid(const TCliSession& session, TKCoordData& coord);

} // namespace nimbora::cli
