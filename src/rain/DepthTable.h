// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tile's depth table (the edition's durations by the nine return periods) and the KOSTRA
// model's interpolation inside it: depths linear in ln T between two return periods (the model
// hN = u + w ln T) and linear in ln D between two durations.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/EditionCatalogue.h"
#include "frame/Errors.h"
#include "rain/DatasetReader.h"

namespace nimbora {

// The depths a computation needs are not in the table (no dataset file, a line marked -99.9, a
// tile without data), or they do not rise as depths must.
class EMissingDepths : public Exception {
public:
    using Exception::Exception;
};

// The depths of one duration, in the order of the return-period table.
using TDepthRow = std::array<double, kReturnPeriods.size()>;

// The table durations next to a duration; both the same when it is one of them.
struct TDurationBracket {
    std::int32_t iLower = 0;
    std::int32_t iUpper = 0;
    bool IsTableDuration() const { return iLower == iUpper; }
};

class TDepthTable {
public:
    // `values` as the dataset reader gives them for one tile of an edition whose durations are
    // `durations` (EditionDurations). A duration takes part only with all nine depths; of
    // repeated values the first.
    TDepthTable(const std::vector<TKOSTRA_Values>& values, std::span<const std::int32_t> durations);

    // The edition's longest duration in minutes.
    std::int32_t MaxDuration() const;
    // True when no duration has all nine depths.
    bool IsEmpty() const;

    // Raises Exception when D lies outside 5 min .. MaxDuration.
    TDurationBracket Bracket(double dDuration) const;
    // The nine depths at D: a table duration's row as it stands, between two table durations
    // linear in ln D. Raises EMissingDepths when a row it needs is incomplete.
    TDepthRow RowAt(double dDuration) const;
    // hN(D, T) for T from 1 to 100 years: a table return period's depth as it stands, between two
    // of them linear in ln T. Raises Exception for T outside 1 .. 100.
    double DepthAt(double dDuration, double dAnnual) const;

private:
    const TDepthRow& Row(std::size_t i) const;

    std::vector<std::int32_t> FDurations;
    std::vector<std::optional<TDepthRow>> FRows; // one per duration, empty when incomplete
};

// Where x lies between a and b on a logarithmic scale: 0 at a, 1 at b (all three positive).
double LogWeight(double x, double a, double b);

} // namespace nimbora
