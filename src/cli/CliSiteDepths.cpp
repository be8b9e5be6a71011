// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSiteDepths.h"

#include "CliUserInterface.h"

namespace nimbora::cli {

// The edition is switched before the location is chosen. ChooseLocation and the tile grid warning
// then see the edition the options name; without --version, the session's current edition stays.
TSiteDepths ReadChosenSiteDepths(const TLocationOptions& o, TCliSession& session)
{
    if (!o.sVersion.empty())
        session.SelectVersion(o.sVersion);
    const TKLocationData kld = ChooseLocation(o, session.Config());
    WarnWithoutTileGrid({kld}, session);
    TSiteDepths site = ReadSiteDepths(session.Controller(), kld);
    if (!site.warnings.empty())
        CliUI().ShowExportWarnings(site.warnings);
    return site;
}

} // namespace nimbora::cli
