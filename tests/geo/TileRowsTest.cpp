// SPDX-License-Identifier: GPL-3.0-or-later
#include "geo/TileRows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "WorkbookFixture.h"
#include "WorksheetXml.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "geo/TileNumber.h"

namespace nimbora {
namespace {

using test::Layout2020;
using test::SheetDataFragment;
using test::SquareRow;
using test::TileCells;
using test::TileRow;
using test::WorksheetXml;

// Collects everything one ReadTileRows call reports: its return value, the tiles it appended, each
// (current, total) pair passed to the progress callback in call order, and the per-cause counts of
// skipped rows.
struct TRead {
    bool found = false;
    std::vector<TTileEntry> tiles;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    TSkippedTileRows skipped;
};

// Runs ReadTileRows on the worksheet XML, using the 2020 layout unless another one is passed. The
// lambda captures r by reference, so each progress call is appended to r.progress while the reader
// runs.
TRead Read(std::string xml, const TKOSTRA_SheetData& layout = Layout2020())
{
    TRead r;
    r.found = ReadTileRows(
        xml, layout, "test.xlsx (sheet2.xml)",
        [&](std::int64_t cur, std::int64_t total) { r.progress.emplace_back(cur, total); }, r.tiles, r.skipped);
    return r;
}

TEST(ParseCornerValue, AgreesWithTheTolerantParser)
{
    // A 1 followed by 400 zeros lies above the largest double. 0.000…1 with 400 zeros lies below
    // the smallest subnormal. Both check that the two parsers agree at the ends of the double
    // range.
    const std::string many = "1" + std::string(400, '0');
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const char* texts[] = {
        "6.25",  "6,25",  "-6.25", "0",        "-0", "12",  "1.234.567", "1,234.5", "1.234,5",  " 6.25",
        "6.25 ", "+6.25", "6.",    "",         ".5", "1e3", "abc",       "-99.9",   "00012.50", "5.3798422591000001",
        "-",     "1.2.3", "1,2",   "\t7.5\r\n"};
    // Separator variants beyond the two stock ones: the same character as decimal and thousands
    // separator, no thousands separator, two-byte UTF-8 separators, and an apostrophe as thousands
    // separator.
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
            const bool ok = TryParseDecimal(text, expected, fs);
            const std::optional<double> got = ParseCornerValue(text, fs);
            ASSERT_EQ(got.has_value(), ok);
            if (got) {
                // The values are compared byte for byte. A -0.0 where 0.0 was expected would pass
                // EXPECT_EQ on doubles, but it fails here.
                EXPECT_EQ(std::memcmp(&*got, &expected, sizeof expected), 0) << *got << " vs " << expected;
            }
        }
    }
    // Under both the German and the US settings, "," and "." are each read as the decimal
    // separator, so "6,25" and "6.25" both give 6.25.
    EXPECT_EQ(ParseCornerValue("6,25", TFormatSettings::German()), 6.25);
    EXPECT_EQ(ParseCornerValue("6.25", TFormatSettings::German()), 6.25);
    EXPECT_EQ(ParseCornerValue("6,25", TFormatSettings::EnglishUS()), 6.25);
    EXPECT_EQ(ParseCornerValue("6.25", TFormatSettings::EnglishUS()), 6.25);
}

TEST(ReadTileRows, ReadsTilesAndReportsEveryRow)
{
    // Sheet row 1 is the header. The tile number is row * 1000 + column, so column 3, row 4 gives
    // 4003 and column 7, row 0 gives 7.
    const TRead r = Read(WorksheetXml({TileRow(1, "Spalte", "Zeile", {"a", "b"}), SquareRow(2, 3, 4, 0, 0, 1, 1),
                                       SquareRow(3, 7, 0, -2.5, 10.25, 1, 11)}));
    ASSERT_TRUE(r.found);
    ASSERT_EQ(r.tiles.size(), 2u);
    EXPECT_EQ(r.tiles[0].iTile, 4003);
    EXPECT_EQ(r.tiles[1].iTile, 7);
    // SquareRow(3, 7, 0, -2.5, 10.25, 1, 11) puts NW at (-2.5, 11), SW at (-2.5, 10.25), SE at (1,
    // 10.25) and NE at (1, 11). The checks below read these back corner by corner.
    const TKRect& t = r.tiles[1].rect;
    EXPECT_EQ(t.TopLeft.X, -2.5);
    EXPECT_EQ(t.TopLeft.Y, 11);
    EXPECT_EQ(t.BottomLeft.Y, 10.25);
    EXPECT_EQ(t.BottomRight.X, 1);
    EXPECT_EQ(t.TopRight.Y, 11);
    using P = std::pair<std::int64_t, std::int64_t>;
    // Progress is reported once per sheet row, the header included, together with the row total:
    // three rows give (1,3), (2,3), (3,3).
    EXPECT_THAT(r.progress, ::testing::ElementsAre(P{1, 3}, P{2, 3}, P{3, 3}));
}

TEST(ReadTileRows, HeaderRowIsSkippedEvenWithData)
{
    // Row 1 holds a full square but is still the header. Only row 2 is read: column 2, row 1, so
    // tile 1002.
    const TRead r = Read(WorksheetXml({SquareRow(1, 1, 1, 0, 0, 1, 1), SquareRow(2, 2, 1, 1, 0, 2, 1)}));
    ASSERT_EQ(r.tiles.size(), 1u);
    EXPECT_EQ(r.tiles[0].iTile, 1002);
}

TEST(ReadTileRows, RowWithoutAllTenCellsIsLeftOut)
{
    // pop_back drops the last corner cell, L. Erasing index 1 drops the B column cell that follows
    // the A cell. Neither row raises; both are left out.
    auto missingCorner = SquareRow(2, 1, 1, 0, 0, 1, 1);
    missingCorner.cells.pop_back();
    auto missingColumn = SquareRow(3, 2, 1, 0, 0, 1, 1);
    missingColumn.cells.erase(missingColumn.cells.begin() + 1);
    EXPECT_TRUE(Read(WorksheetXml({missingCorner, missingColumn})).tiles.empty());
    // A cell without "v" does not count, whatever else it holds.
    std::string cells = TileCells(4, "3", "1");
    // The first 22 characters give way to a B4 cell with a formula but no v element. The column
    // then counts as missing, and the row is left out without an error.
    cells.replace(0, 22, "<c r=\"B4\"><f>x</f></c>");
    EXPECT_TRUE(Read(SheetDataFragment("<row r=\"4\">" + cells + "</row>")).tiles.empty());
}

TEST(ReadTileRows, HeaderRowIsSkippedNotExempt)
{
    // The header row is not read for tiles, but its XML is still parsed, so the unmatched c
    // element raises EFileError.
    EXPECT_THROW(Read(SheetDataFragment("<row r=\"1\"><c></row><row r=\"2\">" + TileCells(2, "1", "1") + "</row>")),
                 EFileError);
}

TEST(ReadTileRows, ColumnOrRowThatIsNoWholeNumberRaises)
{
    // Each pair breaks the column or the row: a decimal "5.0", a leading space, an empty cell,
    // letters, and 99999999999, which is above the 32-bit maximum 2147483647. Unlike bad corners,
    // these raise EConvertError instead of being skipped.
    for (const auto& [col, row] : {std::pair{"5.0", "1"}, std::pair{"5", " 1"}, std::pair{"", "1"}, std::pair{"x", "1"},
                                   std::pair{"5", "99999999999"}}) {
        SCOPED_TRACE(std::string(col) + "/" + row);
        EXPECT_THROW(Read(SheetDataFragment("<row r=\"2\">" + TileCells(2, col, row) + "</row>")), EConvertError);
    }
}

// Rows that would read as a wrong tile, or as one that contains every point, are left out and
// counted by cause; the rows around them are read.
TEST(ReadTileRows, RowsThatCannotBeTilesAreSkippedAndCounted)
{
    // Corner texts in the order NW x, NW y, SW x, SW y, SE x, SE y, NE x, NE y. They form the unit
    // square (0,1), (0,0), (1,0), (1,1).
    const std::vector<std::string> square{"0", "1", "0", "0", "1", "0", "1", "1"};
    // Returns the unit square with corner text i replaced, so each case differs from a valid row
    // in one cell only.
    const auto withCorner = [&](std::size_t i, const std::string& text) {
        std::vector<std::string> corners = square;
        corners[i] = text;
        return corners;
    };
    struct TCase {
        const char* what;
        std::string col, row;
        std::vector<std::string> corners;
        std::size_t noNumber, noArea, outside;
    };
    // Outside the numbering: column 1020 in row 5 would give 5 * 1000 + 1020 = 6020, the number of
    // column 20 in row 6. Row 3000000 would give 3000000000, which is above 2147483647.
    const TCase cases[] = {
        {"corner that is no number (read as 0 before)", "19", "25", withCorner(3, "5,O"), 1, 0, 0},
        {"empty corner", "3", "4", withCorner(0, ""), 1, 0, 0},
        {"corner beyond any double", "3", "4", withCorner(5, "1e999"), 1, 0, 0},
        {"all corners 0", "3", "4", std::vector<std::string>(8, "0"), 0, 1, 0},
        {"all corners one point", "3", "4", std::vector<std::string>(8, "7.5"), 0, 1, 0},
        {"corners on a line", "3", "4", {"0", "0", "1", "1", "2", "2", "3", "3"}, 0, 1, 0},
        {"column 1000", "1000", "4", square, 0, 0, 1},
        {"column 1020 would be tile 20 of the next row", "1020", "5", square, 0, 0, 1},
        {"negative column", "-1", "0", square, 0, 0, 1},
        {"negative row", "5", "-1", square, 0, 0, 1},
        {"row beyond 32-bit tile numbers", "1", "3000000", square, 0, 0, 1},
        {"largest column and row", "2147483647", "2147483647", square, 0, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sits between two valid rows, tiles 1001 and 1002. Skipping the middle row must
        // neither stop nor shift the reading of the next row.
        const TRead r = Read(WorksheetXml(
            {SquareRow(2, 1, 1, 5, 5, 6, 6), TileRow(3, c.col, c.row, c.corners), SquareRow(4, 2, 1, 6, 5, 7, 6)}));
        ASSERT_EQ(r.tiles.size(), 2u);
        EXPECT_EQ(r.tiles[0].iTile, 1001);
        EXPECT_EQ(r.tiles[1].iTile, 1002);
        EXPECT_EQ(r.skipped.iNoNumber, c.noNumber);
        EXPECT_EQ(r.skipped.iNoArea, c.noArea);
        EXPECT_EQ(r.skipped.iOutsideNumbering, c.outside);
        // Total() must be 1 in every case, so each bad row is counted under exactly one cause.
        EXPECT_EQ(r.skipped.Total(), 1u);
    }
    // The ends of the numbering are tiles.
    const TRead edges =
        Read(WorksheetXml({TileRow(2, "0", "0", square), TileRow(3, "999", std::to_string(kMaxTileRow), square)}));
    ASSERT_EQ(edges.tiles.size(), 2u);
    EXPECT_EQ(edges.tiles[0].iTile, 0);
    EXPECT_EQ(edges.tiles[1].iTile, 2147482999);
    EXPECT_EQ(edges.skipped.Total(), 0u);
}

TEST(ReadTileRows, FirstMatchingFieldTakesTheCell)
{
    TKOSTRA_SheetData layout = Layout2020();
    layout.sNW_x = "B"; // the column letter also names a corner: the column wins
    // B is taken by the column, so the row has no NW x value of its own and no tile comes out.
    const TRead r = Read(SheetDataFragment("<row r=\"2\">" + TileCells(2, "5", "6") + "</row>"), layout);
    EXPECT_TRUE(r.tiles.empty());
    layout.sNW_x = "M";
    // With NW x moved to M, the M2 value 42 becomes TopLeft.X.
    const TRead r2 =
        Read(SheetDataFragment("<row r=\"2\">" + TileCells(2, "5", "6") + "<c r=\"M2\"><v>42</v></c></row>"), layout);
    ASSERT_EQ(r2.tiles.size(), 1u);
    EXPECT_EQ(r2.tiles[0].rect.TopLeft.X, 42);
}

} // namespace
} // namespace nimbora
