// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a dataset text as the readers of the rain layer take them: the header's layout,
// a tile's first line and the warnings about a tile. Used by DatasetReader and EditionDepths only,
// so that both read every line alike.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/EditionCatalogue.h"
#include "rain/DatasetReader.h"

namespace nimbora::dataset {

inline constexpr std::string_view kMissingMarker = "-99.9";
inline constexpr std::size_t kDepthFields = kReturnPeriods.size();

// For each return period the header's column "UC_<T>A" (the tile's column counts 0), or
// kNoColumn.
inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
using TUncertaintyColumns = std::array<std::size_t, kDepthFields>;
TUncertaintyColumns UncertaintyColumns(std::string_view header);
bool HasUncertaintyColumns(const TUncertaintyColumns& columns);

// Where the header ends and which byte ends the data lines: lines end in LF or CR LF, or in CR
// alone in old Mac files, and the header line shows which. nullopt for a text of one line.
struct TTextLayout {
    std::size_t iHeaderEnd = 0; // the header's line break
    char cSeparator = '\n';
};
std::optional<TTextLayout> TextLayout(std::string_view text);

inline bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}
// A line's fields after the tile's: up to the first line break.
std::string_view FieldsAt(const char* start, const char* last);

// Depths are written with "." or "," as decimal separator; both are read whatever the locale.
std::optional<double> TryParseDepth(std::string_view field);

// Appends what the first line of a tile gives (`fields`: the line after the tile and its
// separator): nine depths, or as many as a short line holds, with the uncertainties of the
// header's columns `ucColumns`. Returns the warning when the line gave no depths, fewer than
// nine or an uncertainty that is no percentage.
std::optional<TReadWarning> ReadFirstLine(std::string_view fields, std::string_view tileText, std::int32_t iDuration,
                                          const TUncertaintyColumns& ucColumns, std::vector<TKOSTRA_Values>& values);

TReadWarning NoLineWarning(std::string_view tileText, std::int32_t iDuration);
TReadWarning MarkedMissingWarning(std::string_view tileText, std::int32_t iDuration);
TReadWarning TwoLinesWarning(std::string_view tileText, std::int32_t iDuration);

// Text with a UTF-16 byte-order mark, narrowed to the ASCII the scan looks at.
bool IsUtf16(std::string_view bytes);
std::string NarrowUtf16(std::string_view bytes);

} // namespace nimbora::dataset
