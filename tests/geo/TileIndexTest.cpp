// SPDX-License-Identifier: GPL-3.0-or-later
#include "geo/TileIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "TestSupport.h"
#include "WorkbookFixture.h"
#include "frame/ZipArchive.h"
#include "geo/TileRows.h"

namespace nimbora {
namespace {

using TProgress = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The reference: every tile in ascending order (the last row of a tile number counts), the
// first that contains the point.
class TLinearScan {
public:
    // Sorts by tile number with a stable sort, so rows with the same number keep their file order.
    // It then keeps the last row of each run, which makes the later row win.
    explicit TLinearScan(std::vector<TTileEntry> tiles)
    {
        std::stable_sort(tiles.begin(), tiles.end(), [](const auto& a, const auto& b) { return a.iTile < b.iTile; });
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (i + 1 == tiles.size() || tiles[i + 1].iTile != tiles[i].iTile)
                FTiles.push_back(tiles[i]);
    }
    // Tests the tiles in ascending number and returns the first hit, so on a shared border the
    // lowest number wins; -1 if no tile contains the point.
    std::int32_t Find(const TCADVec2& q) const
    {
        for (const TTileEntry& t : FTiles)
            if (TileContains(t.rect, q))
                return t.iTile;
        return -1;
    }

private:
    std::vector<TTileEntry> FTiles;
};

// Corners in the order top-left, bottom-left, bottom-right, top-right, which runs
// counter-clockwise when x0 < x1 and y0 < y1.
TKRect Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y1}, {x0, y0}, {x1, y0}, {x1, y1}};
}

// The index must answer every point as the scan does. It must report at least once, its counts
// must never go down, and the last report must be Size() of Size().
void ExpectSameAsLinearScan(const std::vector<TTileEntry>& tiles, const std::vector<TCADVec2>& points)
{
    const TTileMap map(tiles);
    const TLinearScan linear(tiles);
    for (const TCADVec2& q : points) {
        TProgress progress;
        const std::int32_t found = map.Find(q, [&](std::int64_t c, std::int64_t t) { progress.emplace_back(c, t); });
        ASSERT_EQ(found, linear.Find(q)) << q.X << " " << q.Y;
        ASSERT_FALSE(progress.empty());
        const auto total = static_cast<std::int64_t>(map.Size());
        EXPECT_EQ(progress.back(), (std::pair{total, total}));
        for (std::size_t i = 1; i < progress.size(); ++i)
            EXPECT_LE(progress[i - 1].first, progress[i].first);
    }
}

// Tile corners lie on borders shared by up to four tiles, exactly where the lowest-number rule
// decides.
std::vector<TCADVec2> CornersOf(const std::vector<TTileEntry>& tiles)
{
    std::vector<TCADVec2> points;
    for (const TTileEntry& t : tiles)
        for (const TCADVec2& c : {t.rect.TopLeft, t.rect.BottomLeft, t.rect.BottomRight, t.rect.TopRight})
            points.push_back(c);
    return points;
}

// Points on the edges and corners of the 2 × 1 square count as inside; a point 1e-12 west of it or
// 1e-7 above it does not.
TEST(TileContains, BordersAndCornersAreInside)
{
    const TKRect r = Square(0, 0, 2, 1);
    for (const TCADVec2 q : {TCADVec2{1, 0.5}, TCADVec2{0, 0}, TCADVec2{2, 1}, TCADVec2{0, 0.5}, TCADVec2{1, 1}})
        EXPECT_TRUE(TileContains(r, q)) << q.X << " " << q.Y;
    for (const TCADVec2 q : {TCADVec2{-1e-12, 0.5}, TCADVec2{1, 1.0000001}, TCADVec2{3, 0.5}})
        EXPECT_FALSE(TileContains(r, q)) << q.X << " " << q.Y;
    // Clockwise corners contain nothing off their edges.
    EXPECT_FALSE(TileContains({{0, 0}, {0, 1}, {2, 1}, {2, 0}}, {1, 0.5}));
}

// A perturbed lattice of tiles, as the DWD grids are, with shapes mixed in that no bounding box
// describes: their containment reaches far beyond their corners.
TEST(TileMap, FindsWhatALinearScanFinds)
{
    // The fixed seed gives the same points on every run.
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    constexpr int kCols = 40, kRows = 30;
    // A lattice of 31 × 41 points, each moved by up to 0.2 in x and y. Neighbouring tiles take the
    // same moved points, so they share their corners exactly.
    std::vector<std::vector<TCADVec2>> lattice(kRows + 1, std::vector<TCADVec2>(kCols + 1));
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kCols; ++c)
            lattice[r][c] = {100 + c + jitter(rng), 50 - r + jitter(rng)};
    std::vector<TTileEntry> tiles;
    // Tile number c + 1000 r for 40 columns and 30 rows gives 1200 tiles, with corners in Square's
    // counter-clockwise order.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            tiles.push_back(
                {c + 1000 * r, {lattice[r][c], lattice[r + 1][c], lattice[r + 1][c + 1], lattice[r][c + 1]}});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TTileEntry> odd = {
        {15017, {}},                                                       // all corners 0: contains every point
        {3005, {{110, 45}, {110, 45}, {110, 45}, {110, 45}}},              // a point: contains a line
        {3006, {{100, 40}, {105, 41}, {110, 42}, {115, 43}}},              // collinear
        {7007, {{120, 40}, {120, 30}, {130, 40}, {130, 30}}},              // bow tie
        {9009, {{100, 30}, {100, 40}, {140, 40}, {140, 30}}},              // clockwise
        {11011, {{nan, 1}, {0, 0}, {1, 0}, {1, 1}}},                       // no number
        {12012, {{-inf, 60}, {-inf, 0}, {inf, 0}, {inf, 60}}},             // endless
        {13013, {{0, 1e-300}, {0, 0}, {1e-300, 0}, {1e-300, 1e-300}}},     // tiny
        {14014, {{90, 60}, {90, 20}, {170, 20}, {170, 60}}},               // over everything
        {5, {{100, 50}, {100.5, 49.999999}, {101, 49.9999}, {101.5, 50}}}, // very sharp corners
    };
    // Random points cover x 95..145 and y 15..55, beyond the lattice's roughly 100..140 and
    // 20..50, so misses are tested too.
    std::uniform_real_distribution<double> x(95, 145), y(15, 55);
    std::vector<TCADVec2> points = CornersOf(tiles);
    for (int i = 0; i < 3000; ++i)
        points.push_back({x(rng), y(rng)});
    // On the line of the collinear tile, far beyond its corners.
    for (const TCADVec2 q : {TCADVec2{120, 44}, TCADVec2{90, 38}, TCADVec2{140, 48}})
        points.push_back(q);
    points.push_back({nan, 40});
    // A point inside the tiny tile, whose size is far below any regular tile's.
    points.push_back({1e-301, 1e-301});

    SCOPED_TRACE("regular tiles");
    ExpectSameAsLinearScan(tiles, points);
    // Each odd tile is added alone to the regular ones, so its effect on the index is seen without
    // the others.
    for (const TTileEntry& t : odd) {
        SCOPED_TRACE(t.iTile);
        std::vector<TTileEntry> with = tiles;
        with.push_back(t);
        ExpectSameAsLinearScan(with, points);
    }
}

TEST(TileMap, ReportsTestedTilesAndEndsWithTheTotal)
{
    const std::vector<TTileEntry> tiles = {
        {1, Square(0, 0, 1, 1)}, {2, Square(1, 0, 2, 1)}, {1000, Square(0, 1, 1, 2)}};
    const TTileMap map(tiles);
    TProgress hit;
    // On the shared edge of tiles 1 and 2: the lower number.
    EXPECT_EQ(map.Find({1, 0.5}, [&](std::int64_t c, std::int64_t t) { hit.emplace_back(c, t); }), 1);
    ASSERT_GE(hit.size(), 2u);
    // The first report is 1 of 3 and the last is 3 of 3.
    EXPECT_EQ(hit.front(), (std::pair<std::int64_t, std::int64_t>{1, 3}));
    EXPECT_EQ(hit.back(), (std::pair<std::int64_t, std::int64_t>{3, 3}));
    TProgress miss;
    EXPECT_EQ(map.Find({5, 5}, [&](std::int64_t c, std::int64_t t) { miss.emplace_back(c, t); }), -1);
    // A point outside every tile gives a single report: the total.
    EXPECT_EQ(miss, (TProgress{{3, 3}}));
    // An empty callback may be passed.
    EXPECT_EQ(map.Find({0.5, 1.5}, {}), 1000);

    TProgress none;
    // An empty map returns -1 and never calls the callback.
    EXPECT_EQ(TTileMap({}).Find({0, 0}, [&](std::int64_t c, std::int64_t t) { none.emplace_back(c, t); }), -1);
    EXPECT_TRUE(none.empty());
}

TEST(TileMap, LaterRowWithTheSameTileWins)
{
    // Tile 7 appears twice. The later square replaces the first, so only 2 tiles remain and the
    // first square finds nothing.
    const TTileMap map({{7, Square(0, 0, 1, 1)}, {3, Square(5, 5, 6, 6)}, {7, Square(10, 10, 11, 11)}});
    EXPECT_EQ(map.Size(), 2u);
    EXPECT_EQ(map.Find({0.5, 0.5}, {}), -1);
    EXPECT_EQ(map.Find({10.5, 10.5}, {}), 7);
    EXPECT_EQ(map.Find({5.5, 5.5}, {}), 3);
}

// The real 2010R grid: every corner (shared by up to four tiles) and points between them.
TEST(TileMap, RealGridAgreesWithALinearScan)
{
    // The tiles come from sheet3.xml through ReadTileRows, which also counts skipped rows; this
    // grid has none.
    const TZipArchive zip(test::Data2010R("KOSTRA-DWD-2010R_geog_Bezug.xlsx"));
    std::string sheet = zip.ReadEntry("xl/worksheets/sheet3.xml");
    std::vector<TTileEntry> tiles;
    TSkippedTileRows skipped;
    ASSERT_TRUE(ReadTileRows(sheet, test::Layout2010R(), "sheet3.xml", {}, tiles, skipped));
    ASSERT_EQ(tiles.size(), 79u * 107u);
    EXPECT_EQ(skipped.Total(), 0u);
    std::vector<TCADVec2> points = CornersOf(tiles);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> lon(2, 18), lat(45, 56);
    for (int i = 0; i < 3000; ++i)
        points.push_back({lon(rng), lat(rng)});
    // Corners and 3000 random points within the grid's area must all give the scan's answer.
    const TTileMap map(tiles);
    const TLinearScan linear(tiles);
    for (const TCADVec2& q : points)
        ASSERT_EQ(map.Find(q, {}), linear.Find(q)) << q.X << " " << q.Y;
}

} // namespace
} // namespace nimbora
