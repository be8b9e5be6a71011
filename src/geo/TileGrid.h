// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tile-coordinate workbook of an edition: which tile contains a point.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Point.h"
#include "frame/Progress.h"

namespace nimbora {

// Where an edition's workbook keeps the tile numbers and corners (column letters).
struct TKOSTRA_SheetData {
    std::string sVersNr, sWorkSheet, sCol, sRow, sNW_x, sNW_y, sSW_x, sSW_y, sSE_x, sSE_y, sNE_x, sNE_y;
    bool operator==(const TKOSTRA_SheetData&) const = default;
};

// The grid transform an edition names.
enum TKOSTRA_Transform : int { ktNone = 0, ktLambert = 1, ktWGS84 = 2 };

// The identity for every transform an edition can name: the workbook's corners are in the
// coordinate system of the locations.
TCADVec2 TransformPoint(const TCADVec2& pt, TKOSTRA_Transform kv);

// The four corners of a tile, counter-clockwise with y pointing north.
struct TKRect {
    TCADVec2 TopLeft, BottomLeft, BottomRight, TopRight;
};

using TCoordDataCallbackFunc = TProgressFunc;
using TCoordDataCallbackFunc2 = std::function<void()>;

class TTileMap;

// The distance in metres from a point (longitude X, latitude Y, degrees) inside or near a tile
// given in degrees to the nearest of its four edges, measured on a plane that touches the earth
// at the point (a tile is some kilometres wide, where that plane is exact to metres).
double DistanceToBorderMetres(const TKRect& rect, const TCADVec2& lonLat);

// The worksheet of a workbook is some ten MB; none is inflated beyond this.
inline constexpr std::uint64_t kMaxWorksheetSize = std::uint64_t{512} << 20;

// Worksheet rows that hold all ten cells but cannot be tiles, by cause.
struct TSkippedTileRows {
    // A corner that is no finite number (it would read as 0 and move the tile).
    std::size_t iNoNumber = 0;
    // Corners that enclose no area, such as four zeros: such a tile contains every point of a line
    // or of the plane.
    std::size_t iNoArea = 0;
    // A column outside 0..999 or a row outside the tile numbering: its number would be another
    // tile's, or none.
    std::size_t iOutsideNumbering = 0;

    std::size_t Total() const { return iNoNumber + iNoArea + iOutsideNumbering; }
};

class TKCoordData {
public:
    // Reads the workbook `sFile` with the layout of its edition (the catalogue's FindSheetData).
    // True when the worksheet was found and parsed. False for a missing, non-".xlsx" or non-ZIP
    // file (Loaded false) and for a workbook without the worksheet or its <sheetData> part
    // (Loaded true). A column or row that is no whole number raises EConvertError, a damaged
    // archive or worksheet XML that is not well-formed EFileError; Loaded is false then and the
    // grid empty. OnLoadCoords gets (row, rows) for every worksheet row. Rows that cannot be
    // tiles (a corner that is no number, corners without area, a column or row outside the
    // numbering) are left out and counted in SkippedRows, for the caller to tell.
    bool LoadTileCoords(const std::string& sFile, const TKOSTRA_SheetData& layout);
    // The rows the last load left out.
    const TSkippedTileRows& SkippedRows() const { return FSkipped; }
    // The one warning for them, by cause ("Die Koordinatendatei ... enthält 3 Zeile(n), die keine
    // Kachel beschreiben; ..."); empty when none was left out.
    std::string SkippedRowsText() const;
    // The tile number (column + 1000 x row) of the first tile in ascending tile order that
    // contains the point, or -1. OnGetTile gets (position, tiles) for each tile tested, only the
    // tiles near the point, and (tiles, tiles) last; an empty grid reports nothing.
    std::int32_t GetTileFromPoint(const TCADVec2& pt, bool bDoTransform, TKOSTRA_Transform kv) const;
    void Reset();
    // The corners of tile `iTile` as the workbook gives them; none without such a tile.
    std::optional<TKRect> TileCorners(std::int32_t iTile) const;
    // Every tile with its corners as the workbook gives them, in ascending tile order.
    void ForEachTile(const std::function<void(std::int32_t, const TKRect&)>& visit) const;
    bool Loaded() const { return FbLoaded; }
    std::size_t TileCount() const;
    // The workbook the tiles come from; empty while none is loaded.
    const std::string& FileName() const { return FsFile; }

    void OnPrepareCoord(TCoordDataCallbackFunc2 cb) { FcbPrepareFileFunc = std::move(cb); }
    void OnLoadCoords(TCoordDataCallbackFunc cb) { FcbLoadCoordsFunc = std::move(cb); }
    void OnGetTile(TCoordDataCallbackFunc cb) { FcbGetTileFunc = std::move(cb); }

private:
    // Tile number -> corners, ascending; never changed once loaded, so copies may share it.
    std::shared_ptr<const TTileMap> dcTileToRect;
    std::string FsFile;
    TSkippedTileRows FSkipped;
    TCoordDataCallbackFunc FcbLoadCoordsFunc, FcbGetTileFunc;
    TCoordDataCallbackFunc2 FcbPrepareFileFunc;
    bool FbLoaded = false;
};

} // namespace nimbora
