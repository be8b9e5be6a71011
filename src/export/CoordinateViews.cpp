// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/CoordinateViews.h"

#include <algorithm>
#include <cmath>

#include "export/ReportPdfWriter.h"

namespace nimbora {

namespace {

// The right end of the title band and the right edge of the "Koordinaten:" view: the space
// between belongs to the coordinates.
constexpr double kRightEdge = 690;
constexpr double kFreeLeft = 575;

double WidestText(const std::array<std::string, 2>& texts, double fontSize)
{
    return std::max(ReportTextWidth(texts[0], fontSize), ReportTextWidth(texts[1], fontSize));
}

} // namespace

TCoordinateViews FitCoordinateViews(const std::array<std::string, 2>& labels, const std::array<std::string, 2>& values)
{
    TCoordinateViews views;
    const double gaps = 2 * kReportTextGapX;
    const bool bLabels = !labels[0].empty() || !labels[1].empty();
    double labelText = bLabels ? WidestText(labels, views.FontSize) : 0;
    double valueText = WidestText(values, views.FontSize);
    if (valueText + gaps <= views.ValueWidth && labelText + gaps <= views.LabelWidth)
        return views;

    const double space = kRightEdge - kFreeLeft;
    const double labelGaps = bLabels ? gaps : 0;
    if (labelText + labelGaps + valueText + gaps > space) {
        // Text widths grow with the font size; a tenth of a point less keeps rounding on the safe side.
        const double scale = (space - labelGaps - gaps) / (labelText + valueText);
        views.FontSize = std::floor(views.FontSize * scale * 10) / 10;
        labelText = bLabels ? WidestText(labels, views.FontSize) : 0;
        valueText = WidestText(values, views.FontSize);
    }
    views.ValueWidth = std::max(valueText + gaps, 59.0);
    // The label keeps its standard width where there is room, else only what its text needs.
    views.LabelWidth =
        std::max(labelText + labelGaps, std::min(space - views.ValueWidth, TCoordinateViews{}.LabelWidth));
    views.ValueLeft = kRightEdge - views.ValueWidth;
    views.LabelLeft = views.ValueLeft - views.LabelWidth;
    return views;
}

} // namespace nimbora
