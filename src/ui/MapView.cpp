// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "DpiScaling.h"
#include "geo/MapProjection.h"

namespace nimbora {

namespace {

// From a street (a few metres per pixel) to far more than Germany.
constexpr double kFinestMetresPerPixel = 2;
constexpr double kCoarsestMetresPerPixel = 20000;
// Each zoom step divides the metres per pixel by this (in) or multiplies them by it (out). Both
// results are clamped to the range above. For example, 1000 m per pixel becomes about 667 after
// one step in and 1500 after one step out.
constexpr double kZoomStep = 1.5;
// The whole map leaves this much room around it, in pixels.
constexpr int kFitMargin = 12;

// The whole widget is filled with this grey before the transparent tile picture goes on top of it.
// Gaps between tiles and the land outside the map therefore show it.
const QColor kBackground(0xf2, 0xf3, 0xf5);

} // namespace

TMapView::TMapView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mapView"));
    // Without tracking, mouseMoveEvent would only arrive while a button is held, and the hovered
    // tile could not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(ScaleDpi(240, this), ScaleDpi(240, this));
    setCursor(Qt::CrossCursor);
}

QSize TMapView::sizeHint() const
{
    return {ScaleDpi(620, this), ScaleDpi(720, this)};
}

void TMapView::SetMap(std::shared_ptr<const TEditionMap> map, bool bFit)
{
    FMap = std::move(map);
    FbTilesValid = false;
    if (bFit) {
        FitAll();
        // Until the view is shown its size is not yet the one the window gives it.
        FbFitPending = true;
    }
    // The hovered index belongs to the old map's tiles. Resetting it also emits TileHovered(-1) if
    // a tile was hovered.
    SetHovered(-1);
    update();
}

void TMapView::SetField(TMapField field)
{
    FField = std::move(field);
    // The colour levels depend on the field's depths, so they are sorted anew for every field and
    // not per map.
    FColours = TFieldColours::Of(FField);
    FbTilesValid = false;
    // The legend's width, which the whole map leaves room for, follows the field.
    if (FbFitPending)
        FitAll();
    update();
}

void TMapView::SetMessage(const QString& text)
{
    FMessage = text;
    update();
}

void TMapView::FitAll()
{
    if (FMap == nullptr)
        return;
    // Beside the legend and above the scale bar, so that they cover none of it.
    const int margin = ScaleDpi(kFitMargin, this);
    const QRect legend = LegendBox(font(), rect(), FColours.range, ChoiceText(*FMap, FField));
    // The width runs from the left margin to the legend, less a margin on each side. With a margin
    // of 12 and the legend starting at x = 500, it is 476. The height leaves three text lines for
    // the scale bar and the source. std::max keeps both at least 1 when the widget is smaller than
    // the legend.
    const QRectF within(margin, margin, std::max(1, legend.left() - 2 * margin),
                        std::max(1, height() - 2 * margin - 3 * fontMetrics().height()));
    FViewport = TMapViewport::Fit(FMap->Bounds(), QSizeF(size()), within);
    // Fit may give any scale for a very small or very large map. The clamp keeps the fitted view
    // inside the zoom range, and Fit's centre stays.
    FViewport.dMetresPerPixel = std::clamp(FViewport.dMetresPerPixel, kFinestMetresPerPixel, kCoarsestMetresPerPixel);
    ViewMoved();
}

void TMapView::ZoomIn()
{
    ZoomAt(kZoomStep, QPointF(width() / 2.0, height() / 2.0));
}

void TMapView::ZoomOut()
{
    ZoomAt(1 / kZoomStep, QPointF(width() / 2.0, height() / 2.0));
}

void TMapView::ZoomAt(double factor, const QPointF& pixel)
{
    // The map point under `pixel` stays there.
    const TCADVec2 anchor = FViewport.ToMap(pixel);
    // A factor above 1 zooms in, because there are fewer metres per pixel. At a clamp limit the
    // scale does not change, `moved` equals `anchor` and the centre stays.
    FViewport.dMetresPerPixel =
        std::clamp(FViewport.dMetresPerPixel / factor, kFinestMetresPerPixel, kCoarsestMetresPerPixel);
    const TCADVec2 moved = FViewport.ToMap(pixel);
    // Moving the centre by the drift between the two map points puts `anchor` back under `pixel`.
    FViewport.centre.X += anchor.X - moved.X;
    FViewport.centre.Y += anchor.Y - moved.Y;
    ViewMoved();
}

void TMapView::PanBy(const QPointF& pixels)
{
    // The map follows the pixels: moving right by 10 px at 100 m per pixel moves the centre 1000 m
    // west. Y is added because the map's Y axis runs opposite to the pixel rows.
    FViewport.centre.X -= pixels.x() * FViewport.dMetresPerPixel;
    FViewport.centre.Y += pixels.y() * FViewport.dMetresPerPixel;
    ViewMoved();
}

void TMapView::ViewMoved()
{
    // Any change of centre or scale makes the cached tile picture stale; it is redrawn on the next
    // paint.
    FbTilesValid = false;
    update();
}

std::int32_t TMapView::TileAtPixel(const QPointF& pixel) const
{
    return FMap != nullptr ? FMap->TileAt(FViewport.ToMap(pixel)) : -1;
}

std::optional<TCADVec2> TMapView::LonLatAtPixel(const QPointF& pixel) const
{
    return FMap != nullptr ? LonLatFromMap(FViewport.ToMap(pixel)) : std::nullopt;
}

void TMapView::SetHovered(std::int32_t iTile)
{
    // Checking for the same tile keeps a mouse moving within one tile from repainting and
    // signalling on every move.
    if (iTile == FiHovered)
        return;
    FiHovered = iTile;
    update();
    emit TileHovered(iTile);
}

void TMapView::RenderTiles()
{
    const qreal ratio = devicePixelRatioF();
    // The cache has one pixel per device pixel. A 620×720 widget at ratio 1.5 gives a 930×1080
    // image.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (FbTilesValid && FTiles.size() == pixels)
        return;
    // The image is allocated again only when its size changes. Otherwise it is reused and cleared
    // to transparent below.
    if (FTiles.size() != pixels)
        FTiles = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    FTiles.setDevicePixelRatio(ratio);
    FTiles.fill(Qt::transparent);
    // With an empty field there are no levels. The picture stays transparent but still counts as
    // valid.
    if (FMap != nullptr && !FColours.tilesByLevel.empty()) {
        QPainter painter(&FTiles);
        PaintTiles(painter, *FMap, FColours, FViewport);
    }
    FbTilesValid = true;
}

void TMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (FMap == nullptr) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, FMessage);
        return;
    }
    // From the first paint with a map on, the widget has its real size. Later resizes then keep
    // the centre instead of fitting the whole map again.
    FbFitPending = false;
    RenderTiles();
    // The image's device pixel ratio makes it cover exactly the widget's logical area.
    painter.drawImage(QPointF(0, 0), FTiles);
    // The layers are drawn in order, each over the last: tiles, hovered outline, sites, legend,
    // scale bar.
    if (FiHovered != -1)
        if (const std::optional<std::array<TCADVec2, 4>> outline = FMap->TileOutline(FiHovered))
            PaintTileOutline(painter, *outline, FViewport);
    PaintSites(painter, FMap->Sites(), FViewport);
    PaintLegend(painter, rect(), FColours.range, ChoiceText(*FMap, FField));
    PaintFooter(painter, rect(), FViewport, true);
}

QImage TMapView::Picture(const QSize& size, qreal ratio) const
{
    // RGB32 on white: the picture has no transparency, so any format can store it.
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    if (FMap == nullptr)
        return image;
    QPainter painter(&image);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int pad = metrics.height() / 2;
    QFont bold = font();
    bold.setBold(true);
    painter.setPen(QColor(20, 20, 20));
    painter.setFont(bold);
    painter.drawText(QPoint(pad, pad + metrics.ascent()),
                     QString::fromStdString(FMap->DataSource()) + QStringLiteral(": Niederschlagshöhe hN"));
    painter.setFont(font());
    painter.drawText(QPoint(pad, pad + metrics.height() + metrics.ascent()), ChoiceText(*FMap, FField));

    painter.drawText(QPoint(pad, size.height() - pad - metrics.descent()), kSourceText);

    // The part of the map the view shows, as large as it fits between the heading and the source.
    const int top = 2 * metrics.height() + 2 * pad;
    const QRect area(0, top, size.width(), size.height() - top - metrics.height() - 2 * pad);
    TMapViewport viewport = FViewport;
    viewport.size = QSizeF(area.size());
    // A view that has never been sized shows nothing yet, so the picture shows the whole map.
    if (FViewport.size.isEmpty())
        viewport = TMapViewport::Fit(FMap->Bounds(), viewport.size, QRectF(QPointF(0, 0), viewport.size));
    else
        viewport.dMetresPerPixel =
            FViewport.dMetresPerPixel * std::max(FViewport.size.width() / std::max(1, area.width()),
                                                 FViewport.size.height() / std::max(1, area.height()));
    painter.save();
    // The drawing functions work in coordinates from (0, 0). Translating and clipping place them
    // in the area and keep tiles off the heading and the source line.
    painter.translate(area.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), area.size()));
    painter.fillRect(QRect(QPoint(0, 0), area.size()), kBackground);
    PaintTiles(painter, *FMap, FColours, viewport);
    PaintSites(painter, FMap->Sites(), viewport);
    const QRect local(QPoint(0, 0), area.size());
    PaintLegend(painter, local, FColours.range, ChoiceText(*FMap, FField));
    // The source is left out here because it is already written at the bottom of the picture.
    PaintFooter(painter, local, viewport, false);
    painter.restore();
    return image;
}

void TMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The same map point stays in the middle.
    FViewport.size = QSizeF(size());
    // The cached picture must be rebuilt at the new size.
    FbTilesValid = false;
    if (FbFitPending)
        FitAll();
}

void TMapView::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units. Touchpads send smaller deltas and give fractional steps: 60
    // zooms by 1.5^0.5, about 1.22. A purely horizontal scroll gives 0 and is ignored.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        ZoomAt(std::pow(kZoomStep, steps), event->position());
    event->accept();
}

void TMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Focus is taken so the arrow keys pan after a click on the map.
    setFocus(Qt::MouseFocusReason);
    FbPressed = true;
    FbDragging = false;
    FPressAt = event->position().toPoint();
    FLastDrag = FPressAt;
}

void TMapView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (FbPressed && (event->buttons() & Qt::LeftButton)) {
        // A drag begins only once the mouse has moved the platform's drag distance. A slight
        // jitter during a click is therefore still a click.
        if (!FbDragging && (at - FPressAt).manhattanLength() >= QApplication::startDragDistance()) {
            FbDragging = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (FbDragging) {
            // Panning by the move since the last event, not since the press, lets the map follow
            // the mouse step by step.
            PanBy(at - FLastDrag);
            FLastDrag = at;
        }
    }
    // The hovered tile is updated during drags as well, because the map moves under the mouse.
    SetHovered(TileAtPixel(event->position()));
}

void TMapView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a press in this widget, such as a drag started elsewhere, is passed on.
    if (event->button() != Qt::LeftButton || !FbPressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    FbPressed = false;
    if (FbDragging) {
        FbDragging = false;
        setCursor(Qt::CrossCursor);
        // The end of a drag never counts as a click.
        return;
    }
    if (const std::int32_t iTile = TileAtPixel(event->position()); iTile != -1)
        emit TileClicked(iTile);
}

void TMapView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    SetHovered(-1);
}

void TMapView::keyPressEvent(QKeyEvent* event)
{
    // A key moves the map by an eighth of the view.
    const double dx = width() / 8.0;
    const double dy = height() / 8.0;
    switch (event->key()) {
    // Left pans the map right, so the view moves west. The other arrows likewise show what lies in
    // their direction.
    case Qt::Key_Left: PanBy({dx, 0}); break;
    case Qt::Key_Right: PanBy({-dx, 0}); break;
    case Qt::Key_Up: PanBy({0, dy}); break;
    case Qt::Key_Down: PanBy({0, -dy}); break;
    // Other keys go to the base handler and are not accepted here.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TMapView::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard (the menu key, Shift+F10) the menu is for the point under the mouse when
    // it is on the map, else for the middle of the map.
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QPoint mouse = mapFromGlobal(QCursor::pos());
        at = rect().contains(mouse) ? mouse : rect().center();
    }
    const std::optional<TCADVec2> lonLat = LonLatAtPixel(at);
    // Without a map there is no point, and no menu is shown.
    if (!lonLat)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mapMenu"));
    QAction* add = menu.addAction(QStringLiteral("&Neuer Ort hier"));
    add->setObjectName(QStringLiteral("AcNewSiteHere"));
    const TCADVec2 point = *lonLat;
    // The map point is captured by value when the menu opens.
    connect(add, &QAction::triggered, this, [this, point] { emit NewSiteRequested(point.X, point.Y); });
    // exec blocks until the menu closes. The menu and its action are destroyed on return.
    menu.exec(mapToGlobal(at));
}

} // namespace nimbora
