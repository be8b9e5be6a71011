// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a tile's design precipitation depths from the dataset archives of an edition.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigStore.h"
#include "frame/Errors.h"
#include "frame/Progress.h"
#include "geo/TileGrid.h"

namespace nimbora {

// One depth: duration in minutes, return period in years, depth in mm, and the depth's
// uncertainty in percent when the dataset file has a column "UC_<T>A" for it (2020 edition).
struct TKOSTRA_Values {
    std::int32_t dDuration = 0;
    double dAnnual = 0;
    double d_hN = 0;
    std::optional<double> dUncertainty;
};

// A dataset file's text is a few MB; none is inflated beyond this.
inline constexpr std::uint64_t kMaxDatasetTextSize = std::uint64_t{64} << 20;

// Why depths are missing from an export. The export goes on without them and the user is told.
enum class TReadProblem {
    NoTile,             // the location lies in no tile
    NoFile,             // no dataset file of the duration is registered or present
    Unreadable,         // the file is no archive, lacks its text entry or is damaged
    NoLine,             // the file has no line for the tile
    MarkedMissing,      // the tile's line holds the missing-value marker
    DamagedLine,        // the tile's line holds fields that cannot be depths
    ShortLine,          // the tile's line holds fewer than nine depths: the first return periods only
    DamagedUncertainty, // an uncertainty of the tile's line is no percentage from 0 to 100
};

struct TReadWarning {
    TReadProblem kind = TReadProblem::NoLine;
    std::int32_t iDuration = 0; // minutes; 0 when the location itself is meant
    std::string sFile;          // the file concerned (its path), empty when there is none
    std::string sReason;

    // "<file>: <reason>", "Dauerstufe <D> min: <reason>" without a file, else the reason.
    std::string Text() const;
};

// Progress of a reading or export run; the last call has iCur equal to iTotal.
using TKOSTRAExportCallbackFunc = TProgressFunc;

// The tile of a location (column + 1000 x row), or -1 when the point lies in no tile.
// Points given as coordinates are transformed with `kvTrans`, the current edition's grid transform.
// A location given as a column and row outside the tile numbering, or by coordinates that are no
// numbers, raises ELocationError.
class ELocationError : public Exception {
public:
    using Exception::Exception;
};
std::int32_t GetLocationTile(const TKLocationData& kld, const TKCoordData& coord, TKOSTRA_Transform kvTrans);
// The warning for a location that lies in no tile of `coord`.
TReadWarning OutsideRasterWarning(const TKLocationData& kld, const TKCoordData& coord);

// Reads the depths of `iTile` from the dataset archives registered in `config` for its current
// edition (config.sUrl), looked up in `sDataDir`. Records come by duration, then by return period,
// in table order; a duration whose file or line cannot give its depths adds nothing and a warning
// to `warnings`. `onExport` is told (i + 1, number of durations) before each duration.
std::vector<TKOSTRA_Values> ReadTileValues(const TKConfigData& config, std::int32_t iTile, const std::string& sDataDir,
                                           const TKOSTRAExportCallbackFunc& onExport,
                                           std::vector<TReadWarning>& warnings);

// The depths of one tile and what reading them had to go without, as ReadTileValues gives them.
struct TTileDepths {
    std::vector<TKOSTRA_Values> values;
    std::vector<TReadWarning> warnings;
};
using TTileDepthsMap = std::map<std::int32_t, TTileDepths>;

// ReadTileValues for each tile of `tiles` at once, reading every archive once for all of them
// (a batch of locations costs about what one costs): one entry per distinct tile, each as
// ReadTileValues would give it; tile -1 gets an empty entry. `onExport` is told once per
// duration.
TTileDepthsMap ReadTilesValues(const TKConfigData& config, const std::vector<std::int32_t>& tiles,
                               const std::string& sDataDir, const TKOSTRAExportCallbackFunc& onExport);

// ReadTilesValues for the tiles of `locations` (found as GetLocationTile finds them with the
// store's edition), for a batch export of them. A location GetLocationTile refuses is left out:
// its own export raises the error.
TTileDepthsMap ReadLocationsDepths(const TKConfigData& config, const TKCoordData& coord,
                                   const std::vector<TKLocationData>& locations, const std::string& sDataDir,
                                   const TKOSTRAExportCallbackFunc& onExport);

// Appends the depths of the lines of `text` (a whole dataset file, header first) that start with
// `tileText` + ";" for duration `iDuration`. Such a line gives nine depths (further fields are
// ignored). A line holding the missing marker -99.9, or a field that cannot be a depth (no
// number, not finite, negative) or fewer than nine, adds nothing and ends the scan, so later
// lines of the tile add nothing either. Uncertainties are taken by the header's column names
// "UC_001A" ... "UC_100A", and a field there that is no number leaves the value without one.
// Returns the warning (without its file) when the text gave no depths of the tile or ended at
// such a line.
std::optional<TReadWarning> ParseDatasetText(std::string_view text, std::string_view tileText, std::int32_t iDuration,
                                             std::vector<TKOSTRA_Values>& values);

} // namespace nimbora
