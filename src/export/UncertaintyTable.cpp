// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/UncertaintyTable.h"

#include <algorithm>

#include "core/EditionCatalogue.h"
#include "export/ReportTableLayout.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "geo/Tolerance.h"

namespace nimbora {

namespace {

// Field names the data band asks FieldValue for: "Duration" for the row label, and "Lower" or
// "Upper" followed by a return period's head text, so each cell's name says both which bound and
// which return period it shows.
constexpr const char* kLowerField = "Lower";
constexpr const char* kUpperField = "Upper";
constexpr const char* kDurationField = "Duration";
// Two lines per cell, the lower bound above the upper one, kept close to each other and away
// from the rows' lines.
constexpr double kRangeRowHeight = 28;
// Each bound gets half of the 28-unit row, so each line is 14 units tall.
constexpr double kLineHeight = kRangeRowHeight / 2;
// The header's texts sit at 0, 12, 30 and 42, and its two 20-unit head rows start at 60 and 80, so
// they end at exactly 100.
constexpr double kHeaderHeight = 100;

// The helper takes `top` before `left`, while band.AddText takes `left` first. It returns the view
// so that callers can set alignment, frame or AutoWidth on it.
TReportTextView& AddText(TReportBand& band, double top, double left, double width, double height,
                         const std::string& text, double fontSize)
{
    TReportTextView& view = band.AddText(left, top, width, height);
    view.Text = text;
    view.FontSize = fontSize;
    return view;
}

} // namespace

// Only a reference to `values` is kept, but the durations are copied because the span may not
// outlive the constructor's caller.
TUncertaintyTable::TUncertaintyTable(const std::vector<TKOSTRA_Values>& values, std::span<const std::int32_t> durations)
    : FValues(values)
    , FDurations(durations.begin(), durations.end())
{
    // These callbacks walk FiRow over FDurations: First resets it, Next advances it, Eof holds
    // once every duration has had its row, and Value reads the current row. They capture `this`,
    // so a copy's callbacks would still point at the original object.
    FDataSource.First = [this] { FiRow = 0; };
    FDataSource.Next = [this] { ++FiRow; };
    FDataSource.Eof = [this] { return FiRow >= FDurations.size(); };
    FDataSource.Value = [this](const std::string& sField) { return FieldValue(sField); };
}

double UncertaintyBound(double d_hN, double dUncertainty, bool bLower)
{
    // For example, hN 20 and UC 15 give a factor of 0.15, so the lower bound is 17 and the upper
    // is 23. With UC 120 the lower bound would be -4 and is clamped to 0.
    const double factor = dUncertainty / 100.0;
    // A depth cannot fall below zero, whatever percentage a file states.
    return bLower ? std::max(0.0, d_hN * (1.0 - factor)) : d_hN * (1.0 + factor);
}

bool TUncertaintyTable::HasUncertainties(const std::vector<TKOSTRA_Values>& values)
{
    return std::any_of(values.begin(), values.end(),
                       [](const TKOSTRA_Values& v) { return v.dUncertainty.has_value(); });
}

void TUncertaintyTable::AddTo(TReport& report, const std::string& sStation, const std::string& sTileCaption)
{
    // Starting a new page with the header puts the table on a page of its own, below the station
    // and tile lines.
    TReportBand& header = report.AddBand(TBandKind::Header, kHeaderHeight);
    header.SetStartNewPage(true);
    AddText(header, 0, kTableLeft, 500, 12, "Station: " + sStation, 7);
    AddText(header, 12, kTableLeft, 650, 12, sTileCaption, 7);
    AddText(header, 30, kTableLeft, 0, 12,
            "Unsicherheitsbereich der Niederschlagshöhen hN [mm] in Abhängigkeit von der Niederschlagsdauer D "
            "[min, h] und der Wiederkehrzeit T [a]",
            7)
        .AutoWidth = true;
    AddText(header, 42, kTableLeft, 0, 12,
            "je Feld oben hN · (1 - UC/100), unten hN · (1 + UC/100); UC: Unsicherheit in % aus den Datensätzen, "
            "hN: genauer Wert ohne Klassenfaktor",
            7)
        .AutoWidth = true;
    // The corner cell stacks "T" over "D" in the duration column. Its right and bottom frames
    // separate the row labels and the head rows from the period columns.
    TReportTextView& tHead = AddText(header, 60, kTableLeft, kColumnWidth, kRowHeight, "T", 10);
    tHead.HAlign = THAlign::Center;
    tHead.Frame = fsRight | fsBottom;
    AddText(header, 80, kTableLeft, kColumnWidth, kRowHeight, "D", 10).Frame = fsRight | fsBottom;
    for (std::size_t k = 0; k < kReturnPeriods.size(); ++k) {
        // Each period column has two head rows: the period above and "von / bis" below, both
        // right-aligned like the numbers under them.
        TReportTextView& period = AddText(header, 60, TableColumnLeft(k), kColumnWidth, kRowHeight,
                                          ReturnPeriodHeadText(kReturnPeriods[k]), 10);
        period.HAlign = THAlign::Right;
        period.Frame = fsBottom;
        TReportTextView& range = AddText(header, 80, TableColumnLeft(k), kColumnWidth, kRowHeight, "von / bis", 10);
        range.HAlign = THAlign::Right;
        range.Frame = fsBottom;
    }

    // Each row ends in a line, so that the two bounds of a cell are read together.
    TReportBand& rows = report.AddBand(TBandKind::MasterData, kRangeRowHeight, &FDataSource);
    // The duration cell spans the whole row and is centred vertically, between the two bound lines
    // beside it.
    TReportTextView& duration = rows.AddText(kTableLeft, 0, kColumnWidth, kRangeRowHeight);
    duration.DataField = kDurationField;
    duration.VAlign = TVAlign::Center;
    duration.Frame = fsRight | fsBottom;
    for (std::size_t k = 0; k < kReturnPeriods.size(); ++k) {
        // The same text is used for the field name and the column head. FieldValue parses this
        // suffix back with UserFormat, so writing and reading must use the same format.
        const std::string suffix = ReturnPeriodHeadText(kReturnPeriods[k]);
        TReportTextView& lower = rows.AddText(TableColumnLeft(k), 0, kColumnWidth, kLineHeight);
        lower.DataField = kLowerField + suffix;
        // The lower bound sits at the bottom of the upper half, close to the upper bound beneath
        // it.
        lower.VAlign = TVAlign::Bottom;
        TReportTextView& upper = rows.AddText(TableColumnLeft(k), kLineHeight, kColumnWidth, kLineHeight);
        upper.DataField = kUpperField + suffix;
        // Only the upper half carries a frame, so one line closes each pair of bounds.
        upper.Frame = fsBottom;
        for (TReportTextView* view : {&lower, &upper}) {
            view->HAlign = THAlign::Right;
            view->FontSize = 8;
        }
    }
}

std::string TUncertaintyTable::FieldValue(const std::string& sField) const
{
    // Once the rows are used up (after Eof), every field reads as empty.
    if (FiRow >= FDurations.size())
        return {};
    const std::int32_t iDuration = FDurations[FiRow];
    if (sField == kDurationField)
        return DurationRowText(iDuration);

    // The prefix picks the bound. A name with neither prefix gets an empty text.
    const bool bLower = StartsWith(sField, kLowerField);
    if (!bLower && !StartsWith(sField, kUpperField))
        return {};
    // The rest of the name after the prefix is read back as the return period, in the user's
    // number format.
    const std::optional<double> dAnnual = TryStrToFloat(
        std::string_view(sField).substr(std::string_view(bLower ? kLowerField : kUpperField).size()), UserFormat());
    if (!dAnnual)
        return {};
    // A value matches on the exact duration and on a return period within IsSameValue's tolerance.
    // The first match in FValues wins.
    const auto found = std::find_if(FValues.begin(), FValues.end(), [&](const TKOSTRA_Values& v) {
        return v.dDuration == iDuration && IsSameValue(v.dAnnual, *dAnnual);
    });
    // Both a missing value and a value without an uncertainty print the missing marker.
    if (found == FValues.end() || !found->dUncertainty)
        return MissingDepthText();
    return FormatFixed(UncertaintyBound(found->d_hN, *found->dUncertainty, bLower), 1, UserFormat());
}

} // namespace nimbora
