// SPDX-License-Identifier: GPL-3.0-or-later
// design-storm: a block rain (Euler type I or II) for sewer network simulation at a location,
// written as a CSV file.
#include <filesystem>
#include <iostream>

#include "CliCommand.h"
#include "CliLocation.h"
#include "CliSession.h"
#include "CliSiteDepths.h"
#include "CliTileGrid.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "workflow/SiteResults.h"

namespace nimbora::cli {

namespace {

// These are the parsed command-line values. iStep stays 5 minutes and type stays Euler type II
// when --step or --type is not given.
struct TDesignStormOptions {
    TLocationOptions location;
    std::int32_t iDuration = 0;
    double dAnnual = 0;
    std::int32_t iStep = 5;
    TEulerType type = TEulerType::TypeII;
    std::string sOut;
    bool bForce = false;
};

// Only a whole number passes TryStrToInt here. The ranges are checked by the caller.
std::int32_t ParseMinutes(const std::string& s, const std::string& option)
{
    const auto n = TryStrToInt(s);
    if (!n)
        throw EUsageError(option + " needs whole minutes, not \"" + ShortForMessage(s) + "\"");
    return *n;
}

TDesignStormOptions ParseOptions(TCliArgs& args)
{
    TDesignStormOptions o;
    const std::string sDuration = args.Option("--duration");
    const std::string sAnnual = args.Option("--return-period");
    const std::string sStep = args.Option("--step");
    const std::string sType = args.Option("--type");
    o.sOut = args.Option("--out");
    o.bForce = args.Flag("--force");
    o.location = TLocationOptions::Take(args);
    args.ExpectEnd();

    // Required options are checked before any value is parsed, so a missing option is reported as
    // missing rather than as a bad number.
    if (sDuration.empty() || sAnnual.empty() || o.sOut.empty())
        throw EUsageError("design-storm needs --duration MIN, --return-period T and --out FILE");
    o.location.CheckSingle("design-storm");
    o.iDuration = ParseMinutes(sDuration, "--duration");
    if (o.iDuration < 5 || o.iDuration > 10080)
        throw EUsageError("--duration needs minutes from 5 to 10080 (7 days), not " + ShortForMessage(sDuration));
    if (!sStep.empty())
        o.iStep = ParseMinutes(sStep, "--step");
    // A 60 min duration with --step 15 gives 4 steps, while --step 25 is refused. A zero or
    // negative step is refused before the modulo is taken, so the modulo never divides by zero.
    if (o.iStep <= 0 || o.iDuration % o.iStep != 0)
        throw EUsageError("--step needs minutes that divide the duration of " + IntToStr(o.iDuration) + " min");
    // The tables end at 1 and 100 years; a design rain is not extrapolated beyond them.
    o.dAnnual = ParseCliNumber(sAnnual, "--return-period");
    // The negated form refuses NaN as well as values outside 1..100.
    if (!(o.dAnnual >= 1 && o.dAnnual <= 100))
        throw EUsageError("--return-period needs years from 1 to 100, not " + ShortForMessage(sAnnual));
    // An empty --type keeps the default type II. Any text other than euler1 or euler2 is refused.
    if (sType == "euler1")
        o.type = TEulerType::TypeI;
    else if (!sType.empty() && sType != "euler2")
        throw EUsageError("--type needs euler1 or euler2");
    return o;
}

int RunDesignStorm(const TCliGlobals& globals, TCliArgs& args)
{
    const TDesignStormOptions o = ParseOptions(args);
    // The target is checked before the session opens. A bad --out or an existing file then fails
    // without loading the ini, the catalogue or the store.
    RefuseNonFileTarget("--out", o.sOut);
    if (!o.bForce && NameTaken(o.sOut))
        throw Exception("Die Datei existiert bereits (--force überschreibt sie):\n  " + o.sOut);
    // Reading access is enough, since only the CSV at --out is written, not the data folder or the
    // ini.
    TCliSession session(globals, TCliAccess::Reading);
    const TSiteDepths site = ReadChosenSiteDepths(o.location, session);
    const std::vector<double> steps = SiteDesignStorm(site, o.iDuration, o.dAnnual, o.iStep, o.type);
    WriteDesignStormCsv(
        o.sOut, {site.SiteText(), site.TileText(), site.sDataSource, o.iDuration, o.dAnnual, o.iStep, o.type}, steps);
    // The written file's path goes to stdout for a script to pick up.
    std::cout << o.sOut << '\n';
    return 0;
}

// The command is registered when the static is initialized. Its usage line appends the shared
// location usage.
const TCliRegistration kRegistration(
    {"design-storm",
     std::string("design-storm --duration MIN --return-period T [--step MIN] [--type euler1|euler2] --out FILE.csv ") +
         kLocationUsage + " [--force]",
     RunDesignStorm});

} // namespace

} // namespace nimbora::cli
