// SPDX-License-Identifier: GPL-3.0-or-later
#include "geo/TileGrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

#include "InflatingZip.h"
#include "TestSupport.h"
#include "WorkbookFixture.h"
#include "frame/Errors.h"
#include "frame/FormatSettings.h"
#include "tools/ZipWriter.h"

namespace nimbora {
namespace {

using test::Layout2010R;
using test::Layout2020;
using test::SquareRow;
using test::TileRow;
using test::TTempDir;
using test::WorksheetXml;
using test::WriteWorkbook;
using TProgress = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Records every callback of a tile grid.
struct TWatchedGrid {
    // The grid under watch; its callbacks feed the three records below.
    TKCoordData grid;
    // Counts OnPrepareCoord calls. The tests expect 0 when the archive holds no sheet2 entry, and
    // 1 for each load that opens a workbook containing one.
    int prepared = 0;
    // One (current, total) pair from OnLoadCoords for each worksheet row, the header included.
    TProgress loads;
    // (current, total) pairs from OnGetTile during searches, ending at the tile count.
    TProgress searches;

    // The callbacks capture this, so a TWatchedGrid must not be copied or moved while its grid may
    // still call them.
    TWatchedGrid()
    {
        grid.OnPrepareCoord([this] { ++prepared; });
        grid.OnLoadCoords([this](std::int64_t c, std::int64_t t) { loads.emplace_back(c, t); });
        grid.OnGetTile([this](std::int64_t c, std::int64_t t) { searches.emplace_back(c, t); });
    }
};

// Writes a workbook whose worksheet xl/worksheets/sheet2.xml holds the given rows, and returns its
// path inside dir.
std::string Workbook(const TTempDir& dir, const std::vector<test::TSheetRow>& rows, const std::string& name = "k.xlsx")
{
    const std::string path = dir.File(name);
    WriteWorkbook(path, "xl/worksheets/sheet2.xml", WorksheetXml(rows));
    return path;
}

// TransformPoint returns the point unchanged for all three transform kinds, so the kind never
// shifts a point before the search.
TEST(TransformPoint, IdentityForEveryKind)
{
    const TCADVec2 pt{6.09, 50.46};
    for (const TKOSTRA_Transform kv : {ktNone, ktLambert, ktWGS84}) {
        const TCADVec2 r = TransformPoint(pt, kv);
        EXPECT_EQ(r.X, pt.X);
        EXPECT_EQ(r.Y, pt.Y);
    }
}

TEST(TileGrid, RealWorkbookOf2010R)
{
    TWatchedGrid w;
    ASSERT_TRUE(w.grid.LoadTileCoords(test::Data2010R("KOSTRA-DWD-2010R_geog_Bezug.xlsx"), Layout2010R()));
    EXPECT_TRUE(w.grid.Loaded());
    EXPECT_EQ(w.grid.FileName(), test::Data2010R("KOSTRA-DWD-2010R_geog_Bezug.xlsx"));
    // Every row of the real workbook is a tile: nothing is left out, nothing to tell.
    EXPECT_EQ(w.grid.TileCount(), 79u * 107u);
    EXPECT_EQ(w.grid.SkippedRowsText(), "");
    EXPECT_EQ(w.prepared, 1);
    // 79 × 107 = 8453 tiles plus the header row make 8454 load reports, running from 1 of 8454 up
    // to 8454 of 8454.
    ASSERT_EQ(w.loads.size(), 8454u); // the header row is reported too
    EXPECT_EQ(w.loads.front(), (std::pair<std::int64_t, std::int64_t>{1, 8454}));
    EXPECT_EQ(w.loads.back(), (std::pair<std::int64_t, std::int64_t>{8454, 8454}));

    // Tile 61002 is column 2, row 61. The search's reports end at the tile count, 8453, not at the
    // row count.
    EXPECT_EQ(w.grid.GetTileFromPoint({6.09, 50.46}, false, ktNone), 61002);
    ASSERT_FALSE(w.searches.empty());
    EXPECT_EQ(w.searches.back(), (std::pair<std::int64_t, std::int64_t>{8453, 8453}));
    // With the second argument true and any transform kind, the same point still lands in tile
    // 61002.
    for (const TKOSTRA_Transform kv : {ktNone, ktLambert, ktWGS84})
        EXPECT_EQ(w.grid.GetTileFromPoint({6.09, 50.46}, true, kv), 61002);
    // The first and the last tile of the grid, and a point far outside it.
    EXPECT_EQ(w.grid.GetTileFromPoint({5.38, 55.12}, false, ktNone), 0);
    EXPECT_EQ(w.grid.GetTileFromPoint({14.77, 47.02}, false, ktNone), 106078);
    w.searches.clear();
    // A miss still ends its progress at 8453 of 8453.
    EXPECT_EQ(w.grid.GetTileFromPoint({-40, 10}, false, ktNone), -1);
    EXPECT_EQ(w.searches.back(), (std::pair<std::int64_t, std::int64_t>{8453, 8453}));
}

// Tile 1 covers x 1..2, tile 0 covers x 0..1 and tile 1000 covers y -1..0. A point on the shared
// edge of tiles 0 and 1, and the corner all three share, both go to 0, the lowest number.
TEST(TileGrid, SearchReturnsTheLowerTileOnASharedEdge)
{
    TTempDir dir;
    TWatchedGrid w;
    // Rows out of order on purpose: the search goes by tile number.
    ASSERT_TRUE(w.grid.LoadTileCoords(Workbook(dir, {SquareRow(2, 1, 0, 1, 0, 2, 1), SquareRow(3, 0, 0, 0, 0, 1, 1),
                                                     SquareRow(4, 0, 1, 0, -1, 1, 0)}),
                                      Layout2020()));
    EXPECT_EQ(w.grid.GetTileFromPoint({1, 0.5}, false, ktNone), 0);
    EXPECT_EQ(w.grid.GetTileFromPoint({1, 0}, false, ktNone), 0);
    EXPECT_EQ(w.grid.GetTileFromPoint({1.5, 0.5}, false, ktNone), 1);
    EXPECT_EQ(w.grid.GetTileFromPoint({0.5, -0.5}, false, ktNone), 1000);
    // The last search report is 3 of 3, the tile count.
    EXPECT_EQ(w.searches.back(), (std::pair<std::int64_t, std::int64_t>{3, 3}));
}

// Row 1 is the header, so it gives no tile 5005. Rows 2 and 3 are both tile 1001, and the later
// square at 10..11 replaces the first, so one tile remains and the first square finds nothing.
TEST(TileGrid, HeaderRowAndDuplicates)
{
    TTempDir dir;
    TKCoordData grid;
    ASSERT_TRUE(grid.LoadTileCoords(Workbook(dir, {SquareRow(1, 5, 5, 0, 0, 1, 1), SquareRow(2, 1, 1, 0, 0, 1, 1),
                                                   SquareRow(3, 1, 1, 10, 10, 11, 11)}),
                                    Layout2020()));
    EXPECT_EQ(grid.TileCount(), 1u);
    EXPECT_EQ(grid.GetTileFromPoint({0.5, 0.5}, false, ktNone), -1);
    EXPECT_EQ(grid.GetTileFromPoint({10.5, 10.5}, false, ktNone), 1001);
}

// A row with a corner that is no number read as 0 (a point of tile 19/25 was found in 19/20), and
// one with four zero corners contained every point: such rows are left out and told in one notice.
TEST(TileGrid, RowsThatCannotBeTilesAreLeftOutAndToldOnce)
{
    // Row 3 has the letter O in a corner, row 7 has only letters, row 4 has all-zero corners and
    // row 6 has column 1020: these four rows are counted. Row 5 has no corner cells and is left
    // out without being counted.
    TTempDir dir;
    const std::string path = Workbook(dir, {
                                               SquareRow(2, 19, 20, 0, 0, 1, 1),
                                               TileRow(3, "19", "25", {"0", "6", "0", "5,O", "1", "5", "1", "6"}),
                                               TileRow(4, "3", "3", std::vector<std::string>(8, "0")),
                                               TileRow(5, "7", "x1", {}),
                                               TileRow(6, "1020", "5", {"2", "3", "2", "2", "3", "2", "3", "3"}),
                                               TileRow(7, "8", "8", {"a", "b", "c", "d", "e", "f", "g", "h"}),
                                               SquareRow(8, 19, 26, 0, 6, 1, 7),
                                           });
    TKCoordData grid;
    ASSERT_TRUE(grid.LoadTileCoords(path, Layout2020()));
    EXPECT_EQ(grid.TileCount(), 2u);
    // 20019 and 26019 are column 19 with rows 20 and 26. Points in the squares of the left-out
    // rows 3 and 6, such as (0.5, 5.5) and (2.5, 2.5), find nothing.
    EXPECT_EQ(grid.GetTileFromPoint({0.5, 0.5}, false, ktNone), 20019);
    EXPECT_EQ(grid.GetTileFromPoint({0.5, 6.5}, false, ktNone), 26019);
    EXPECT_EQ(grid.GetTileFromPoint({0.5, 5.5}, false, ktNone), -1);
    EXPECT_EQ(grid.GetTileFromPoint({2.5, 2.5}, false, ktNone), -1);
    // A far point finding nothing shows that the all-zero row is gone.
    EXPECT_EQ(grid.GetTileFromPoint({500, -300}, false, ktNone), -1);
    EXPECT_EQ(grid.SkippedRows().Total(), 4u);
    // A single notice names the file and gives the total and one count per reason: 2 for
    // non-numbers, 1 for no area, 1 for outside the numbering.
    EXPECT_EQ(grid.SkippedRowsText(),
              "Die Koordinatendatei \"" + path +
                  "\" enthält 4 Zeile(n), die keine Kachel beschreiben; sie wurden übersprungen "
                  "(Eckkoordinate ist keine Zahl: 2, Kachel ohne Fläche: 1, Spalte oder Zeile "
                  "außerhalb der Kachelnummerierung: 1).");
}

// The worksheet has a limit of its own, well above the 64 MB of a dataset text: a header that
// owns up to more is refused before anything is inflated, one below it is read (and found damaged
// here, as the entry holds far less than it claims).
TEST(TileGrid, WorksheetsLargerThanTheirLimitAreRefused)
{
    TTempDir dir;
    const std::string path = dir.File("big.xlsx");
    const std::pair<std::uint32_t, const char*> cases[] = {
        {static_cast<std::uint32_t>(kMaxWorksheetSize + 1), "entpackt größer als 512 MB"},
        {(64u << 20) + 1u, "beschädigt"},
    };
    // Each case writes the archive anew at the same path and uses a fresh grid, which must still
    // be unloaded after the error.
    for (const auto& [declared, reason] : cases) {
        SCOPED_TRACE(declared);
        test::WriteInflatingZip(path, "xl/worksheets/sheet2.xml", 1, declared);
        TKCoordData grid;
        try {
            grid.LoadTileCoords(path, Layout2020());
            FAIL() << "no error";
        } catch (const EFileError& e) {
            // Only a part of the message is checked, so the rest of the text may change.
            EXPECT_THAT(e.what(), ::testing::HasSubstr(reason));
        }
        EXPECT_FALSE(grid.Loaded());
    }
}

// One row mixes decimal commas and points. Under the German and the US user format alike, its
// corners must read x 6.25 to 7.75 and y 1.5 to 2.5.
TEST(TileGrid, DecimalCommaAndPointUnderEitherLocale)
{
    TTempDir dir;
    const std::string path =
        Workbook(dir, {TileRow(2, "0", "0", {"6,25", "2.5", "6.25", "1,5", "7,75", "1.5", "7.75", "2,5"})});
    for (const TFormatSettings& fs : {TFormatSettings::German(), TFormatSettings::EnglishUS()}) {
        SCOPED_TRACE(fs.DecimalSeparator);
        const TScopedUserFormat format(fs);
        TKCoordData grid;
        ASSERT_TRUE(grid.LoadTileCoords(path, Layout2020()));
        // Opposite corners lie inside because borders count; 6.2499 is just west of the tile and
        // finds nothing.
        EXPECT_EQ(grid.GetTileFromPoint({6.25, 1.5}, false, ktNone), 0);
        EXPECT_EQ(grid.GetTileFromPoint({7.75, 2.5}, false, ktNone), 0);
        EXPECT_EQ(grid.GetTileFromPoint({6.2499, 2}, false, ktNone), -1);
    }
}

// A search before any load, and one on a grid whose workbook holds only a header, both return -1
// and make no progress report.
TEST(TileGrid, EmptyGridFindsNothingWithoutReporting)
{
    TTempDir dir;
    TWatchedGrid w;
    EXPECT_EQ(w.grid.GetTileFromPoint({0, 0}, false, ktNone), -1);
    ASSERT_TRUE(w.grid.LoadTileCoords(Workbook(dir, {TileRow(1, "Spalte", "Zeile", {})}), Layout2020()));
    EXPECT_EQ(w.grid.TileCount(), 0u);
    EXPECT_EQ(w.grid.GetTileFromPoint({0, 0}, false, ktNone), -1);
    EXPECT_TRUE(w.searches.empty());
}

TEST(TileGrid, FilesThatAreNoWorkbook)
{
    TTempDir dir;
    const std::string valid = Workbook(dir, {SquareRow(2, 0, 0, 0, 0, 1, 1)});
    test::WriteFileBytes(dir.File("text.xlsx"), "no archive");
    const std::string renamed = dir.File("k.zip");
    test::WriteFileBytes(renamed, test::ReadFileBytes(valid));
    // An empty path, a missing file, a file that is no archive and a valid workbook under a .zip
    // name are each refused. The earlier valid load is dropped, so the grid ends unloaded and
    // empty, and prepared stays at the 1 from that first load.
    for (const std::string& path : {std::string(), dir.File("missing.xlsx"), dir.File("text.xlsx"), renamed}) {
        SCOPED_TRACE(path);
        TWatchedGrid w;
        ASSERT_TRUE(w.grid.LoadTileCoords(valid, Layout2020()));
        EXPECT_FALSE(w.grid.LoadTileCoords(path, Layout2020()));
        EXPECT_FALSE(w.grid.Loaded());
        EXPECT_EQ(w.grid.TileCount(), 0u);
        EXPECT_EQ(w.prepared, 1);
    }
}

TEST(TileGrid, WorkbookWithoutUsableWorksheetIsLoadedButEmpty)
{
    TTempDir dir;
    const std::string rowXml = WorksheetXml({SquareRow(2, 0, 0, 0, 0, 1, 1)});
    struct TCase {
        const char* name;
        TZipEntries items;
        int prepared;
    };
    // prepared is 0 when there is no sheet2 entry at all, and 1 once one was met, even if it
    // yields nothing.
    const TCase cases[] = {
        {"no worksheet", {{"xl/worksheets/sheet1.xml", rowXml}}, 0},
        {"no part", {{"xl/worksheets/sheet2.xml", "<worksheet><sheetData/></worksheet>"}}, 1},
        // The relationships of the sheet come first here, and their name contains the sheet's.
        {"relationships first",
         {{"xl/worksheets/_rels/sheet2.xml.rels", "<Relationships/>"}, {"xl/worksheets/sheet2.xml", rowXml}},
         1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("w.xlsx");
        WriteZipArchive(path, c.items);
        TWatchedGrid w;
        // LoadTileCoords returns false, yet the grid counts as loaded and holds no tiles.
        EXPECT_FALSE(w.grid.LoadTileCoords(path, Layout2020()));
        EXPECT_TRUE(w.grid.Loaded());
        EXPECT_EQ(w.grid.TileCount(), 0u);
        EXPECT_EQ(w.prepared, c.prepared);
    }
    // The sheet itself first: found.
    const std::string path = dir.File("w.xlsx");
    // With the worksheet placed before its relationships entry, the same content is found.
    WriteZipArchive(path, {{"xl/worksheets/sheet2.xml", rowXml}, {"xl/worksheets/_rels/sheet2.xml.rels", "<R/>"}});
    TKCoordData grid;
    EXPECT_TRUE(grid.LoadTileCoords(path, Layout2020()));
}

TEST(TileGrid, BrokenWorksheetRaisesAndLeavesTheGridUnloaded)
{
    TTempDir dir;
    const std::string good = WorksheetXml({SquareRow(2, 0, 0, 0, 0, 1, 1)});
    std::string malformed = good;
    malformed.replace(malformed.find("</row>"), 6, "</rox>");
    const std::string badColumn = WorksheetXml({TileRow(2, "1.5", "0", {"0", "1", "0", "0", "1", "0", "1", "1"})});
    const std::string path = dir.File("b.xlsx");
    // A wrong end tag must raise EFileError with the file's path in the message; a column of 1.5
    // must raise EConvertError. Each pass first loads a good workbook, to show that the failure
    // discards it.
    for (const auto& [xml, isConvert] : {std::pair{malformed, false}, std::pair{badColumn, true}}) {
        WriteWorkbook(path, "xl/worksheets/sheet2.xml", xml);
        TKCoordData grid;
        WriteWorkbook(dir.File("ok.xlsx"), "xl/worksheets/sheet2.xml", good);
        ASSERT_TRUE(grid.LoadTileCoords(dir.File("ok.xlsx"), Layout2020()));
        if (isConvert) {
            EXPECT_THROW(grid.LoadTileCoords(path, Layout2020()), EConvertError);
        } else {
            try {
                grid.LoadTileCoords(path, Layout2020());
                FAIL() << "no error";
            } catch (const EFileError& e) {
                EXPECT_THAT(e.what(), ::testing::HasSubstr(path));
            }
        }
        EXPECT_FALSE(grid.Loaded());
        EXPECT_EQ(grid.TileCount(), 0u);
        EXPECT_EQ(grid.GetTileFromPoint({0.5, 0.5}, false, ktNone), -1);
    }
}

// Reset drops the tiles and the loaded state. Afterwards a search returns -1 without any report,
// just as on a new grid.
TEST(TileGrid, ResetEmptiesTheGrid)
{
    TTempDir dir;
    TWatchedGrid w;
    ASSERT_TRUE(w.grid.LoadTileCoords(Workbook(dir, {SquareRow(2, 0, 0, 0, 0, 1, 1)}), Layout2020()));
    EXPECT_EQ(w.grid.GetTileFromPoint({0.5, 0.5}, false, ktNone), 0);
    w.grid.Reset();
    EXPECT_FALSE(w.grid.Loaded());
    EXPECT_EQ(w.grid.TileCount(), 0u);
    w.searches.clear();
    EXPECT_EQ(w.grid.GetTileFromPoint({0.5, 0.5}, false, ktNone), -1);
    EXPECT_TRUE(w.searches.empty());
}

} // namespace
// A tile's corners are the workbook's; a point's distance to the nearest border, checked by hand:
// on a square of 0.1 degrees at 50 degrees north, 0.01 degrees east of the west edge is
// 0.01 x 111,195 m x cos 50 degrees = 714.7 m, and 0.005 degrees south of the north edge 556.0 m.
TEST(TileGrid, CornersOfATileAndTheDistanceToItsBorder)
{
    TWatchedGrid w;
    ASSERT_TRUE(w.grid.LoadTileCoords(test::Data2010R("KOSTRA-DWD-2010R_geog_Bezug.xlsx"), Layout2010R()));
    const std::optional<TKRect> corners = w.grid.TileCorners(61002);
    ASSERT_TRUE(corners);
    // The centre is the mean of the top-left and bottom-right corners, and here it lies inside
    // tile 61002.
    const TCADVec2 centre{(corners->TopLeft.X + corners->BottomRight.X) / 2,
                          (corners->TopLeft.Y + corners->BottomRight.Y) / 2};
    EXPECT_EQ(w.grid.GetTileFromPoint(centre, false, ktNone), 61002);
    // A tile number that no row gives yields an empty optional.
    EXPECT_FALSE(w.grid.TileCorners(999999));

    // A square 0.1° wide and tall, with its corners given as top-left, bottom-left, bottom-right,
    // top-right.
    const TKRect square{{6.0, 50.05}, {6.0, 49.95}, {6.1, 49.95}, {6.1, 50.05}};
    struct TCase {
        TCADVec2 point;
        double dMetres;
    };
    const TCase cases[] = {
        {{6.01, 50.0}, 714.7},   // near the west edge
        {{6.05, 50.045}, 556.0}, // near the north edge
        {{6.0, 50.0}, 0.0},      // on the border
    };
    // The 0.5 m tolerance covers the rounding of the distances worked out by hand.
    for (const TCase& c : cases)
        EXPECT_NEAR(DistanceToBorderMetres(square, c.point), c.dMetres, 0.5) << c.point.X << " " << c.point.Y;
}

} // namespace nimbora
