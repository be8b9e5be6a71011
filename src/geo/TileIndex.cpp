// SPDX-License-Identifier: GPL-3.0-or-later
#include "TileIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace nimbora {

namespace {

double Cross(const TCADVec2& a, const TCADVec2& b)
{
    return a.X * b.Y - a.Y * b.X;
}

double Dot(const TCADVec2& a, const TCADVec2& b)
{
    return a.X * b.X + a.Y * b.Y;
}

// The bounding box of a tile, widened so far that no point outside it can pass the containment
// test despite rounding. That holds for a convex, counter-clockwise quadrilateral without very
// sharp corners: a point at distance d lies at least d * sin(corner / 2) outside one edge, and
// the rounding error of the test is far below 1e-9 of the tile's size there. Any other shape
// (a tile of zeros, a line, a bow tie, clockwise corners) may pass the test far from its
// corners and gets no box.
std::optional<std::array<double, 4>> SafeBox(const TKRect& r)
{
    const std::array<TCADVec2, 4> p{r.TopLeft, r.BottomLeft, r.BottomRight, r.TopRight};
    for (const TCADVec2& c : p)
        if (!std::isfinite(c.X) || !std::isfinite(c.Y))
            return std::nullopt;
    constexpr double kMinTurnSine = 1e-6;
    constexpr double kMinHalfCornerSine = 1e-3;
    for (std::size_t k = 0; k < 4; ++k) {
        const TCADVec2 in = p[k] - p[(k + 3) % 4];
        const TCADVec2 out = p[(k + 1) % 4] - p[k];
        const double lengths = std::sqrt(Dot(in, in) * Dot(out, out));
        if (!(lengths > 0 && std::isfinite(lengths)))
            return std::nullopt;
        if (!(Cross(in, out) >= kMinTurnSine * lengths))
            return std::nullopt;
        // cos(turn) = 2 sin^2(corner / 2) - 1
        if (!(Dot(in, out) >= (2 * kMinHalfCornerSine * kMinHalfCornerSine - 1) * lengths))
            return std::nullopt;
    }
    double x0 = p[0].X, x1 = p[0].X, y0 = p[0].Y, y1 = p[0].Y;
    for (const TCADVec2& c : p) {
        x0 = std::min(x0, c.X);
        x1 = std::max(x1, c.X);
        y0 = std::min(y0, c.Y);
        y1 = std::max(y1, c.Y);
    }
    const double margin = 1e-9 * std::max(x1 - x0, y1 - y0);
    return std::array<double, 4>{x0 - margin, y0 - margin, x1 + margin, y1 + margin};
}

// About as many cells as tiles; a tile spread over more cells than this is tested for every
// point instead of filling the grid.
constexpr int kMaxCellsPerTile = 64;
constexpr int kMaxCellsPerAxis = 4096;

int CellOf(double v, double origin, double size, int count)
{
    const double f = (v - origin) / size;
    if (!(f >= 0))
        return 0;
    if (f >= count)
        return count - 1;
    return static_cast<int>(f);
}

} // namespace

bool TileContains(const TKRect& rect, const TCADVec2& q)
{
    const std::array<TCADVec2, 4> p{rect.TopLeft, rect.BottomLeft, rect.BottomRight, rect.TopRight};
    for (std::size_t k = 0; k < 4; ++k) {
        const TCADVec2& s = p[k];
        const TCADVec2& e = p[(k + 1) % 4];
        const double c = (q.X - s.X) * (e.Y - s.Y) - (q.Y - s.Y) * (e.X - s.X);
        if (!(c <= 0))
            return false;
    }
    return true;
}

TTileMap::TTileMap(std::vector<TTileEntry> rows)
    : FTiles(std::move(rows))
{
    const auto byTile = [](const TTileEntry& a, const TTileEntry& b) { return a.iTile < b.iTile; };
    const auto sameTile = [](const TTileEntry& a, const TTileEntry& b) { return a.iTile == b.iTile; };
    if (std::adjacent_find(FTiles.begin(), FTiles.end(), [](const TTileEntry& a, const TTileEntry& b) {
            return a.iTile >= b.iTile;
        }) != FTiles.end()) {
        std::stable_sort(FTiles.begin(), FTiles.end(), byTile);
        // unique keeps the first of equal tiles; the workbook's last row must win, so run backwards.
        std::reverse(FTiles.begin(), FTiles.end());
        FTiles.erase(std::unique(FTiles.begin(), FTiles.end(), sameTile), FTiles.end());
        std::reverse(FTiles.begin(), FTiles.end());
    }
    BuildGrid();
}

const TKRect* TTileMap::Corners(std::int32_t iTile) const
{
    const auto it = std::lower_bound(FTiles.begin(), FTiles.end(), iTile,
                                     [](const TTileEntry& e, std::int32_t tile) { return e.iTile < tile; });
    return it != FTiles.end() && it->iTile == iTile ? &it->rect : nullptr;
}

int TTileMap::CellX(double x) const
{
    return CellOf(x, FBounds.x0, FCellW, FNx);
}

int TTileMap::CellY(double y) const
{
    return CellOf(y, FBounds.y0, FCellH, FNy);
}

void TTileMap::BuildGrid()
{
    std::vector<std::optional<std::array<double, 4>>> boxes;
    boxes.reserve(FTiles.size());
    bool any = false;
    for (const TTileEntry& t : FTiles) {
        boxes.push_back(SafeBox(t.rect));
        const auto& b = boxes.back();
        if (!b)
            continue;
        if (!any)
            FBounds = {(*b)[0], (*b)[1], (*b)[2], (*b)[3]};
        FBounds = {std::min(FBounds.x0, (*b)[0]), std::min(FBounds.y0, (*b)[1]), std::max(FBounds.x1, (*b)[2]),
                   std::max(FBounds.y1, (*b)[3])};
        any = true;
    }
    if (any) {
        const double w = FBounds.x1 - FBounds.x0;
        const double h = FBounds.y1 - FBounds.y0;
        const double cells = static_cast<double>(FTiles.size());
        FNx = static_cast<int>(std::clamp(std::round(std::sqrt(cells * w / h)), 1.0, double{kMaxCellsPerAxis}));
        FNy = static_cast<int>(std::clamp(std::round(cells / FNx), 1.0, double{kMaxCellsPerAxis}));
        FCellW = w / FNx;
        FCellH = h / FNy;
    }

    // Two passes over the boxes: count per cell, then fill in ascending tile order.
    FCellStart.assign(static_cast<std::size_t>(FNx) * static_cast<std::size_t>(FNy) + 1, 0);
    const auto forCells = [&](const std::array<double, 4>& b, auto&& visit) {
        const int cx0 = CellX(b[0]), cx1 = CellX(b[2]), cy0 = CellY(b[1]), cy1 = CellY(b[3]);
        if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxCellsPerTile)
            return false;
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                visit(static_cast<std::size_t>(cy) * static_cast<std::size_t>(FNx) + static_cast<std::size_t>(cx));
        return true;
    };
    for (std::size_t i = 0; i < FTiles.size(); ++i) {
        if (!boxes[i] || !forCells(*boxes[i], [&](std::size_t c) { ++FCellStart[c + 1]; })) {
            boxes[i].reset();
            FUnindexed.push_back(static_cast<std::uint32_t>(i));
        }
    }
    for (std::size_t c = 1; c < FCellStart.size(); ++c)
        FCellStart[c] += FCellStart[c - 1];
    FCellTiles.resize(FCellStart.back());
    std::vector<std::uint32_t> fill(FCellStart.begin(), FCellStart.end() - 1);
    for (std::size_t i = 0; i < FTiles.size(); ++i)
        if (boxes[i])
            forCells(*boxes[i], [&](std::size_t c) { FCellTiles[fill[c]++] = static_cast<std::uint32_t>(i); });
}

std::int32_t TTileMap::Find(const TCADVec2& q, const std::function<void(std::int64_t, std::int64_t)>& onTest) const
{
    const auto total = static_cast<std::int64_t>(FTiles.size());
    if (total == 0)
        return -1;
    const std::uint32_t* cell = nullptr;
    const std::uint32_t* cellEnd = nullptr;
    if (FNx > 0 && q.X >= FBounds.x0 && q.X <= FBounds.x1 && q.Y >= FBounds.y0 && q.Y <= FBounds.y1) {
        const std::size_t c =
            static_cast<std::size_t>(CellY(q.Y)) * static_cast<std::size_t>(FNx) + static_cast<std::size_t>(CellX(q.X));
        cell = FCellTiles.data() + FCellStart[c];
        cellEnd = FCellTiles.data() + FCellStart[c + 1];
    }
    auto other = FUnindexed.begin();
    // Both candidate lists are ascending; merging them keeps the order of a full scan.
    while (cell != cellEnd || other != FUnindexed.end()) {
        std::uint32_t i = 0;
        if (other == FUnindexed.end() || (cell != cellEnd && *cell < *other))
            i = *cell++;
        else
            i = *other++;
        if (onTest)
            onTest(static_cast<std::int64_t>(i) + 1, total);
        if (TileContains(FTiles[i].rect, q)) {
            if (onTest)
                onTest(total, total);
            return FTiles[i].iTile;
        }
        if (static_cast<std::int64_t>(i) + 1 == total)
            return -1;
    }
    if (onTest)
        onTest(total, total);
    return -1;
}

} // namespace nimbora
