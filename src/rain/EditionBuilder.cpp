// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/EditionBuilder.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>

#include "rain/DatasetLines.h"

namespace nimbora::dataset {

namespace {

// This fills the uncertainty slots of rows that come from a file without an uncertainty column.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Calls `take(index into tiles, record)` for each record of `file`; every record's tile is in
// `tiles`, both ascending.
template <typename TTake>
void ForEachRecord(const std::vector<std::int32_t>& tiles, const TFileDepths& file, TTake take)
{
    // Both lists ascend and the caller has made every record's tile part of `tiles`, so i only
    // moves forward and finds each record's tile, also for records without a row.
    std::size_t i = 0;
    for (const TFileTile& record : file.tiles) {
        while (tiles[i] != record.iTile)
            ++i;
        take(i, record);
    }
}

// Nine floats, a loop the compiler unrolls rather than a call per row.
void CopyRow(const float* from, float* to)
{
    for (std::size_t k = 0; k < kDepthFields; ++k)
        to[k] = from[k];
}

// The union of both ascending lists, and for each tile of it whether either gives it a row.
std::pair<std::vector<std::int32_t>, std::vector<bool>> WithTiles(const std::vector<std::int32_t>& tiles,
                                                                  const std::vector<std::uint32_t>& rows,
                                                                  const std::vector<TFileTile>& records)
{
    std::vector<std::int32_t> merged;
    std::vector<bool> withRow;
    merged.reserve(std::max(tiles.size(), records.size()));
    std::size_t a = 0;
    std::size_t b = 0;
    // This is a merge of two ascending lists. On equal tiles both flags hold, so the tile enters
    // once and both sides advance. Tiles {3, 7} and records {3, 5} give {3, 5, 7}.
    while (a < tiles.size() || b < records.size()) {
        const bool takeOld = b == records.size() || (a < tiles.size() && tiles[a] <= records[b].iTile);
        const bool takeNew = a == tiles.size() || (b < records.size() && records[b].iTile <= tiles[a]);
        merged.push_back(takeOld ? tiles[a] : records[b].iTile);
        // A tile gets a row when the old layout gave it one or this file's record has depths, so
        // widening never drops a row.
        withRow.push_back((takeOld && rows[a] != kNone) || (takeNew && records[b].iRow != kNone));
        a += takeOld ? 1 : 0;
        b += takeNew ? 1 : 0;
    }
    return {std::move(merged), std::move(withRow)};
}

} // namespace

TEditionBuilder::TEditionBuilder(const TKOSTRA_LinkData& version)
{
    TEditionDepths& e = FEdition;
    e.FVersion = version;
    // Paths and file problems get one slot per duration up front, so Add stores them by duration
    // index without resizing.
    const std::span<const std::int32_t> durations = EditionDurations(version);
    e.FDurations.assign(durations.begin(), durations.end());
    e.FFiles.resize(durations.size());
    e.FFileProblems.resize(durations.size());
}

bool TEditionBuilder::Fits(const TFileDepths& file) const
{
    const TEditionDepths& e = FEdition;
    // An edition that now needs uncertainty columns but holds rows without uncertainty storage
    // must be laid out again. Add sets FbUncertaintyColumns before it calls this.
    if (e.FbUncertaintyColumns && e.FRows > 0 && e.FUncertainties.empty())
        return false;
    std::size_t i = 0;
    // The first file meets an empty FTiles, so it fits only when it has no records; otherwise
    // Widen makes the first layout.
    for (const TFileTile& record : file.tiles) {
        while (i < e.FTiles.size() && e.FTiles[i] < record.iTile)
            ++i;
        if (i == e.FTiles.size() || e.FTiles[i] != record.iTile)
            return false;
        // A record with depths needs a row for its tile, so a tile that has had no row so far
        // forces a wider layout.
        if (record.iRow != kNone && e.FRowOf[i] == kNone)
            return false;
    }
    return true;
}

void TEditionBuilder::Widen(const TFileDepths& file)
{
    TEditionDepths& e = FEdition;
    const std::size_t durationCount = e.FDurations.size();
    auto [tiles, withRow] = WithTiles(e.FTiles, e.FRowOf, file.tiles);

    TEditionDepths wide;
    wide.FDurations = e.FDurations;
    wide.FRowOf.assign(tiles.size(), kNone);
    // Rows are numbered in tile order, counting only the tiles that have a row.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (withRow[i])
            wide.FRowOf[i] = wide.FRows++;
    wide.FTiles = std::move(tiles);
    const std::size_t slots = std::size_t{wide.FRows} * durationCount * kDepthFields;
    wide.FDepths = TLargeArray<float>(slots);
    if (e.FbUncertaintyColumns)
        wide.FUncertainties = TLargeArray<float>(slots);
    // Every tile and duration starts as having no line and unfilled. The copy below restores what
    // earlier files gave, and Add then writes this file's duration.
    wide.FProblems.assign(wide.FTiles.size() * durationCount,
                          TEditionDepths::Entry(static_cast<std::uint8_t>(TReadProblem::NoLine), false));

    // What the files before gave, each tile moved to its place in the wider layout.
    std::vector<std::size_t> indexOf(e.FTiles.size());
    std::vector<std::uint32_t> rowOfRow(e.FRows, kNone);
    // j only moves forward, because the old tiles are a subset of the merged ascending list.
    for (std::size_t i = 0, j = 0; i < e.FTiles.size(); ++i) {
        while (wide.FTiles[j] != e.FTiles[i])
            ++j;
        indexOf[i] = j;
        if (e.FRowOf[i] != kNone)
            rowOfRow[e.FRowOf[i]] = wide.FRowOf[j];
        for (std::size_t d = 0; d < durationCount; ++d) {
            const std::uint8_t entry = e.FProblems[e.ProblemSlot(i, d)];
            wide.FProblems[wide.ProblemSlot(j, d)] = entry;
            // Unfilled slots were never written, so they hold nothing to copy.
            if ((entry & TEditionDepths::kFilled) == 0)
                continue;
            const std::size_t from = e.Slot(e.FRowOf[i], d, 0);
            const std::size_t to = wide.Slot(wide.FRowOf[j], d, 0);
            CopyRow(&e.FDepths[from], &wide.FDepths[to]);
            // An old row that had no uncertainties gets NaN in them when this widening adds
            // uncertainty storage.
            if (!e.FUncertainties.empty())
                CopyRow(&e.FUncertainties[from], &wide.FUncertainties[to]);
            else if (!wide.FUncertainties.empty())
                std::fill_n(&wide.FUncertainties[to], kDepthFields, kNaN);
        }
    }
    // A reason's key is tile index times durationCount plus duration, and only the tile part
    // changes. With 18 durations, old key 40 is tile 2, duration 4, and it moves to indexOf[2] *
    // 18 + 4.
    for (auto& [slot, reason] : e.FReasons)
        wide.FReasons.emplace(indexOf[slot / durationCount] * durationCount + slot % durationCount, std::move(reason));
    // An exact value's key counts a row's slots twice over.
    const std::uint64_t rowKeys = std::uint64_t{durationCount} * kDepthFields * 2;
    // With 18 durations rowKeys is 324, so key 700 belongs to old row 2 at offset 52 and becomes
    // rowOfRow[2] * 324 + 52.
    for (const auto& [key, value] : e.FExact)
        wide.FExact.emplace(rowOfRow[key / rowKeys] * rowKeys + key % rowKeys, value);

    // The version, durations, files and file problems stay as they are; only the members that
    // depend on the layout are replaced.
    e.FTiles = std::move(wide.FTiles);
    e.FRowOf = std::move(wide.FRowOf);
    e.FRows = wide.FRows;
    e.FDepths = std::move(wide.FDepths);
    e.FUncertainties = std::move(wide.FUncertainties);
    e.FProblems = std::move(wide.FProblems);
    e.FReasons = std::move(wide.FReasons);
    e.FExact = std::move(wide.FExact);
}

void TEditionBuilder::Add(std::size_t iDuration, const TFileDepths& file)
{
    // The lock covers the whole call, so a widening never runs while another thread copies into
    // the old layout.
    const std::lock_guard lock(FMutex);
    TEditionDepths& e = FEdition;
    e.FFiles[iDuration] = file.sFile;
    e.FFileProblems[iDuration] = file.fileProblem;
    // Once any file has uncertainties the flag stays set, and Fits checks it.
    e.FbUncertaintyColumns = e.FbUncertaintyColumns || file.bWithUncertainty;
    if (!Fits(file))
        Widen(file);

    // The file's rows as rows of the edition, for its exact values.
    std::vector<std::uint32_t> rowOfFileRow(file.exact.empty() ? 0 : file.depths.size() / kDepthFields, kNone);
    // Each record sets its tile's entry for this duration. Tiles the file does not list keep the
    // no-line entry that Widen gave them.
    ForEachRecord(e.FTiles, file, [&](std::size_t i, const TFileTile& record) {
        const std::uint64_t problemSlot = e.ProblemSlot(i, iDuration);
        e.FProblems[problemSlot] = TEditionDepths::Entry(record.problem, record.iRow != kNone);
        if (record.iReason != kNone)
            e.FReasons[problemSlot] = file.reasons[record.iReason];
        if (record.iRow == kNone)
            return;
        const std::size_t from = std::size_t{record.iRow} * kDepthFields;
        // Fits or Widen has given a row to every tile whose record has depths, so FRowOf[i] is set
        // here.
        const std::size_t to = e.Slot(e.FRowOf[i], iDuration, 0);
        CopyRow(&file.depths[from], &e.FDepths[to]);
        if (file.bWithUncertainty)
            CopyRow(&file.uncertainties[from], &e.FUncertainties[to]);
        else if (!e.FUncertainties.empty())
            std::fill_n(&e.FUncertainties[to], kDepthFields, kNaN);
        // Maps the file's row to the edition's row. File rows never reached stay kNone, and their
        // exact values are skipped.
        if (!rowOfFileRow.empty())
            rowOfFileRow[record.iRow] = e.FRowOf[i];
    });
    // A row a second line of its tile took back belongs to no tile.
    for (const TExactValue& exact : file.exact)
        if (const std::uint32_t row = rowOfFileRow[exact.iRow]; row != kNone)
            e.FExact[std::uint64_t{e.Slot(row, iDuration, exact.iPeriod)} * 2 + (exact.bUncertainty ? 1 : 0)] =
                exact.dValue;
}

TEditionDepths TEditionBuilder::Finish() &&
{
    // This consumes the builder, whose edition is left moved from.
    return std::move(FEdition);
}

} // namespace nimbora::dataset
