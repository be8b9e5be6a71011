// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The location options that export, return-period and design-storm share: the edition and one
// stored or ad-hoc location, and whether a location given by coordinates can be found in a tile.
#include <string>
#include <vector>

#include "CliCommand.h"
#include "CliSession.h"
#include "workflow/WorkflowController.h"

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

// Says on stderr that a location given by coordinates lies in no tile when the session's edition
// has no workbook registered; a location given as a tile needs none.
void WarnWithoutTileGrid(const std::vector<TKLocationData>& locations, TCliSession& session);

} // namespace nimbora::cli
