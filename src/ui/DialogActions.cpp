// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogActions.h"

#include <QAbstractButton>
#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace nimbora {

namespace {

// Draws on a square of side 16 (painter scaled to the pixmap).
void Draw(QPainter& p, TActionPicture picture)
{
    const QColor green(34, 139, 34);
    const QColor red(196, 32, 32);
    const QColor blue(29, 27, 183);
    const QColor dark(60, 60, 60);
    // Sets a solid pen of width w with round caps and joins, for the stroke-only pictures.
    auto pen = [&](const QColor& c, qreal w) { p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); };
    // The default is no fill; the cases that fill shapes set their own brush.
    p.setBrush(Qt::NoBrush);
    switch (picture) {
    case TActionPicture::Search:
        pen(dark, 1.8);
        // A magnifier: a ring, then a thicker handle toward the lower right.
        p.drawEllipse(QPointF(6.5, 6.5), 4.2, 4.2);
        pen(dark, 2.6);
        p.drawLine(QPointF(9.8, 9.8), QPointF(14, 14));
        break;
    case TActionPicture::Place: {
        QPainterPath pin;
        pin.moveTo(8, 15);
        pin.cubicTo(4, 10, 3, 8, 3, 6);
        // Starting at 180 degrees and sweeping -180 traces the top half of the circle in the
        // rectangle from x 3 to 13, going from (3, 6) over the top to (13, 6), before the curve
        // back down to the tip.
        pin.arcTo(QRectF(3, 1, 10, 10), 180, -180);
        pin.cubicTo(13, 8, 12, 10, 8, 15);
        p.setPen(QPen(red.darker(130), 1));
        p.setBrush(red);
        p.drawPath(pin);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        // A white dot at the circle's centre, drawn without an outline.
        p.drawEllipse(QPointF(8, 6), 1.8, 1.8);
        break;
    }
    case TActionPicture::Ok:
        pen(green, 2.4);
        // A check mark: a short stroke down to (6.5, 12), then a long one up to the right.
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case TActionPicture::Cancel:
        pen(red, 2.2);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case TActionPicture::Add:
        pen(green, 2.6);
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case TActionPicture::Delete:
        pen(dark, 1.2);
        p.setBrush(QColor(200, 200, 200));
        // A grey bin with a lid line, a handle above it and two vertical ribs.
        p.drawRect(QRectF(4.5, 5, 7, 9));
        p.drawLine(QPointF(3, 4), QPointF(13, 4));
        p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
        p.drawLine(QPointF(6.5, 7), QPointF(6.5, 12));
        p.drawLine(QPointF(9.5, 7), QPointF(9.5, 12));
        break;
    case TActionPicture::Edit: {
        p.setPen(QPen(dark, 1));
        p.setBrush(QColor(230, 180, 40));
        // A pencil: a yellow body along the diagonal with a dark tip at the lower left.
        p.drawPolygon(QPolygonF({QPointF(11, 2), QPointF(14, 5), QPointF(6, 13), QPointF(3, 10)}));
        p.setBrush(dark);
        p.drawPolygon(QPolygonF({QPointF(3, 10), QPointF(6, 13), QPointF(2, 14)}));
        break;
    }
    case TActionPicture::Abort: {
        pen(blue, 1.8);
        QPainterPath arc;
        arc.moveTo(4, 6);
        arc.lineTo(10, 6);
        // The arc's rectangle has its centre at (10, 10) and radius 4; starting at 90 degrees (the
        // top, at (10, 6)) and sweeping -180 runs clockwise round the right side down to (10, 14),
        // before the line back left to (6, 14).
        arc.arcTo(QRectF(6, 6, 8, 8), 90, -180);
        arc.lineTo(6, 14);
        p.drawPath(arc);
        // An arrowhead pointing left at the start of the path, at (4, 6).
        p.drawPolyline(QPolygonF({QPointF(7, 3), QPointF(4, 6), QPointF(7, 9)}));
        break;
    }
    case TActionPicture::Save:
        p.setPen(QPen(dark, 1));
        p.setBrush(blue);
        // A blue disk with a white shutter at the top and a grey label at the bottom.
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 2.5, 7, 4));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(4.5, 9, 7, 4.5));
        break;
    case TActionPicture::Close:
        p.setPen(QPen(dark, 1));
        p.setBrush(QColor(170, 110, 60));
        // A brown door with a yellow knob, standing on a floor line.
        p.drawRect(QRectF(4.5, 2.5, 7, 11.5));
        p.setBrush(Qt::yellow);
        p.drawEllipse(QPointF(10, 8.5), 0.9, 0.9);
        pen(dark, 1.2);
        p.drawLine(QPointF(2, 14), QPointF(14, 14));
        break;
    case TActionPicture::TestUrl:
        pen(blue, 1.2);
        // A globe: an outline, a narrow ellipse for the meridian, and three lines of latitude.
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.drawEllipse(QPointF(8, 8), 2.6, 6);
        p.drawLine(QPointF(2, 8), QPointF(14, 8));
        p.drawLine(QPointF(3, 5), QPointF(13, 5));
        p.drawLine(QPointF(3, 11), QPointF(13, 11));
        break;
    }
}

} // namespace

QIcon ActionPicture(TActionPicture picture)
{
    QIcon icon;
    // Both a 16 and a 32 pixel pixmap go into the icon, so it has a sharp image at double scale
    // too.
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The scale maps the 16-unit drawing coordinates onto the pixmap: 1 for 16 pixels, 2 for
        // 32.
        painter.scale(size / 16.0, size / 16.0);
        Draw(painter, picture);
        // The painter is ended before the pixmap is handed to the icon, because the pixmap is
        // still being painted on until then.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void BindButton(QAbstractButton* button, QAction* action)
{
    auto sync = [button, action] {
        button->setText(action->text());
        button->setIcon(action->icon());
        // A tool tip equal to the icon text would only repeat the caption, so it is left empty in
        // that case.
        button->setToolTip(action->toolTip() == action->iconText() ? QString() : action->toolTip());
        button->setEnabled(action->isEnabled());
    };
    // The button is synced once now, then on every change of the action.
    sync();
    // The button is the connection's context, so the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::changed, button, sync);
    // A click triggers the action, so the button and any menu entry for the action run the same
    // code.
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}

QPushButton* ActionButton(QAction* action, QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    BindButton(button, action);
    return button;
}

} // namespace nimbora
