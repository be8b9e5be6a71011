// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The geometry and the head texts of the PDF report's depth tables, shared by the depth table
// and the uncertainty table so that their columns line up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/NumberText.h"

namespace nimbora {

// The duration column, then one column per return period, in report units.
inline constexpr double kTableLeft = 40;
inline constexpr double kColumnWidth = 65;
inline constexpr double kRowHeight = 20;

// The left edge of return period k's column.
inline double TableColumnLeft(std::size_t k)
{
    return kTableLeft + kColumnWidth * static_cast<double>(k + 1);
}

// A cell without a depth: the missing marker in the table's own number format ("-99,9").
inline std::string MissingDepthText()
{
    return FormatFixed(-99.9, 1, UserFormat());
}

// A column head and the suffix of its data field: "0.0" in the user's number format.
inline std::string ReturnPeriodHeadText(double dAnnual)
{
    return FormatFixed(dAnnual, 1, UserFormat());
}

// "5 min" to "90 min", then whole hours: "2 h" to "168 h".
inline std::string DurationRowText(std::int32_t iDuration)
{
    return iDuration > 90 ? IntToStr(iDuration / 60) + " h" : IntToStr(iDuration) + " min";
}

} // namespace nimbora
