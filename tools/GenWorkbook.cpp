// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/GenWorkbook.h"

#include <charconv>
#include <cstdio>

#include "tools/KostraGen.h"
#include "tools/ZipWriter.h"

namespace nimbora {

namespace {

// Declares the type of each part; the two worksheet overrides must name the same paths that
// WriteGenWorkbook puts into the archive.
constexpr const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(</Types>)";

// The package's single root relationship, which leads a reader to xl/workbook.xml.
constexpr const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// Two sheets; their r:id values rId1 and rId2 resolve through kWorkbookRels to sheet1.xml and
// sheet2.xml, so the tile list is the second sheet.
constexpr const char* kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Info" sheetId="1" r:id="rId1"/><sheet name="Kacheln" sheetId="2" r:id="rId2"/></sheets>)"
    R"(</workbook>)";

constexpr const char* kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)"
    R"(</Relationships>)";

// A single inline-string cell in A1 and nothing else.
constexpr const char* kInfoSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Synthetic KOSTRA-DWD-2020 test edition</t></is></c></row>)"
    R"(</sheetData></worksheet>)";

// Excel writes this namespace prefix on rows; readers of the workbook must cope with it.
constexpr const char* kSheetHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
    R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" mc:Ignorable="x14ac")"
    R"( xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac">)"
    R"(<sheetData>)";

// Closes exactly the sheetData and worksheet elements that kSheetHead opens.
constexpr const char* kSheetTail = R"(</sheetData></worksheet>)";

// Twelve names for columns A to L, in the order AppendTileRow writes its cells.
constexpr const char* kHeaderNames[] = {"ID",     "COL",    "ROW",    "INDEX_RC", "NW_LON", "NW_LAT",
                                        "SW_LON", "SW_LAT", "SE_LON", "SE_LAT",   "NE_LON", "NE_LAT"};

// Cell references come from counting a char up from 'A'; with twelve names this stays within
// single letters, A to L.
void AppendHeaderRow(std::string& xml)
{
    // The x14ac prefix is declared in kSheetHead, so this row is only valid inside that head.
    xml += R"(<row r="1" x14ac:dyDescent="0.25">)";
    char column = 'A';
    for (const char* name : kHeaderNames) {
        xml += R"(<c r=")";
        xml += column++;
        xml += R"(1" t="inlineStr"><is><t>)";
        xml += name;
        xml += R"(</t></is></c>)";
    }
    xml += "</row>";
}

// Writes sheet row sheetRow for tile (iCol, iRow): A holds sheetRow - 1, so sheet row 2 gets 1; D
// holds iCol + 1000 * iRow, so column 3 of row 2 gives 2003.
void AppendTileRow(std::string& xml, std::int32_t iGridSize, std::int32_t iCol, std::int32_t iRow, long sheetRow)
{
    // Corner order NW, SW, SE, NE, matching the header columns E to L.
    const TCADVec2 corners[] = {GenGridPoint(iGridSize, iCol, iRow), GenGridPoint(iGridSize, iCol, iRow + 1),
                                GenGridPoint(iGridSize, iCol + 1, iRow + 1), GenGridPoint(iGridSize, iCol + 1, iRow)};
    char buf[160];
    int n =
        std::snprintf(buf, sizeof buf,
                      R"(<row r="%ld" x14ac:dyDescent="0.25"><c r="A%ld"><v>%ld</v></c><c r="B%ld"><v>%d</v></c>)"
                      R"(<c r="C%ld"><v>%d</v></c><c r="D%ld"><v>%d</v></c>)",
                      sheetRow, sheetRow, sheetRow - 1, sheetRow, iCol, sheetRow, iRow, sheetRow, iCol + 1000 * iRow);
    // snprintf returns the length without the terminator, so exactly the row text is appended.
    xml.append(buf, static_cast<std::size_t>(n));
    // Eight cells, longitude then latitude per corner, take the letters E to L.
    char column = 'E';
    for (const TCADVec2& corner : corners) {
        for (const double value : {corner.X, corner.Y}) {
            n = std::snprintf(buf, sizeof buf, R"(<c r="%c%ld"><v>)", column++, sheetRow);
            xml.append(buf, static_cast<std::size_t>(n));
            // As "%.6f" under the C locale, whatever the locale of the generating process.
            const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
            // to_chars writes no terminator, so the text is taken as the range up to written.ptr.
            xml.append(buf, written.ptr);
            xml += "</v></c>";
        }
    }
    xml += "</row>";
}

} // namespace

// Every tile of the N x N grid gets a row, whether or not it carries data elsewhere in the
// edition.
void WriteGenWorkbook(const std::string& path, std::int32_t iGridSize)
{
    std::string sheet = kSheetHead;
    // Only an estimate of the sheet's size so appends rarely reallocate; the written content does
    // not depend on it.
    sheet.reserve(static_cast<std::size_t>(iGridSize) * static_cast<std::size_t>(iGridSize) * 420 + 1024);
    AppendHeaderRow(sheet);
    // Row 1 holds the header, so tiles start at sheet row 2.
    long sheetRow = 2;
    // Row outer, column inner, so tile numbers ascend down the sheet as long as the column stays
    // below 1000.
    for (std::int32_t row = 0; row < iGridSize; ++row)
        for (std::int32_t col = 0; col < iGridSize; ++col)
            AppendTileRow(sheet, iGridSize, col, row, sheetRow++);
    sheet += kSheetTail;
    // Entries are written in this order; the names must agree with the part names in kContentTypes
    // and the targets in both relationship parts.
    WriteZipArchive(path, {{"[Content_Types].xml", kContentTypes},
                           {"_rels/.rels", kRootRels},
                           {"xl/workbook.xml", kWorkbook},
                           {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                           {"xl/worksheets/sheet1.xml", kInfoSheet},
                           {"xl/worksheets/sheet2.xml", sheet}});
}

} // namespace nimbora
