// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapPainter.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "ResultsWidgets.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"

namespace nimbora {

namespace {

// Viridis at 0, 0.1, ..., 1, from dark to light; the scale runs it backwards, so that more rain
// is darker, as on the curves.
constexpr std::array<QRgb, 11> kViridis{0x440154, 0x482576, 0x414487, 0x35608d, 0x2a788e, 0x21908c,
                                        0x22a884, 0x43bf71, 0x7ad151, 0xbbdf27, 0xfde725};

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Text with a light halo, readable on any colour of the scale.
void DrawHaloText(QPainter& painter, const QPointF& at, const QString& text)
{
    // The text is turned into a path and drawn twice. First comes a 3 px, mostly opaque white
    // stroke, then a near-black fill on top, so the glyphs stay readable on both dark and light
    // tiles.
    QPainterPath path;
    path.addText(at, painter.font(), text);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 20, 20));
    painter.drawPath(path);
}

int Decimals(double step)
{
    // A step of 1 or more gives 0 decimals, from 0.1 up to 1 gives 1, and smaller steps give 2.
    // For example, a step of 0.5 gives labels like 2.5.
    return step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
}

const QString kLegendTitle = QStringLiteral("hN [mm]");

// The colour level (0 .. kLevels - 1) of a depth.
int Level(const TColourRange& range, double depth)
{
    // The range position (0..1) is scaled to the top level and rounded. Depths below lo or above
    // hi clamp to the first or last level.
    return static_cast<int>(std::lround(range.Position(depth) * (TFieldColours::kLevels - 1)));
}

// The values the legend labels, lo to hi; counted rather than summed, so that no step drifts.
std::vector<double> LegendValues(const TColourRange& range)
{
    std::vector<double> values;
    // The step count is rounded. For lo 0, hi 30 and step 5 this gives 6 steps and 7 values: 0, 5,
    // ..., 30.
    const auto steps = std::lround((range.hi - range.lo) / range.step);
    for (long k = 0; k <= steps; ++k)
        values.push_back(range.lo + static_cast<double>(k) * range.step);
    return values;
}

// Where the legend's box and its colour bar lie in `area`.
struct TLegendLayout {
    QRect box;
    QRect bar;
};

// The padding is half a line. The bar is a third of the area's height, clamped to 4..12 lines. The
// width is the widest of the bold title, the choice text, and bar plus pad plus the widest label,
// with pad on both sides. The box sits at the area's top right, inset by pad. LegendBox and
// PaintLegend both use this, so the box reported and the box drawn agree.
TLegendLayout LegendLayout(const QFont& font, const QRect& area, const TColourRange& range, const QString& sChoice)
{
    const QFontMetrics metrics(font);
    const int pad = metrics.height() / 2;
    const int barHeight = std::clamp(area.height() / 3, 4 * metrics.height(), 12 * metrics.height());
    const int decimals = Decimals(range.step);
    int labelWidth = 0;
    for (const double v : LegendValues(range))
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(Q(FormatFixed(v, decimals, UserFormat()))));
    QFont bold = font;
    bold.setBold(true);
    const int width = std::max({QFontMetrics(bold).horizontalAdvance(kLegendTitle), metrics.horizontalAdvance(sChoice),
                                metrics.height() + pad + labelWidth}) +
                      2 * pad;
    // The title, the choice, the bar with half a line above and below it for its end labels.
    const int height = 2 * metrics.height() + pad + barHeight + metrics.height() + 2 * pad;
    const QRect box(area.right() - width - pad, area.top() + pad, width, height);
    // The bar starts below the title and choice lines and a pad, plus half a line so the top label
    // fits. It is one line height wide.
    const QRect bar(box.left() + pad, box.top() + pad + 2 * metrics.height() + pad + metrics.height() / 2,
                    metrics.height(), barHeight);
    return {box, bar};
}

} // namespace

const QString kSourceText = QStringLiteral("Datenbasis: Deutscher Wetterdienst");

QPointF TMapViewport::ToPixel(const TCADVec2& map) const
{
    // The map centre sits at the widget centre. Map Y grows upward and pixel y grows downward,
    // hence the minus sign. For example, at 10 m/px in a 200×100 widget, a point 500 m east of the
    // centre lands at x = 100 + 50 = 150.
    return {size.width() / 2 + (map.X - centre.X) / dMetresPerPixel,
            size.height() / 2 - (map.Y - centre.Y) / dMetresPerPixel};
}

TCADVec2 TMapViewport::ToMap(const QPointF& pixel) const
{
    return {centre.X + (pixel.x() - size.width() / 2) * dMetresPerPixel,
            centre.Y - (pixel.y() - size.height() / 2) * dMetresPerPixel};
}

TMapViewport TMapViewport::Fit(const TMapBounds& bounds, const QSizeF& size, const QRectF& within)
{
    TMapViewport viewport;
    viewport.size = size;
    // Empty bounds return a viewport with only the size set.
    if (bounds.Empty())
        return viewport;
    // The larger of the two metres-per-pixel ratios makes both extents fit inside within. For
    // example, bounds of 10000×5000 m in a 200×200 box give max(50, 25) = 50 m/px. The max(1.0, …)
    // guards against a zero-sized box.
    viewport.dMetresPerPixel = std::max((bounds.x1 - bounds.x0) / std::max(1.0, within.width()),
                                        (bounds.y1 - bounds.y0) / std::max(1.0, within.height()));
    // The bounds' middle at the middle of `within`.
    const QPointF offset = within.center() - QPointF(size.width() / 2, size.height() / 2);
    // The centre is moved against within's offset from the widget middle. The y term adds because
    // pixel y runs opposite to map Y.
    viewport.centre = {(bounds.x0 + bounds.x1) / 2 - offset.x() * viewport.dMetresPerPixel,
                       (bounds.y0 + bounds.y1) / 2 + offset.y() * viewport.dMetresPerPixel};
    return viewport;
}

TColourRange TColourRange::Of(const TMapField& field)
{
    TColourRange range;
    // A NaN minimum means the field has no values, so the default range is returned.
    if (std::isnan(field.fMin))
        return range;
    const double lo = field.fMin;
    const double hi = field.fMax;
    range.step = AxisStep(std::max(hi - lo, 0.1), 5);
    // lo is floored and hi ceiled to multiples of the step. With a step of 5, a minimum of 12.3
    // and a maximum of 27.8 give 10..30.
    range.lo = std::floor(lo / range.step) * range.step;
    range.hi = std::ceil(hi / range.step) * range.step;
    // A field whose values all sit on one multiple of the step would give hi == lo. Widening by
    // one step keeps Position from dividing by zero.
    if (range.hi <= range.lo)
        range.hi = range.lo + range.step;
    return range;
}

double TColourRange::Position(double depth) const
{
    // This relies on hi > lo, which Of ensures. Depths outside the range clamp to 0 or 1.
    return std::clamp((depth - lo) / (hi - lo), 0.0, 1.0);
}

QColor ScaleColour(double t)
{
    // Backwards through the samples, linear between two of them.
    const double x = (1.0 - std::clamp(t, 0.0, 1.0)) * (kViridis.size() - 1);
    const auto i = std::min(static_cast<std::size_t>(x), kViridis.size() - 2);
    const double f = x - static_cast<double>(i);
    const QColor a(kViridis[i]);
    const QColor b(kViridis[i + 1]);
    const auto mix = [f](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * f)); };
    return {mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue())};
}

QColor DepthColour(const TColourRange& range, double depth)
{
    // The depth is quantised to the same level the tiles are painted with, so this colour matches
    // the painted tile, not the continuous scale.
    return ScaleColour(static_cast<double>(Level(range, depth)) / (TFieldColours::kLevels - 1));
}

TFieldColours TFieldColours::Of(const TMapField& field)
{
    TFieldColours colours;
    colours.range = TColourRange::Of(field);
    colours.tilesByLevel.resize(kLevels);
    // Tile indices are grouped by colour level, so PaintTiles sets each brush once. NaN depths are
    // left out and never painted. PaintTiles uses these indices into map.Tiles(), so depths must
    // be in tile order.
    for (std::size_t i = 0; i < field.depths.size(); ++i) {
        const float depth = field.depths[i];
        if (std::isnan(depth))
            continue;
        colours.tilesByLevel[static_cast<std::size_t>(Level(colours.range, depth))].push_back(
            static_cast<std::uint32_t>(i));
    }
    return colours;
}

QColor TFieldColours::LevelColour(int level) const
{
    return ScaleColour(static_cast<double>(level) / (kLevels - 1));
}

void PaintTiles(QPainter& painter, const TEditionMap& map, const TFieldColours& colours, const TMapViewport& viewport)
{
    const std::vector<TMapTile>& tiles = map.Tiles();
    const QRectF visible(QPointF(0, 0), viewport.size);
    // Borders help once a tile is large enough to be pointed at; below that they would grey the
    // field.
    double tileWidth = 0;
    if (!tiles.empty()) {
        const std::array<TCADVec2, 4>& c = tiles.front().corners;
        // The pixel width is taken from the first tile only, as the distance from corner 0 to
        // corner 3. Borders appear only at 12 px or more.
        tileWidth = std::hypot(c[3].X - c[0].X, c[3].Y - c[0].Y) / viewport.dMetresPerPixel;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(tileWidth >= 12 ? QPen(QColor(255, 255, 255, 90), 1.0) : QPen(Qt::NoPen));
    for (int level = 0; level < TFieldColours::kLevels; ++level) {
        const std::vector<std::uint32_t>& members = colours.tilesByLevel[static_cast<std::size_t>(level)];
        if (members.empty())
            continue;
        painter.setBrush(colours.LevelColour(level));
        for (const std::uint32_t i : members) {
            const std::array<TCADVec2, 4>& c = tiles[i].corners;
            std::array<QPointF, 4> points;
            // This is the tile's pixel bounding box; a tile lying wholly outside the widget is
            // skipped before drawing.
            double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
            for (std::size_t k = 0; k < 4; ++k) {
                points[k] = viewport.ToPixel(c[k]);
                x0 = std::min(x0, points[k].x());
                x1 = std::max(x1, points[k].x());
                y0 = std::min(y0, points[k].y());
                y1 = std::max(y1, points[k].y());
            }
            if (x1 < visible.left() || x0 > visible.right() || y1 < visible.top() || y0 > visible.bottom())
                continue;
            painter.drawConvexPolygon(points.data(), 4);
        }
    }
    painter.restore();
}

void PaintTileOutline(QPainter& painter, const std::array<TCADVec2, 4>& corners, const TMapViewport& viewport)
{
    // A white 3 px stroke goes under a black 1.5 px one, so the outline shows on any colour.
    std::array<QPointF, 4> points;
    for (std::size_t k = 0; k < 4; ++k)
        points[k] = viewport.ToPixel(corners[k]);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255), 3.0));
    painter.drawPolygon(points.data(), 4);
    painter.setPen(QPen(QColor(0, 0, 0), 1.5));
    painter.drawPolygon(points.data(), 4);
    painter.restore();
}

void PaintSites(QPainter& painter, const std::vector<TMapSite>& sites, const TMapViewport& viewport)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetricsF metrics(painter.font());
    // The marker radius is a third of a line height; the current site gets 1.5 times that, a red
    // fill and a red ring 3 px further out.
    const double unit = metrics.height() / 3;
    // The current site last, on top of the others.
    std::vector<const TMapSite*> order;
    for (const TMapSite& site : sites)
        order.push_back(&site);
    // stable_partition moves the current site to the end, so it is drawn last, and keeps the other
    // sites in their given order.
    std::stable_partition(order.begin(), order.end(), [](const TMapSite* s) { return !s->bCurrent; });
    for (const TMapSite* site : order) {
        const QPointF at = viewport.ToPixel(site->position);
        const double radius = site->bCurrent ? 1.5 * unit : unit;
        painter.setPen(QPen(site->bCurrent ? QColor(255, 255, 255) : QColor(20, 20, 20), site->bCurrent ? 2.0 : 1.5));
        painter.setBrush(site->bCurrent ? QColor(0xd6, 0x27, 0x28) : QColor(255, 255, 255));
        painter.drawEllipse(at, radius, radius);
        if (site->bCurrent) {
            painter.setPen(QPen(QColor(0xd6, 0x27, 0x28), 2.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at, radius + 3, radius + 3);
        }
        QFont font = painter.font();
        font.setBold(site->bCurrent);
        painter.setFont(font);
        // The name sits right of the marker and is centred vertically by half the ascent. Bold is
        // switched back off after each site so the next one starts plain.
        DrawHaloText(painter, at + QPointF(radius + unit, metrics.ascent() / 2 - 1), Q(site->sName));
        font.setBold(false);
        painter.setFont(font);
    }
    painter.restore();
}

QRect LegendBox(const QFont& font, const QRect& area, const TColourRange& range, const QString& sChoice)
{
    return LegendLayout(font, area, range, sChoice).box;
}

void PaintLegend(QPainter& painter, const QRect& area, const TColourRange& range, const QString& sChoice)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics(painter.font());
    const int pad = metrics.height() / 2;
    const int decimals = Decimals(range.step);
    const auto [box, bar] = LegendLayout(painter.font(), area, range, sChoice);
    painter.setPen(QPen(QColor(0, 0, 0, 60)));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRoundedRect(box, 3, 3);

    painter.setPen(QColor(20, 20, 20));
    const QFont plain = painter.font();
    QFont bold = plain;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QPoint(box.left() + pad, box.top() + pad + metrics.ascent()), kLegendTitle);
    painter.setFont(plain);
    painter.drawText(QPoint(box.left() + pad, box.top() + pad + metrics.height() + metrics.ascent()), sChoice);

    // The gradient runs from the bar's bottom (t = 0, light) to its top (t = 1, dark), matching
    // Position, which places lo at the bottom.
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    for (int k = 0; k <= 20; ++k)
        gradient.setColorAt(k / 20.0, ScaleColour(k / 20.0));
    painter.setPen(QPen(QColor(0, 0, 0, 120)));
    painter.setBrush(gradient);
    painter.drawRect(bar);
    painter.setPen(QColor(20, 20, 20));
    for (const double v : LegendValues(range)) {
        // Each tick sits at the bar bottom minus position times height, so lo is at the bottom and
        // hi at the top.
        const int y = bar.bottom() - static_cast<int>(std::lround(range.Position(v) * bar.height()));
        painter.drawLine(bar.right(), y, bar.right() + pad / 2, y);
        painter.drawText(QPoint(bar.right() + pad, y + metrics.ascent() / 2 - 1),
                         Q(FormatFixed(v, decimals, UserFormat())));
    }
    painter.restore();
}

void PaintFooter(QPainter& painter, const QRect& area, const TMapViewport& viewport, bool bSource)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics(painter.font());
    const int pad = metrics.height() / 2;
    // A round length of about a hundred pixels.
    const double target = 100 * metrics.height() / 16.0 * viewport.dMetresPerPixel;
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    double length = power;
    for (const double f : {2.0, 5.0, 10.0})
        if (f * power <= target)
            length = f * power;
    const double pixels = length / viewport.dMetresPerPixel;
    const QString label = length >= 1000 ? Q(FormatFixed(length / 1000, 0, UserFormat()) + " km")
                                         : Q(FormatFixed(length, 0, UserFormat()) + " m");
    // When the data source is shown, the scale bar is raised to leave its line free at the bottom.
    const int y = bSource ? area.bottom() - 2 * pad - metrics.height() : area.bottom() - pad - metrics.height() / 2;
    const int x = area.left() + pad;
    painter.setPen(QPen(QColor(20, 20, 20), 2.0));
    painter.drawLine(QPointF(x, y), QPointF(x + pixels, y));
    painter.drawLine(QPointF(x, y - pad / 2.0), QPointF(x, y + pad / 2.0));
    painter.drawLine(QPointF(x + pixels, y - pad / 2.0), QPointF(x + pixels, y + pad / 2.0));
    DrawHaloText(painter, QPointF(x + pixels + pad, y + metrics.ascent() / 2.0 - 1), label);
    if (bSource)
        DrawHaloText(painter, QPointF(x, area.bottom() - pad), kSourceText);
    painter.restore();
}

QString ChoiceText(const TEditionMap& map, const TMapField& field)
{
    const std::span<const std::int32_t> durations = map.Edition().Durations();
    // An out-of-range duration or period index gives an empty text. Otherwise the text shows the
    // duration in minutes and the return period in years, as whole numbers.
    if (field.iDuration >= durations.size() || field.iPeriod >= kReturnPeriods.size())
        return {};
    return Q("D = " + IntToStr(durations[field.iDuration]) +
             " min, T = " + IntToStr(static_cast<int>(kReturnPeriods[field.iPeriod])) + " a");
}

} // namespace nimbora
