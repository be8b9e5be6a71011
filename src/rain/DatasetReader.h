#pragma once
// Reading a tile's design precipitation depths from the dataset archives of an edition.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ConfigStore.h"
#include "geo/TileGrid.h"

namespace nimbora {

// One depth: duration in minutes, return period in years, depth in mm.
struct TKOSTRA_Values {
    std::int32_t dDuration = 0;
    double dAnnual = 0;
    double d_hN = 0;
};

// Progress of a reading or export run; the last call has iCur equal to iTotal.
using TKOSTRAExportCallbackFunc = std::function<void(std::int64_t iCur, std::int64_t iTotal)>;

// The tile of a location (column + 1000 x row), or -1 when the point lies in no tile.
// Points given as coordinates are transformed with `kvTrans`, the current edition's grid transform.
std::int32_t GetLocationTile(const TKLocationData& kld, const TKCoordData& coord, TKOSTRA_Transform kvTrans);

// Reads the depths of `iTile` from the dataset archives registered in `config` for its current
// edition (config.sUrl), looked up in `sDataDir`. Records come by duration, then by return period,
// in table order; durations without a readable file or line add nothing. `onExport` is told
// (i + 1, number of durations) before each duration. A depth that is not a number raises
// EConvertError; a damaged archive entry raises EFileError.
std::vector<TKOSTRA_Values> ReadTileValues(const TKConfigData& config, std::int32_t iTile, const std::string& sDataDir,
                                           const TKOSTRAExportCallbackFunc& onExport);

// Appends the depths of the lines of `text` (a whole dataset file, header first) that start with
// `tileText` + ";" for duration `iDuration`. A line holding the missing marker "-99.9" adds
// nothing and ends the scan, so later lines of the tile add nothing either.
void ParseDatasetText(std::string_view text, std::string_view tileText, std::int32_t iDuration,
                      std::vector<TKOSTRA_Values>& values);

} // namespace nimbora
