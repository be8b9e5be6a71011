// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tiles of a workbook's worksheet: one row per tile with column, row and the four corners in
// the columns the edition's layout names.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TileGrid.h"
#include "TileIndex.h"
#include "frame/FormatSettings.h"

namespace nimbora {

// A corner text as the tolerant number parser reads it (nullopt when it is no number), with a
// short way for the plain "-12.345" texts that fill a workbook.
std::optional<double> ParseCornerValue(std::string_view text, const TFormatSettings& fs);

// Appends the tiles of `worksheet` (the text of the entry, changed in place) to `tiles`.
// False when the text holds no "<sheetData>" ... "</sheetData>" part. `onRow` (may be empty)
// gets (row, rows) before each row. The header row "1" and a row without all ten cells are
// left out; rows that cannot be tiles are left out and counted in `skipped`. A column or row
// that is no whole 32-bit number raises EConvertError, XML that is not well-formed EFileError
// (`where` names the worksheet in the message).
bool ReadTileRows(std::string& worksheet, const TKOSTRA_SheetData& layout, const std::string& where,
                  const std::function<void(std::int64_t, std::int64_t)>& onRow, std::vector<TTileEntry>& tiles,
                  TSkippedTileRows& skipped);

} // namespace nimbora
