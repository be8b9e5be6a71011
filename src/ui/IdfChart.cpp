// SPDX-License-Identifier: GPL-3.0-or-later
#include "IdfChart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "DpiScaling.h"
#include "ResultsWidgets.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"

namespace nimbora {

namespace {

// Left end of the logarithmic duration axis, in minutes: a duration equal to it maps to x = 0, and
// the axis needs a longest duration above it, because the log ratio would otherwise be zero.
constexpr double kShortest = 5;
// Nine colours of a perceptually uniform scale (viridis), from light for 1 a to dark for 100 a.
constexpr QRgb kColours[] = {0xfde725, 0xb5de2b, 0x6ece58, 0x35b779, 0x1f9e89, 0x26828e, 0x31688e, 0x3e4989, 0x482878};
// Durations labelled on the axis, where the edition has them.
constexpr int kTicks[] = {5, 10, 15, 30, 60, 120, 240, 720, 1440, 2880, 4320, 10080};

} // namespace

TIdfChart::TIdfChart(QWidget* parent)
    : QWidget(parent)
{
    // setMouseTracking is needed for the tool tips: without it, mouseMoveEvent only arrives while
    // a button is held.
    setObjectName(QStringLiteral("chartCurves"));
    setMouseTracking(true);
    setMinimumHeight(ScaleDpi(220, this));
}

void TIdfChart::SetTable(const TResultsTable& table)
{
    FTable = table;
    update();
}

QSize TIdfChart::sizeHint() const
{
    return {ScaleDpi(640, this), ScaleDpi(420, this)};
}

// The margins hold the labels drawn outside the plot. On the left is the widest depth label. At
// the top are two lines for the "hN [mm]" title. On the right is the legend: its line runs from 10
// to 28 and its text starts at 32. At the bottom, the tick labels (4 + one line) and the axis
// caption (one line) take 4 + 2 lines, within the 2 lines + 6.
QRect TIdfChart::PlotArea() const
{
    const QFontMetrics m(font());
    return rect().adjusted(m.horizontalAdvance(QStringLiteral("0000,0")) + ScaleDpi(8, this), 2 * m.height(),
                           -m.horizontalAdvance(QStringLiteral("T = 100 a")) - ScaleDpi(40, this),
                           -2 * m.height() - ScaleDpi(6, this));
}

// Rounds the largest depth up to a whole number of grid steps, so every point lies inside the
// plot. For example, with a largest depth of 37 and a step of 10 from AxisStep, the result is 40.
// A table without any value gives 1, so the later divisions never divide by zero.
double TIdfChart::TopDepth() const
{
    double top = 0;
    for (const TResultsRow& row : FTable.rows)
        for (const std::optional<double>& v : row)
            if (v)
                top = std::max(top, *v);
    const double step = top > 0 ? AxisStep(top, 5) : 1;
    return std::max(step, std::ceil(top / step) * step);
}

// Needs a value in that cell, since the optional is dereferenced. x runs 0 to 1 over log(d / 5) /
// log(longest / 5). For example, with a longest duration of 4320, D = 60 gives log 12 / log 864 ≈
// 0.37 of the width.
QPointF TIdfChart::PointOf(std::size_t iRow, std::size_t iPeriod) const
{
    const QRect plot = PlotArea();
    const double longest = FTable.durations.back();
    const double x = std::log(FTable.durations[iRow] / kShortest) / std::log(longest / kShortest);
    const double y = *FTable.rows[iRow][iPeriod] / TopDepth();
    return {plot.left() + x * plot.width(), plot.bottom() - y * plot.height()};
}

void TIdfChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    // Also guards PointOf and the tick positions against a zero or negative log denominator.
    if (FTable.rows.empty() || FTable.durations.back() <= kShortest)
        return;
    const QRect plot = PlotArea();
    const QFontMetrics m(font());
    const TFormatSettings& fs = UserFormat();
    const double top = TopDepth();
    const double step = AxisStep(top, 5);
    const double longest = FTable.durations.back();

    painter.setPen(palette().color(QPalette::Mid));
    // The half step of slack lets the line at `top` be drawn despite rounding in the repeated
    // additions. Grid lines use the Mid colour and labels the Text colour, so the pen is switched
    // back after each label.
    for (double v = 0; v <= top + step / 2; v += step) {
        const int y = plot.bottom() - static_cast<int>(std::lround(v / top * plot.height()));
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(0, y - m.height() / 2, plot.left() - 4, m.height()), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromStdString(FormatFixed(v, step < 1 ? 1 : 0, fs)));
        painter.setPen(palette().color(QPalette::Mid));
    }
    for (const int d : kTicks) {
        // kTicks is ascending, so the first tick past the longest duration ends the loop.
        if (d > longest)
            break;
        const int x =
            plot.left() +
            static_cast<int>(std::lround(std::log(d / kShortest) / std::log(longest / kShortest) * plot.width()));
        painter.drawLine(x, plot.top(), x, plot.bottom());
        painter.setPen(palette().color(QPalette::Text));
        const QString label = QString::number(d);
        const int w = m.horizontalAdvance(label);
        painter.drawText(QRect(x - w / 2, plot.bottom() + 4, w, m.height()), Qt::AlignCenter, label);
        painter.setPen(palette().color(QPalette::Mid));
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(plot.left(), 0, plot.width(), m.height()), Qt::AlignLeft, QStringLiteral("hN [mm]"));
    painter.drawText(QRect(plot.left(), plot.bottom() + 4 + m.height(), plot.width(), m.height()), Qt::AlignHCenter,
                     QStringLiteral("Dauer D [min], logarithmisch"));

    for (std::size_t k = 0; k < kReturnPeriods.size(); ++k) {
        QPainterPath path;
        bool open = false;
        for (std::size_t r = 0; r < FTable.rows.size(); ++r) {
            // A missing value ends the current segment; the next present value starts a new one
            // with moveTo, so gaps are never bridged.
            if (!FTable.rows[r][k]) {
                open = false;
                continue;
            }
            const QPointF p = PointOf(r, k);
            if (open)
                path.lineTo(p);
            else
                path.moveTo(p);
            open = true;
        }
        painter.setPen(QPen(QColor(kColours[k]), ScaleDpi(2, this)));
        painter.drawPath(path);
        // Legend entries are stacked one text line (plus 2) apart, in the order of kReturnPeriods,
        // each in the colour of its curve.
        const int y = plot.top() + static_cast<int>(k) * (m.height() + 2);
        painter.drawLine(plot.right() + ScaleDpi(10, this), y + m.height() / 2, plot.right() + ScaleDpi(28, this),
                         y + m.height() / 2);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QPoint(plot.right() + ScaleDpi(32, this), y + m.ascent()),
                         QString::fromStdString("T = " + IntToStr(static_cast<int>(kReturnPeriods[k])) + " a"));
    }
}

QString TIdfChart::ValueAt(const QPoint& pos) const
{
    if (FTable.rows.empty() || FTable.durations.back() <= kShortest)
        return {};
    // Compares squared distances, so no square root is needed. A point counts only within 8 scaled
    // pixels, and because equal distances do not skip, the later of two equally near points wins.
    const double reach = ScaleDpi(8, this);
    double best = reach * reach;
    QString text;
    for (std::size_t r = 0; r < FTable.rows.size(); ++r)
        for (std::size_t k = 0; k < kReturnPeriods.size(); ++k) {
            if (!FTable.rows[r][k])
                continue;
            const QPointF d = PointOf(r, k) - QPointF(pos);
            const double dist = d.x() * d.x() + d.y() * d.y();
            if (dist > best)
                continue;
            best = dist;
            text = QString::fromStdString("D = " + IntToStr(FTable.durations[r]) +
                                          " min, T = " + IntToStr(static_cast<int>(kReturnPeriods[k])) +
                                          " a: hN = " + ResultsCellText(FTable, r, k + 1, UserFormat()) + " mm");
        }
    return text;
}

void TIdfChart::mouseMoveEvent(QMouseEvent* event)
{
    const QString text = ValueAt(event->position().toPoint());
    // Hiding the tip away from every point keeps a stale value from staying on screen.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), text, this);
}

} // namespace nimbora
