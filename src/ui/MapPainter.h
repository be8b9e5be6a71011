// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a map of the edition is drawn, on the screen and into a saved picture alike: the tiles
// filled by their hN on a perceptually uniform scale (viridis, light for little rain, dark for
// much), the sites with their names, the legend, a scale bar and the source.
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <vector>

#include "workflow/EditionMap.h"

class QPainter;

namespace nimbora {

// What part of the map a picture shows: the map point at its centre and the metres per pixel.
struct TMapViewport {
    TCADVec2 centre;
    double dMetresPerPixel = 1000;
    QSizeF size;

    QPointF ToPixel(const TCADVec2& map) const;
    TCADVec2 ToMap(const QPointF& pixel) const;
    // The whole of `bounds` as large as it fits into the part `within` of a picture of `size`.
    static TMapViewport Fit(const TMapBounds& bounds, const QSizeF& size, const QRectF& within);
};

// The legend's range: from a round value at or below the smallest depth to one at or above the
// largest, labelled every `step`.
struct TColourRange {
    double lo = 0;
    double hi = 1;
    double step = 1;

    static TColourRange Of(const TMapField& field);
    // 0 at lo, 1 at hi, clamped.
    double Position(double depth) const;
};

// The colour at `t` (0..1) of the scale: light yellow at 0, dark violet at 1.
QColor ScaleColour(double t);
// The colour a tile of depth `depth` is filled with.
QColor DepthColour(const TColourRange& range, double depth);

// The field's tiles sorted by their colour, so that a picture sets each colour once.
struct TFieldColours {
    static constexpr int kLevels = 256;
    TColourRange range;
    // Per level: the positions in TEditionMap::Tiles() of the tiles of that colour.
    std::vector<std::vector<std::uint32_t>> tilesByLevel;

    static TFieldColours Of(const TMapField& field);
    QColor LevelColour(int level) const;
};

// The tiles of the field, each of its colour; with their borders once a tile is some pixels wide.
void PaintTiles(QPainter& painter, const TEditionMap& map, const TFieldColours& colours, const TMapViewport& viewport);
// A tile's border, for the tile under the mouse.
void PaintTileOutline(QPainter& painter, const std::array<TCADVec2, 4>& corners, const TMapViewport& viewport);
// The sites as dots with their names; the current one larger and red.
void PaintSites(QPainter& painter, const std::vector<TMapSite>& sites, const TMapViewport& viewport);
// Where the legend of `range` lies in `area` in `font`: its top right corner.
QRect LegendBox(const QFont& font, const QRect& area, const TColourRange& range, const QString& sChoice);
// The legend in the top right corner of `area`: "hN [mm]", the choice (`sChoice`) and the colour
// bar with its values.
void PaintLegend(QPainter& painter, const QRect& area, const TColourRange& range, const QString& sChoice);
// The source the map must name.
extern const QString kSourceText;
// A scale bar and, with bSource, kSourceText below it in the bottom left corner of `area`.
void PaintFooter(QPainter& painter, const QRect& area, const TMapViewport& viewport, bool bSource);

// "D = 60 min, T = 100 a".
QString ChoiceText(const TEditionMap& map, const TMapField& field);

} // namespace nimbora
