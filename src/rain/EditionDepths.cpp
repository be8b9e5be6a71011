// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/EditionDepths.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rain/DatasetLines.h"
#include "rain/EditionScan.h"
#include "rain/PlainLine.h"

namespace nimbora {

namespace {

using dataset::kDepthFields;
using dataset::kNone;
using dataset::kNoProblem;

// This is returned for slots without a depth.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint8_t CodeOf(TReadProblem kind)
{
    return static_cast<std::uint8_t>(kind);
}

} // namespace

std::optional<std::size_t> TEditionDepths::TileIndex(std::int32_t iTile) const
{
    // FTiles ascends, so a binary search either finds the tile or shows that it is absent.
    const auto it = std::lower_bound(FTiles.begin(), FTiles.end(), iTile);
    if (it == FTiles.end() || *it != iTile)
        return std::nullopt;
    return static_cast<std::size_t>(it - FTiles.begin());
}

std::size_t TEditionDepths::Slot(std::uint32_t iRow, std::size_t iDuration, std::size_t iPeriod) const
{
    // The layout is row-major: each row holds all durations, and each duration holds the periods.
    // With 18 durations and nine fields, row 2, duration 1, period 4 lies at (2 * 18 + 1) * 9 + 4
    // = 337.
    return (std::size_t{iRow} * FDurations.size() + iDuration) * kDepthFields + iPeriod;
}

std::uint64_t TEditionDepths::ProblemSlot(std::size_t iTileIndex, std::size_t iDuration) const
{
    // There is one entry per tile and duration, whether or not the tile has a row.
    return std::uint64_t{iTileIndex} * FDurations.size() + iDuration;
}

std::uint8_t TEditionDepths::Entry(std::uint8_t problem, bool bFilled)
{
    // Only the low seven bits of the code are kept, and the top bit marks a duration whose slots
    // were written.
    return static_cast<std::uint8_t>((problem & kCodeBits) | (bFilled ? kFilled : 0));
}

std::uint8_t TEditionDepths::ProblemOf(std::uint8_t entry)
{
    // The all-ones code reads back as kNoProblem, and any other code comes back unchanged.
    return (entry & kCodeBits) == kCodeBits ? kNoProblem : static_cast<std::uint8_t>(entry & kCodeBits);
}

float TEditionDepths::Depth(std::size_t iTileIndex, std::size_t iDuration, std::size_t iPeriod) const
{
    const std::uint32_t row = FRowOf[iTileIndex];
    // A tile without a row and a duration whose slots were never written both give NaN, so slots
    // that no file wrote are never read.
    if (row == kNone || (FProblems[ProblemSlot(iTileIndex, iDuration)] & kFilled) == 0)
        return kNaN;
    return FDepths[Slot(row, iDuration, iPeriod)];
}

double TEditionDepths::Value(const float* values, std::size_t slot, bool bUncertainty) const
{
    // The keys are slot * 2, plus one for an uncertainty, as Add writes them. The search is
    // skipped when no value needed exact storage.
    if (!FExact.empty())
        if (const auto it = FExact.find(std::uint64_t{slot} * 2 + (bUncertainty ? 1 : 0)); it != FExact.end())
            return it->second;
    return dataset::WidenFloat(values[slot]);
}

TReadWarning TEditionDepths::TileWarning(std::int32_t iTile, std::optional<std::size_t> index, std::size_t iDuration,
                                         std::uint8_t problem) const
{
    const std::int32_t minutes = FDurations[iDuration];
    // Only a marked-missing problem has its own message; every other problem takes the no-line
    // text and then gets its own kind.
    TReadWarning warning = problem == CodeOf(TReadProblem::MarkedMissing)
                               ? dataset::MarkedMissingWarning(FVersion.PadTile(iTile), minutes)
                               : dataset::NoLineWarning(FVersion.PadTile(iTile), minutes);
    warning.kind = static_cast<TReadProblem>(problem);
    warning.sFile = FFiles[iDuration];
    // A tile outside FTiles has no reasons.
    if (index)
        if (const auto it = FReasons.find(ProblemSlot(*index, iDuration)); it != FReasons.end())
            warning.sReason = it->second;
    return warning;
}

std::vector<TKOSTRA_Values> TEditionDepths::TileValues(std::int32_t iTile, std::vector<TReadWarning>& warnings) const
{
    std::vector<TKOSTRA_Values> values;
    // The reader of single tiles reads nothing for the tile of a location outside every tile.
    if (iTile == -1)
        return values;
    const std::optional<std::size_t> index = TileIndex(iTile);
    for (std::size_t d = 0; d < FDurations.size(); ++d) {
        // A file that gave nothing yields its one warning for the duration instead of any values
        // or tile warning.
        if (FFileProblems[d]) {
            warnings.push_back(*FFileProblems[d]);
            continue;
        }
        // A tile that is absent from every file counts as having no line in each, so each readable
        // duration gives it a no-line warning.
        const std::uint8_t entry =
            index ? FProblems[ProblemSlot(*index, d)] : Entry(CodeOf(TReadProblem::NoLine), false);
        // A short line's depths are the first ones; the rest of its slots are NaN.
        for (std::size_t k = 0; (entry & kFilled) != 0 && k < kDepthFields; ++k) {
            // This is reached only for a filled entry, which requires the tile to have a row, so
            // *index and FRowOf[*index] are valid.
            const std::size_t slot = Slot(FRowOf[*index], d, k);
            if (std::isnan(FDepths[slot]))
                break;
            TKOSTRA_Values& v = values.emplace_back(
                TKOSTRA_Values{FDurations[d], kReturnPeriods[k], Value(FDepths.data(), slot, false), {}});
            // An uncertainty is set only where its slot holds a value; other records keep the
            // default.
            if (!FUncertainties.empty() && !std::isnan(FUncertainties[slot]))
                v.dUncertainty = Value(FUncertainties.data(), slot, true);
        }
        // Each duration's warning comes after that duration's values.
        if (const std::uint8_t problem = ProblemOf(entry); problem != kNoProblem)
            warnings.push_back(TileWarning(iTile, index, d, problem));
    }
    return values;
}

std::size_t TEditionDepths::MemoryBytes() const
{
    // This is an estimate: vector capacities, the large arrays by element count, and for the maps
    // their keys and values, without the maps' own node bookkeeping.
    std::size_t bytes = sizeof(*this) + FTiles.capacity() * sizeof(std::int32_t) +
                        FRowOf.capacity() * sizeof(std::uint32_t) +
                        (FDepths.size() + FUncertainties.size()) * sizeof(float) + FProblems.capacity();
    for (const auto& [slot, reason] : FReasons)
        bytes += sizeof(slot) + sizeof(reason) + reason.capacity();
    bytes += FExact.size() * (sizeof(std::uint64_t) + sizeof(double));
    return bytes;
}

} // namespace nimbora
