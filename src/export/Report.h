// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small banded report built in code: one page design with a report title, master data bands
// walked row by row through a user data source, and a page footer. Preparing the report lays
// the bands out on as many pages as the rows need; ReportPdfWriter renders the result.
//
// Report units are 1/96 inch (kUnitsPerMm per millimetre); y grows downwards from the top of
// the band. Texts are printed as they are: nothing in them is evaluated, so bracketed parts
// such as "[mm]" stay plain text.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nimbora {

inline constexpr double kUnitsPerMm = 3.77953;

struct TReportColor {
    std::uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TReportColor&) const = default;
};
inline constexpr TReportColor kReportBlack{0, 0, 0};
inline constexpr TReportColor kReportBlue{0, 0, 255};

enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Center, Bottom };

// Frame sides of a text view, combined with |.
enum TFrameSides : unsigned { fsNone = 0, fsLeft = 1, fsTop = 2, fsRight = 4, fsBottom = 8 };

struct TReportTextView {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    // Printed when DataField is empty.
    std::string Text;
    // Name of the field whose value the band's data source gives for each row.
    std::string DataField;
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Top;
    // The width follows the text (plus the inner gaps); Width is then ignored.
    bool AutoWidth = false;
    double FontSize = 10; // points
    TReportColor FontColor = kReportBlack;
    std::optional<TReportColor> FillColor;
    unsigned Frame = fsNone;
};

// A data set defined by its user: the report calls First, then Next until Eof is true, and
// asks Value for each data field of a row.
struct TReportDataSource {
    std::function<void()> First;
    std::function<void()> Next;
    std::function<bool()> Eof;
    std::function<std::string(const std::string& field)> Value;
};

// A header prints once, in the order the bands were added, before the rows of the master data
// band added after it: the caption and column heads of a second table.
enum class TBandKind { ReportTitle, Header, MasterData, PageFooter };

class TReportBand {
public:
    TReportBand(TBandKind kind, double height, const TReportDataSource* dataSource);

    TBandKind Kind() const { return FKind; }
    double Height() const { return FHeight; }
    const TReportDataSource* DataSource() const { return FDataSource; }
    const std::deque<TReportTextView>& Views() const { return FViews; }
    // The band begins a new page unless the page it would print on is still empty.
    bool StartNewPage() const { return FbStartNewPage; }
    void SetStartNewPage(bool b) { FbStartNewPage = b; }

    // Adds a text view; the reference stays valid as long as the band lives.
    TReportTextView& AddText(double left, double top, double width, double height);

private:
    TBandKind FKind;
    double FHeight;
    const TReportDataSource* FDataSource; // not owned; master data bands only
    std::deque<TReportTextView> FViews;
    bool FbStartNewPage = false;
};

// Paper and margins in millimetres: A4 with the 10 mm margins report engines default to.
struct TReportPageSettings {
    double PaperWidth = 210, PaperHeight = 297;
    double LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;
};

// One output page: its text views with data fields resolved and positions measured from the
// paper's top left corner, in report units.
struct TPreparedPage {
    std::vector<TReportTextView> Views;
};

struct TPreparedReport {
    TReportPageSettings Page;
    std::vector<TPreparedPage> Pages;
};

class TReport {
public:
    TReportPageSettings Page;

    // Bands print in the order they were added within their kind: report titles at the top of
    // the first page, headers and master data rows below them, page footers at the bottom of
    // every page.
    // A master data band needs a data source that outlives the report's preparation.
    TReportBand& AddBand(TBandKind kind, double height, const TReportDataSource* dataSource = nullptr);

    // Walks the data sources and lays out the pages. A row that does not fit above the page
    // footers starts a new page; a band higher than an empty page raises Exception.
    TPreparedReport Prepare() const;

private:
    std::vector<std::unique_ptr<TReportBand>> FBands;
};

} // namespace nimbora
