// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/DepthTable.h"

#include <algorithm>
#include <cmath>

#include "frame/NumberText.h"
#include "geo/Tolerance.h"

namespace nimbora {

namespace {

std::string MinutesText(double dDuration)
{
    return FormatPointDecimal(dDuration) + " min";
}

} // namespace

// The rows follow `durations` index for index, and each stays empty until all of its duration's
// return periods are found. Durations are compared exactly, return periods with IsSameValue.
TDepthTable::TDepthTable(const std::vector<TKOSTRA_Values>& values, std::span<const std::int32_t> durations)
    : FDurations(durations.begin(), durations.end())
    , FRows(FDurations.size())
{
    // Each duration scans all of `values`, so the work grows with the number of durations times
    // the number of records.
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        TDepthRow row{};
        std::array<bool, kReturnPeriods.size()> found{};
        for (const TKOSTRA_Values& v : values) {
            if (v.dDuration != FDurations[i])
                continue;
            // k is the position of the record's return period in kReturnPeriods, or
            // kReturnPeriods.size() when none matches; the test below drops that case.
            const auto k = static_cast<std::size_t>(std::find_if(kReturnPeriods.begin(), kReturnPeriods.end(),
                                                                 [&](double t) { return IsSameValue(t, v.dAnnual); }) -
                                                    kReturnPeriods.begin());
            // found keeps the first record of a period, so a later duplicate for the same duration
            // and period is ignored.
            if (k < row.size() && !found[k]) {
                row[k] = v.d_hN;
                found[k] = true;
            }
        }
        // A duration that lacks any period keeps an empty row, and Row reports it as
        // EMissingDepths when it is needed.
        if (std::all_of(found.begin(), found.end(), [](bool b) { return b; }))
            FRows[i] = row;
    }
}

std::int32_t TDepthTable::MaxDuration() const
{
    // FRows has one entry per duration, so this gives the last listed duration, or 0 for an
    // edition without durations.
    return FRows.empty() ? 0 : FDurations[FRows.size() - 1];
}

bool TDepthTable::IsEmpty() const
{
    return std::none_of(FRows.begin(), FRows.end(), [](const auto& row) { return row.has_value(); });
}

TDurationBracket TDepthTable::Bracket(double dDuration) const
{
    if (FDurations.empty())
        throw Exception("Die Tabelle dieser Ausgabe hat keine Dauerstufen.");
    // Both ends count as inside within IsSameValue tolerance, so a duration a rounding error
    // beyond the longest still gets a bracket.
    const bool inside = (dDuration > FDurations[0] || IsSameValue(dDuration, FDurations[0])) &&
                        (dDuration < MaxDuration() || IsSameValue(dDuration, MaxDuration()));
    if (!inside)
        throw Exception("Die Dauer " + MinutesText(dDuration) + " liegt außerhalb der Tabelle dieser Ausgabe (" +
                        MinutesText(FDurations[0]) + " bis " + MinutesText(MaxDuration()) + ").");
    // The durations are taken as ascending, and the first one equal to or above D closes the
    // bracket. Index i - 1 is never reached with i = 0, because a D at the first duration matches
    // it above. With table durations 60 and 90, D = 75 gives {60, 90}.
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        if (IsSameValue(dDuration, FDurations[i]))
            return {FDurations[i], FDurations[i]};
        if (dDuration < FDurations[i])
            return {FDurations[i - 1], FDurations[i]};
    }
    // Reached only when D lies just above the last duration but within tolerance.
    return {MaxDuration(), MaxDuration()};
}

const TDepthRow& TDepthTable::Row(std::size_t i) const
{
    if (!FRows[i])
        throw EMissingDepths("Für die Dauer " + MinutesText(FDurations[i]) +
                             " liegen für dieses Rasterfeld nicht alle neun Niederschlagshöhen vor "
                             "(Fehlwert -99.9 oder keine Datensatzdatei).");
    return *FRows[i];
}

TDepthRow TDepthTable::RowAt(double dDuration) const
{
    const TDurationBracket b = Bracket(dDuration);
    // Bracket only returns table durations, so the exact search finds each of them.
    const auto index = [this](std::int32_t d) {
        return static_cast<std::size_t>(std::find(FDurations.begin(), FDurations.end(), d) - FDurations.begin());
    };
    const TDepthRow& lower = Row(index(b.iLower));
    if (b.IsTableDuration())
        return lower;
    const TDepthRow& upper = Row(index(b.iUpper));
    // For D = 7.5 between 5 and 10, w = ln 1.5 / ln 2 ≈ 0.585, so each depth lies 58.5 % of the
    // way from the lower row to the upper row.
    const double w = LogWeight(dDuration, b.iLower, b.iUpper);
    TDepthRow row{};
    for (std::size_t k = 0; k < row.size(); ++k)
        row[k] = lower[k] + w * (upper[k] - lower[k]);
    return row;
}

double TDepthTable::DepthAt(double dDuration, double dAnnual) const
{
    const double first = kReturnPeriods.front();
    const double last = kReturnPeriods.back();
    // T is accepted within tolerance of the first and the last return period.
    if (!(dAnnual > first || IsSameValue(dAnnual, first)) || !(dAnnual < last || IsSameValue(dAnnual, last)))
        throw Exception("Die Wiederkehrzeit " + FormatPointDecimal(dAnnual) + " a liegt außerhalb der Tabelle (" +
                        FormatPointDecimal(first) + " bis " + FormatPointDecimal(last) + " a).");
    const TDepthRow row = RowAt(dDuration);
    // This follows the scheme of Bracket on the return periods: an exact match returns its depth,
    // and otherwise the depth is interpolated linearly in ln T between the neighbouring periods. k
    // - 1 is never below zero because T at the first period matches it.
    for (std::size_t k = 0; k < row.size(); ++k) {
        if (IsSameValue(dAnnual, kReturnPeriods[k]))
            return row[k];
        if (dAnnual < kReturnPeriods[k])
            return row[k - 1] + LogWeight(dAnnual, kReturnPeriods[k - 1], kReturnPeriods[k]) * (row[k] - row[k - 1]);
    }
    return row.back();
}

double LogWeight(double x, double a, double b)
{
    // Gives 0 at x = a and 1 at x = b. The callers pass it only an x lying between two
    // neighbouring table values.
    return std::log(x / a) / std::log(b / a);
}

} // namespace nimbora
