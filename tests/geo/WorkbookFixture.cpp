// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkbookFixture.h"

#include "frame/NumberText.h"
#include "tools/ZipWriter.h"

namespace nimbora::test {

// Builds cells A (always "0"), B (column) and C (row), then one cell per corner text in E to L.
// Texts past the eighth are dropped. Fewer texts leave out the last corner cells, which the tests
// use for incomplete rows.
TSheetRow TileRow(int sheetRow, const std::string& col, const std::string& row, const std::vector<std::string>& corners)
{
    const std::string r = std::to_string(sheetRow);
    TSheetRow result{r, {{"A" + r, "0"}, {"B" + r, col}, {"C" + r, row}}};
    const char* letters = "EFGHIJKL";
    for (std::size_t i = 0; i < corners.size() && i < 8; ++i)
        result.cells.emplace_back(std::string(1, letters[i]) + r, corners[i]);
    return result;
}

// Formats each coordinate with FormatPointDecimal and passes the corners in the order NW (x0, y1),
// SW (x0, y0), SE (x1, y0), NE (x1, y1).
TSheetRow SquareRow(int sheetRow, int col, int row, double x0, double y0, double x1, double y1)
{
    const auto t = [](double d) { return FormatPointDecimal(d); };
    // NW, SW, SE, NE
    return TileRow(sheetRow, std::to_string(col), std::to_string(row),
                   {t(x0), t(y1), t(x0), t(y0), t(x1), t(y0), t(x1), t(y1)});
}

TKOSTRA_SheetData Layout2020()
{
    // Edition, worksheet entry, column and row letters, then the eight corner columns.
    return {"2020", "sheet2.xml", "B", "C", "E", "F", "G", "H", "I", "J", "K", "L"};
}

TKOSTRA_SheetData Layout2010R()
{
    // Same order as Layout2020, but for sheet3.xml with the corners in G to N.
    return {"2010R", "sheet3.xml", "B", "C", "G", "H", "I", "J", "K", "L", "M", "N"};
}

void WriteWorkbook(const std::string& path, const std::string& worksheetEntry, const std::string& worksheetXml)
{
    // Apart from the worksheet, each part holds only an empty root element.
    WriteZipArchive(path, {{"[Content_Types].xml", "<Types/>"},
                           {"xl/workbook.xml", "<workbook/>"},
                           {worksheetEntry, worksheetXml},
                           {"xl/sharedStrings.xml", "<sst/>"}});
}

} // namespace nimbora::test
