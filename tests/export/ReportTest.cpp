// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PdfReadBack.h"
#include "TestSupport.h"
#include "export/Report.h"
#include "export/ReportPdfWriter.h"
#include "frame/Errors.h"

namespace nimbora {
namespace {

using test::PdfFonts;
using test::PdfLayoutText;
using test::PdfWords;
using test::TPdfWord;
using test::TTempDir;

// 96 report units per inch against 72 points per inch gives 0.75 points per unit, so a 20-unit row
// is 15 points high.
constexpr double kPt = 72.0 / 96.0; // points per report unit

// A data source over a list of rows; each row maps the field "Name" and "Value".
struct TRowsSource {
    // The callbacks capture this, so they always work on the object they were built in. A copy or
    // move of a TRowsSource would still call into the original. The report gets only &Source,
    // which must outlive its use.
    explicit TRowsSource(std::vector<std::pair<std::string, std::string>> rows)
        : Rows(std::move(rows))
    {
        Source.First = [this] { Cur = 0; };
        Source.Next = [this] { ++Cur; };
        // Eof is true at once for an empty list, so a report over no rows never calls Value.
        Source.Eof = [this] { return Cur >= Rows.size(); };
        Source.Value = [this](const std::string& field) {
            // Counts every field lookup, so tests can check how often the report asks for data.
            // Field names other than Name and Value give "?".
            ++Requests;
            return field == "Name" ? Rows[Cur].first : field == "Value" ? Rows[Cur].second : std::string("?");
        };
    }
    std::vector<std::pair<std::string, std::string>> Rows;
    std::size_t Cur = 0;
    int Requests = 0;
    TReportDataSource Source;
};

// Title, a master data band of 20 units with a name and a right-aligned value, footer of 100.
void BuildTable(TReport& report, const TRowsSource& rows)
{
    // The title band is 50 units high, so the first data row starts 50 units below the top margin.
    TReportBand& title = report.AddBand(TBandKind::ReportTitle, 50);
    title.AddText(0, 0, 300, 20).Text = "Höhen hN [mm] für Dauer D [min, h]";
    TReportBand& data = report.AddBand(TBandKind::MasterData, 20, &rows.Source);
    data.AddText(0, 0, 100, 20).DataField = "Name";
    TReportTextView& value = data.AddText(100, 0, 65, 20);
    value.DataField = "Value";
    value.HAlign = THAlign::Right;
    // The 100-unit footer band sets where the body ends on each page.
    report.AddBand(TBandKind::PageFooter, 100).AddText(0, 0, 300, 20).Text = "Quelle: Fußnote";
}

std::vector<std::pair<std::string, std::string>> NumberedRows(int n)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < n; ++i)
        rows.emplace_back("row" + std::to_string(i), std::to_string(i * 10) + ",5");
    return rows;
}

// Returns the first word with exactly this text, or nullptr. The pointer refers into words and is
// valid only as long as that vector is.
const TPdfWord* FindWord(const std::vector<TPdfWord>& words, const std::string& text)
{
    for (const TPdfWord& w : words)
        if (w.Text == text)
            return &w;
    return nullptr;
}

TEST(ReportPrepare, RowsFollowTheTitleAndTheFooterSitsAtThePageBottom)
{
    TRowsSource rows(NumberedRows(3));
    TReport report;
    BuildTable(report, rows);
    const TPreparedReport prepared = report.Prepare();

    ASSERT_EQ(prepared.Pages.size(), 1u);
    // The 10 mm top margin in report units, where the title band starts.
    const double margin = 10 * kUnitsPerMm;
    std::vector<std::pair<std::string, double>> seen;
    for (const TReportTextView& v : prepared.Pages[0].Views)
        seen.emplace_back(v.Text, v.Top);
    // The footer comes first in the view list, with its top 100 units above 287 mm. The title
    // follows at the margin, and each row sits 20 units below the one before, starting at margin +
    // 50.
    const std::vector<std::pair<std::string, double>> expected{{"Quelle: Fußnote", 287 * kUnitsPerMm - 100},
                                                               {"Höhen hN [mm] für Dauer D [min, h]", margin},
                                                               {"row0", margin + 50},
                                                               {"0,5", margin + 50},
                                                               {"row1", margin + 70},
                                                               {"10,5", margin + 70},
                                                               {"row2", margin + 90},
                                                               {"20,5", margin + 90}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, expected[i].first);
        EXPECT_NEAR(seen[i].second, expected[i].second, 1e-9) << seen[i].first;
    }
    // Three rows with two data fields each: six value requests, one per field and row.
    EXPECT_EQ(rows.Requests, 6);
}

TEST(ReportPrepare, RowsBeyondThePageContinueOnNewPagesAboveTheFooter)
{
    TRowsSource rows(NumberedRows(120));
    TReport report;
    BuildTable(report, rows);
    const TPreparedReport prepared = report.Prepare();

    // The lowest position a data row may reach, which is the top of the footer band.
    const double bodyBottom = 287 * kUnitsPerMm - 100;
    ASSERT_GE(prepared.Pages.size(), 3u);
    int printedRows = 0;
    for (std::size_t p = 0; p < prepared.Pages.size(); ++p) {
        int titles = 0, footers = 0;
        for (const TReportTextView& v : prepared.Pages[p].Views) {
            titles += v.Text.starts_with("Höhen");
            footers += v.Text.starts_with("Quelle");
            if (v.Text.starts_with("row")) {
                EXPECT_EQ(v.Text, "row" + std::to_string(printedRows)) << "rows keep their order";
                ++printedRows;
                // Each row must end at or above the footer's top; 1e-9 absorbs floating rounding.
                EXPECT_LE(v.Top + v.Height, bodyBottom + 1e-9) << v.Text << " on page " << p;
            }
        }
        // The report title prints on the first page only, while the footer prints on every page.
        EXPECT_EQ(titles, p == 0 ? 1 : 0);
        EXPECT_EQ(footers, 1);
    }
    EXPECT_EQ(printedRows, 120);
}

TEST(ReportPrepare, EmptyDataSourcePrintsTitleAndFooterOnly)
{
    TRowsSource rows({});
    TReport report;
    BuildTable(report, rows);
    const TPreparedReport prepared = report.Prepare();
    ASSERT_EQ(prepared.Pages.size(), 1u);
    // Only the title and footer views remain: with no rows the data band adds nothing and asks for
    // no values.
    EXPECT_EQ(prepared.Pages[0].Views.size(), 2u);
    EXPECT_EQ(rows.Requests, 0);
}

// A second table: a header band and the rows of its own data source after the first table.
void AddSecondTable(TReport& report, const TRowsSource& rows, bool bNewPage)
{
    TReportBand& header = report.AddBand(TBandKind::Header, 30);
    header.AddText(0, 0, 300, 20).Text = "Zweite Tabelle";
    // Asks for the header band to start on a new page.
    header.SetStartNewPage(bNewPage);
    report.AddBand(TBandKind::MasterData, 20, &rows.Source).AddText(0, 0, 100, 20).DataField = "Value";
}

// The texts of a page with their tops, footer left out.
std::vector<std::pair<std::string, double>> PageTexts(const TPreparedPage& page)
{
    std::vector<std::pair<std::string, double>> texts;
    for (const TReportTextView& v : page.Views)
        if (!v.Text.starts_with("Quelle"))
            texts.emplace_back(v.Text, v.Top);
    return texts;
}

TEST(ReportPrepare, AHeaderPrintsOnceBeforeTheRowsThatFollowItOnANewPageIfAsked)
{
    const double margin = 10 * kUnitsPerMm;
    for (const bool bNewPage : {false, true}) {
        SCOPED_TRACE(bNewPage);
        TRowsSource first(NumberedRows(2));
        TRowsSource next(NumberedRows(2));
        TReport report;
        BuildTable(report, first);
        AddSecondTable(report, next, bNewPage);
        const TPreparedReport prepared = report.Prepare();
        ASSERT_EQ(prepared.Pages.size(), bNewPage ? 2u : 1u);
        // Without a new page, the header follows the title (50) and two rows (2 x 20), so its top
        // is margin + 90. With a new page, it starts at the top margin of page 2.
        const double top = bNewPage ? margin : margin + 50 + 2 * 20;
        const std::vector<std::pair<std::string, double>> expected{
            {"Zweite Tabelle", top}, {"0,5", top + 30}, {"10,5", top + 50}};
        std::vector<std::pair<std::string, double>> seen = PageTexts(prepared.Pages.back());
        // On the shared page, the first five texts are the title plus the first table's two names
        // and two values.
        if (!bNewPage)
            seen.erase(seen.begin(), seen.begin() + 5); // the title and the first table's rows
        EXPECT_EQ(seen, expected);
    }
    // On a page that is still empty a new page would only leave a blank one.
    TRowsSource rows(NumberedRows(2));
    TReport report;
    AddSecondTable(report, rows, true);
    EXPECT_EQ(report.Prepare().Pages.size(), 1u);
}

TEST(ReportPrepare, BandHigherThanAPageRaises)
{
    TRowsSource rows(NumberedRows(1));
    TReport report;
    // 2000 units are 1500 pt, more than an A4 page's 842 pt, so no page can hold the band and
    // Prepare throws.
    report.AddBand(TBandKind::MasterData, 2000, &rows.Source);
    EXPECT_THROW(report.Prepare(), Exception);
}

TEST(ReportPrepare, MasterDataWithoutDataSourceIsRefused)
{
    TReport report;
    // The band is refused at AddBand, before Prepare is ever reached.
    EXPECT_THROW(report.AddBand(TBandKind::MasterData, 20), Exception);
}

class ReportPdf : public ::testing::Test {
protected:
    // Prepares the report and saves it into the fixture's temporary directory. Each call
    // overwrites report.pdf, so a file must be read back before the next Write.
    std::string Write(const TReport& report)
    {
        const std::string file = FDir.File("report.pdf");
        SaveReportAsPdf(report.Prepare(), file);
        return file;
    }
    TTempDir FDir;
};

TEST_F(ReportPdf, TextsUmlautsAndBracketsReadBackInTheEmbeddedFont)
{
    TRowsSource rows(NumberedRows(3));
    TReport report;
    BuildTable(report, rows);
    const std::string file = Write(report);

    const std::string text = PdfLayoutText(file);
    for (const char* expected : {"Höhen hN [mm] für Dauer D [min, h]", "Quelle: Fußnote", "row0", "row2", "20,5"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // A font only named would be replaced by whatever the reader has, with other widths.
    const auto fonts = PdfFonts(file);
    // Exactly one font must be listed, since all texts share the embedded font.
    ASSERT_EQ(fonts.size(), 1u);
    // An embedded subset's name carries a tag and '+' before the base name, which is why only the
    // end is compared.
    EXPECT_TRUE(fonts[0].Name.ends_with("+DejaVuSans,Book")) << fonts[0].Name;
    EXPECT_TRUE(fonts[0].Embedded);
    // Content streams stay readable: uncompressed.
    EXPECT_EQ(test::ReadFileBytes(file).find("/FlateDecode"), std::string::npos);
}

TEST_F(ReportPdf, PagesAreA4AndOverflowingRowsAllPrint)
{
    TRowsSource rows(NumberedRows(120));
    TReport report;
    BuildTable(report, rows);
    const std::string file = Write(report);
    const auto words = PdfWords(file);
    for (int i = 0; i < 120; ++i)
        EXPECT_NE(FindWord(words, "row" + std::to_string(i)), nullptr) << i;
    for (const TPdfWord& w : words)
        EXPECT_LT(w.YMax, 297 * 72 / 25.4 - 10 * 72 / 25.4) << w.Text << " runs into the bottom margin";
    // Words come in page order, so the last word's page is the page count. 120 rows of 20 units
    // need at least three pages.
    EXPECT_GE(words.back().Page, 3);
}

// Alignment, read back from the word boxes of the PDF: a view at left 100 and width 65 inside
// the 10 mm margin, inner gap 2 units.
TEST_F(ReportPdf, HorizontalAlignmentPlacesTextsInTheirColumn)
{
    struct TCase {
        THAlign align;
        std::vector<std::string> texts;
    };
    // The view's left edge in points is the margin plus 100 units, times 0.75. Its right edge lies
    // 65 x 0.75 = 48.75 pt further.
    const double left = (10 * kUnitsPerMm + 100) * kPt;
    const double right = left + 65 * kPt;
    for (const TCase& c : {TCase{THAlign::Left, {"1,0", "100,0"}}, TCase{THAlign::Right, {"1,0", "100,0"}},
                           TCase{THAlign::Center, {"T", "WWWW"}}}) {
        TReport report;
        TReportBand& band = report.AddBand(TBandKind::ReportTitle, 60);
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            // One view per text, stacked 20 units apart inside the 60-unit band.
            TReportTextView& v = band.AddText(100, 20.0 * i, 65, 20);
            v.Text = c.texts[i];
            v.HAlign = c.align;
        }
        const auto words = PdfWords(Write(report));
        for (const std::string& t : c.texts) {
            const TPdfWord* w = FindWord(words, t);
            ASSERT_NE(w, nullptr) << t;
            // The 2-unit inner gap is 1.5 pt, and each edge or centre is checked to within 0.6 pt.
            if (c.align == THAlign::Left)
                EXPECT_NEAR(w->XMin, left + 2 * kPt, 0.6) << t;
            else if (c.align == THAlign::Right)
                EXPECT_NEAR(w->XMax, right - 2 * kPt, 0.6) << t;
            else
                EXPECT_NEAR((w->XMin + w->XMax) / 2, (left + right) / 2, 0.6) << t;
        }
    }
}

TEST_F(ReportPdf, VerticalAlignmentPlacesTextsInTheirRow)
{
    for (const TVAlign align : {TVAlign::Top, TVAlign::Center, TVAlign::Bottom}) {
        TReport report;
        TReportTextView& v = report.AddBand(TBandKind::ReportTitle, 100).AddText(0, 0, 200, 60);
        v.Text = "Xx";
        v.VAlign = align;
        const auto words = PdfWords(Write(report));
        const TPdfWord* w = FindWord(words, "Xx");
        ASSERT_NE(w, nullptr);
        // The view box is measured in points from the page top: it starts at the margin and is 60
        // units = 45 pt high. Top-aligned text must have its middle within 15 pt of the top,
        // bottom-aligned text within 15 pt of the bottom, and centred text within 2 pt of the
        // middle.
        const double top = 10 * kUnitsPerMm * kPt, bottom = top + 60 * kPt;
        const double middle = (w->YMin + w->YMax) / 2;
        // Every alignment must keep the word inside the view, with 0.5 pt of slack.
        EXPECT_GT(w->YMin, top - 0.5);
        EXPECT_LT(w->YMax, bottom + 0.5);
        if (align == TVAlign::Top)
            EXPECT_LT(middle, top + 20 * kPt);
        else if (align == TVAlign::Bottom)
            EXPECT_GT(middle, bottom - 20 * kPt);
        else
            EXPECT_NEAR(middle, (top + bottom) / 2, 2.0);
    }
}

TEST_F(ReportPdf, TextLongerThanItsViewIsClippedUnlessTheWidthFollowsIt)
{
    for (const bool autoWidth : {false, true}) {
        TReport report;
        TReportTextView& v = report.AddBand(TBandKind::ReportTitle, 40).AddText(0, 0, 60, 20);
        v.Text = "Niederschlagshöhen in Abhängigkeit";
        v.AutoWidth = autoWidth;
        // The frame draws lines on all four edges of the view; the region measured below keeps off
        // them.
        v.Frame = fsLeft | fsTop | fsRight | fsBottom;
        const auto page = test::PdfRenderFirstPage(Write(report), FDir.Path().string());
        // Ink right of the designed width: only where the width follows the text.
        const int left = static_cast<int>(std::lround(10 * kUnitsPerMm * kPt));
        const int top = left;
        // 60 units are 45 px, and 3 more skip the right frame line. Rows top + 1 to top + 14 stay
        // inside the top and bottom lines of the 15-px view, and the region is 100 px wide.
        const int x0 = left + static_cast<int>(60 * kPt) + 3;
        const int ink = page.DarkPixels(x0, top + 1, x0 + 100, top + static_cast<int>(20 * kPt) - 1);
        // With AutoWidth the view widens to fit the text, so ink appears right of 45 px. Without
        // it the text is clipped and the region stays blank.
        if (autoWidth)
            EXPECT_GT(ink, 20);
        else
            EXPECT_EQ(ink, 0);
    }
}

TEST_F(ReportPdf, UnwritableTargetRaisesFileError)
{
    TReport report;
    report.AddBand(TBandKind::ReportTitle, 20).AddText(0, 0, 100, 20).Text = "x";
    const TPreparedReport prepared = report.Prepare();
    // One target lies in a folder that does not exist, and the other is the temp directory itself.
    // Both must raise EFileError.
    for (const std::string& target : {FDir.File("missing/folder/report.pdf"), FDir.Path().string()}) {
        try {
            SaveReportAsPdf(prepared, target);
            ADD_FAILURE() << "no error for " << target;
        } catch (const EFileError& e) {
            // The error message must name the target path.
            EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace nimbora
