// SPDX-License-Identifier: GPL-3.0-or-later
#include "xlsx/SheetDataReader.h"

#include <gtest/gtest.h>

#include "WorksheetXml.h"
#include "frame/Errors.h"

namespace nimbora {
namespace {

using test::SheetDataFragment;
using test::TileCells;

// A row in which every asked-for column had a value.
struct TRow {
    std::string r;
    std::vector<std::string> values;
    bool operator==(const TRow&) const = default;
};

struct TRead {
    bool found = false;
    std::vector<TRow> rows;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
};

// Reads the columns of a tile row (TileCells): B, C and E..L.
TRead Read(std::string xml)
{
    TRead r;
    TRowCells cells({"B", "C", "E", "F", "G", "H", "I", "J", "K", "L"});
    r.found = ReadSheetRows(
        xml, "test.xlsx (sheet2.xml)", cells,
        [&](std::int64_t cur, std::int64_t total) { r.progress.emplace_back(cur, total); },
        [&](const TRowCells& row) {
            if (!row.Complete())
                return;
            TRow complete{std::string(row.RowNumber()), {}};
            for (std::size_t k = 0; k < 10; ++k)
                complete.values.emplace_back(row.Value(k));
            r.rows.push_back(complete);
        });
    return r;
}

// The values of the first two columns, "B/C".
std::string ColumnAndRow(const TRow& row)
{
    return row.values[0] + "/" + row.values[1];
}

// Texts the parser would give differently from a plain reading: the same rows once in the plain
// form and once with an entity that sends them through the parser must give the same values.
TEST(ReadSheetRows, PlainRowsAndParsedRowsAgree)
{
    const std::string variants[] = {
        TileCells(2, "5", "6"),
        // white space only in "v" is no text; around a number it stays
        TileCells(2, "5", "6").replace(TileCells(2, "5", "6").find("<v>1</v>"), 8, "<v> \r\n</v>"),
        TileCells(2, "5", "6").replace(TileCells(2, "5", "6").find("<v>2</v>"), 8, "<v> 2.5 </v>"),
        // empty and doubled "v", formula children, self-closed cells, single quotes, spaces
        TileCells(2, "5", "6").replace(TileCells(2, "5", "6").find("<v>3</v>"), 8, "<v/>"),
        TileCells(2, "5", "6").replace(TileCells(2, "5", "6").find("<v>4</v>"), 8, "<f>A1</f><v>40</v><v>41</v>"),
        "<c r='B2' t = \"n\" ><v>9</v ></c ><c r=\"Z2\"/>" + TileCells(2, "5", "6").substr(22),
        // a later cell with the same reference wins; references of other rows do not count
        TileCells(2, "5", "6") + "<c r=\"E2\"><v>77</v></c><c r=\"F3\"><v>88</v></c>",
        // cells without a reference attribute, or with it under another name
        TileCells(2, "5", "6") + "<c><v>1</v></c><c x:r=\"E2\"><v>99</v></c>",
    };
    for (const std::string& cells : variants) {
        SCOPED_TRACE(cells);
        const TRead plain = Read(SheetDataFragment("<row r=\"2\">" + cells + "</row>"));
        const TRead parsed = Read(SheetDataFragment("<row r=\"2\" note=\"&amp;\">" + cells + "</row>"));
        EXPECT_EQ(plain.rows, parsed.rows);
        EXPECT_EQ(plain.rows.size(), 1u);
    }
    // The parser decodes references; a plain reading must not see the raw text.
    const TRead escaped = Read(SheetDataFragment("<row r=\"2\">" + TileCells(2, "&#53;", "6") + "</row>"));
    ASSERT_EQ(escaped.rows.size(), 1u);
    EXPECT_EQ(ColumnAndRow(escaped.rows[0]), "5/6");
}

TEST(ReadSheetRows, PrefixX14acIsRemovedFromThePart)
{
    std::string cells = TileCells(2, "5", "6");
    cells.replace(cells.find("<v>5</v>"), 8, "<x14ac:v>8</x14ac:v>");
    const TRead r = Read(SheetDataFragment("<row r=\"2\" x14ac:dyDescent=\"0.25\">" + cells + "</row>"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(ColumnAndRow(r.rows[0]), "8/6");
    // One pass, as a replace-all does: a prefix that the removal brings together stays.
    std::string joined = TileCells(2, "5", "6");
    joined.replace(joined.find("<v>5</v>"), 8, "<x14x14ac:ac:v>8</x14x14ac:ac:v>");
    EXPECT_TRUE(Read(SheetDataFragment("<row r=\"2\">" + joined + "</row>")).rows.empty());
}

TEST(ReadSheetRows, PartMustBeCutOutAsWritten)
{
    const std::string row = "<row r=\"2\">" + TileCells(2, "5", "6") + "</row>";
    const std::string noPart[] = {
        "<worksheet><sheetData/></worksheet>",
        "<worksheet><sheetData r=\"1\">" + row + "</sheetData></worksheet>",
        "<worksheet></sheetData><sheetData>" + row + "</worksheet>",
        "<worksheet><sheetData>" + row + "</worksheet>",
        "<sheetData>" + row + "</sheetData>", // at the very start
        "",
    };
    for (const std::string& xml : noPart) {
        SCOPED_TRACE(xml);
        const TRead r = Read(xml);
        EXPECT_FALSE(r.found);
        EXPECT_TRUE(r.rows.empty());
        EXPECT_TRUE(r.progress.empty());
    }
    const TRead empty = Read("<worksheet><sheetData></sheetData></worksheet>");
    EXPECT_TRUE(empty.found);
    EXPECT_TRUE(empty.progress.empty());
    // Only the first part counts.
    const TRead two =
        Read(SheetDataFragment(row) + "<sheetData><row r=\"3\">" + TileCells(3, "1", "1") + "</row></sheetData>");
    ASSERT_EQ(two.rows.size(), 1u);
    EXPECT_EQ(ColumnAndRow(two.rows[0]), "5/6");
}

// A row's first end tag is not always its own; such rows are still read, and counted, right.
TEST(ReadSheetRows, RowsWhoseFirstEndTagIsNotTheirOwn)
{
    const std::string rows =
        "<row r=\"2\"><!-- </row><row r=\"7\"> -->" + TileCells(2, "1", "1") + "</row>" + "<row r=\"3\">" +
        TileCells(3, "2", "1") + "<row><c r=\"B3\"><v>9</v></c></row></row>" +
        "<row r=\"4\"><c r=\"A4\"><is><t><![CDATA[</row>]]></t></is></c>" + TileCells(4, "3", "1") + "</row>" +
        "<?pi </row> ?><!-- <row r=\"9\"> -->\n  <row r=\"5\">" + TileCells(5, "4", "1") + "</row>";
    const TRead r = Read(SheetDataFragment(rows));
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(ColumnAndRow(r.rows[0]), "1/1");
    EXPECT_EQ(ColumnAndRow(r.rows[1]), "2/1");
    EXPECT_EQ(ColumnAndRow(r.rows[2]), "3/1");
    EXPECT_EQ(ColumnAndRow(r.rows[3]), "4/1");
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.back(), (std::pair<std::int64_t, std::int64_t>{4, 4}));

    // A wrong guess that leaves the rest of the part in step: only the parse of the row shows it.
    const TRead inStep = Read(SheetDataFragment("<row r=\"2\"><!-- </row><row r=\"7\"> -->" + TileCells(2, "1", "1") +
                                                "</row>" + "<row r=\"3\">" + TileCells(3, "2", "1") + "</row>"));
    ASSERT_EQ(inStep.rows.size(), 2u);
    EXPECT_EQ(ColumnAndRow(inStep.rows[1]), "2/1");
    EXPECT_EQ(inStep.progress.back(), (std::pair<std::int64_t, std::int64_t>{2, 2}));
}

TEST(ReadSheetRows, MalformedXmlRaises)
{
    const std::string good = "<row r=\"2\">" + TileCells(2, "1", "1") + "</row>";
    const std::string bad[] = {
        good + "<row r=\"3\"><c r=\"B3\"><v>1</v></row>",
        good + "<row r=\"3\"><c r=\"B3\"><v>1</v></c>",
        good + "<row r=\"3\"><c r=\"B3><v>1</v></c></row>",
        good + "</c>",
        good + "<row r=\"3\"><!-- never closed </row>",
        good + "<row r=\"3\"><c r=\"B3\"><v>1</w></c></row>",
        good + "<!DOCTYPE x>",
        good + "<row r=\"3\" <c/></row>",
        "<row r=\"1\"><c></row>" + good,
    };
    for (const std::string& rows : bad) {
        SCOPED_TRACE(rows);
        EXPECT_THROW(Read(SheetDataFragment(rows)), EFileError);
    }
}

// What the row-end callback raises ends the reading and reaches the caller.
TEST(ReadSheetRows, ErrorOfTheRowEndPassesThrough)
{
    std::string xml = SheetDataFragment("<row r=\"2\">" + TileCells(2, "1", "1") + "</row><row r=\"3\">" +
                                        TileCells(3, "2", "1") + "</row>");
    TRowCells cells({"B"});
    int rows = 0;
    EXPECT_THROW(ReadSheetRows(xml, "test.xlsx", cells, {},
                               [&](const TRowCells&) {
                                   ++rows;
                                   throw EConvertError("stop");
                               }),
                 EConvertError);
    EXPECT_EQ(rows, 1);
}

} // namespace
} // namespace nimbora
