// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One dataset text read for all of its tiles at once: for each tile with a line, what
// ReadTileValues would find in the text for it. The parts of TEditionDepths, one per duration.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/EditionCatalogue.h"
#include "rain/DatasetReader.h"

namespace nimbora::dataset {

// A TReadProblem, or none.
using TProblemCode = std::uint8_t;
inline constexpr TProblemCode kNoProblem = 0xFF;
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

struct TFileTile {
    std::int32_t iTile = 0;
    TProblemCode problem = kNoProblem;
    std::uint32_t iRow = kNone;    // its values in TFileDepths::depths, when the text gave any
    std::uint32_t iReason = kNone; // its warning's reason in TFileDepths::reasons, where kept
};

// A value whose float does not give it back (more than six significant digits).
struct TExactValue {
    std::uint32_t iRow = 0;
    std::uint8_t iPeriod = 0;
    bool bUncertainty = false;
    double dValue = 0;
};

// Kept by a reader from file to file, so that its memory is allocated once.
struct TFileDepths {
    // The file could not be read: this warning holds for every tile.
    std::optional<TReadWarning> fileProblem;
    std::string sFile;
    bool bWithUncertainty = false;
    std::vector<TFileTile> tiles;     // ascending
    std::vector<float> depths;        // kDepthFields a row, NaN beyond a short line
    std::vector<float> uncertainties; // kDepthFields a row when bWithUncertainty, NaN where missing
    std::vector<TExactValue> exact;
    // Reasons that name what a line holds; a marked or missing line's reason is made again.
    std::vector<std::string> reasons;
    // While a text is read: where each tile's first line's fields start in it.
    std::vector<std::uint32_t> firstFields;

    // Empty, the memory kept.
    void Clear();
};

// Reads `text` (a whole dataset text, header first; read up to its terminating NUL) into `into`
// for the lines of all tiles as `version` writes tile numbers; `checkStop` is called every few
// thousand lines. `into` keeps its file and problem.
void ScanEditionText(const std::string& text, const TKOSTRA_LinkData& version, std::int32_t iDuration,
                     const std::function<void()>& checkStop, TFileDepths& into);

} // namespace nimbora::dataset
