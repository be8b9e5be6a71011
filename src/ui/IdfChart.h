// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The site's depths as curves: hN over the duration on a logarithmic axis from 5 minutes to the
// edition's longest duration, one curve per return period, and the values as tool tips where the
// mouse points. Drawn with QPainter: the window needs no chart library for nine lines, and the
// picture comes out the same at every screen scale and when saved.
#include <QWidget>

#include "workflow/ResultsTable.h"

namespace nimbora {

class TIdfChart final : public QWidget {
    Q_OBJECT

public:
    explicit TIdfChart(QWidget* parent);

    // The depths to draw (a table of TResultsKind::Depth); an empty table draws nothing.
    void SetTable(const TResultsTable& table);
    // The tool tip's text at `pos` (in the widget), empty away from every point.
    QString ValueAt(const QPoint& pos) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRect PlotArea() const;
    QPointF PointOf(std::size_t iRow, std::size_t iPeriod) const;
    double TopDepth() const;

    TResultsTable FTable;
};

} // namespace nimbora
