// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorksheetXml.h"

namespace nimbora::test {

std::string WorksheetXml(const std::vector<TSheetRow>& rows)
{
    // The declaration is followed by CRLF, and the x14ac namespace is declared because every row
    // below carries its dyDescent attribute.
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      "\r\n"
                      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                      R"(xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac">)"
                      R"(<sheetFormatPr defaultRowHeight="12.75" x14ac:dyDescent="0.35"/><sheetData>)";
    for (const TSheetRow& row : rows) {
        xml += "<row r=\"" + row.r + "\" x14ac:dyDescent=\"0.35\">";
        for (const auto& [ref, value] : row.cells)
            xml += "<c r=\"" + ref + "\" s=\"7\"><v>" + value + "</v></c>";
        xml += "</row>";
    }
    xml += R"(</sheetData><pageMargins left="0.7" right="0.7"/></worksheet>)";
    return xml;
}

std::string SheetDataFragment(const std::string& rows)
{
    return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

std::string TileCells(int sheetRow, const std::string& col, const std::string& row)
{
    const std::string r = std::to_string(sheetRow);
    std::string s = "<c r=\"B" + r + "\"><v>" + col + "</v></c><c r=\"C" + r + "\"><v>" + row + "</v></c>";
    // Example: TileCells(5, "3", "4") gives B5=3, C5=4 and E5 through L5 = 1 through 8; column D
    // is left out.
    const char* letters = "EFGHIJKL";
    for (int i = 0; i < 8; ++i)
        s += "<c r=\"" + std::string(1, letters[i]) + r + "\"><v>" + std::to_string(i + 1) + "</v></c>";
    return s;
}

} // namespace nimbora::test
