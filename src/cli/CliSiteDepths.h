// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What return-period and design-storm compute from: the chosen location on the session's
// edition, its tile and the tile's depths.
#include "CliLocation.h"
#include "CliSession.h"
#include "workflow/SiteResults.h"

namespace nimbora::cli {

// Switches the session to the options' edition, chooses the location, finds its tile and reads
// the tile's depths. What the reader had to go without is told on stderr, one "Warnung:" line
// each, as export tells it. Raises nimbora::Exception for a location outside the raster.
TSiteDepths ReadChosenSiteDepths(const TLocationOptions& o, TCliSession& session);

} // namespace nimbora::cli
