// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the rows of a workbook's worksheet: the <sheetData> part, row by row, with the cells of
// the columns a reader asks for.
#include <cstdint>
#include <functional>
#include <string>

#include "RowCells.h"

namespace nimbora {

// Reads the rows of `worksheet` (the text of the entry, changed in place) into `cells` and
// calls `onRowEnd` with them after each row. False when the text holds no "<sheetData>" ...
// "</sheetData>" part. `onRow` (may be empty) gets (row, rows) before each row. XML that is
// not well-formed raises EFileError (`where` names the worksheet in the message); what
// `onRowEnd` raises ends the reading.
bool ReadSheetRows(std::string& worksheet, const std::string& where, TRowCells& cells,
                   const std::function<void(std::int64_t, std::int64_t)>& onRow,
                   const std::function<void(const TRowCells&)>& onRowEnd);

} // namespace nimbora
