// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the PDF report's title band prints a location's coordinates: two rows of a label and a
// right-aligned value whose right edge stays at the band's right end.
#include <array>
#include <string>

namespace nimbora {

// The standard label view holds "Spalte: " in the report font at 7 points.
struct TCoordinateViews {
    double LabelLeft = 591;
    double LabelWidth = 40;
    double ValueLeft = 631;
    double ValueWidth = 59;
    double FontSize = 7;
};

// The views for the two rows' labels and values. Texts that fit keep the standard places above.
// A value too wide for its view grows to the left into the free space after "Koordinaten:",
// taking its label along; both rows keep one layout so that labels and values stay in columns.
// Only when that space is not enough, the font shrinks until the widest row fits.
TCoordinateViews FitCoordinateViews(const std::array<std::string, 2>& labels, const std::array<std::string, 2>& values);

} // namespace nimbora
