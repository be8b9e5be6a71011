// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageZoom.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace nimbora {

// A null `source` takes the target's current picture. The work pixmap has the target's size, so a
// target of no size leaves it empty and Go refuses to start.
ImageZoomInHelpClass::ImageZoomInHelpClass(QObject* owner, QLabel* target, const QPixmap& source,
                                           const QColor& backColor, std::function<void()> endCallBack,
                                           bool bEinfachZoomIn)
    : QObject(owner)
    , _PictureQuelle(source.isNull() ? target->pixmap() : source)
    , _ImageZiel(target)
    , _TimerZoom(new QTimer(this))
    , _TmpBMP(target->size())
    , FBackColor(backColor)
    , _EndCallBack(std::move(endCallBack))
    , FbEinfachZoomIn(bEinfachZoomIn)
{
    _TimerZoom->setInterval(5);
    // Single-shot and restarted at the end of each Step, so a slow frame delays the next instead
    // of queueing up timeouts.
    _TimerZoom->setSingleShot(true);
    connect(_TimerZoom, &QTimer::timeout, this, &ImageZoomInHelpClass::Step);
}

void ImageZoomInHelpClass::Go(bool bZoomOut)
{
    if (_TmpBMP.isNull() || _TmpBMP.width() <= 0 || _TmpBMP.height() <= 0)
        return;
    _ZoomOut = bZoomOut;
    // The first Step comes 5 ms later and draws 2 % (or 98 %), so full size is reached after 50
    // steps.
    _Prozent = bZoomOut ? 100 : 0;
    FbFinished = false;
    _TimerZoom->start();
}

void ImageZoomInHelpClass::Step()
{
    _Prozent = _ZoomOut ? std::max(0, _Prozent - 2) : std::min(100, _Prozent + 2);
    const int width = _TmpBMP.width();
    const int height = _TmpBMP.height();
    _TmpBMP.fill(FBackColor);
    {
        QPainter painter(&_TmpBMP);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Integer scaling: at 1 % of a 50 px wide box, w is 0, and nothing but the background is
        // drawn.
        const int w = width * _Prozent / 100;
        const int h = height * _Prozent / 100;
        if (w > 0 && h > 0)
            painter.drawPixmap(QRect((width - w) / 2, (height - h) / 2, w, h), _PictureQuelle);
    }
    _ImageZiel->setPixmap(_TmpBMP);
    emit Stepped(_Prozent);
    FbFinished = _ZoomOut ? _Prozent < 1 : _Prozent > 99;
    // Without FbEinfachZoomIn, the finished animation neither calls _EndCallBack nor deletes
    // itself. It keeps its last frame and lives on until its owner goes.
    if (FbFinished && FbEinfachZoomIn) {
        if (_EndCallBack)
            _EndCallBack();
        deleteLater();
        return;
    }
    if (!FbFinished)
        _TimerZoom->start();
}

ImageZoomInHelpClass* ZoomInImage(QObject* owner, QLabel* target, const QColor& backColor, bool bZoomOut,
                                  const QPixmap& source, std::function<void()> endCallBack, bool bEinfachZoomIn)
{
    // The returned pointer may be deleted by the animation itself once it completes.
    auto* zoom = new ImageZoomInHelpClass(owner, target, source, backColor, std::move(endCallBack), bEinfachZoomIn);
    zoom->Go(bZoomOut);
    return zoom;
}

} // namespace nimbora
