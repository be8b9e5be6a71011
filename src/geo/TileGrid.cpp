// SPDX-License-Identifier: GPL-3.0-or-later
#include "TileGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "TileIndex.h"
#include "TileRows.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/ZipArchive.h"

namespace nimbora {

TCADVec2 TransformPoint(const TCADVec2& pt, TKOSTRA_Transform)
{
    return pt;
}

// Clears the grid, the file name and the skipped counts first, so an early false return or a
// throwing load leaves an empty grid with Loaded false. Only the first archive entry whose name
// contains the worksheet name is read, and the archive is closed at the end of the block, before
// Loaded is set.
bool TKCoordData::LoadTileCoords(const std::string& sFile, const TKOSTRA_SheetData& layout)
{
    FbLoaded = false;
    dcTileToRect.reset();
    FsFile.clear();
    FSkipped = {};
    if (sFile.empty() || !Contains(sFile, ".xlsx") || !TZipArchive::IsZipFile(sFile))
        return false;

    bool parsed = false;
    TSkippedTileRows skipped;
    {
        const TZipArchive archive(sFile, kMaxWorksheetSize);
        const std::vector<std::string> names = archive.EntryNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!Contains(names[i], layout.sWorkSheet))
                continue;
            if (FcbPrepareFileFunc)
                FcbPrepareFileFunc();
            std::string worksheet = archive.ReadEntry(i);
            std::vector<TTileEntry> rows;
            parsed = ReadTileRows(worksheet, layout, sFile + " (" + names[i] + ")", FcbLoadCoordsFunc, rows, skipped);
            if (parsed) {
                // TTileMap sorts the rows by tile and keeps the last row of a repeated tile; the
                // map is const and shared by copies of this object.
                dcTileToRect = std::make_shared<const TTileMap>(std::move(rows));
                FsFile = sFile;
            }
            break;
        }
    }
    FbLoaded = true;
    // The skipped counts are kept only for a parse that succeeded.
    if (parsed)
        FSkipped = skipped;
    return parsed;
}

std::int32_t TKCoordData::GetTileFromPoint(const TCADVec2& pt, bool bDoTransform, TKOSTRA_Transform kv) const
{
    if (!dcTileToRect)
        return -1;
    const TCADVec2 q = bDoTransform ? TransformPoint(pt, kv) : pt;
    // q equals pt for every transform, since TransformPoint returns its input unchanged.
    return dcTileToRect->Find(q, FcbGetTileFunc);
}

std::optional<TKRect> TKCoordData::TileCorners(std::int32_t iTile) const
{
    const TKRect* rect = dcTileToRect ? dcTileToRect->Corners(iTile) : nullptr;
    // A copy, so the result stays valid whatever later happens to the grid.
    return rect != nullptr ? std::optional<TKRect>(*rect) : std::nullopt;
}

void TKCoordData::ForEachTile(const std::function<void(std::int32_t, const TKRect&)>& visit) const
{
    if (!dcTileToRect)
        return;
    for (const TTileEntry& entry : dcTileToRect->Entries())
        visit(entry.iTile, entry.rect);
}

// Unsigned, so it is the same whether the point lies inside or outside the tile. At 50° N one
// degree of longitude counts 111195 x cos 50°, about 71475 m, and one degree of latitude 111195 m.
double DistanceToBorderMetres(const TKRect& rect, const TCADVec2& lonLat)
{
    // Metres per degree on a sphere of the earth's mean radius; east-west shrinks with the latitude.
    constexpr double kMetresPerDegree = 6371008.8 * std::numbers::pi / 180.0;
    const double east = kMetresPerDegree * std::cos(lonLat.Y * std::numbers::pi / 180.0);
    const auto plane = [&](const TCADVec2& p) {
        return TCADVec2{(p.X - lonLat.X) * east, (p.Y - lonLat.Y) * kMetresPerDegree};
    };
    const TCADVec2 corners[] = {plane(rect.TopLeft), plane(rect.BottomLeft), plane(rect.BottomRight),
                                plane(rect.TopRight)};
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < 4; ++i) {
        const TCADVec2& a = corners[i];
        const TCADVec2& b = corners[(i + 1) % 4];
        // The point is the origin; the nearest point of the edge a..b to it.
        const double dx = b.X - a.X;
        const double dy = b.Y - a.Y;
        const double length2 = dx * dx + dy * dy;
        // t is the projection of the origin onto the edge, clamped to its ends; an edge of zero
        // length is measured to its start corner.
        const double t = length2 > 0 ? std::clamp(-(a.X * dx + a.Y * dy) / length2, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(a.X + t * dx, a.Y + t * dy));
    }
    return nearest;
}

std::string TKCoordData::SkippedRowsText() const
{
    if (FSkipped.Total() == 0)
        return {};
    std::vector<std::string> causes;
    // Causes with a zero count are left out; counts 2 and 1 give "(Eckkoordinate ist keine Zahl:
    // 2, Kachel ohne Fläche: 1)" after a total of 3.
    const auto add = [&](std::size_t count, const char* cause) {
        if (count > 0)
            causes.push_back(std::string(cause) + ": " + IntToStr(count));
    };
    add(FSkipped.iNoNumber, "Eckkoordinate ist keine Zahl");
    add(FSkipped.iNoArea, "Kachel ohne Fläche");
    add(FSkipped.iOutsideNumbering, "Spalte oder Zeile außerhalb der Kachelnummerierung");
    return "Die Koordinatendatei \"" + FsFile + "\" enthält " + IntToStr(FSkipped.Total()) +
           " Zeile(n), die keine Kachel beschreiben; sie wurden übersprungen (" + JoinStrings(causes, ", ") + ").";
}

void TKCoordData::Reset()
{
    // Leaves the three callbacks in place.
    FSkipped = {};
    dcTileToRect.reset();
    FsFile.clear();
    FbLoaded = false;
}

std::size_t TKCoordData::TileCount() const
{
    return dcTileToRect ? dcTileToRect->Size() : 0;
}

} // namespace nimbora
