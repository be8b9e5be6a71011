// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// All depths of an edition in memory, read once from its dataset archives, so that a site's
// table or a map of a duration needs no archive again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ConfigStore.h"
#include "core/EditionCatalogue.h"
#include "frame/LargeArray.h"
#include "frame/Progress.h"
#include "rain/DatasetReader.h"

namespace nimbora {

namespace dataset {
class TEditionBuilder;
}

// The depths are kept as 32-bit floats and given back as doubles through the float's shortest
// decimal text, so a depth written with up to six significant digits (the files hold one or two
// decimals) comes back as the double its text parses to: 12.3 as 12.3, as ReadTileValues gives
// it. A value of more digits is kept as its double beside the floats.
//
// Storage: one row of durations x nine return periods per tile that has a depth in any file;
// most tiles of a grid lie outside the country and only say that they are marked missing, which
// the problem code of each tile and duration keeps.
class TEditionDepths {
public:
    // The edition's durations (EditionDurations).
    std::span<const std::int32_t> Durations() const { return FDurations; }
    // Whether any of the files has an uncertainty column.
    bool HasUncertainties() const { return FbUncertaintyColumns; }
    // The tiles with a line in at least one file, ascending (column + 1000 x row).
    const std::vector<std::int32_t>& Tiles() const { return FTiles; }
    std::size_t TileCount() const { return FTiles.size(); }
    std::optional<std::size_t> TileIndex(std::int32_t iTile) const;

    // The tile's depths and warnings as ReadTileValues gives them from the same files: the same
    // records in the same order, the same warnings (kind, duration, file, reason), appended to
    // `warnings`. A tile without any line gets the warnings that it has none; a file that could
    // not be read gives its warning for every tile.
    std::vector<TKOSTRA_Values> TileValues(std::int32_t iTile, std::vector<TReadWarning>& warnings) const;

    // The depth of tile `iTileIndex` (into Tiles()), duration `iDuration` (into Durations()) and
    // return period `iPeriod` (into kReturnPeriods); NaN where there is none.
    float Depth(std::size_t iTileIndex, std::size_t iDuration, std::size_t iPeriod) const;

    // The memory the depths take.
    std::size_t MemoryBytes() const;

private:
    friend class dataset::TEditionBuilder;

    // An entry of FProblems: the problem code (kNoProblem as 0x7F) and kFilled when the row's
    // slots of the duration hold values; the other slots are never written.
    static constexpr std::uint8_t kFilled = 0x80;
    static constexpr std::uint8_t kCodeBits = 0x7F;
    static std::uint8_t Entry(std::uint8_t problem, bool bFilled);
    static std::uint8_t ProblemOf(std::uint8_t entry);

    std::size_t Slot(std::uint32_t iRow, std::size_t iDuration, std::size_t iPeriod) const;
    std::uint64_t ProblemSlot(std::size_t iTileIndex, std::size_t iDuration) const;
    double Value(const float* values, std::size_t slot, bool bUncertainty) const;
    TReadWarning TileWarning(std::int32_t iTile, std::optional<std::size_t> index, std::size_t iDuration,
                             std::uint8_t problem) const;

    TKOSTRA_LinkData FVersion;
    std::vector<std::int32_t> FDurations;
    std::vector<std::int32_t> FTiles;
    std::vector<std::uint32_t> FRowOf; // per tile: its row, or none without any depth
    std::uint32_t FRows = 0;
    // Rows x durations x 9, not cleared: the first layout is made while the other threads wait,
    // and the files write each slot that holds a value once.
    TLargeArray<float> FDepths;
    TLargeArray<float> FUncertainties;                      // the same; empty when no file has uncertainties
    bool FbUncertaintyColumns = false;                      // a file names uncertainty columns
    std::vector<std::uint8_t> FProblems;                    // tiles x durations (ProblemSlot): see Entry
    std::vector<std::string> FFiles;                        // per duration: the file's path, as its warnings name it
    std::vector<std::optional<TReadWarning>> FFileProblems; // per duration: the file gave nothing
    // Reasons that name what a line holds, by tile and duration (ProblemSlot).
    std::unordered_map<std::uint64_t, std::string> FReasons;
    // Values whose float does not give them back: by Slot, twice and the uncertainties odd.
    std::unordered_map<std::uint64_t, double> FExact;
};

// Reads every dataset archive registered in `config` for its edition (config.sUrl) from
// `sDataDir`, under the rules ReadTilesValues keeps, on `iThreads` threads (0: one per core), each
// thread an archive at a time. `onProgress(done, total)` is told on the calling thread after each
// duration's archive (total: the edition's durations), and with the same count again every 50 ms
// while none ends (a heartbeat, as the network waits give one). A stop requested on `stop` (may be null)
// before the function returns raises EStopped; the threads check it between archives and every
// few thousand lines. Whatever ends the run (a stop, an exception of a thread or of `onProgress`)
// reaches the caller once all threads have ended.
TEditionDepths ReadEditionDepths(const TKConfigData& config, const std::string& sDataDir,
                                 const TProgressFunc& onProgress, const TStopToken* stop, unsigned iThreads = 0);

} // namespace nimbora
