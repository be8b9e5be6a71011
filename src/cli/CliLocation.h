#pragma once
// The location options that export, return-period and design-storm share: the edition and one
// stored or ad-hoc location, and the tile grid in which a location given by coordinates is found.
#include <string>
#include <vector>

#include "CliCommand.h"
#include "CliSession.h"
#include "core/ConfigStore.h"
#include "geo/TileGrid.h"

namespace nimbora::cli {

inline constexpr const char* kLocationUsage =
    "[--version NAME] [--location NAME | --tile COL,ROW | --lat LAT --lon LON]";

struct TLocationOptions {
    std::string sVersion, sLocation, sTile, sLat, sLon;

    // Takes --version, --location, --tile, --lat and --lon out of the arguments.
    static TLocationOptions Take(TCliArgs& args);
    // How many of --location, --tile and --lat/--lon were given.
    int Choices() const;
    // EUsageError when more than one location is given, or --lat or --lon alone.
    void CheckSingle(const std::string& sCommand) const;
};

// The location the options name: a stored one (the current one unless named) or one given ad
// hoc. EUsageError for a malformed tile or number; nimbora::Exception for an unknown name or a
// store without a current location.
TKLocationData ChooseLocation(const TLocationOptions& o, const TKConfigData& config);

// The store as an export sees it: `kld` is the one and current location. The session's own
// store stays as it is, so an ad-hoc location changes nothing in the ini file.
TKConfigData StoreFor(const TKConfigData& config, const TKLocationData& kld);

// Progress of loading and searching the tile grid on the command line's progress bar.
void ShowTileGridProgress(TKCoordData& coord);

// Loads the workbook into `coord` when a location is not given as a tile; a location given as a
// tile needs none. Without a registered workbook such a location lies in no tile (said on stderr).
void PrepareTileGrid(const std::vector<TKLocationData>& locations, const TCliSession& session, TKCoordData& coord);

} // namespace nimbora::cli
