// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockRainChart.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "DpiScaling.h"
#include "ResultsWidgets.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"

namespace nimbora {

TBlockRainChart::TBlockRainChart(QWidget* parent)
    : QWidget(parent)
{
    // The minimum height is given in design pixels and passed through ScaleDpi, like the size hint
    // below.
    setObjectName(QStringLiteral("chartBlockRain"));
    setMinimumHeight(ScaleDpi(160, this));
}

// paintEvent draws only the background while the steps are empty or iStep is not positive, so
// SetSteps({}, 0) is how callers clear the chart.
void TBlockRainChart::SetSteps(std::vector<double> steps, int iStep)
{
    FSteps = std::move(steps);
    FiStep = iStep;
    update();
}

QSize TBlockRainChart::sizeHint() const
{
    return {ScaleDpi(520, this), ScaleDpi(220, this)};
}

void TBlockRainChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    // The iStep guard also keeps `total` from being zero when the time labels below divide by it.
    if (FSteps.empty() || FiStep <= 0)
        return;
    const QFontMetrics metrics(font());
    // An all-zero or all-negative rain gets a tick of 1, so the axis still has a height to divide
    // by.
    const double top = *std::max_element(FSteps.begin(), FSteps.end());
    const double tick = top > 0 ? AxisStep(top, 4) : 1;
    // The axis top is the highest depth rounded up to whole ticks, and at least one tick: a top of
    // 23.4 with a tick of 5 gives ceil(4.68) * 5 = 25.
    const double axisTop = std::max(tick, std::ceil(top / tick) * tick);
    const TFormatSettings& fs = UserFormat();
    // The decimals follow the tick: a tick of 0.05 gives 2, 0.5 gives 1, and 2 gives 0.
    const int decimals = tick < 1 ? (tick < 0.1 ? 2 : 1) : 0;

    // The left margin holds the widest axis label (the top value) plus "mm " and a gap, so the
    // right-aligned labels ending at left - 4 always fit.
    const int left = metrics.horizontalAdvance(QString::fromStdString(FormatFixed(axisTop, decimals, fs))) +
                     metrics.horizontalAdvance(QStringLiteral("mm ")) + ScaleDpi(6, this);
    // Two text lines stay free above the plot for the unit caption, and two lines plus 4 pixels
    // below it for the time labels and "t [min]".
    const QRect plot = rect().adjusted(left, 2 * metrics.height(), -ScaleDpi(10, this), -2 * metrics.height() - 4);
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    // Maps a depth to a pixel row, with 0 at plot.bottom() and axisTop at the top: with a plot
    // height of 100 and axisTop 25, a depth of 10 lies 40 pixels above the bottom.
    const auto y = [&](double d) { return plot.bottom() - static_cast<int>(std::lround(d / axisTop * plot.height())); };

    painter.setPen(palette().color(QPalette::Mid));
    // The half-tick slack keeps the top grid line when the sum of repeated ticks lands just above
    // axisTop.
    for (double v = 0; v <= axisTop + tick / 2; v += tick) {
        painter.drawLine(plot.left(), y(v), plot.right(), y(v));
        const QString label = QString::fromStdString(FormatFixed(v, decimals, fs));
        // Labels are drawn in the text colour, then the pen goes back to the grid colour for the
        // next line.
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(0, y(v) - metrics.height() / 2, left - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
        painter.setPen(palette().color(QPalette::Mid));
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(0, 0, left + ScaleDpi(60, this), metrics.height()), Qt::AlignLeft,
                     QStringLiteral("hN [mm]"));

    // The bar width stays fractional, and each bar edge is rounded on its own, so rounding errors
    // do not add up across the plot.
    const double barWidth = static_cast<double>(plot.width()) / static_cast<double>(FSteps.size());
    const QColor bar = palette().color(QPalette::Highlight);
    for (std::size_t j = 0; j < FSteps.size(); ++j) {
        const int x0 = plot.left() + static_cast<int>(std::lround(static_cast<double>(j) * barWidth));
        const int x1 = plot.left() + static_cast<int>(std::lround(static_cast<double>(j + 1) * barWidth));
        // Each bar ends 2 pixels short of the next one; the max keeps the rectangle from turning
        // inside out when a bar is under 2 pixels wide.
        painter.fillRect(QRect(QPoint(x0, y(FSteps[j])), QPoint(std::max(x0, x1 - 2), plot.bottom())), bar);
    }
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // Time labels: the start, the middle and the end of the rain.
    const int total = FiStep * static_cast<int>(FSteps.size());
    // For 12 steps of 5 minutes, the labels are 0, 30 and 60.
    for (const int minutes : {0, total / 2, total}) {
        const int x = plot.left() + static_cast<int>(std::lround(static_cast<double>(minutes) / total * plot.width()));
        const QString label = QString::fromStdString(IntToStr(minutes));
        const int w = metrics.horizontalAdvance(label);
        // The clamp keeps the first and last labels inside the widget instead of half cut off at
        // the edges.
        painter.drawText(QRect(std::clamp(x - w / 2, 0, width() - w), plot.bottom() + 4, w, metrics.height()),
                         Qt::AlignCenter, label);
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + 4 + metrics.height(), plot.width(), metrics.height()),
                     Qt::AlignHCenter, QStringLiteral("t [min]"));
}

} // namespace nimbora
