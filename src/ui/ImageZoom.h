// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ImageZoomInHelpClass: a picture that grows in an image box, from 2 % to full size in steps of
// 2 % every 5 ms (or shrinks, zooming out), centred on a background colour. The object lives as
// a child of its owner and ends itself when the picture is complete, after calling the end
// notification; closing the owner earlier ends it too.
#include <QColor>
#include <QObject>
#include <QPixmap>
#include <functional>

class QLabel;
class QTimer;

namespace nimbora {

class ImageZoomInHelpClass : public QObject {
    Q_OBJECT

public:
    // `source` is copied (the target's own picture when it is null). A target of no size
    // gets no animation.
    ImageZoomInHelpClass(QObject* owner, QLabel* target, const QPixmap& source, const QColor& backColor,
                         std::function<void()> endCallBack, bool bEinfachZoomIn);

    // Starts from 0 % (zooming in) or 100 % (zooming out); nothing for an empty target.
    void Go(bool bZoomOut);
    int Prozent() const { return _Prozent; }

signals:
    // After each step has drawn the picture at `prozent` per cent.
    void Stepped(int prozent);

private:
    void Step();

    QPixmap _PictureQuelle;
    QLabel* _ImageZiel;
    QTimer* _TimerZoom;
    QPixmap _TmpBMP;
    QColor FBackColor;
    int _Prozent = 0;
    bool _ZoomOut = false;
    bool FbFinished = false;
    std::function<void()> _EndCallBack;
    bool FbEinfachZoomIn;
};

// Creates the animation and starts it at once; answers it (it ends itself).
ImageZoomInHelpClass* ZoomInImage(QObject* owner, QLabel* target, const QColor& backColor, bool bZoomOut,
                                  const QPixmap& source, std::function<void()> endCallBack, bool bEinfachZoomIn);

} // namespace nimbora
