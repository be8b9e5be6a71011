// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The return period of a measured rain at a site: the T at which the site's depth for the rain's
// duration equals the measured depth. Editions with distribution parameters invert the
// parameters' depth function; the others interpolate in the tile's depth table.
#include <optional>
#include <string>

#include "frame/FormatSettings.h"
#include "rain/DepthTable.h"
#include "rain/ParameterCheck.h"

namespace nimbora {

enum class TReturnPeriodMethod { Parameters, Table };

// Where T lies as printed with one decimal.
enum class TReturnPeriodRange { Below, Within, Above };

struct TReturnPeriodResult {
    // Years. Outside 1 .. 100 the figure is extrapolated; infinite for a depth above the upper
    // bound of the distribution.
    double dAnnual = 0;
    TReturnPeriodRange range = TReturnPeriodRange::Within;
    TReturnPeriodMethod method = TReturnPeriodMethod::Table;
    // Table method: the table durations and return periods interpolated between (each the same
    // twice for a table value).
    TDurationBracket durations;
    double dLowerAnnual = 0;
    double dUpperAnnual = 0;
};

// From the tile's depth table: the depths at D (linear in ln D between table durations), then T
// linear in ln T between the two table return periods whose depths enclose the measured one;
// beyond 1 or 100 years the outermost pair is extended. A depth of the table gives its return
// period exactly. Raises EMissingDepths when the depths at D are incomplete or fall with T.
TReturnPeriodResult ReturnPeriodFromTable(const TDepthTable& table, double dDuration, double dDepth);

// From a tile's distribution parameters: the inverse of the parameter check's depth function
// (CalcHN without its roundings) for any duration. The check turns T up to 10 years into the
// annual series' return period e^(1/T) / (e^(1/T) - 1) and takes larger T as they are; its depth
// therefore falls back a little just above 10 years. Depths in that overlap are read on the
// partial series (T up to 10 years), so T rises with the depth throughout. nullopt when the
// tuple cannot be inverted (the invalid tuple, a scale not above zero, a duration base not above
// zero).
std::optional<TReturnPeriodResult> ReturnPeriodFromParameters(const TParamTuple& p, double dDuration, double dDepth);

// "T = 12.3 a", "T < 1 a (extrapoliert: 0.4 a)", "T > 100 a (extrapoliert: 187.4 a)"; numbers
// with a decimal point, or with `fs`'s separator ("T = 12,3 a" for a German desktop).
std::string ReturnPeriodText(const TReturnPeriodResult& r);
std::string ReturnPeriodText(const TReturnPeriodResult& r, const TFormatSettings& fs);
// The method in words, naming the edition (e.g. "KOSTRA-DWD-2010R") and what was interpolated.
std::string ReturnPeriodMethodText(const TReturnPeriodResult& r, const std::string& sDataSource);

} // namespace nimbora
