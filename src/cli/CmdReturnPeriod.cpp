// SPDX-License-Identifier: GPL-3.0-or-later
// return-period: how rare a measured rain is at a location: the return period T at which the
// site's depth for the rain's duration equals the measured depth.
#include <cmath>
#include <iostream>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "CliCommand.h"
#include "CliLocation.h"
#include "CliSession.h"
#include "CliSiteDepths.h"
#include "CliTileGrid.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "workflow/SiteResults.h"

namespace nimbora::cli {

namespace {

// 5 minutes to 7 days: the durations of the depth tables.
constexpr double kShortestDuration = 5;
constexpr double kLongestDuration = 10080;

// The duration is a double, unlike design-storm's whole minutes, so a value such as 7.5 min is
// accepted.
struct TReturnPeriodOptions {
    TLocationOptions location;
    double dDuration = 0;
    std::vector<double> depths;
    bool bJson = false;
};

TReturnPeriodOptions ParseOptions(TCliArgs& args)
{
    TReturnPeriodOptions o;
    const std::string sDuration = args.Option("--duration");
    std::vector<std::string> depths;
    // Repeated --depth options are collected by calling Option until it returns an empty string.
    for (std::string s = args.Option("--depth"); !s.empty(); s = args.Option("--depth"))
        depths.push_back(s);
    o.bJson = args.Flag("--json");
    o.location = TLocationOptions::Take(args);
    args.ExpectEnd();

    // Both options are checked for presence before parsing, so a missing one is reported as
    // missing rather than as a bad number.
    if (sDuration.empty() || depths.empty())
        throw EUsageError("return-period needs --duration MIN and --depth MM");
    o.location.CheckSingle("return-period");
    o.dDuration = ParseCliNumber(sDuration, "--duration");
    // The negated form also refuses NaN. 7.5 passes, while 4 or 20000 is refused.
    if (!(o.dDuration >= kShortestDuration && o.dDuration <= kLongestDuration))
        throw EUsageError("--duration needs minutes from 5 to 10080 (7 days), not " + ShortForMessage(sDuration));
    for (const std::string& s : depths) {
        const double d = ParseCliNumber(s, "--depth");
        // The isfinite test is needed because +infinity passes d > 0.
        if (!(d > 0) || !std::isfinite(d))
            throw EUsageError("--depth needs a depth above 0 mm, not " + ShortForMessage(s));
        // The depths keep their command-line order, which the output pairs with the results by
        // index.
        o.depths.push_back(d);
    }
    return o;
}

// TReturnPeriodRange::Within, and any value outside the enum, falls out of the switch to "within".
const char* RangeName(TReturnPeriodRange range)
{
    switch (range) {
    case TReturnPeriodRange::Below: return "below";
    case TReturnPeriodRange::Above: return "above";
    case TReturnPeriodRange::Within: break;
    }
    return "within";
}

int RunReturnPeriod(const TCliGlobals& globals, TCliArgs& args)
{
    const TReturnPeriodOptions o = ParseOptions(args);
    TCliSession session(globals, TCliAccess::Reading);
    const TSiteDepths site = ReadChosenSiteDepths(o.location, session);
    // The loops below pair results[i] with o.depths[i].
    const std::vector<TReturnPeriodResult> results =
        SiteReturnPeriods(session.Controller(), site, o.dDuration, o.depths);

    if (!o.bJson) {
        for (std::size_t i = 0; i < results.size(); ++i)
            std::cout << ReturnPeriodText(results[i]) << "  (D = " << FormatPointDecimal(o.dDuration)
                      << " min, hN = " << FormatPointDecimal(o.depths[i]) << " mm; "
                      << ReturnPeriodMethodText(results[i], site.sDataSource) << ")\n";
        return 0;
    }
    nlohmann::json answers = nlohmann::json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
        const TReturnPeriodResult& r = results[i];
        answers.push_back({{"depth", o.depths[i]},
                           {"returnPeriod", std::isfinite(r.dAnnual) ? nlohmann::json(r.dAnnual) : nlohmann::json()},
                           {"text", ReturnPeriodText(r)},
                           {"range", RangeName(r.range)},
                           {"method", r.method == TReturnPeriodMethod::Parameters ? "parameters" : "table"},
                           {"methodText", ReturnPeriodMethodText(r, site.sDataSource)}});
    }
    const nlohmann::json out{
        {"edition", site.version.sVersNr},
        {"dataSource", site.sDataSource},
        {"site", site.SiteText()},
        {"tile",
         {{"column", site.iTile % 1000}, {"row", site.iTile / 1000}, {"index", site.version.PadTile(site.iTile)}}},
        {"duration", o.dDuration},
        {"answers", answers}};
    // With error_handler_t::replace, invalid UTF-8 in the texts is written as U+FFFD instead of
    // making dump throw.
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

// The command is registered when the static is initialized. The usage line appends the shared
// location usage before --json.
const TCliRegistration kRegistration({"return-period",
                                      std::string("return-period --duration MIN --depth MM [--depth MM ...] ") +
                                          kLocationUsage + " [--json]",
                                      RunReturnPeriod});

} // namespace

} // namespace nimbora::cli
