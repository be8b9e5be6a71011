// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Report.h"

#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {

TReportBand::TReportBand(TBandKind kind, double height, const TReportDataSource* dataSource)
    : FKind(kind)
    , FHeight(height)
    , FDataSource(dataSource)
{
}

// A deque keeps earlier references valid as views are added, so callers can still set properties
// on a view after later AddText calls.
TReportTextView& TReportBand::AddText(double left, double top, double width, double height)
{
    TReportTextView& view = FViews.emplace_back();
    view.Left = left;
    view.Top = top;
    view.Width = width;
    view.Height = height;
    return view;
}

// Held by unique_ptr, so the returned reference survives later AddBand calls.
TReportBand& TReport::AddBand(TBandKind kind, double height, const TReportDataSource* dataSource)
{
    if (kind == TBandKind::MasterData && dataSource == nullptr)
        throw Exception("Ein Datenband braucht eine Datenquelle.");
    FBands.push_back(std::make_unique<TReportBand>(kind, height, dataSource));
    return *FBands.back();
}

namespace {

// Stacks bands downwards from the top margin and keeps the page footers at the bottom of
// every page, as printed reports carry them.
class TPageLayout {
public:
    // The body ends above all footers combined: A4 with 10 mm margins and one 100-unit footer
    // gives (297 − 10) × 3.77953 ≈ 1084.7, minus 100 ≈ 984.7. The first page opens at once.
    TPageLayout(const TReportPageSettings& page, std::vector<const TReportBand*> footers)
        : FFooters(std::move(footers))
    {
        FResult.Page = page;
        FLeft = page.LeftMargin * kUnitsPerMm;
        FBodyTop = page.TopMargin * kUnitsPerMm;
        double footerHeight = 0;
        for (const TReportBand* band : FFooters)
            footerHeight += band->Height();
        FBodyBottom = (page.PaperHeight - page.BottomMargin) * kUnitsPerMm - footerHeight;
        NewPage();
    }

    // A forced break happens only when the page already holds something. A band that would cross
    // the body bottom moves to a new page, and one too high even for an empty page raises instead
    // of adding pages without end.
    void Place(const TReportBand& band)
    {
        if (band.StartNewPage() && FCursor != FBodyTop)
            NewPage();
        if (FCursor + band.Height() > FBodyBottom) {
            if (FCursor == FBodyTop)
                throw Exception("Ein Band der Höhe " + FloatToStr(band.Height(), UserFormat()) +
                                " passt nicht auf eine Seite des Berichts.");
            NewPage();
        }
        Put(band, FCursor);
        FCursor += band.Height();
    }

    TPreparedReport Take() { return std::move(FResult); }

private:
    // Footers are put before any body band, stacked downwards from the body bottom in the order
    // they were added.
    void NewPage()
    {
        FResult.Pages.emplace_back();
        double y = FBodyBottom;
        for (const TReportBand* band : FFooters) {
            Put(*band, y);
            y += band->Height();
        }
        FCursor = FBodyTop;
    }

    // A data field takes its text at placing time, so a master data band must be placed while its
    // source stands on the row.
    void Put(const TReportBand& band, double top)
    {
        const TReportDataSource* ds = band.DataSource();
        for (const TReportTextView& view : band.Views()) {
            TReportTextView& placed = FResult.Pages.back().Views.emplace_back(view);
            placed.Left += FLeft;
            placed.Top += top;
            if (ds != nullptr && !view.DataField.empty())
                placed.Text = ds->Value(view.DataField);
        }
    }

    std::vector<const TReportBand*> FFooters;
    TPreparedReport FResult;
    double FLeft = 0, FBodyTop = 0, FBodyBottom = 0, FCursor = 0;
};

} // namespace

// Print order follows kind, not insertion: footers on every page, all report titles first, then
// headers and master data bands in the order added, each master data band once per row.
TPreparedReport TReport::Prepare() const
{
    std::vector<const TReportBand*> footers;
    for (const auto& band : FBands)
        if (band->Kind() == TBandKind::PageFooter)
            footers.push_back(band.get());
    TPageLayout layout(Page, std::move(footers));

    for (const auto& band : FBands)
        if (band->Kind() == TBandKind::ReportTitle)
            layout.Place(*band);
    for (const auto& band : FBands) {
        if (band->Kind() == TBandKind::Header)
            layout.Place(*band);
        if (band->Kind() != TBandKind::MasterData)
            continue;
        const TReportDataSource& ds = *band->DataSource();
        for (ds.First(); !ds.Eof(); ds.Next())
            layout.Place(*band);
    }
    return layout.Take();
}

} // namespace nimbora
