// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Worksheet texts for the tests of the worksheet reader and the tile grid.
#include <string>
#include <utility>
#include <vector>

namespace nimbora::test {

// One worksheet row: the cells as (reference, value text) pairs, written as <c r=".."><v>..</v></c>.
struct TSheetRow {
    std::string r;
    std::vector<std::pair<std::string, std::string>> cells;
};

// The text of a worksheet whose <sheetData> holds `rows`, framed as a spreadsheet program writes it.
std::string WorksheetXml(const std::vector<TSheetRow>& rows);

// A bare worksheet around the row markup `rows`.
std::string SheetDataFragment(const std::string& rows);

// The cells of a plain row in the columns of a 2020 tile row: `col` in B, `row` in C and the
// eight corner texts 1..8 in E..L.
std::string TileCells(int sheetRow, const std::string& col, const std::string& row);

} // namespace nimbora::test
