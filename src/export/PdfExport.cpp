// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/PdfExport.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/ClassBounds.h"
#include "core/EditionCatalogue.h"
#include "export/CoordinateViews.h"
#include "export/Report.h"
#include "export/ReportPdfWriter.h"
#include "export/ReportTableLayout.h"
#include "export/UncertaintyTable.h"
#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "geo/Tolerance.h"
#include "rain/ParameterCheck.h"
#include "rain/TileCaption.h"

namespace nimbora {

namespace {

// Delphi's colour 32992 ($0080E0, blue-green-red order): orange.
constexpr TReportColor kTitleFill{224, 128, 0};
// Data field names of the master data band: "Duration" names the row's duration cell, and "Amount"
// followed by a return period's head text names that period's depth cell, from which FieldValue
// reads the return period back.
constexpr const char* kAmountField = "Amount";
constexpr const char* kDurationField = "Duration";

// The two coordinate lines of the title, the second one printed above the first; the labels stay
// empty for longitude and latitude, whose values carry N and O instead.
struct TCoordinateTexts {
    std::string sSecondLabel, sSecondValue, sFirstLabel, sFirstValue;
};

// In the table's number format, so that the page has one decimal separator.
TCoordinateTexts CoordinateTexts(const TKLocationData& kld)
{
    const TFormatSettings& fs = UserFormat();
    // A tile prints its row and column as integers, longitude and latitude put the latitude on the
    // upper line, and klpCoord or any unlisted kind falls through to Y and X.
    switch (kld.klp) {
    case klpTile: return {"Zeile: ", IntToStr(kld.iRowTile), "Spalte: ", IntToStr(kld.iColTile)};
    case klpLongLat: return {"", FloatToStr(kld.dLat, fs) + " N", "", FloatToStr(kld.dLong, fs) + " O"};
    case klpCoord: break;
    }
    return {"Y: ", FloatToStr(kld.dYCoord, fs), "X: ", FloatToStr(kld.dXCoord, fs)};
}

// Takes top before left, unlike TReportBand::AddText, and returns the view so that callers can set
// alignment or frame in the same statement.
TReportTextView& AddText(TReportBand& band, double top, double left, double width, double height,
                         const std::string& text, double fontSize = 7)
{
    TReportTextView& view = band.AddText(left, top, width, height);
    view.Text = text;
    view.FontSize = fontSize;
    return view;
}

// The two bars meet at 690 units (40 + 650 = 525 + 165); the first has no right side and the
// second no left side, so the second, drawn over the end of the first, closes one frame with no
// line between them.
void AddTitleBar(TReportBand& band, const std::string& text, THAlign align, unsigned frame, double left, double width)
{
    TReportTextView& view = AddText(band, 0, left, width, 24, text, 10);
    view.HAlign = align;
    view.VAlign = TVAlign::Center;
    view.FontColor = kReportBlue;
    view.FillColor = kTitleFill;
    view.Frame = frame;
}

} // namespace

TKOSTRA_ExportPDF::TKOSTRA_ExportPDF(const TKConfigData& config, const TKCoordData& coord)
    : TKOSTRA_ExportBase(config, coord)
{
    FsExportExtensionFilter = "PDF-Datei|*.pdf";
    FsExtension = ".pdf";
}

// Without a current location nothing is written here. The lambda captures kld by reference, which
// holds because WithComparison runs it before this call returns.
void TKOSTRA_ExportPDF::WriteExport(const std::string& sFileName)
{
    TKLocationData kld;
    if (!FConfig.GetCurrentLocation(kld))
        return;

    // Read once, before the report walks its rows, so that FieldValue knows for each cell whether
    // to compare it.
    bHasParamFile = FConfig.HasParamFile();
    WithComparison([&] { WriteReport(sFileName, kld); });
}

void TKOSTRA_ExportPDF::WriteReport(const std::string& sFileName, const TKLocationData& kld)
{
    // The data source walks row indices from 0 to DurationCount() - 1 in FiDSCurArray; it lives
    // only in this call, which is long enough because Prepare runs below.
    TReportDataSource ds;
    ds.First = [this] { FiDSCurArray = 0; };
    ds.Next = [this] { ++FiDSCurArray; };
    ds.Eof = [this] { return FiDSCurArray >= DurationCount(); };
    ds.Value = [this](const std::string& sField) { return FieldValue(sField); };

    TReport report;
    BuildReport(report, ds, kld);
    std::optional<TUncertaintyTable> uncertainty;
    // With no depths at all the table is still added; with depths none of which has an
    // uncertainty, the export raises before any page is laid out.
    if (FbWithUncertainty) {
        if (!FaValues.empty() && !TUncertaintyTable::HasUncertainties(FaValues))
            throw Exception(
                "Die Datensätze dieser Ausgabe enthalten keine Unsicherheiten (Spalten UC_001A bis "
                "UC_100A); die Tabelle der Unsicherheitsbereiche entfällt.");
        // Kept in scope past Prepare and saving, so whatever AddTo hands to the report stays alive
        // while the pages are laid out.
        uncertainty.emplace(FaValues, EditionDurations(FindVersionByUrl(FConfig.sUrl)));
        uncertainty->AddTo(report, kld.sLocation, TileCaption(FiTile, FindVersionByUrl(FConfig.sUrl)));
    }
    // Preparing walks the data source, which runs the comparisons of the parameter check.
    SaveReportAsPdf(report.Prepare(), sFileName);
}

// The 150-unit title band holds the program and time bars at 0, location facts every 12 units from
// 36 to 72, the caption at 90 and two rows of column heads at 110 and 130. One master data band
// then repeats per duration, and the footer prints on every page.
void TKOSTRA_ExportPDF::BuildReport(TReport& report, const TReportDataSource& ds, const TKLocationData& kld) const
{
    TReportBand& title = report.AddBand(TBandKind::ReportTitle, 150);
    AddTitleBar(title, FConfig.sProgramName + "    (v" + FConfig.sProgramVersion + ")", THAlign::Left,
                fsLeft | fsTop | fsBottom, 40, 650);
    AddTitleBar(title, DateTimeToStr(Now(), UserFormat()), THAlign::Right, fsRight | fsTop | fsBottom, 525, 165);

    const TCoordinateTexts coords = CoordinateTexts(kld);
    const TCoordinateViews cv =
        FitCoordinateViews({coords.sSecondLabel, coords.sFirstLabel}, {coords.sSecondValue, coords.sFirstValue});
    AddText(title, 36, 40, 500, 12, "Station: " + kld.sLocation);
    AddText(title, 36, 500, 75, 12, "Koordinaten:");
    AddText(title, 36, cv.LabelLeft, cv.LabelWidth, 12, coords.sSecondLabel, cv.FontSize);
    AddText(title, 36, cv.ValueLeft, cv.ValueWidth, 12, coords.sSecondValue, cv.FontSize).HAlign = THAlign::Right;
    AddText(title, 48, 40, 500, 12, "Auswertezeitraum: " + FConfig.sDatenbasis);
    AddText(title, 48, cv.LabelLeft, cv.LabelWidth, 12, coords.sFirstLabel, cv.FontSize);
    AddText(title, 48, cv.ValueLeft, cv.ValueWidth, 12, coords.sFirstValue, cv.FontSize).HAlign = THAlign::Right;
    AddText(title, 60, 40, 500, 12, "Auswertemonate: " + FConfig.sTimeSpan);
    // Below the coordinates, right-aligned with them: the tile an engineer cites.
    AddText(title, 60, 390, 300, 12, TileCaption(FiTile, FindVersionByUrl(FConfig.sUrl))).HAlign = THAlign::Right;
    AddText(title, 72, 40, 500, 12, "Klassenfaktor: " + ClassFactorText(kld.ClassFactorType));
    AddText(title, 90, 40, 0, 12,
            "Niederschlagshöhen hN [mm] in Abhängigkeit von der Niederschlagsdauer D [min, h] und der "
            "Wiederkehrzeit T [a]")
        .AutoWidth = true;

    // Corner cell of the head: T sits over a bottom line and D below it, and both have a right
    // line that separates them from the period columns.
    TReportTextView& tHeader = AddText(title, 110, kTableLeft, kColumnWidth, kRowHeight, "T", 10);
    tHeader.HAlign = THAlign::Center;
    tHeader.Frame = fsRight | fsBottom;
    AddText(title, 130, kTableLeft, kColumnWidth, kRowHeight, "D", 10).Frame = fsRight;
    // The head text that titles each column also builds the data field name of that column below,
    // so heads and cells match.
    for (std::size_t k = 0; k < kReturnPeriods.size(); ++k) {
        TReportTextView& period = AddText(title, 110, TableColumnLeft(k), kColumnWidth, kRowHeight,
                                          ReturnPeriodHeadText(kReturnPeriods[k]), 10);
        period.HAlign = THAlign::Right;
        period.Frame = fsBottom;
        AddText(title, 130, TableColumnLeft(k), kColumnWidth, kRowHeight, "hN", 10).HAlign = THAlign::Right;
    }

    // &ds is required: AddBand raises for a master data band without a data source.
    TReportBand& data = report.AddBand(TBandKind::MasterData, kRowHeight, &ds);
    TReportTextView& duration = data.AddText(kTableLeft, 0, kColumnWidth, kRowHeight);
    duration.DataField = kDurationField;
    duration.Frame = fsRight;
    for (std::size_t k = 0; k < kReturnPeriods.size(); ++k) {
        TReportTextView& amount = data.AddText(TableColumnLeft(k), 0, kColumnWidth, kRowHeight);
        // A head text of "100", for example, gives the field "Amount100", which FieldValue parses
        // back to 100.
        amount.DataField = kAmountField + ReturnPeriodHeadText(kReturnPeriods[k]);
        amount.HAlign = THAlign::Right;
    }

    TReportBand& footer = report.AddBand(TBandKind::PageFooter, 100);
    AddText(footer, 0, 40, 500, 20, "Quelle: Deutscher Wetterdienst");
}

// Eof ends the walk when FiDSCurArray reaches this count, which comes from the edition that
// FConfig.sUrl selects.
std::int32_t TKOSTRA_ExportPDF::DurationCount() const
{
    return static_cast<std::int32_t>(EditionDurations(FindVersionByUrl(FConfig.sUrl)).size());
}

// Called for each data field while Prepare places a row, so FiDSCurArray is the row being placed.
std::string TKOSTRA_ExportPDF::FieldValue(const std::string& sField) const
{
    TKLocationData kld;
    if (!FConfig.GetCurrentLocation(kld) || FiDSCurArray >= DurationCount())
        return {};
    const std::int32_t iDuration = kDurations[static_cast<std::size_t>(FiDSCurArray)];

    if (sField == kDurationField)
        return DurationRowText(iDuration);

    // A field without "Amount" gives empty text. The prefix is removed, the rest is parsed in the
    // user's number format, and an empty rest counts as 0.
    const auto pos = sField.find(kAmountField);
    if (pos == std::string::npos)
        return {};
    std::string sAnnual = sField;
    sAnnual.erase(pos, std::string_view(kAmountField).size());
    const double dAnnual = sAnnual.empty() ? 0 : StrToFloat(sAnnual, UserFormat());

    // Takes the first value with the row's duration whose annual value matches within
    // IsSameValue's tolerance; with none, the cell shows the missing marker and no comparison
    // runs.
    const auto found = std::find_if(FaValues.begin(), FaValues.end(), [&](const TKOSTRA_Values& v) {
        return v.dDuration == iDuration && IsSameValue(v.dAnnual, dAnnual);
    });
    if (found == FaValues.end())
        return MissingDepthText();
    // The comparison runs while the cell is formatted, so it covers exactly the printed cells;
    // WithComparison collects its differences.
    if (bHasParamFile)
        CompareWithCatalogue(iDuration, dAnnual, found->d_hN);
    // One decimal in the user's format, in the form PrintedDepth gives for the location's class
    // factor.
    return FormatFixed(PrintedDepth(found->d_hN, kld.ClassFactorType), 1, UserFormat());
}

} // namespace nimbora
