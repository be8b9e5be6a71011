// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The map canvas of the map window: draws the edition's field with the sites (MapPainter.h) and
// lets the user move about it. The mouse wheel and ZoomIn/ZoomOut zoom (the wheel about the
// point under the mouse), dragging and the arrow keys pan, FitAll shows the whole map. Pointing
// at a tile reports it, clicking one reports it as chosen, and the context menu's "Neuer Ort hier"
// reports its point. The tiles are drawn into a picture of their own once per view, so that the
// mouse moving over them costs no redrawing of the field.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "MapPainter.h"

namespace nimbora {

class TMapView final : public QWidget {
    Q_OBJECT

public:
    explicit TMapView(QWidget* parent);

    // A new map; with bFit it is shown whole, else the view stays where it is.
    void SetMap(std::shared_ptr<const TEditionMap> map, bool bFit);
    void SetField(TMapField field);
    // The map shown; null while there is none.
    const std::shared_ptr<const TEditionMap>& Map() const { return FMap; }
    const TMapField& Field() const { return FField; }
    const TMapViewport& Viewport() const { return FViewport; }
    // What the view says while it has no map.
    void SetMessage(const QString& text);

    // The view as a picture of `size` (logical pixels, at `ratio` device pixels each): a heading
    // with the edition and the choice, the part of the map the view shows, the legend, the scale
    // bar and the source.
    QImage Picture(const QSize& size, qreal ratio) const;

    // The tile a point of the widget shows (-1: none) and its latitude/longitude.
    std::int32_t TileAtPixel(const QPointF& pixel) const;
    std::optional<TCADVec2> LonLatAtPixel(const QPointF& pixel) const;
    // Where a map point lies in the widget.
    QPointF PixelOf(const TCADVec2& map) const { return FViewport.ToPixel(map); }

    QSize sizeHint() const override;

public slots:
    void ZoomIn();
    void ZoomOut();
    void FitAll();

signals:
    // The tile under the mouse changed (-1: none, also when the mouse left the map).
    void TileHovered(int iTile);
    // A tile was clicked (not dragged).
    void TileClicked(int iTile);
    // "Neuer Ort hier" at longitude `lon`, latitude `lat`.
    void NewSiteRequested(double lon, double lat);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ZoomAt(double factor, const QPointF& pixel);
    void PanBy(const QPointF& pixels);
    void SetHovered(std::int32_t iTile);
    void ViewMoved();
    // Draws the tiles into the view's own picture when the view changed since.
    void RenderTiles();

    std::shared_ptr<const TEditionMap> FMap;
    TMapField FField;
    TFieldColours FColours;
    TMapViewport FViewport;
    QString FMessage;
    QImage FTiles;
    bool FbTilesValid = false;
    bool FbFitPending = false;
    std::int32_t FiHovered = -1;
    QPoint FPressAt;
    QPoint FLastDrag;
    bool FbPressed = false;
    bool FbDragging = false;
};

} // namespace nimbora
