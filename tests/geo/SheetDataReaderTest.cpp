/*
 * Tests the worksheet reader that cuts the first sheetData part out of a worksheet's XML and turns
 * each data row into a tile number and four corners. The Read helper runs the reader on one text
 * and collects the found flag, the tiles and every progress report. Fragment and Cells build rows
 * by hand where the shared fixture rows are too regular. Many tests feed the same rows once
 * plainly and once in a form that forces full XML parsing, and both must give the same tiles.
 * Malformed XML must raise EFileError, and column or row texts that are no whole number must raise
 * EConvertError.
 */
#include "geo/SheetDataReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ZipBuilder.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {
namespace {

using test::Layout2020;
using test::SquareRow;
using test::TileRow;
using test::WorksheetXml;

// Everything one call of ReadSheetRows leaves behind: whether a sheetData part was found, the
// tiles read, and each (current, total) progress pair in call order.
struct TRead {
    bool found = false;
    std::vector<TTileEntry> tiles;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
};

// Runs ReadSheetRows with the given layout, the 2020 one by default, and gathers its result
// together with every progress report.
TRead Read(std::string xml, const TKOSTRA_SheetData& layout = Layout2020())
{
    TRead r;
    r.found = ReadSheetRows(
        xml, layout, "test.xlsx (sheet2.xml)",
        [&](std::int64_t cur, std::int64_t total) { r.progress.emplace_back(cur, total); }, r.tiles);
    return r;
}

// Wraps row XML in a worksheet element holding one sheetData part, written in the form the reader
// looks for.
std::string Fragment(const std::string& rows)
{
    return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

// The eight corner texts of a plain row: 1..8 plus the given offset.
std::string Cells(int sheetRow, const std::string& col, const std::string& row)
{
    const std::string r = std::to_string(sheetRow);
    // The tile column goes into cell B and the tile row into cell C. The first cell written, such
    // as `<c r="B2"><v>5</v></c>` for row 2 and column 5, is 22 characters long, and the tests
    // rely on that when they cut it out or replace it.
    std::string s = "<c r=\"B" + r + "\"><v>" + col + "</v></c><c r=\"C" + r + "\"><v>" + row + "</v></c>";
    // The eight corner cells sit in columns E to L and hold the texts 1 to 8, so every row built
    // here is a tile whose corner values all differ.
    const char* letters = "EFGHIJKL";
    for (int i = 0; i < 8; ++i)
        s += "<c r=\"" + std::string(1, letters[i]) + r + "\"><v>" + std::to_string(i + 1) + "</v></c>";
    return s;
}

// Compares the tile numbers and all four corners exactly and in order, so any difference in how
// two readings parse a value shows up.
void ExpectSameTiles(const std::vector<TTileEntry>& a, const std::vector<TTileEntry>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].iTile, b[i].iTile);
        const TKRect &x = a[i].rect, &y = b[i].rect;
        for (const auto& [p, q] : {std::pair{x.TopLeft, y.TopLeft}, std::pair{x.BottomLeft, y.BottomLeft},
                                   std::pair{x.BottomRight, y.BottomRight}, std::pair{x.TopRight, y.TopRight}}) {
            EXPECT_EQ(p.X, q.X);
            EXPECT_EQ(p.Y, q.Y);
        }
    }
}

// ParseCornerValue must give the very same bits as TryParseDecimal for every text under every
// separator setting. memcmp is used instead of == so that -0 and 0 count as different.
TEST(ParseCornerValue, AgreesWithTheTolerantParser)
{
    // Texts beyond the range of a double in either direction: a 1 followed by 400 zeros, and a 1
    // placed after 400 zeros behind the decimal point.
    const std::string many = "1" + std::string(400, '0');
    const std::string tiny = "0." + std::string(400, '0') + "1";
    // Separators in every position, signs, surrounding white space, an exponent, empty and
    // non-numeric texts, and a long fraction, all of which the two parsers must treat alike.
    const char* texts[] = {
        "6.25",  "6,25",  "-6.25", "0",        "-0", "12",  "1.234.567", "1,234.5", "1.234,5",  " 6.25",
        "6.25 ", "+6.25", "6.",    "",         ".5", "1e3", "abc",       "-99.9",   "00012.50", "5.3798422591000001",
        "-",     "1.2.3", "1,2",   "\t7.5\r\n"};
    // Extra settings where the thousand separator equals the decimal point, is absent, is an
    // apostrophe, or where both separators are multibyte texts.
    TFormatSettings dotDot = TFormatSettings::EnglishUS();
    dotDot.ThousandSeparator = ".";
    TFormatSettings commaNone = TFormatSettings::German();
    commaNone.ThousandSeparator = "";
    TFormatSettings arabic = TFormatSettings::German();
    arabic.DecimalSeparator = "\xD9\xAB";
    arabic.ThousandSeparator = "\xD9\xAC";
    TFormatSettings swiss = TFormatSettings::EnglishUS();
    swiss.ThousandSeparator = "'";
    const TFormatSettings formats[] = {
        TFormatSettings::German(), TFormatSettings::EnglishUS(), dotDot, commaNone, arabic, swiss};
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    all.push_back(many);
    all.push_back(tiny);
    for (const TFormatSettings& fs : formats) {
        for (const std::string& text : all) {
            SCOPED_TRACE("'" + text + "' with '" + fs.DecimalSeparator + "' / '" + fs.ThousandSeparator + "'");
            double expected = 0;
            // The return value is ignored: on a failed parse, expected keeps whatever
            // TryParseDecimal left in it, starting from 0, and ParseCornerValue must yield that
            // same value.
            TryParseDecimal(text, expected, fs);
            const double got = ParseCornerValue(text, fs);
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " vs " << expected;
        }
    }
    // Whatever the settings, both a comma and a point are read as the decimal separator of a
    // simple value.
    EXPECT_EQ(ParseCornerValue("6,25", TFormatSettings::German()), 6.25);
    EXPECT_EQ(ParseCornerValue("6.25", TFormatSettings::German()), 6.25);
    EXPECT_EQ(ParseCornerValue("6,25", TFormatSettings::EnglishUS()), 6.25);
    EXPECT_EQ(ParseCornerValue("6.25", TFormatSettings::EnglishUS()), 6.25);
}

// The header row holding Spalte/Zeile gives no tile. The tile number is the column plus 1000 times
// the row, so column 3, row 4 gives 4003 and column 7, row 0 gives 7. Progress is reported once
// for each row, header included, as 1, 2 and 3 of 3.
TEST(ReadSheetRows, ReadsTilesAndReportsEveryRow)
{
    const TRead r = Read(WorksheetXml({TileRow(1, "Spalte", "Zeile", {"a", "b"}), SquareRow(2, 3, 4, 0, 0, 1, 1),
                                       SquareRow(3, 7, 0, -2.5, 10.25, 1, 11)}));
    ASSERT_TRUE(r.found);
    ASSERT_EQ(r.tiles.size(), 2u);
    EXPECT_EQ(r.tiles[0].iTile, 4003);
    EXPECT_EQ(r.tiles[1].iTile, 7);
    const TKRect& t = r.tiles[1].rect;
    // SquareRow builds its corners from x0, y0, x1, y1 with the top edge at y1: here x runs from
    // -2.5 to 1 and y from 10.25 to 11.
    EXPECT_EQ(t.TopLeft.X, -2.5);
    EXPECT_EQ(t.TopLeft.Y, 11);
    EXPECT_EQ(t.BottomLeft.Y, 10.25);
    EXPECT_EQ(t.BottomRight.X, 1);
    EXPECT_EQ(t.TopRight.Y, 11);
    using P = std::pair<std::int64_t, std::int64_t>;
    EXPECT_THAT(r.progress, ::testing::ElementsAre(P{1, 3}, P{2, 3}, P{3, 3}));
}

// The header is recognised by its row number 1, not by its text. A row 1 full of valid numbers is
// still left out, and only row 2 gives a tile, 1002.
TEST(ReadSheetRows, HeaderRowIsSkippedEvenWithData)
{
    const TRead r = Read(WorksheetXml({SquareRow(1, 1, 1, 0, 0, 1, 1), SquareRow(2, 2, 1, 1, 0, 2, 1)}));
    ASSERT_EQ(r.tiles.size(), 1u);
    EXPECT_EQ(r.tiles[0].iTile, 1002);
}

TEST(ReadSheetRows, RowWithoutAllTenCellsIsLeftOut)
{
    // Removing one cell, either the last one or the second one, leaves the row with fewer than ten
    // value cells. Such a row yields no tile and raises nothing.
    auto missingCorner = SquareRow(2, 1, 1, 0, 0, 1, 1);
    missingCorner.cells.pop_back();
    auto missingColumn = SquareRow(3, 2, 1, 0, 0, 1, 1);
    missingColumn.cells.erase(missingColumn.cells.begin() + 1);
    EXPECT_TRUE(Read(WorksheetXml({missingCorner, missingColumn})).tiles.empty());
    // A cell without "v" does not count, whatever else it holds.
    std::string cells = Cells(4, "3", "1");
    // The first 22 characters are the B4 column cell; they are replaced by a cell with the same
    // reference that holds only a formula.
    cells.replace(0, 22, "<c r=\"B4\"><f>x</f></c>");
    EXPECT_TRUE(Read(Fragment("<row r=\"4\">" + cells + "</row>")).tiles.empty());
}

// Texts the parser would give differently from a plain reading: the same rows once in the plain
// form and once with an entity that sends them through the parser must give the same tiles.
TEST(ReadSheetRows, PlainRowsAndParsedRowsAgree)
{
    // Each variant starts from the row Cells(2, "5", "6") and changes one thing. Each must give
    // exactly one tile, and the same tile under both readings.
    const std::string variants[] = {
        Cells(2, "5", "6"),
        // white space only in "v" is no text; around a number it stays and the number fails
        Cells(2, "5", "6").replace(Cells(2, "5", "6").find("<v>1</v>"), 8, "<v> \r\n</v>"),
        Cells(2, "5", "6").replace(Cells(2, "5", "6").find("<v>2</v>"), 8, "<v> 2.5 </v>"),
        // empty and doubled "v", formula children, self-closed cells, single quotes, spaces
        Cells(2, "5", "6").replace(Cells(2, "5", "6").find("<v>3</v>"), 8, "<v/>"),
        Cells(2, "5", "6").replace(Cells(2, "5", "6").find("<v>4</v>"), 8, "<f>A1</f><v>40</v><v>41</v>"),
        "<c r='B2' t = \"n\" ><v>9</v ></c ><c r=\"Z2\"/>" + Cells(2, "5", "6").substr(22),
        // a later cell with the same reference wins; references of other rows do not count
        Cells(2, "5", "6") + "<c r=\"E2\"><v>77</v></c><c r=\"F3\"><v>88</v></c>",
        // cells without a reference attribute, or with it under another name
        Cells(2, "5", "6") + "<c><v>1</v></c><c x:r=\"E2\"><v>99</v></c>",
    };
    for (const std::string& cells : variants) {
        SCOPED_TRACE(cells);
        const TRead plain = Read(Fragment("<row r=\"2\">" + cells + "</row>"));
        const TRead parsed = Read(Fragment("<row r=\"2\" note=\"&amp;\">" + cells + "</row>"));
        ExpectSameTiles(plain.tiles, parsed.tiles);
        // The size check stops the comparison from passing in the case where both readings lose
        // the row.
        EXPECT_EQ(plain.tiles.size(), 1u);
    }
    // The parser decodes references; a plain reading must not see the raw text.
    const TRead escaped = Read(Fragment("<row r=\"2\">" + Cells(2, "&#53;", "6") + "</row>"));
    ASSERT_EQ(escaped.tiles.size(), 1u);
    EXPECT_EQ(escaped.tiles[0].iTile, 6005);
}

TEST(ReadSheetRows, PrefixX14acIsRemovedFromThePart)
{
    std::string cells = Cells(2, "5", "6");
    // The column value sits in an x14ac-prefixed v element. Once the prefix is removed it reads 8,
    // which gives tile 6008.
    cells.replace(cells.find("<v>5</v>"), 8, "<x14ac:v>8</x14ac:v>");
    const TRead r = Read(Fragment("<row r=\"2\" x14ac:dyDescent=\"0.25\">" + cells + "</row>"));
    ASSERT_EQ(r.tiles.size(), 1u);
    EXPECT_EQ(r.tiles[0].iTile, 6008);
    // One pass, as a replace-all does: a prefix that the removal brings together stays.
    std::string joined = Cells(2, "5", "6");
    // Removing x14ac: once from x14x14ac:ac:v leaves x14ac:v, which is still not v. The row
    // therefore loses its column cell and yields no tile.
    joined.replace(joined.find("<v>5</v>"), 8, "<x14x14ac:ac:v>8</x14x14ac:ac:v>");
    EXPECT_TRUE(Read(Fragment("<row r=\"2\">" + joined + "</row>")).tiles.empty());
}

TEST(ReadSheetRows, PartMustBeCutOutAsWritten)
{
    const std::string row = "<row r=\"2\">" + Cells(2, "5", "6") + "</row>";
    // Each text lacks a sheetData part written exactly as the reader expects: self-closed, with an
    // attribute, with the tags in reverse order, unclosed, placed at the very start, or empty. In
    // every case nothing is read and nothing is reported.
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
        EXPECT_TRUE(r.tiles.empty());
        EXPECT_TRUE(r.progress.empty());
    }
    // An empty part is found but holds no rows, so no progress is reported at all.
    const TRead empty = Read("<worksheet><sheetData></sheetData></worksheet>");
    EXPECT_TRUE(empty.found);
    EXPECT_TRUE(empty.progress.empty());
    // Only the first part counts.
    const TRead two = Read(Fragment(row) + "<sheetData><row r=\"3\">" + Cells(3, "1", "1") + "</row></sheetData>");
    ASSERT_EQ(two.tiles.size(), 1u);
    EXPECT_EQ(two.tiles[0].iTile, 6005);
}

// A row's first end tag is not always its own; such rows are still read, and counted, right.
TEST(ReadSheetRows, RowsWhoseFirstEndTagIsNotTheirOwn)
{
    // These rows put </row> or <row> inside a comment, an inner row, CDATA and a processing
    // instruction. Ending a row at the first </row> text would cut each of them short, yet all
    // four rows give tiles, 1001 to 1004, and the count reaches 4.
    const std::string rows = "<row r=\"2\"><!-- </row><row r=\"7\"> -->" + Cells(2, "1", "1") + "</row>" +
                             "<row r=\"3\">" + Cells(3, "2", "1") + "<row><c r=\"B3\"><v>9</v></c></row></row>" +
                             "<row r=\"4\"><c r=\"A4\"><is><t><![CDATA[</row>]]></t></is></c>" + Cells(4, "3", "1") +
                             "</row>" + "<?pi </row> ?><!-- <row r=\"9\"> -->\n  <row r=\"5\">" + Cells(5, "4", "1") +
                             "</row>";
    const TRead r = Read(Fragment(rows));
    ASSERT_EQ(r.tiles.size(), 4u);
    EXPECT_EQ(r.tiles[0].iTile, 1001);
    // Tile 1002 shows that the B3 cell of the row nested inside row 3 does not replace row 3's own
    // column 2.
    EXPECT_EQ(r.tiles[1].iTile, 1002);
    EXPECT_EQ(r.tiles[2].iTile, 1003);
    EXPECT_EQ(r.tiles[3].iTile, 1004);
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(r.progress.back(), (std::pair<std::int64_t, std::int64_t>{4, 4}));

    // A wrong guess that leaves the rest of the part in step: only the parse of the row shows it.
    const TRead inStep = Read(Fragment("<row r=\"2\"><!-- </row><row r=\"7\"> -->" + Cells(2, "1", "1") + "</row>" +
                                       "<row r=\"3\">" + Cells(3, "2", "1") + "</row>"));
    ASSERT_EQ(inStep.tiles.size(), 2u);
    EXPECT_EQ(inStep.tiles[1].iTile, 1002);
    EXPECT_EQ(inStep.progress.back(), (std::pair<std::int64_t, std::int64_t>{2, 2}));
}

TEST(ReadSheetRows, MalformedXmlRaises)
{
    const std::string good = "<row r=\"2\">" + Cells(2, "1", "1") + "</row>";
    // Each case follows a good row with one fault: an unclosed cell, an unclosed row, an
    // unterminated attribute, a stray end tag, an unclosed comment, mismatched tags, a DOCTYPE or
    // a broken start tag.
    const std::string bad[] = {
        good + "<row r=\"3\"><c r=\"B3\"><v>1</v></row>",
        good + "<row r=\"3\"><c r=\"B3\"><v>1</v></c>",
        good + "<row r=\"3\"><c r=\"B3><v>1</v></c></row>",
        good + "</c>",
        good + "<row r=\"3\"><!-- never closed </row>",
        good + "<row r=\"3\"><c r=\"B3\"><v>1</w></c></row>",
        good + "<!DOCTYPE x>",
        good + "<row r=\"3\" <c/></row>",
        "<row r=\"1\"><c></row>" + good, // the header row is skipped, not exempt
    };
    for (const std::string& rows : bad) {
        SCOPED_TRACE(rows);
        // All of them must raise EFileError. A malformed header row raises too, because skipping
        // the header does not exempt it from parsing.
        EXPECT_THROW(Read(Fragment(rows)), EFileError);
    }
}

TEST(ReadSheetRows, ColumnOrRowThatIsNoWholeNumberRaises)
{
    // A decimal, a leading space, an empty text, letters and rows too large each raise
    // EConvertError instead of just leaving the row out.
    for (const auto& [col, row] : {std::pair{"5.0", "1"}, std::pair{"5", " 1"}, std::pair{"", "1"}, std::pair{"x", "1"},
                                   std::pair{"1", "3000000"}, std::pair{"5", "99999999999"}}) {
        SCOPED_TRACE(std::string(col) + "/" + row);
        EXPECT_THROW(Read(Fragment("<row r=\"2\">" + Cells(2, col, row) + "</row>")), EConvertError);
    }
    // Negative numbers are whole numbers: column -1 and row -1 give -1 + 1000 × (-1) = -1001.
    const TRead negative = Read(Fragment("<row r=\"2\">" + Cells(2, "-1", "-1") + "</row>"));
    ASSERT_EQ(negative.tiles.size(), 1u);
    EXPECT_EQ(negative.tiles[0].iTile, -1001);
}

TEST(ReadSheetRows, FirstMatchingFieldTakesTheCell)
{
    // A cell goes to the first layout field whose column letter matches its reference. With the
    // top-left x also set to B, the B cell feeds only the column, the corner stays missing and no
    // tile results.
    TKOSTRA_SheetData layout = Layout2020();
    layout.sNW_x = "B"; // the column letter also names a corner: the column wins
    const TRead r = Read(Fragment("<row r=\"2\">" + Cells(2, "5", "6") + "</row>"), layout);
    EXPECT_TRUE(r.tiles.empty());
    // Moving that corner to an extra M cell fills it, and the tile's top-left x becomes that
    // cell's value, 42.
    layout.sNW_x = "M";
    const TRead r2 = Read(Fragment("<row r=\"2\">" + Cells(2, "5", "6") + "<c r=\"M2\"><v>42</v></c></row>"), layout);
    ASSERT_EQ(r2.tiles.size(), 1u);
    EXPECT_EQ(r2.tiles[0].rect.TopLeft.X, 42);
}

} // namespace
} // namespace nimbora
