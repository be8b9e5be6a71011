// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The measured cases of nimbora-bench. Each runs in a child process of its own so that its peak
// memory is its own; the child reports the median times of its repetitions.
#include <cstdint>
#include <string>
#include <vector>

namespace nimbora::bench {

struct TBenchEdition {
    std::string sDir;      // with a trailing separator
    std::int32_t iCol = 0; // the exported tile, given to the export as its centre point
    std::int32_t iRow = 0;
    double dLong = 0;
    double dLat = 0;
    // The batch: valid tiles spread evenly over the edition, the last one among them.
    std::vector<std::int32_t> aBatchTiles;
};

// The number of locations of the batch cases.
inline constexpr std::size_t kBatchSize = 100;
// The number of sites whose tables the case "site-table-from-memory" builds.
inline constexpr std::size_t kSiteTables = 1000;

// Writes the full-size edition into `dir` unless a finished one is there; picks the last valid
// tile (the farthest a search in ascending tile order has to go) and the batch's tiles.
TBenchEdition PrepareEdition(const std::string& dir);

// The value of "--dir DIR" among the program's arguments; empty when it is not given.
std::string DirOption(int argc, char** argv);

// The names of the cases, floors first.
const std::vector<std::string>& CaseNames();
// Median wall-clock and process CPU time of one case, in seconds. On a busy machine the CPU time
// is the steadier figure; both cover single-threaded work alike.
struct TCaseTime {
    double dWall = 0;
    double dCpu = 0;
};
// Runs case `name` `repeats` times.
TCaseTime RunCase(const std::string& name, const TBenchEdition& edition, int repeats);

} // namespace nimbora::bench
