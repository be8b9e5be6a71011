// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recomputation of depths from the 2020 edition's distribution parameters (a duration-dependent
// GEV distribution per tile) and the log of depths that differ from the catalogue.
// The parameter table, the current tuple and the comparison log are held once for the program;
// none of these functions is thread-safe.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/ConfigStore.h"

namespace nimbora {

// Location, scale, shape, duration offset (hours) and duration exponent of one tile.
struct TParamTuple {
    double dXi = -99.9;
    double dAlpha = -99.9;
    double dKappa = -99.9;
    double dTheta = -99.9;
    double dEta = -99.9;
};

// Parameters by tile number.
using TParamTable = std::unordered_map<std::int32_t, TParamTuple>;

// The parameter table is a few MB; it is not inflated beyond this.
inline constexpr std::uint64_t kMaxParameterTableSize = std::uint64_t{64} << 20;

// All five fields -99.9: the tile has no usable parameters.
inline constexpr TParamTuple kInvalidParamTuple{};
bool IsInvalidTuple(const TParamTuple& p);

// (Re)loads the table from GetParameterFilePath() unless it was loaded from that path already.
// A line whose first field is no integer or that has fewer than six fields raises EConvertError,
// a damaged archive or a table larger than kMaxParameterTableSize EFileError; the table is then
// not marked loaded.
void LoadParameterFile();
// Adds the tiles of a parameter table's text (a header line, then "tile;xi;alpha;kappa;theta;eta"
// lines) to `table`, a later line replacing an earlier one of the same tile. A tile whose
// parameters do not all read as numbers gets the invalid tuple. A line whose first field is no
// integer or that has fewer than six fields raises EConvertError.
void ParseParameterText(std::string_view text, TParamTable& table);

// Makes the tile's tuple current (the invalid tuple when the tile is not in the table).
bool SelectTileParameters(std::int32_t iTile);
// The tuple set by the last SelectTileParameters.
const TParamTuple& CurrentTileParameters();

// The depth in mm, to one decimal, for duration D (minutes) and return period T (years), or -99.9.
double CalcHN(std::int32_t iTile, double dDuration, double dAnnual);
// The same computation for a given tuple, without touching the program-wide state.
double CalcHNFromTuple(const TParamTuple& p, double dDuration, double dAnnual);

// Empties the comparison log and remembers the tile the following comparisons belong to.
void StartComparison(std::int32_t iTile);
// Computes the depth for the remembered tile, logs it when it differs from `dCatalogue`, returns it.
double CompareWithCatalogue(double dDuration, double dAnnual, double dCatalogue);
// When the log holds differences: writes "KOSTRA_hN_cmp.txt" into the user's cache folder
// (GetUserCacheDir) and gives its path; empty when there were none. Raises EFileError when the
// file cannot be written.
std::string WriteComparison();
// Where WriteComparison puts the file.
std::string ComparisonFilePath();

// Back to the state at program start (empty table, invalid current tuple, empty log).
void ResetParameterTable();

} // namespace nimbora
