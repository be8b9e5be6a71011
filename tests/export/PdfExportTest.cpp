// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DatasetFixture.h"
#include "PdfReadBack.h"
#include "TestSupport.h"
#include "core/ConfigStore.h"
#include "core/EditionCatalogue.h"
#include "export/PdfExport.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "frame/ZipArchive.h"
#include "geo/TileGrid.h"
#include "rain/ParameterCheck.h"
#include "tools/KostraGen.h"

namespace nimbora {
namespace {

using test::TDatasetFixture;

// Scales the layout units the tests take from the page design to PDF points: one unit is 0.75 pt,
// so a 65-unit column is 48.75 pt wide.
constexpr double kPt = 72.0 / 96.0;
// A 10 mm margin in points (72 pt per inch, 25.4 mm per inch), about 28.35 pt.
constexpr double kMarginPt = 10 * 72 / 25.4;
// The A4 page height, about 841.89 pt; clip rectangles count y from the page bottom, so
// WordsInClip subtracts from this to compare with pdftotext words, which count y from the top.
constexpr double kPageHeightPt = 297 * 72 / 25.4;
// The right end of the title band, where the coordinates and the tile line end.
constexpr double kTitleRightPt = kMarginPt + 690 * kPt;

// A printed table row: the duration text and the nine cells.
struct TRow {
    std::string Duration;
    std::vector<std::string> Cells;
};

// The rows of the depth table in `pdftotext -layout` output: lines that start with "<n> min" or
// "<n> h" (pdftotext joins the narrow "2 h" into "2h").
std::vector<TRow> TableRows(const std::string& text)
{
    // Each line is split on whitespace, so a cell is one token and a row with fewer printed values
    // simply has fewer cells.
    std::vector<TRow> rows;
    for (const std::string& line : SplitLines(text)) {
        std::istringstream in(line);
        std::vector<std::string> tokens;
        for (std::string t; in >> t;)
            tokens.push_back(t);
        // Splits a joined first token such as "2h" into "2" and "h". A single "h" is left alone,
        // and "min" does not end in 'h'.
        if (!tokens.empty() && tokens[0].size() > 1 && tokens[0].back() == 'h') {
            tokens[0].pop_back();
            tokens.insert(tokens.begin() + 1, "h");
        }
        // Title, header and footer lines fall out here: only lines whose first token TryStrToInt
        // accepts and whose second is a unit count as rows.
        if (tokens.size() < 2 || !TryStrToInt(tokens[0]) || (tokens[1] != "min" && tokens[1] != "h"))
            continue;
        // The duration is rebuilt as "<n> <unit>" so it compares equal to DurationText; every
        // remaining token becomes a cell.
        rows.push_back({tokens[0] + " " + tokens[1], {tokens.begin() + 2, tokens.end()}});
    }
    return rows;
}

// The word that follows `word` in the text, or empty.
std::string WordAfter(const std::string& text, const std::string& word)
{
    // Matches whole tokens only, so looking for "N" does not match inside "N,". If `word` is the
    // last token, the inner read fails, the stream stays failed, the loop ends and the result is
    // empty.
    std::istringstream in(text);
    for (std::string t; in >> t;)
        if (t == word && in >> t)
            return t;
    return {};
}

// Durations above 90 minutes are shown in whole hours by integer division: 90 gives "90 min", 120
// gives "2 h" and 4320 gives "72 h".
std::string DurationText(std::int32_t minutes)
{
    return minutes > 90 ? std::to_string(minutes / 60) + " h" : std::to_string(minutes) + " min";
}

// Wraps the shared helper and adds the station name "Köln", which the title check in the 2020 test
// expects as "Station: Köln".
TKLocationData TileLocation(std::int32_t col, std::int32_t row, TKClassFactor cf = cfDWD)
{
    TKLocationData kld = test::TileLocation(col, row, cf);
    kld.sLocation = "Köln";
    return kld;
}

class ExportPDF : public ::testing::Test {
protected:
    // The parameter table is reset on both sides of every test, so a parameter file written by one
    // test cannot leak into the next.
    void SetUp() override { ResetParameterTable(); }
    void TearDown() override { ResetParameterTable(); }

    // Replacing FData destroys the previous fixture, so tests that loop over cases call this once
    // per case to get a fresh dataset.
    void UseEdition(const std::string& edition) { FData = std::make_unique<TDatasetFixture>(edition); }

    // Synthetic 2020 archives for tile 45123 (column 123, row 45): depth 10 x (i + 1) + k + 0.4 for
    // duration i and return period k, except 13.7 for 60 min / 5 a. 45 min has no archive; the
    // 90 min line holds four depths only.
    void Write2020Dataset()
    {
        UseEdition("2020");
        // The depth formula uses the index into kDurations, not a running count of written files.
        // The skipped 45 min keeps its slot, so 5 min gives 10.4 to 18.4, 90 min (index 7) starts
        // at 80.4, and the last row (index 21) starts at 220.4.
        for (std::size_t i = 0; i < kDurations.size(); ++i) {
            const std::int32_t d = kDurations[i];
            if (d == 45)
                continue;
            std::string line = "045123";
            // Writing only four fields for 90 min makes the reader treat the other five return
            // periods as missing.
            const std::size_t fields = d == 90 ? 4 : 9;
            for (std::size_t k = 0; k < fields; ++k) {
                // k == 3 is the fourth return period. For 60 min (index 6) the formula would give
                // 73.4, so the exported cell can only be 13.7 if that exact field was read.
                const double depth = d == 60 && k == 3 ? 13.7 : 10.0 * (i + 1) + k + 0.4;
                line += ";" + FormatPointDecimal(depth);
            }
            // Each file starts with a line for the neighbouring tile 045122, so the exporter must
            // select the line by tile id rather than take the first line.
            FData->WriteDuration(d, {"045122;1;2;3;4;5;6;7;8;9", line});
        }
    }

    // Runs the whole export into `target` and returns the text of the written PDF.
    std::string Export(const TKConfigData& config, const std::string& dataDir, const std::string& target)
    {
        // ReadDepths has to run before WriteTo. EXPECT is used instead of ASSERT because gtest's
        // ASSERT macros can only return from void functions.
        TKOSTRA_ExportPDF exporter(config, FCoord);
        EXPECT_TRUE(exporter.ReadDepths(dataDir));
        FResult = exporter.WriteTo(target, true);
        return test::PdfLayoutText(target);
    }
    std::string Export(const TKLocationData& kld, const std::string& target)
    {
        // Needs FData, so UseEdition or Write2020Dataset must have run first.
        return Export(FData->Config(kld), FData->Dir(), target);
    }

    std::string File(const std::string& name) const { return FData->Temp().File(name); }

    // Null until UseEdition runs. Both Export(kld, ...) and File() dereference it.
    std::unique_ptr<TDatasetFixture> FData;
    // What the last Export wrote.
    TExportResult FResult;
    // Default-constructed. Only the tile-line test loads tile coordinates into it before
    // exporting.
    TKCoordData FCoord;
};

TEST_F(ExportPDF, Real2010RTileShowsTheDepthsOfItsLineInEveryDurationFile)
{
    // The 2010R edition has 18 durations. The config lists each archive, and the expected depths
    // come straight from the CSV entry inside each zip.
    UseEdition("2010R");
    TKConfigData config = FData->Config(TileLocation(11, 49));
    std::vector<std::string> expectedLines;
    // The first 18 entries of kDurations are the 2010R durations, so row i here is duration
    // kDurations[i].
    for (std::size_t i = 0; i < 18; ++i) {
        const std::string name = "StatRR_KOSTRA-DWD-2010R_D" + FormatIntDigits(kDurations[i], 4) + ".csv";
        config.AddNewFile({name + ".zip", 45000.0});
        // The tile is identified by row then column in three digits: row 49, column 11 gives
        // "49011;".
        for (const std::string& line : SplitLines(TZipArchive(test::Data2010R(name + ".zip")).ReadEntry(name)))
            if (line.starts_with("49011;"))
                expectedLines.push_back(line);
    }
    // Exactly one line per file is required, or a missing or duplicated tile line would misalign
    // the comparison below.
    ASSERT_EQ(expectedLines.size(), 18u);
    const std::string target = File("tile.pdf");
    const std::string text = Export(config, test::Data2010R(), target);

    const std::vector<TRow> rows = TableRows(text);
    ASSERT_EQ(rows.size(), 18u) << text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Duration, DurationText(kDurations[i]));
        // Drops the tile id and formats each raw depth with one decimal in the user's format,
        // exactly as the table prints it.
        std::vector<std::string> raw = SplitString(expectedLines[i], ";");
        raw.erase(raw.begin());
        std::vector<std::string> expected;
        for (const std::string& depth : raw)
            expected.push_back(FormatFixed(test::PointNumber(depth), 1, UserFormat()));
        EXPECT_EQ(rows[i].Cells, expected) << rows[i].Duration;
    }
    // The last 2010R row is 72 h, so the table ends there and not at 168 h as in 2020.
    EXPECT_EQ(rows.back().Duration, "72 h");
    EXPECT_EQ(WordAfter(text, "Zeile:"), "49") << text;
    EXPECT_EQ(WordAfter(text, "Spalte:"), "11") << text;
    EXPECT_EQ(FResult.sFile, target);
    EXPECT_TRUE(FResult.warnings.empty());
}

TEST_F(ExportPDF, Edition2020PrintsAllDurationsTitleTextsAndMissingValues)
{
    Write2020Dataset();
    const std::string text = Export(TileLocation(123, 45), File("2020.pdf"));

    for (const char* expected :
         {"Station: Köln", "Koordinaten:", "Auswertezeitraum: 1951-2020", "Auswertemonate: Januar - Dezember",
          "Klassenfaktor: DWD-Vorgabe (genaue Werte)",
          "Niederschlagshöhen hN [mm] in Abhängigkeit von der Niederschlagsdauer D [min, h] und der "
          "Wiederkehrzeit T [a]",
          "Quelle: Deutscher Wetterdienst"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // pdftotext widens blanks; the content stream is uncompressed and shows the text as drawn.
    EXPECT_NE(test::ReadFileBytes(File("2020.pdf")).find("(Nimbora    \\050v1.0.0.1\\051) Tj"), std::string::npos);

    const std::vector<TRow> rows = TableRows(text);
    // There are 22 rows even though 45 min has no archive: every duration gets a row.
    ASSERT_EQ(rows.size(), 22u) << text;
    // These hard-coded decimal commas assume the default UserFormat() prints a comma, as the other
    // expectations in this file do.
    const std::vector<std::string> allMissing(9, "-99,9");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int32_t d = kDurations[i];
        EXPECT_EQ(rows[i].Duration, DurationText(d));
        // 45 min has no file; the line of 90 min has four depths instead of nine, for 1 to 5 a.
        if (d == 45) {
            EXPECT_EQ(rows[i].Cells, allMissing) << rows[i].Duration;
            continue;
        }
        if (d == 90) {
            // 90 min sits at index 7, so its four depths are 80.4 to 83.4, and the five missing
            // return periods show the missing marker.
            EXPECT_EQ(rows[i].Cells, (std::vector<std::string>{"80,4", "81,4", "82,4", "83,4", "-99,9", "-99,9",
                                                               "-99,9", "-99,9", "-99,9"}));
            continue;
        }
        ASSERT_EQ(rows[i].Cells.size(), 9u) << rows[i].Duration;
        for (std::size_t k = 0; k < 9; ++k) {
            // For example, 60 min at k == 3 prints "13,7", while 5 min at k == 0 prints "10,4".
            const std::string expected =
                d == 60 && k == 3 ? "13,7" : FormatFixed(10.0 * (i + 1) + k + 0.4, 1, UserFormat());
            EXPECT_EQ(rows[i].Cells[k], expected) << rows[i].Duration << " column " << k;
        }
    }
    // Index 6 is 60 min and index 8 is the first duration shown in hours. 90 min stays in minutes
    // because DurationText switches only above 90.
    EXPECT_EQ(rows[6].Duration, "60 min");
    EXPECT_EQ(rows[7].Duration, "90 min");
    EXPECT_EQ(rows[8].Duration, "2 h");
    EXPECT_EQ(rows[21].Duration, "168 h");
}

TEST_F(ExportPDF, ClassFactorDecidesThePrintedDepth)
{
    struct TCase {
        TKClassFactor cf;
        const char* cell;
        const char* factorText;
    };
    // The same stored 13.7 prints as 13,7 with the exact DWD values, as 14,0 with the DIN upper
    // bounds and as 13,0 with the minimum lower bounds. The title line must name the factor used.
    for (const TCase& c : {TCase{cfDWD, "13,7", "DWD-Vorgabe (genaue Werte)"},
                           TCase{cfDIN1986_100, "14,0", "DIN 1986-100 (obere Grenzen)"},
                           TCase{cfMinimum, "13,0", "Minimum (untere Grenzen)"}}) {
        // Rebuilt for every case because UseEdition, called inside Write2020Dataset, replaces the
        // fixture.
        Write2020Dataset();
        const std::string text = Export(TileLocation(123, 45, c.cf), File("cf.pdf"));
        const std::vector<TRow> rows = TableRows(text);
        ASSERT_EQ(rows.size(), 22u);
        ASSERT_EQ(rows[6].Cells.size(), 9u);
        EXPECT_EQ(rows[6].Cells[3], c.cell) << c.factorText;
        EXPECT_NE(text.find(std::string("Klassenfaktor: ") + c.factorText), std::string::npos);
    }
}

TEST_F(ExportPDF, CoordinateLabelsFollowTheLocationKind)
{
    struct TCase {
        TKLocationData kld;
        std::vector<std::pair<std::string, std::string>> labelled; // label, the value beside it
        std::vector<std::string> texts;
        std::vector<std::string> absent;
    };
    TKLocationData longLat;
    longLat.SetLongLat(6.09, 50.46);
    TKLocationData coords;
    coords.SetCoords(350123.5, 5600456.25);
    // Each location kind must show its own labels and no labels of the others. Tiles show row and
    // column, longitude/latitude show N and O suffixes, and plain coordinates show Y and X, with
    // values in the user's decimal format (350123.5 becomes "350123,5").
    for (const TCase& c :
         {TCase{TileLocation(123, 45), {{"Zeile:", "45"}, {"Spalte:", "123"}}, {}, {"N", "O", "X:", "Y:"}},
          TCase{longLat, {{"Koordinaten:", "50,46"}}, {"50,46 N", "6,09 O"}, {"Zeile:", "Spalte:", "X:", "Y:"}},
          TCase{coords, {{"Y:", "5600456,25"}, {"X:", "350123,5"}}, {}, {"Zeile:", "Spalte:", "N", "O"}}}) {
        UseEdition("2010R");
        const std::string text = Export(c.kld, File("coords.pdf"));
        for (const auto& [label, value] : c.labelled)
            EXPECT_EQ(WordAfter(text, label), value) << label << "\n" << text;
        for (const std::string& expected : c.texts)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        for (const std::string& unexpected : c.absent)
            EXPECT_EQ(WordAfter(" " + text, unexpected), "") << unexpected << "\n" << text;
    }
}

TEST_F(ExportPDF, LocationOutsideTheRasterPrintsTheFullTableMissing)
{
    TKLocationData kld;
    // Longitude -40, latitude 10 lies outside the raster, so no tile line can be found.
    kld.SetLongLat(-40, 10);
    UseEdition("2010R");
    const std::vector<TRow> rows = TableRows(Export(kld, File("outside.pdf")));
    // Even without a tile, the full table of 18 durations is printed, with every cell showing the
    // missing marker.
    ASSERT_EQ(rows.size(), 18u);
    for (const TRow& row : rows)
        EXPECT_EQ(row.Cells, std::vector<std::string>(9, "-99,9")) << row.Duration;
}

// One decimal separator on the page, the user's: table, missing marker, return periods and
// coordinates alike.
TEST_F(ExportPDF, ThePageUsesTheUsersDecimalSeparatorThroughout)
{
    TKLocationData inside;
    inside.SetLongLat(13.3888599, 52.5170365);
    TKLocationData outside;
    outside.SetLongLat(-40.25, 10.5);
    const struct {
        const char* what;
        TFormatSettings fs;
        const char* separator;
        const char* other;
    } formats[] = {{"German", TFormatSettings::German(), ",", "."},
                   {"English", TFormatSettings::EnglishUS(), ".", ","}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.what);
        // The user format applies only for this iteration, so the German and English runs do not
        // affect each other.
        const TScopedUserFormat scope(f.fs);
        UseEdition("2010R");
        const std::string missing = Export(outside, File("outside.pdf"));
        const std::vector<TRow> rows = TableRows(missing);
        ASSERT_EQ(rows.size(), 18u);
        // The missing marker follows the separator too: "-99,9" in German and "-99.9" in English.
        EXPECT_EQ(rows[0].Cells, std::vector<std::string>(9, std::string("-99") + f.separator + "9"));
        EXPECT_NE(missing.find(std::string("10") + f.separator + "5 N"), std::string::npos) << missing;
        EXPECT_NE(missing.find(std::string("-40") + f.separator + "25 O"), std::string::npos) << missing;
        // A value of 100 printed with one decimal must also use the chosen separator.
        EXPECT_NE(missing.find(std::string("100") + f.separator + "0"), std::string::npos) << missing;

        const std::string text = Export(inside, File("inside.pdf"));
        // All inside depths are real numbers, so no cell may contain the other separator.
        for (const TRow& row : TableRows(text))
            for (const std::string& cell : row.Cells)
                EXPECT_EQ(cell.find(f.other), std::string::npos) << row.Duration << ": " << cell;
        // The latitude keeps all seven decimals it was given.
        EXPECT_NE(text.find(std::string("52") + f.separator + "5170365 N"), std::string::npos) << text;
    }
}

// Positions read back from the PDF: the numbers stand right-aligned in 65 units wide columns
// starting at 105 units, rows 20 units apart directly below the header, the title bar is orange
// with blue text and the source note sits at the bottom of the page.
TEST_F(ExportPDF, TableLayoutOnThePage)
{
    Write2020Dataset();
    const std::string target = File("layout.pdf");
    Export(TileLocation(123, 45), target);
    const auto words = test::PdfWords(target);

    const auto wordsOf = [&](const std::string& text) {
        std::vector<test::TPdfWord> found;
        for (const auto& w : words)
            if (w.Text == text)
                found.push_back(w);
        return found;
    };
    // Return-period headers and the 5 min row.
    for (std::size_t k = 0; k < 9; ++k) {
        // The right edge of return-period column k. For k = 0: 28.35 + (105 + 65) × 0.75 = 155.85
        // pt. Text ends 2 units (1.5 pt) before it, within 0.6 pt.
        const double columnRight = kMarginPt + (105 + 65 * (k + 1)) * kPt;
        const auto header = wordsOf(FormatFixed(kReturnPeriods[k], 1, UserFormat()));
        ASSERT_FALSE(header.empty()) << k;
        EXPECT_NEAR(header.front().XMax, columnRight - 2 * kPt, 0.6) << k;
        // The 5 min row holds 10.4 + k, so its cells are the words "10,4" to "18,4".
        const auto cell = wordsOf(FormatFixed(10.0 + k + 0.4, 1, UserFormat()));
        ASSERT_FALSE(cell.empty()) << k;
        EXPECT_NEAR(cell.front().XMax, columnRight - 2 * kPt, 0.6) << k;
        EXPECT_GT(cell.front().YMin, kMarginPt + 150 * kPt) << "the first row follows the header";
        EXPECT_LT(cell.front().YMax, kMarginPt + 170 * kPt);
    }
    const auto firstRow = wordsOf("10,4").front();
    const auto lastRow = wordsOf("220,4").front();
    // 22 rows give 21 gaps of 20 units: 420 × 0.75 = 315 pt between the tops of the 5 min row
    // ("10,4") and the 168 h row ("220,4").
    EXPECT_NEAR(lastRow.YMin - firstRow.YMin, 21 * 20 * kPt, 0.5);

    const auto source = wordsOf("Quelle:");
    ASSERT_EQ(source.size(), 1u);
    // The same value as kPageHeightPt - kMarginPt: the bottom edge of the printable area, about
    // 813.5 pt from the top.
    const double pageBottom = 297 * 72 / 25.4 - kMarginPt;
    EXPECT_NEAR(source.front().YMin, pageBottom - 100 * kPt, 4) << "footer band at the bottom of the page";

    const auto page = test::PdfRenderFirstPage(target, FData->Temp().Path().string());
    // Samples one pixel 400 units into the title bar and 2 pixels below the margin, taking pixel
    // indices straight from point values. The expected fill is RGB 224, 128, 0.
    const auto fill = page.At(static_cast<int>(kMarginPt + 400 * kPt), static_cast<int>(kMarginPt + 2));
    EXPECT_EQ((std::vector<int>{fill.R, fill.G, fill.B}), (std::vector<int>{224, 128, 0}));
    bool blueText = false;
    // Scans the left part of the title bar (24 units tall, 40 to 150 units across) for at least
    // one clearly blue pixel of text.
    for (int y = static_cast<int>(kMarginPt); y < static_cast<int>(kMarginPt + 24 * kPt); ++y)
        for (int x = static_cast<int>(kMarginPt + 40 * kPt); x < static_cast<int>(kMarginPt + 150 * kPt); ++x) {
            const auto p = page.At(x, y);
            blueText = blueText || (p.B > 150 && p.R < 100 && p.G < 100);
        }
    EXPECT_TRUE(blueText);
}

// ---- coordinates and the tile line ------------------------------------------------------------

const test::TPdfTextRun* RunOf(const std::vector<test::TPdfTextRun>& runs, const std::string& utf8, int page = 1)
{
    // Runs store text in CP1252, so the UTF-8 expectation is converted first. Names like "Köln" or
    // "außerhalb" would never match otherwise. The returned pointer points into `runs` and is
    // valid only while that vector lives.
    const std::string text = Utf8ToCp1252(utf8);
    for (const test::TPdfTextRun& r : runs)
        if (r.Text == text && r.Page == page)
            return &r;
    return nullptr;
}

// The words pdftotext finds inside the run's clip rectangle (y from the page top).
std::vector<test::TPdfWord> WordsInClip(const std::vector<test::TPdfWord>& words, const test::TPdfTextRun& run)
{
    // Converts the clip's top from PDF coordinates (y up from the bottom) to pdftotext coordinates
    // (y down from the top). For example, ClipY 800 with ClipH 10 gives a top of 841.89 − 810 =
    // 31.89.
    const double top = kPageHeightPt - run.ClipY - run.ClipH;
    std::vector<test::TPdfWord> inside;
    for (const test::TPdfWord& w : words) {
        // A word belongs to the clip if its vertical middle is inside and it overlaps
        // horizontally, so glyphs a little taller than the clip still count.
        const double middle = (w.YMin + w.YMax) / 2;
        if (w.Page == run.Page && middle > top && middle < top + run.ClipH && w.XMax > run.ClipX &&
            w.XMin < run.ClipX + run.ClipW)
            inside.push_back(w);
    }
    return inside;
}

// The top of the page down to below the title band, at 200 dpi.
constexpr int kTitleBandPx = 400;

// A text drawn whole: it starts inside its view's clip rectangle, its words lie inside it, and
// at 200 dpi no ink touches the rectangle's left edge (a cut glyph would).
void ExpectWhole(const std::string& text, const std::vector<test::TPdfTextRun>& runs,
                 const std::vector<test::TPdfWord>& words, const test::TPdfImage& page200)
{
    SCOPED_TRACE(text);
    const test::TPdfTextRun* run = RunOf(runs, text);
    ASSERT_NE(run, nullptr);
    // The run must not start to the left of its clip, where its first glyph would be cut away.
    EXPECT_GE(run->X, run->ClipX);
    const std::vector<test::TPdfWord> inside = WordsInClip(words, *run);
    ASSERT_FALSE(inside.empty());
    std::string joined;
    for (const test::TPdfWord& w : inside) {
        joined += (joined.empty() ? "" : " ") + w.Text;
        EXPECT_GE(w.XMin, run->ClipX - 0.01) << w.Text;
        EXPECT_LE(w.XMax, run->ClipX + run->ClipW + 0.01) << w.Text;
    }
    // pdftotext splits on blanks, so the words rejoined with single spaces must give back the
    // whole text, with no extra or missing word.
    EXPECT_EQ(joined, text);
    // Converts points to 200 dpi pixels. Floor and ceil widen the rectangle to whole pixels, so no
    // part of the clip is missed.
    const double scale = 200.0 / 72;
    const int left = static_cast<int>(std::floor(run->ClipX * scale));
    const int right = static_cast<int>(std::ceil((run->ClipX + run->ClipW) * scale));
    const int top = static_cast<int>(std::floor((kPageHeightPt - run->ClipY - run->ClipH) * scale));
    const int bottom = static_cast<int>(std::ceil((kPageHeightPt - run->ClipY) * scale));
    // The two leftmost pixel columns must be blank, since a glyph cut by the left edge would leave
    // ink there. The next check needs some ink, so an empty rectangle cannot pass.
    EXPECT_EQ(page200.DarkPixels(left, top, left + 2, bottom), 0);
    EXPECT_GT(page200.DarkPixels(left, top, right, bottom), 0);
}

TEST_F(ExportPDF, CoordinatesPrintWholeForEveryLocationKind)
{
    struct TCase {
        const char* what;
        TKLocationData kld;
        std::vector<std::string> labels, values; // second row first, as printed from the top
        bool smallerFont;
    };
    TKLocationData berlin; // the values that lost their first digit in a view 59 units wide
    berlin.SetLongLat(13.3888599, 52.5170365);
    TKLocationData precise;
    precise.SetLongLat(13.3888599123456, 52.5170365123456);
    TKLocationData utm;
    utm.SetCoords(32391234.5678901, 5820456.12345678);
    TKLocationData tiny; // the longest texts a number makes: the font has to give way
    tiny.SetCoords(-1.23456789012345e-5, -9.87654321098765e-5);
    for (const TCase& c : {TCase{"tile", TileLocation(123, 45), {"Zeile:", "Spalte:"}, {"45", "123"}, false},
                           TCase{"latitude/longitude", berlin, {}, {"52,5170365 N", "13,3888599 O"}, false},
                           TCase{"fifteen digits", precise, {}, {"52,5170365123456 N", "13,3888599123456 O"}, false},
                           TCase{"coordinates", utm, {"Y:", "X:"}, {"5820456,12345678", "32391234,5678901"}, false},
                           TCase{"coordinates too long for the space",
                                 tiny,
                                 {"Y:", "X:"},
                                 {"-9,87654321098765E-5", "-1,23456789012345E-5"},
                                 true}}) {
        SCOPED_TRACE(c.what);
        UseEdition("2010R");
        const std::string target = File("coordinates.pdf");
        // The values below are listed second row first, matching the printed order from the top.
        Export(c.kld, target);
        const auto runs = test::PdfTextRuns(target);
        const auto words = test::PdfWords(target);
        const auto page = test::PdfRenderFirstPage(target, FData->Temp().Path().string(), 200, kTitleBandPx);
        for (std::size_t row = 0; row < c.values.size(); ++row) {
            ExpectWhole(c.values[row], runs, words, page);
            const test::TPdfTextRun* value = RunOf(runs, c.values[row]);
            ASSERT_NE(value, nullptr);
            // Whatever the length of the value, the clip's right edge stays at the end of the
            // title band: 28.35 + 690 × 0.75 = 545.85 pt.
            EXPECT_NEAR(value->ClipX + value->ClipW, kTitleRightPt, 1e-3) << "the right edge stays";
            // Values that fit stay at size 7. Only the tiny coordinates, in exponent form, need a
            // smaller font.
            EXPECT_EQ(value->FontSize < 7, c.smallerFont) << value->FontSize;
            if (c.labels.empty())
                continue;
            // The label stands before its value, in the same font.
            const test::TPdfTextRun* label = RunOf(runs, c.labels[row] + " ");
            ASSERT_NE(label, nullptr);
            // The label's clip ends at or before the point where the value's clip begins, so the
            // two never overlap.
            EXPECT_LE(label->ClipX + label->ClipW, value->ClipX + 1e-3);
            EXPECT_GE(label->ClipX, kMarginPt + 575 * kPt - 1e-3) << "right of \"Koordinaten:\"";
            EXPECT_EQ(label->FontSize, value->FontSize);
        }
    }
}

TEST_F(ExportPDF, ValuesThatFitKeepTheirViews)
{
    UseEdition("2010R");
    const std::string target = File("fits.pdf");
    Export(TileLocation(123, 45), target);
    const auto runs = test::PdfTextRuns(target);
    const test::TPdfTextRun* value = RunOf(runs, "45");
    const test::TPdfTextRun* label = RunOf(runs, "Zeile: ");
    ASSERT_NE(value, nullptr);
    ASSERT_NE(label, nullptr);
    // Worked layout: the value starts at 631 units and is 59 units wide, ending at 690 (the title
    // band's end). The label spans 591 to 631 units, ending exactly where the value begins.
    EXPECT_NEAR(value->ClipX, kMarginPt + 631 * kPt, 1e-3);
    EXPECT_NEAR(value->ClipW, 59 * kPt, 1e-3);
    EXPECT_NEAR(label->ClipX, kMarginPt + 591 * kPt, 1e-3);
    EXPECT_NEAR(label->ClipW, 40 * kPt, 1e-3);
    EXPECT_EQ(value->FontSize, 7);
}

TEST_F(ExportPDF, TheTileLineNamesTheTileOfEveryLocationKind)
{
    // Loading the 2010R tile geometry into FCoord lets longitude/latitude locations be mapped to a
    // raster tile.
    ResetVersions();
    ASSERT_TRUE(FCoord.LoadTileCoords(test::Data2010R("KOSTRA-DWD-2010R_geog_Bezug.xlsx"), FindSheetData("2010R")));
    TKLocationData latLon;
    latLon.SetLongLat(6.09, 50.46);
    TKLocationData outside;
    outside.SetLongLat(-40, 10);
    struct TCase {
        const char* edition;
        TKLocationData kld;
        std::string caption;
    };
    // The 2020 index has six digits with a leading zero (045123), while 2010R uses five (49011). A
    // point outside the raster gets a caption instead of a tile.
    for (const TCase& c : {TCase{"2020", TileLocation(123, 45), "Rasterfeld: Spalte 123, Zeile 45 (INDEX_RC 045123)"},
                           TCase{"2010R", TileLocation(11, 49), "Rasterfeld: Spalte 11, Zeile 49 (INDEX_RC 49011)"},
                           TCase{"2010R", latLon, "Rasterfeld: Spalte 2, Zeile 61 (INDEX_RC 61002)"},
                           TCase{"2010R", outside, "Rasterfeld: keines (der Ort liegt außerhalb des Rasters)"}}) {
        SCOPED_TRACE(c.caption);
        UseEdition(c.edition);
        const std::string target = File("tile.pdf");
        Export(c.kld, target);
        const auto runs = test::PdfTextRuns(target);
        const auto words = test::PdfWords(target);
        ExpectWhole(c.caption, runs, words,
                    test::PdfRenderFirstPage(target, FData->Temp().Path().string(), 200, kTitleBandPx));
        const test::TPdfTextRun* caption = RunOf(runs, c.caption);
        ASSERT_NE(caption, nullptr);
        EXPECT_NEAR(caption->ClipX + caption->ClipW, kTitleRightPt, 1e-3);
        // In free space: no other word of the page touches the line's words.
        const auto own = WordsInClip(words, *caption);
        // WordsInClip returns copies, so a page word with the same XMin and YMin as one of the
        // line's own words is that word itself and is skipped.
        for (const test::TPdfWord& w : words) {
            if (std::any_of(own.begin(), own.end(),
                            [&](const test::TPdfWord& o) { return &o != &w && o.XMin == w.XMin && o.YMin == w.YMin; }))
                continue;
            // Two boxes are disjoint if one lies fully left, right, above or below the other.
            // Touching edges are allowed.
            for (const test::TPdfWord& o : own)
                EXPECT_TRUE(w.XMax <= o.XMin || w.XMin >= o.XMax || w.YMax <= o.YMin || w.YMin >= o.YMax)
                    << w.Text << " overlaps " << o.Text;
        }
    }
}

// ---- the uncertainty table -------------------------------------------------------------------

// A generated 2020 edition whose dataset files carry uncertainty columns.
class ExportPDFUncertainty : public ExportPDF {
protected:
    void SetUp() override
    {
        // The base SetUp resets the parameter table first. FGen is a member and already exists, so
        // the edition can be generated into its folder.
        ExportPDF::SetUp();
        ResetVersions();
        FEdition = GenerateEdition({FGen.Path().string(), 12, 7});
    }

    TKConfigData GeneratedConfig(const TKLocationData& kld) const
    {
        TKConfigData config;
        // Each generated archive name is listed for all 22 durations, and the section is bound to
        // the generated nimbora.ini.
        config.sProgramVersion = "1.0.0.1";
        config.ChangeSection(FindVersion("2020").sUrl, FGen.File("nimbora.ini"));
        for (const std::int32_t d : kDurations)
            config.AddNewFile({GenDatasetArchiveName(d), 45000.0});
        config.AddLocation(kld);
        return config;
    }

    // Exports the tile into `target`, with or without the uncertainty table.
    void ExportTile(std::int32_t iTile, const std::string& target, bool bUncertainty)
    {
        // The tile number encodes row × 1000 + column: 45123 gives column 123 and row 45.
        const TKConfigData config = GeneratedConfig(TileLocation(iTile % 1000, iTile / 1000));
        TKOSTRA_ExportPDF exporter(config, FCoord);
        // This must be set before WriteTo. The return value of WriteTo is not needed by these
        // tests.
        exporter.SetWithUncertainty(bUncertainty);
        ASSERT_TRUE(exporter.ReadDepths(FGen.Path().string()));
        exporter.WriteTo(target, true);
    }

    test::TTempDir FGen;
    TKostraGenEdition FEdition;
};

TEST_F(ExportPDFUncertainty, RangesStandOnASecondPageAndLeaveTheFirstAsItIs)
{
    // A tile from the middle of the valid list, so the test does not depend on the first or last
    // tile.
    const std::int32_t tile = FEdition.aValidTiles[FEdition.aValidTiles.size() / 2];
    const std::string plain = FGen.File("plain.pdf");
    const std::string ranges = FGen.File("ranges.pdf");
    ExportTile(tile, plain, false);
    ExportTile(tile, ranges, true);

    const auto plainWords = test::PdfWords(plain);
    const auto rangeWords = test::PdfWords(ranges);
    EXPECT_EQ(plainWords.back().Page, 1) << "the default report is one page";
    ASSERT_EQ(rangeWords.back().Page, 2);
    // Page 1 word by word, leaving out the title bar with its time of day.
    const auto firstPage = [](const std::vector<test::TPdfWord>& words) {
        std::vector<std::string> out;
        for (const test::TPdfWord& w : words)
            if (w.Page == 1 && w.YMin > kMarginPt + 24 * kPt)
                out.push_back(w.Text + "@" + FormatFixed(w.XMin, 2, UserFormat()) + "," +
                              FormatFixed(w.YMin, 2, UserFormat()));
        return out;
    };
    EXPECT_EQ(firstPage(plainWords), firstPage(rangeWords));

    // Page 2: under the column of each return period, row by row, the lower bound above the upper
    // one: hN (1 - UC/100) and hN (1 + UC/100), one decimal.
    std::vector<TReadWarning> warnings;
    // The tile is passed explicitly, so the location in the config does not matter. Values are
    // ordered by duration first, nine return periods each.
    const std::vector<TKOSTRA_Values> values =
        ReadTileValues(GeneratedConfig(TileLocation(0, 0)), tile, FGen.Path().string(), nullptr, warnings);
    ASSERT_EQ(values.size(), 22u * 9);
    for (std::size_t i = 0; i < 22; ++i) {
        // Page 2 rows are 28 units tall and start 100 units below the margin. Each cell stacks two
        // numbers in the same columns as page 1.
        const double rowTop = kMarginPt + (100 + 28 * static_cast<double>(i)) * kPt;
        for (std::size_t k = 0; k < 9; ++k) {
            const TKOSTRA_Values& v = values[i * 9 + k];
            ASSERT_TRUE(v.dUncertainty);
            const double columnRight = kMarginPt + (105 + 65 * (k + 1)) * kPt;
            std::vector<std::string> cell;
            for (const test::TPdfWord& w : rangeWords)
                if (w.Page == 2 && w.YMin > rowTop && w.YMax < rowTop + 28 * kPt &&
                    std::abs(w.XMax - (columnRight - 2 * kPt)) < 0.6)
                    cell.push_back(w.Text);
            // For example, hN 20.0 with an uncertainty of 15 % gives "17,0" above "23,0".
            EXPECT_EQ(cell,
                      (std::vector<std::string>{FormatFixed(v.d_hN * (1 - *v.dUncertainty / 100), 1, UserFormat()),
                                                FormatFixed(v.d_hN * (1 + *v.dUncertainty / 100), 1, UserFormat())}))
                << kDurations[i] << " min, " << v.dAnnual << " a";
        }
    }
    // pdftotext separates pages with a form feed, so the text from the first '\f' onward is page
    // 2.
    const std::string page2 = test::PdfLayoutText(ranges).substr(test::PdfLayoutText(ranges).find('\f'));
    EXPECT_NE(page2.find("Rasterfeld: Spalte " + std::to_string(tile % 1000)), std::string::npos) << page2;
    EXPECT_NE(page2.find("Unsicherheitsbereich der Niederschlagshöhen"), std::string::npos) << page2;
    EXPECT_NE(page2.find("Quelle: Deutscher Wetterdienst"), std::string::npos) << "the footer on every page";
}

TEST_F(ExportPDFUncertainty, EveryFontOfBothPagesIsEmbedded)
{
    const std::string target = FGen.File("fonts.pdf");
    ExportTile(FEdition.aValidTiles.front(), target, true);
    const auto fonts = test::PdfFonts(target);
    ASSERT_FALSE(fonts.empty());
    for (const test::TPdfFont& font : fonts) {
        EXPECT_TRUE(font.Embedded) << font.Name;
        // A leading "+" marks a subset font in the PDF convention, so each font must be an
        // embedded DejaVuSans subset.
        EXPECT_TRUE(font.Name.ends_with("+DejaVuSans,Book")) << font.Name;
    }
}

TEST_F(ExportPDF, UncertaintyOfAnEditionWithoutThemIsRefusedBeforeAnythingIsWritten)
{
    UseEdition("2010R");
    const TKConfigData config = FData->Config(TileLocation(11, 49));
    // Adds the 18 real 2010R archives. These carry no uncertainty columns, so asking for ranges
    // must be refused.
    TKConfigData real = config;
    for (std::size_t i = 0; i < 18; ++i)
        real.AddNewFile({"StatRR_KOSTRA-DWD-2010R_D" + FormatIntDigits(kDurations[i], 4) + ".csv.zip", 45000.0});
    const std::string target = File("refused.pdf");
    TKOSTRA_ExportPDF exporter(real, FCoord);
    exporter.SetWithUncertainty(true);
    ASSERT_TRUE(exporter.ReadDepths(test::Data2010R()));
    // Throwing before the target is opened leaves no partial PDF behind, as the next line checks.
    EXPECT_THROW(exporter.WriteTo(target, false), Exception);
    EXPECT_FALSE(std::filesystem::exists(target));
}

class ExportPDFParameterCheck : public ExportPDF {
protected:
    // A parameter archive without the exported tile: every computed depth is -99.9, so every
    // printed depth differs.
    void WriteParameterFile() { FData->WriteParameters({"1;10;3;0,1;0,1;0,7"}); }
    // Decodes the CP1252 file and counts lines that start with "Katalog: ". Each compared depth
    // writes one such line, and each bool adds 0 or 1.
    static std::size_t DifferenceLines(const std::string& file)
    {
        std::size_t n = 0;
        for (const std::string& line : SplitLines(Cp1252ToUtf8(test::ReadFileBytes(file))))
            n += line.starts_with("Katalog: ");
        return n;
    }

    // FTmp must be declared before FTmpScope, since members are built in declaration order and the
    // scope takes FTmp's path.
    test::TTempDir FTmp;
    // Points the temp folder at FTmp, where the comparison file is expected under nimbora/.
    test::TScopedTempFolder FTmpScope{FTmp.Path().string()};
};

TEST_F(ExportPDFParameterCheck, EveryPrintedDepthIsComparedOnce)
{
    Write2020Dataset();
    WriteParameterFile();
    const std::string target = File("check.pdf");
    Export(TileLocation(123, 45), target);
    // 20 durations with nine depths each and the four of 90 min: 45 min has no file, the line of
    // 90 min is short.
    ASSERT_EQ(FResult.sComparisonFile, FTmp.File("nimbora/KOSTRA_hN_cmp.txt"));
    // 20 durations × 9 depths + 4 (from 90 min) = 184 compared depths.
    EXPECT_EQ(DifferenceLines(ComparisonFilePath()), 20u * 9 + 4);
    const std::string comparison = Cp1252ToUtf8(test::ReadFileBytes(ComparisonFilePath()));
    EXPECT_NE(comparison.find("Kachel: 45123"), std::string::npos);
    // The tile id appears here without its leading zero. The odd 13.7 is compared against the
    // -99.9 computed from the parameter file, which lacks this tile.
    EXPECT_NE(comparison.find("Katalog: 13,7 | Parameterberechnung: -99,9"), std::string::npos) << comparison;
}

TEST_F(ExportPDFParameterCheck, WithoutParameterFileNothingIsCompared)
{
    Write2020Dataset();
    const std::string target = File("nocheck.pdf");
    Export(TileLocation(123, 45), target);
    // With no parameter file there is no comparison: the result names no file and none is created.
    EXPECT_EQ(FResult.sComparisonFile, "");
    EXPECT_FALSE(std::filesystem::exists(ComparisonFilePath()));
}

TEST_F(ExportPDFParameterCheck, UnwritableTargetRaisesAndStillWritesTheComparison)
{
    Write2020Dataset();
    WriteParameterFile();
    const TKConfigData config = FData->Config(TileLocation(123, 45));
    TKOSTRA_ExportPDF exporter(config, FCoord);
    ASSERT_TRUE(exporter.ReadDepths(FData->Dir()));
    // The PDF cannot be written into a missing folder, yet the comparison below still holds all
    // 184 lines.
    EXPECT_THROW(exporter.WriteTo(File("missing/folder/report.pdf"), false), EFileError);
    EXPECT_EQ(DifferenceLines(ComparisonFilePath()), 20u * 9 + 4);
}

TEST_F(ExportPDF, TheSaveDialogIsOfferedPdf)
{
    // A default config is enough, because the file type offered does not depend on any data.
    const TKConfigData config;
    const TKOSTRA_ExportPDF exporter(config, FCoord);
    // The filter has the form "description|pattern" used by the save dialog.
    EXPECT_EQ(exporter.ExtensionFilter(), "PDF-Datei|*.pdf");
    EXPECT_EQ(exporter.Extension(), ".pdf");
}

} // namespace
} // namespace nimbora
