// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tile rows, edition layouts and small workbooks for the tests of the tile grid.
#include <string>
#include <vector>

#include "WorksheetXml.h"
#include "geo/TileGrid.h"

namespace nimbora::test {

// A tile row in the 2020 layout (B column, C row, E..L the corners NW, SW, SE, NE).
TSheetRow TileRow(int sheetRow, const std::string& col, const std::string& row,
                  const std::vector<std::string>& corners);
// An axis-parallel tile [x0, x1] x [y0, y1] as a 2020 layout row.
TSheetRow SquareRow(int sheetRow, int col, int row, double x0, double y0, double x1, double y1);

TKOSTRA_SheetData Layout2020();
TKOSTRA_SheetData Layout2010R();

// A workbook with the usual parts around one worksheet entry.
void WriteWorkbook(const std::string& path, const std::string& worksheetEntry, const std::string& worksheetXml);

} // namespace nimbora::test
