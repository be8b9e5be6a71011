// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <zip.h>

#include "InflatingZip.h"
#include "RainFixtures.h"
#include "TestSupport.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "geo/TileNumber.h"
#include "rain/DatasetReader.h"
#include "rain/TileCaption.h"

namespace nimbora::test {
namespace {

// Tile numbers combine a column and a row as column + 1000 * row, so this is column 11 of row 49,
// the tile whose lines start with "49011" in the 2010R files.
constexpr std::int32_t kTile49011 = 11 + 1000 * 49;
using TProgress = std::pair<std::int64_t, std::int64_t>;
using ::testing::HasSubstr;

// A data line of tile 7 whose nine depths are all `depth`.
std::string Line7(const std::string& depth)
{
    // The tile text is field 1 of the line, so the nine depths become fields 2 to 10, as the
    // reader's messages count them.
    std::string line = "7";
    for (int k = 0; k < 9; ++k)
        line += ";" + depth;
    return line;
}

// The whole entry, read with libzip itself so that the expectation does not share the reader's code.
std::string UnzipEntry(const std::string& archive, const std::string& entry)
{
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    // A failed open gives empty text; the caller then finds no line and its check for nine depths
    // fails.
    if (za == nullptr)
        return {};
    std::string text;
    // A missing entry also leaves the text empty.
    if (zip_file_t* zf = zip_fopen(za, entry.c_str(), 0)) {
        char buf[65536];
        // zip_fread returns 0 at the end and -1 on error, so the loop stops at either.
        for (zip_int64_t n; (n = zip_fread(zf, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        zip_fclose(zf);
    }
    zip_close(za);
    return text;
}

// The nine depths of the line "<tile>;..." of a 2010R file, as the C locale reads them.
std::vector<double> DepthsOfLine(const std::string& text, const std::string& tile)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A prefix test with rfind at position 0; appending ";" keeps tile "4901" from matching a
        // line of tile "49011".
        if (line.rfind(tile + ";", 0) != 0)
            continue;
        std::istringstream fields(line);
        std::vector<double> depths;
        std::string field;
        // Drops the tile field so that only depths are collected.
        std::getline(fields, field, ';');
        while (std::getline(fields, field, ';'))
            depths.push_back(PointNumber(field));
        return depths;
    }
    // No line for the tile gives an empty vector, which the caller's size assertion reports.
    return {};
}

// Compares the reader against an independent reading of the published 2010R archives: for each of
// the 18 durations it unzips the duration's entry with libzip, takes the nine depths of line
// "49011", and expects the reader to give the same values in the same order.
TEST(DataReaderReal, Tile49011GivesTheDepthsOfItsLineInEveryDurationFile)
{
    const TKConfigData config = MakeConfig("2010R", Files2010R());
    std::vector<TProgress> progress;
    std::vector<TReadWarning> warnings;
    const std::vector<TKOSTRA_Values> values = ReadTileValues(
        config, kTile49011, Data2010R(),
        [&](std::int64_t cur, std::int64_t total) { progress.emplace_back(cur, total); }, warnings);

    std::vector<TKOSTRA_Values> expected;
    // The expectation is built duration by duration, each with its nine return periods, the order
    // the reader must give.
    for (std::size_t i = 0; i < 18; ++i) {
        char name[64];
        // Durations are padded to four digits as the 2010R names are, for example 5 becomes D0005.
        std::snprintf(name, sizeof name, "StatRR_KOSTRA-DWD-2010R_D%04d.csv", kDurations[i]);
        const std::vector<double> depths =
            DepthsOfLine(UnzipEntry(Data2010R(std::string(name) + ".zip"), name), "49011");
        ASSERT_EQ(depths.size(), 9u) << name;
        for (std::size_t k = 0; k < 9; ++k)
            expected.push_back({kDurations[i], kReturnPeriods[k], depths[k], std::nullopt});
    }
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].dDuration, expected[i].dDuration) << i;
        EXPECT_EQ(values[i].dAnnual, expected[i].dAnnual) << i;
        EXPECT_EQ(values[i].d_hN, expected[i].d_hN) << i;
        EXPECT_FALSE(values[i].dUncertainty) << "2010R files carry no uncertainties";
    }
    // Index 6 * 9 + 8 is the seventh duration (60 min) and the ninth return period (100 a).
    EXPECT_EQ(values[6 * 9 + 8].d_hN, 51.0); // 60 min, 100 a, as the published file says
    EXPECT_TRUE(warnings.empty());
    // One report per duration, even without a callback reading anything, counting 1 to 18 against
    // a total of 18.
    ASSERT_EQ(progress.size(), 18u);
    for (std::size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress[i], TProgress(i + 1, 18));
}

TEST(DataReaderReal, TileOutsideTheDataAreaGivesNothingAndSaysSo)
{
    // Tile 0 lies outside Germany: every duration file marks it missing.
    const TKConfigData config = MakeConfig("2010R", Files2010R());
    std::vector<TReadWarning> warnings;
    EXPECT_TRUE(ReadTileValues(config, 0, Data2010R(), nullptr, warnings).empty());
    // One MarkedMissing warning per duration, in table order, each naming its archive in the data
    // folder.
    ASSERT_EQ(warnings.size(), 18u);
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_EQ(warnings[i].kind, TReadProblem::MarkedMissing);
        EXPECT_EQ(warnings[i].iDuration, kDurations[i]);
        EXPECT_THAT(warnings[i].sFile, HasSubstr(Data2010R()));
    }
    // Text() joins the archive path and the reason with ": ".
    EXPECT_EQ(warnings[0].Text(),
              Data2010R("StatRR_KOSTRA-DWD-2010R_D0005.csv.zip") + ": die Kachel 0 ist als fehlend markiert");
}

// ---- the tile of a location --------------------------------------------------------------------

TEST(LocationTile, TileLocationsCombineColumnAndRow)
{
    TKLocationData kld;
    kld.SetTiles(11, 49);
    const TKCoordData emptyGrid;
    // 11 + 1000 * 49 gives 49011, the kTile49011 number.
    EXPECT_EQ(GetLocationTile(kld, emptyGrid, ktLambert), kTile49011);
    kld.SetTiles(0, 0);
    // Column 0 of row 0 is a real tile, 0, distinct from the marker -1 for no tile.
    EXPECT_EQ(GetLocationTile(kld, emptyGrid, ktLambert), 0);
    kld.SetTiles(999, kMaxTileRow);
    // The largest column and row still fit in a 32-bit integer: 999 + 1000 * kMaxTileRow is
    // 2147482999.
    EXPECT_EQ(GetLocationTile(kld, emptyGrid, ktLambert), 2147482999);
    kld.SetLongLat(6.09, 50.46);
    // With ktNone and an empty grid, a location given by longitude and latitude lies in no tile,
    // so the result is -1.
    EXPECT_EQ(GetLocationTile(kld, emptyGrid, ktNone), -1);
}

// A stored column and row outside the numbering would name another tile (1020/5 is 20/6), the
// marker for no tile, or overflow: the export refuses them with a message that names them.
TEST(LocationTile, StoredTilesOutsideTheNumberingAreRefused)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // A column above 999 would alias another tile (1020 + 1000 * 5 is 6020, column 20 of row 6);
    // -1/0 would give the marker -1; negative rows, a row past kMaxTileRow and the int32 extremes
    // would leave the numbering or overflow.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {1020, 5}, {1000, 0}, {-1, 0}, {-1, -1}, {5, -1}, {0, kMaxTileRow + 1}, {kMax, kMax}, {kMin, kMin}, {kMax, 0}};
    const TKCoordData emptyGrid;
    for (const auto& [col, row] : cases) {
        SCOPED_TRACE(std::to_string(col) + "/" + std::to_string(row));
        TKLocationData kld;
        kld.SetTiles(col, row);
        try {
            // Stored tiles are checked even with ktNone.
            GetLocationTile(kld, emptyGrid, ktNone);
            // Reaching this line means GetLocationTile returned instead of throwing.
            FAIL() << "no error";
        } catch (const Exception& e) {
            EXPECT_THAT(e.what(), HasSubstr("Spalte " + std::to_string(col) + " und Zeile " + std::to_string(row)));
            // The message also states the accepted column range.
            EXPECT_THAT(e.what(), HasSubstr("von 0 bis 999"));
        }
    }
}

TEST(LocationTile, APointOutsideTheRasterIsNamedWithTheWorkbook)
{
    TKLocationData kld;
    kld.SetLongLat(30, 10.5);
    const TKCoordData emptyGrid;
    // With no coordinates loaded the warning is NoTile and names no file, only the point.
    const TReadWarning none = OutsideRasterWarning(kld, emptyGrid);
    EXPECT_EQ(none.kind, TReadProblem::NoTile);
    EXPECT_EQ(none.Text(),
              "Der Ort (Länge 30, Breite 10.5) liegt in keiner Kachel: es sind keine Kachelkoordinaten geladen.");

    ResetVersions();
    TKCoordData grid;
    // The 2010R coordinate workbook is loaded with the 2010R sheet layout; the point at longitude
    // 30, latitude 10.5 still lies in none of its tiles.
    ASSERT_TRUE(grid.LoadTileCoords(Data2010R("KOSTRA-DWD-2010R_geog_Bezug.xlsx"), FindSheetData("2010R")));
    ASSERT_EQ(GetLocationTile(kld, grid, ktNone), -1);
    // Once a workbook is loaded, the warning is prefixed with the workbook's path.
    EXPECT_EQ(OutsideRasterWarning(kld, grid).Text(), Data2010R("KOSTRA-DWD-2010R_geog_Bezug.xlsx") +
                                                          ": Der Ort (Länge 30, Breite 10.5) liegt in keiner Kachel "
                                                          "der Koordinatendatei.");
}

// ---- line parsing ------------------------------------------------------------------------------

struct TParseCase {
    // Names the case in test output and, through the name generator, in the test name.
    const char* what;
    // The whole file text; its first line is always a header, whatever it holds.
    std::string text;
    // The tile text looked for, spelled as the edition writes it (2020 pads to six digits).
    const char* tile;
    std::vector<double> depths; // in reading order; periods follow the table
    // The expected warning kind, or none when the file should read cleanly.
    std::optional<TReadProblem> problem = std::nullopt;
    // A substring of the warning's reason; the empty default matches any reason.
    const char* reason = "";
};

// Lets gtest print a failing case by its description instead of its raw bytes.
void PrintTo(const TParseCase& c, std::ostream* os)
{
    *os << c.what;
}

class DatasetLines : public ::testing::TestWithParam<TParseCase> {};

TEST_P(DatasetLines, GiveTheDepthsOfTheTileLinesOrSayWhyNot)
{
    const TParseCase& c = GetParam();
    std::vector<TKOSTRA_Values> values;
    // Duration 60 is passed through to every value and to the warning; values are appended, so a
    // short line can give depths and a warning together.
    const std::optional<TReadWarning> warning = ParseDatasetText(c.text, c.tile, 60, values);
    ASSERT_EQ(values.size(), c.depths.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].dDuration, 60);
        // The i-th depth of a line gets the i-th return period of the table.
        EXPECT_EQ(values[i].dAnnual, kReturnPeriods[i % 9]);
        EXPECT_DOUBLE_EQ(values[i].d_hN, c.depths[i]);
    }
    // A warning is expected exactly when the case names a problem.
    ASSERT_EQ(warning.has_value(), c.problem.has_value());
    if (warning) {
        EXPECT_EQ(warning->kind, *c.problem);
        EXPECT_EQ(warning->iDuration, 60);
        EXPECT_THAT(warning->sReason, HasSubstr(c.reason));
    }
}

// Nine depths equal to their positions, so a misplaced depth shows at once.
const std::vector<double> kOneToNine{1, 2, 3, 4, 5, 6, 7, 8, 9};

INSTANTIATE_TEST_SUITE_P(
    Cases, DatasetLines,
    ::testing::Values(
        TParseCase{"eleven fields give nine", "H\n7;1;2;3;4;5;6;7;8;9;10;11\n", "7", kOneToNine},
        TParseCase{"point and comma both decimal",
                   "H\r\n7;12.3;15,1;3;4;5;6;7;8;9\r\n",
                   "7",
                   {12.3, 15.1, 3, 4, 5, 6, 7, 8, 9}},
        TParseCase{"zero is a depth", "H\n" + Line7("0") + "\n", "7", std::vector<double>(9, 0)},
        TParseCase{"missing marker stops the file",
                   "H\n7;1;2;-99.9;4;5;6;7;8;9\n7;5;6;7;8;9;1;2;3;4\n",
                   "7",
                   {},
                   TReadProblem::MarkedMissing,
                   "Kachel 7 ist als fehlend markiert"},
        TParseCase{"a marked line after a good one is another line",
                   "H\n7;1;2;3;4;5;6;7;8;9\n7;1;2;-99.9;4;5;6;7;8;9\n",
                   "7",
                   {},
                   TReadProblem::DamagedLine,
                   "die Kachel 7 hat zwei verschiedene Zeilen"},
        TParseCase{"missing marker with a comma", "H\n" + Line7("-99,9") + "\n", "7", {}, TReadProblem::MarkedMissing},
        TParseCase{"prefix must end at the separator",
                   "H\n1234;1;2;3;4;5;6;7;8;9\n",
                   "123",
                   {},
                   TReadProblem::NoLine,
                   "keine Zeile für die Kachel 123"},
        TParseCase{"2020 tile text is zero-padded",
                   "H\n45123;1;2;3;4;5;6;7;8;9\n",
                   "045123",
                   {},
                   TReadProblem::NoLine,
                   "Kachel 045123"},
        TParseCase{"the header is no data line", "7;1;2;3;4;5;6;7;8;9\n8;3\n", "7", {}, TReadProblem::NoLine},
        TParseCase{"a lone line is only a header", "7;1;2;3;4;5;6;7;8;9", "7", {}, TReadProblem::NoLine},
        TParseCase{"a repeated line is harmless", "H\n7;1;2;3;4;5;6;7;8;9\n8;0\n7;1;2;3;4;5;6;7;8;9\n", "7",
                   kOneToNine},
        TParseCase{"two different lines damage the duration",
                   "H\n7;1;2;3;4;5;6;7;8;9\n8;0\n" + Line7("9.9") + "\n",
                   "7",
                   {},
                   TReadProblem::DamagedLine,
                   "die Kachel 7 hat zwei verschiedene Zeilen"},
        TParseCase{"a closing separator opens no field", "H\n7;1;2;3;4;5;6;7;8;9;\n", "7", kOneToNine},
        TParseCase{"blanks around a depth", "H\n7; 1.5 ;2;3;4;5;6;7;8;9\n", "7", {1.5, 2, 3, 4, 5, 6, 7, 8, 9}},
        TParseCase{"carriage returns alone end lines", "H\r7;1;2;3;4;5;6;7;8;9\r", "7", kOneToNine},
        TParseCase{"other fields may hold anything", "H\n7;1;2;3;4;5;6;7;8;9;x;-5\n", "7", kOneToNine},
        TParseCase{"a short line gives the first return periods",
                   "H\n7;1.5;2,5;3;4\n",
                   "7",
                   {1.5, 2.5, 3, 4},
                   TReadProblem::ShortLine,
                   "die Zeile der Kachel 7 hat 4 statt 9 Niederschlagshöhen; es fehlen die Wiederkehrzeiten ab 10 a"},
        TParseCase{"eight depths lack the hundred years",
                   "H\n7;1;2;3;4;5;6;7;8\n",
                   "7",
                   {1, 2, 3, 4, 5, 6, 7, 8},
                   TReadProblem::ShortLine,
                   "hat 8 statt 9 Niederschlagshöhen; es fehlen die Wiederkehrzeiten ab 100 a"},
        TParseCase{"a line of the tile alone", "H\n7;\n", "7", {}, TReadProblem::ShortLine, "hat 0 statt 9"},
        TParseCase{"a short line with a marker", "H\n7;1;-99.9\n", "7", {}, TReadProblem::MarkedMissing},
        TParseCase{"a short line with a text", "H\n7;1;abc\n", "7", {}, TReadProblem::DamagedLine, "Feld 3"}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character of the description becomes '_'.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Fields that cannot be depths make the line damaged: it adds nothing, the scan ends there, and
// the warning names the line's fault instead of passing a number such as -1E308 to the exports.
TEST(DatasetLinesDamaged, FieldsThatCannotBeDepthsAddNothingAndAreNamed)
{
    // A line of tile 7 with one field that is no depth, and the part of the reason that names that
    // field.
    struct TCase {
        std::string line;
        const char* reason;
    };
    // Refused are an empty field, two points, inf, nan, a lone minus, hex, an overflow, and
    // negative numbers; zero is accepted elsewhere. Fields count from 1 at the tile text. The last
    // case shows the escape byte printed as '?' and the quoted field cut to 20 characters and
    // "...".
    const TCase cases[] = {
        {"7;1;abc;3;4;5;6;7;8;9", "Feld 3 (\"abc\") keine Niederschlagshöhe"},
        {"7;1;;3;4;5;6;7;8;9", "Feld 3 (\"\")"},
        {"7;1.2.3;2;3;4;5;6;7;8;9", "Feld 2"},
        {"7;inf;2;3;4;5;6;7;8;9", "Feld 2"},
        {"7;1;-inf;3;4;5;6;7;8;9", "Feld 3"},
        {"7;1;2;nan;4;5;6;7;8;9", "Feld 4"},
        {"7;1;2;3;-;5;6;7;8;9", "Feld 5"},
        {"7;1;2;3;4;0x10;6;7;8;9", "Feld 6"},
        {"7;1;2;3;4;5;1e999;7;8;9", "Feld 7"},
        {"7;1;2;3;4;5;6;-1E308;8;9", "Feld 8"},
        {"7;1;2;3;4;5;6;7;-0.5;9", "Feld 9"},
        {"7;1;2;3;4;5;6;7;8;-12", "Feld 10"},
        {"7;1;2;3;4;5;6;7;8;x\x1B[2J" + std::string(40, 'y'), "(\"x?[2Jyyyyyyyyyyyyyyy...\")"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<TKOSTRA_Values> values;
        // A good line of tile 7 follows each damaged one; values stays empty, so the scan ends at
        // the damaged line instead of taking the later one.
        const std::optional<TReadWarning> warning =
            ParseDatasetText("H\n" + c.line + "\n" + Line7("1") + "\n", "7", 60, values);
        EXPECT_TRUE(values.empty());
        ASSERT_TRUE(warning);
        EXPECT_EQ(warning->kind, TReadProblem::DamagedLine);
        // The reason names the line by its tile and then the field.
        EXPECT_THAT(warning->sReason, HasSubstr("Zeile der Kachel 7"));
        EXPECT_THAT(warning->sReason, HasSubstr(c.reason));
    }
}

// ---- uncertainties -----------------------------------------------------------------------------

std::string DepthHeader()
{
    // Builds "INDEX_RC;HN_001A;HN_002A;..." with each return period padded to three digits, for
    // example 100 gives HN_100A.
    std::string header = "INDEX_RC";
    for (const double t : kReturnPeriods)
        header += ";HN_" + FormatIntDigits(static_cast<int>(t), 3) + "A";
    return header;
}

TEST(DatasetUncertainties, AreTakenByTheHeadersColumnNames)
{
    struct TCase {
        const char* what;
        std::string headerTail, lineTail;
        // Return periods absent from this map must have no uncertainty.
        std::map<std::size_t, double> expected; // return-period index -> percent; others have none
        const char* warning = nullptr;          // the warning's reason, when there is one
    };
    std::string allColumns, allValues;
    std::map<std::size_t, double> all;
    // Builds a UC_ column for each return period, holding percentages 11 to 19 in table order.
    for (std::size_t k = 0; k < 9; ++k) {
        allColumns += ";UC_" + FormatIntDigits(static_cast<int>(kReturnPeriods[k]), 3) + "A";
        allValues += ";" + std::to_string(11 + k);
        all[k] = 11.0 + k;
    }
    const TCase cases[] = {
        {"every return period", allColumns, allValues, all},
        {"in another order among other columns", ";RN_001A;UC_100A;UC_001A", ";0.5;19;11", {{0, 11}, {8, 19}}},
        {"none in the header", "", ";5;6", {}},
        {"blanks around a name, a decimal comma", "; UC_001A ", ";12,5", {{0, 12.5}}},
        {"names are not guessed", ";uc_001a;UC_1A;UC_001", ";1;2;3", {}},
        {"the ends of the range", ";UC_001A;UC_002A", ";0;100", {{0, 0}, {1, 100}}},
        // A percentage that is none leaves its range missing and is told.
        {"a field that is no number",
         ";UC_001A;UC_002A",
         ";n/a;",
         {},
         "in der Zeile der Kachel 7 ist die Unsicherheit UC_001A (\"n/a\") keine Prozentzahl von 0 bis 100"},
        {"a column the line does not reach", ";UC_001A;UC_002A", ";12", {{0, 12}}, "UC_002A (\"\")"},
        {"a huge number", ";UC_001A;UC_002A", ";1e308;12", {{1, 12}}, "UC_001A (\"1e308\")"},
        {"below 0", ";UC_001A;UC_002A", ";12;-50", {{0, 12}}, "UC_002A (\"-50\")"},
        {"above 100", ";UC_001A", ";150", {}, "UC_001A (\"150\")"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TKOSTRA_Values> values;
        const std::optional<TReadWarning> warning = ParseDatasetText(
            DepthHeader() + c.headerTail + "\r\n7;1;2;3;4;5;6;7;8;9" + c.lineTail + "\r\n", "7", 60, values);
        // At most one warning per duration, of kind DamagedUncertainty; in the "n/a" case both
        // columns fail and the reason names UC_001A.
        ASSERT_EQ(warning.has_value(), c.warning != nullptr);
        if (warning) {
            EXPECT_EQ(warning->kind, TReadProblem::DamagedUncertainty);
            EXPECT_THAT(warning->sReason, HasSubstr(c.warning));
        }
        // A percentage that fails leaves the depths in place; only its own uncertainty stays
        // missing.
        ASSERT_EQ(values.size(), 9u) << "the depths stay";
        for (std::size_t k = 0; k < 9; ++k) {
            EXPECT_EQ(values[k].d_hN, k + 1.0) << "depths stay positional";
            const auto expected = c.expected.find(k);
            if (expected == c.expected.end())
                EXPECT_FALSE(values[k].dUncertainty) << k;
            else
                EXPECT_EQ(values[k].dUncertainty, expected->second) << k;
        }
    }
}

TEST(TileCaption, NamesColumnRowAndTheIndexAsTheEditionWritesIt)
{
    ResetVersions();
    // 2010R writes the index unpadded; 2020 pads it to six digits, so 45123 becomes 045123 and 7
    // (column 7, row 0) becomes 000007.
    EXPECT_EQ(TileCaption(kTile49011, FindVersion("2010R")), "Rasterfeld: Spalte 11, Zeile 49 (INDEX_RC 49011)");
    EXPECT_EQ(TileCaption(45123, FindVersion("2020")), "Rasterfeld: Spalte 123, Zeile 45 (INDEX_RC 045123)");
    EXPECT_EQ(TileCaption(7, FindVersion("2020")), "Rasterfeld: Spalte 7, Zeile 0 (INDEX_RC 000007)");
    // -1, the marker for no tile, gets a caption that names no column or row.
    EXPECT_EQ(TileCaption(-1, FindVersion("2020")), "Rasterfeld: keines (der Ort liegt außerhalb des Rasters)");
}

// ---- reading the archives ----------------------------------------------------------------------

class DataReaderArchives : public ::testing::Test {
protected:
    // A temporary folder per test, for the archives each test writes.
    TTempDir dir;
    std::string Dir() const { return dir.Path().string(); }
    // Joins with one slash; the durations test compares reported file paths with this.
    std::string Path(const std::string& name) const { return Dir() + "/" + name; }
};

TEST_F(DataReaderArchives, EditionsWithEighteenDurationsNeverOpenTheLongerOnes)
{
    // The files of 5760 min and more would be damaged lines if they were read (2020 pads the tile text).
    std::vector<std::string> files;
    // kDurations is the full table, so every duration gets an archive, including those from 5760
    // min on.
    for (const std::int32_t d : kDurations) {
        char name[64];
        std::snprintf(name, sizeof name, "StatRR_KOSTRA-DWD-2010R_D%04d.csv.zip", d);
        WriteDatasetArchive(Dir(), name,
                            d >= 5760 ? "H\n7;kaputt\n000007;kaputt\n" : "H\n" + Line7(std::to_string(d)) + "\n");
        files.push_back(name);
    }
    const TKConfigData config = MakeConfig("2010R", files);
    // The 5760 min archive is registered, so only the edition's limit keeps it from being opened.
    ASSERT_EQ(config.dcFiles.count(5760), 1u);
    std::vector<TReadWarning> warnings;
    const std::vector<TKOSTRA_Values> values = ReadTileValues(config, 7, Dir(), nullptr, warnings);
    ASSERT_EQ(values.size(), 18u * 9u);
    // The last value belongs to 4320 min, the eighteenth duration, with depth 4320.
    EXPECT_EQ(values.back().dDuration, 4320);
    EXPECT_EQ(values.back().d_hN, 4320);
    EXPECT_TRUE(warnings.empty());

    TKConfigData all = config;
    all.sUrl = FindVersion("2020").sUrl;
    // The warnings vector is still empty here, so all 22 warnings come from this read.
    EXPECT_TRUE(ReadTileValues(all, 7, Dir(), nullptr, warnings).empty());
    // Under the 2020 edition all 22 durations are read and the tile text becomes "000007": the
    // first 18 files have only "7;..." and give NoLine; the four long ones hit "000007;kaputt" and
    // give DamagedLine.
    ASSERT_EQ(warnings.size(), 22u);
    // Index 17 is 4320 min, the last file without a line for "000007".
    EXPECT_EQ(warnings[17].kind, TReadProblem::NoLine);
    for (std::size_t i = 18; i < 22; ++i)
        EXPECT_EQ(warnings[i].kind, TReadProblem::DamagedLine) << warnings[i].Text();
}

TEST_F(DataReaderArchives, The2020EditionLooksForTheZeroPaddedTileText)
{
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip",
                        "INDEX_RC;HN_001A\n45123;1;2;3;4;5;6;7;8;9\n045124;1;2;3;4;5;6;7;8;9\n");
    const TKConfigData config = MakeConfig("2020", {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip"});
    std::vector<TReadWarning> warnings;
    // The unpadded line "45123" does not match the text "045123" that 2020 looks for.
    EXPECT_TRUE(ReadTileValues(config, 45123, Dir(), nullptr, warnings).empty());
    const std::vector<TKOSTRA_Values> values = ReadTileValues(config, 45124, Dir(), nullptr, warnings);
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(values[0].dDuration, 60);
}

// Every way a duration can fail to give its depths: the others are read, and each failure is
// named with its file (or duration) and reason, in table order.
TEST_F(DataReaderArchives, DurationsWithoutDepthsAreSkippedAndEachIsNamed)
{
    // The 2010R archive name of a duration, padded to four digits.
    const auto name = [](std::int32_t d) {
        char text[64];
        std::snprintf(text, sizeof text, "StatRR_KOSTRA-DWD-2010R_D%04d.csv.zip", d);
        return std::string(text);
    };
    // The entry name the reader looks for: the archive name without ".zip".
    const auto entry = [&](std::int32_t d) { return name(d).substr(0, name(d).size() - 4); };
    WriteDatasetArchive(Dir(), name(5), "H\n" + Line7("5") + "\n");
    // A file with this name that is no ZIP archive.
    WriteFileBytes(Path(name(10)), "no archive");
    // The entry must be named as the archive without ".zip"; a differently named one is not read.
    WriteZipArchive(Path(name(15)), {{"other.csv", "H\n" + Line7("15") + "\n"}});
    // 20 is registered but not in the folder; 45 is not registered at all.
    WriteDatasetArchive(Dir(), name(30), "H\n8;1;2;3;4;5;6;7;8;9\n");
    // The 60 min file holds just a header.
    WriteDatasetArchive(Dir(), name(60), "H\n");
    // The right entry follows an unrelated one and is still found by its name.
    WriteZipArchive(Path(name(90)), {{"x.csv", "H\n7;1\n"}, {entry(90), "H\n" + Line7("90") + "\n"}});
    // Damaged deflate data: the inflater fails or the checksum does not match.
    std::string lines = "H\n";
    // 3000 varied lines make the compressed entry long enough that bytes 50 to 80 of its data lie
    // inside the deflate stream.
    for (int i = 0; i < 3000; ++i)
        lines += std::to_string(i * 7919 % 100003) + ";12.5;-3\n";
    WriteDatasetArchive(Dir(), name(120), lines + Line7("120") + "\n");
    std::string bytes = ReadFileBytes(Path(name(120)));
    // The entry's data starts after the 30 fixed bytes of the ZIP local file header and the entry
    // name.
    const std::size_t data = 30 + entry(120).size();
    for (std::size_t i = data + 50; i < data + 80; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    WriteFileBytes(Path(name(120)), bytes);
    // A few hundred KB that inflate beyond the limit behind a header that claims 100 bytes, and a
    // header that owns up to 1 GiB: both end at the limit with the same reason.
    WriteInflatingZip(Path(name(180)), entry(180), kMaxDatasetTextSize + 4096, 100);
    // The size limit holds whether the header understates or overstates what the entry inflates
    // to.
    WriteInflatingZip(Path(name(240)), entry(240), 1, 1u << 30);
    WriteDatasetArchive(Dir(), name(360), "H\n" + Line7("-99.9") + "\n");
    WriteDatasetArchive(Dir(), name(540), "H\n7;1;2;3;4\n");

    std::vector<std::string> files;
    // 45 min and 720 min onward are not registered; 20 min is registered without a file.
    for (const std::int32_t d : {5, 10, 15, 20, 30, 60, 90, 120, 180, 240, 360, 540})
        files.push_back(name(d));
    const TKConfigData config = MakeConfig("2010R", files);
    std::vector<TProgress> progress;
    std::vector<TReadWarning> warnings;
    // The folder is given with a trailing slash, yet the reported paths below carry one slash.
    const std::vector<TKOSTRA_Values> values = ReadTileValues(
        config, 7, Dir() + "/", [&](std::int64_t cur, std::int64_t total) { progress.emplace_back(cur, total); },
        warnings);
    // Nine depths each of 5 and 90 min, the four of the short line of 540 min.
    ASSERT_EQ(values.size(), 22u);
    EXPECT_EQ(values[0].dDuration, 5);
    EXPECT_EQ(values[9].dDuration, 90);
    EXPECT_EQ(values[9].d_hN, 90);
    EXPECT_EQ(values[18].dDuration, 540);
    // The fourth return period, 5 a, has depth 4 on the short line.
    EXPECT_EQ(values[21].dAnnual, 5);
    EXPECT_EQ(values[21].d_hN, 4);
    // Progress still counts all 18 durations, whether they gave depths or failed.
    ASSERT_EQ(progress.size(), 18u);
    EXPECT_EQ(progress.back(), TProgress(18, 18));

    struct TExpected {
        std::int32_t iDuration;
        TReadProblem kind;
        bool withFile;
        const char* reason;
    };
    // One entry per failing duration in table order; withFile false means the warning carries no
    // file, as for durations without a registered archive.
    const TExpected expected[] = {
        {10, TReadProblem::Unreadable, true, "keine gültige ZIP-Datei"},
        {15, TReadProblem::Unreadable, true, "kein Eintrag \"StatRR_KOSTRA-DWD-2010R_D0015.csv\" im Archiv"},
        {20, TReadProblem::NoFile, true, "die Datei fehlt im Datenordner"},
        {30, TReadProblem::NoLine, true, "keine Zeile für die Kachel 7"},
        {45, TReadProblem::NoFile, false, "keine Datei registriert"},
        {60, TReadProblem::NoLine, true, "keine Zeile für die Kachel 7"},
        {120, TReadProblem::Unreadable, true, "Eintrag \"StatRR_KOSTRA-DWD-2010R_D0120.csv\": beschädigt"},
        {180, TReadProblem::Unreadable, true, "entpackt größer als 64 MB"},
        {240, TReadProblem::Unreadable, true, "entpackt größer als 64 MB"},
        {360, TReadProblem::MarkedMissing, true, "die Kachel 7 ist als fehlend markiert"},
        {540, TReadProblem::ShortLine, true,
         "die Zeile der Kachel 7 hat 4 statt 9 Niederschlagshöhen; es fehlen die Wiederkehrzeiten ab 10 a"},
        {720, TReadProblem::NoFile, false, "keine Datei registriert"},
    };
    // At least these warnings come first; the exact count is checked after the loop.
    ASSERT_GE(warnings.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TExpected& e = expected[i];
        const TReadWarning& w = warnings[i];
        SCOPED_TRACE(w.Text());
        EXPECT_EQ(w.iDuration, e.iDuration);
        EXPECT_EQ(w.kind, e.kind);
        EXPECT_EQ(w.sFile, e.withFile ? Path(name(e.iDuration)) : std::string());
        EXPECT_THAT(w.sReason, HasSubstr(e.reason));
    }
    // 1080 to 4320 min are not registered either.
    EXPECT_EQ(warnings.size(), std::size(expected) + 4);
    EXPECT_EQ(warnings[1].Text(), Path(name(15)) + ": kein Eintrag \"" + entry(15) + "\" im Archiv");
    // Without a file, Text() names the duration instead of a path.
    EXPECT_EQ(warnings[4].Text(), "Dauerstufe 45 min: keine Datei registriert");
}

// A batch reads every archive once for all its tiles and gives each tile what reading it alone
// gives: its depths and, in the same order, what it had to go without.
TEST_F(DataReaderArchives, ABatchGivesEachTileWhatReadingItAloneGives)
{
    // FormatIntDigits(d, 4) pads as %04d does in the other tests.
    const auto name = [](std::int32_t d) { return "StatRR_KOSTRA-DWD-2010R_D" + FormatIntDigits(d, 4) + ".csv.zip"; };
    // Uncertainties are taken by the header's names for every tile.
    const std::string lines = DepthHeader() + ";UC_001A\n" + "77;9;9;9;9;9;9;9;9;9;7\n" + Line7("5") +
                              ";12\n" // tile 7 also starts the line of tile 77
                              "8;-99.9;1;1;1;1;1;1;1;1\n"
                              "9;1;2;x;4;5;6;7;8;9\n"
                              "9;1;2;3;4;5;6;7;8;9\n" // after a damaged line nothing more of the tile
                              "11;1;2;3;4;5;6;7;8;9;5\n"
                              "11;2;3;4;5;6;7;8;9;10;5\n";
    WriteDatasetArchive(Dir(), name(5), lines);
    WriteFileBytes(Path(name(10)), "no archive");
    // 15 is registered but not in the folder; 20 lists the tiles in another order, with CR LF.
    WriteDatasetArchive(Dir(), name(20), "H\r\n11;3;3;3;3;3;3;3;3;3\r\n" + Line7("20") + "\r\n");
    const TKConfigData config = MakeConfig("2010R", {name(5), name(10), name(15), name(20)});

    // Includes tile 10, which no file has, the no-tile marker -1 and a repeated 7; the map holds
    // one entry per distinct tile, seven in all.
    const std::vector<std::int32_t> tiles{11, 7, 8, 9, 10, 77, -1, 7};
    std::int64_t calls = 0;
    const TTileDepthsMap batch =
        ReadTilesValues(config, tiles, Dir(), [&](std::int64_t, std::int64_t total) { calls += total == 18; });
    EXPECT_EQ(calls, 18) << "one report per duration, not per tile";
    ASSERT_EQ(batch.size(), 7u);
    // The no-tile marker gets an entry with neither depths nor warnings.
    EXPECT_TRUE(batch.at(-1).values.empty());
    EXPECT_TRUE(batch.at(-1).warnings.empty());
    // Each tile, the repeated 7 twice, is read alone with ReadTileValues and compared field by
    // field with its batch entry, warnings included.
    for (const std::int32_t tile : tiles) {
        SCOPED_TRACE(tile);
        std::vector<TReadWarning> warnings;
        const std::vector<TKOSTRA_Values> alone = ReadTileValues(config, tile, Dir(), nullptr, warnings);
        const TTileDepths& got = batch.at(tile);
        ASSERT_EQ(got.values.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(got.values[i].dDuration, alone[i].dDuration) << i;
            EXPECT_EQ(got.values[i].dAnnual, alone[i].dAnnual) << i;
            EXPECT_EQ(got.values[i].d_hN, alone[i].d_hN) << i;
            EXPECT_EQ(got.values[i].dUncertainty, alone[i].dUncertainty) << i;
        }
        ASSERT_EQ(got.warnings.size(), warnings.size());
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(got.warnings[i].kind, warnings[i].kind) << i;
            EXPECT_EQ(got.warnings[i].Text(), warnings[i].Text()) << i;
        }
    }
    // What the lines above give, tile by tile.
    EXPECT_EQ(batch.at(7).values.size(), 18u);
    EXPECT_EQ(batch.at(7).values[0].dUncertainty, 12.0);
    // Tile 77 has depths only at 5 min; its line starts with "7", but the separator keeps it apart
    // from tile 7.
    EXPECT_EQ(batch.at(77).values.size(), 9u);
    EXPECT_EQ(batch.at(11).values.size(), 9u) << "two different lines leave 5 min without depths";
    EXPECT_EQ(batch.at(11).warnings[0].sReason, "die Kachel 11 hat zwei verschiedene Zeilen");
    // Tile 8 is marked missing at 5 min and has no line at 20 min.
    EXPECT_TRUE(batch.at(8).values.empty());
    EXPECT_TRUE(batch.at(9).values.empty());
    // The later good line of tile 9 is not taken after the damaged one.
    EXPECT_EQ(batch.at(9).warnings[0].kind, TReadProblem::DamagedLine);
    EXPECT_EQ(batch.at(10).warnings[0].kind, TReadProblem::NoLine);
    // Tile 10: NoLine at 5 and 20 min, an unreadable 10 min archive, a missing 15 min file and 14
    // unregistered durations make 18.
    EXPECT_EQ(batch.at(10).warnings.size(), 18u);
}

TEST_F(DataReaderArchives, ABatchOfLocationsReadsTheTilesTheyLieIn)
{
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", "H\n" + Line7("5") + "\n");
    const TKConfigData config = MakeConfig("2010R", {"StatRR_KOSTRA-DWD-2010R_D0005.csv.zip"});
    std::vector<TKLocationData> locations(4);
    locations[0].SetTiles(7, 0);
    locations[1].SetTiles(1007, 0);       // refused by its own export, not by the batch
    locations[2].SetLongLat(6.09, 50.46); // no workbook loaded: no tile
    locations[3].SetTiles(8, 0);
    // Reads the config's archives for the tiles of the locations, using an empty coordinate grid.
    const TTileDepthsMap depths = ReadLocationsDepths(config, TKCoordData(), locations, Dir(), nullptr);
    // The map holds tiles 7 and 8 and the marker -1 for the location without a tile.
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_EQ(depths.at(7).values.size(), 9u);
    EXPECT_TRUE(depths.at(-1).values.empty());
    // Tile 8 has no line in the one archive, so its first warning is NoLine.
    EXPECT_EQ(depths.at(8).warnings.front().kind, TReadProblem::NoLine);
}

TEST_F(DataReaderArchives, NoTileReadsNothingButStillReportsProgress)
{
    // The archive holds a line whose tile text is "-1", yet the no-tile marker reads nothing from
    // it.
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2020_D00005_tab.csv.zip", "H\n-1;1;2;3;4;5;6;7;8;9\n");
    const TKConfigData config = MakeConfig("2020", {"StatRR_KOSTRA-DWD-2020_D00005_tab.csv.zip"});
    std::int64_t calls = 0;
    std::vector<TReadWarning> warnings;
    EXPECT_TRUE(ReadTileValues(
                    config, -1, Dir(), [&](std::int64_t, std::int64_t) { ++calls; }, warnings)
                    .empty());
    // The 2020 edition reports all 22 durations even when there is no tile.
    EXPECT_EQ(calls, 22);
    // The caller, which knows the location, tells why there is no tile.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(DataReaderArchives, AnEditionAskingForMoreThanTheTableHoldsReadsAllTwentyTwo)
{
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2020_D10080_tab.csv.zip", "H\n000007;1;2;3;4;5;6;7;8;9\n");
    TKConfigData config = MakeConfig("2020", {"StatRR_KOSTRA-DWD-2020_D10080_tab.csv.zip"});
    // An edition registered under this name, with its own address.
    TKOSTRA_LinkData greedy = NewVersion("greedy", "https://example.invalid/greedy/");
    // Asks for more durations than the table's 22; the read is capped at the table's length.
    greedy.iFilterDurMax = 30;
    StoreVersion(greedy);
    config.sUrl = greedy.sUrl;
    std::vector<TProgress> progress;
    std::vector<TReadWarning> warnings;
    const std::vector<TKOSTRA_Values> values = ReadTileValues(
        config, 7, Dir(), [&](std::int64_t cur, std::int64_t total) { progress.emplace_back(cur, total); }, warnings);
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(values[0].dDuration, 10080);
    ASSERT_EQ(progress.size(), 22u);
    EXPECT_EQ(progress.back(), TProgress(22, 22));
    // The 21 durations other than 10080 min have no registered file.
    EXPECT_EQ(warnings.size(), 21u);
}

TEST_F(DataReaderArchives, ARegisteredNameCannotReachOutsideTheDataFolder)
{
    // The archive sits in the parent of the data folder, where the registered name points.
    std::filesystem::create_directory(dir.Path() / "data");
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", "H\n" + Line7("5") + "\n");
    TKConfigData config = MakeConfig("2010R", {});
    // A registered name that climbs out of the data folder with "..".
    config.dcFiles[5] = TKFile{"../StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", 0};
    std::vector<TReadWarning> warnings;
    EXPECT_TRUE(ReadTileValues(config, 7, Dir() + "/data", nullptr, warnings).empty());
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings[0].kind, TReadProblem::NoFile);
    // The warning names the registered name as given, not a resolved path.
    EXPECT_EQ(warnings[0].sFile, "../StatRR_KOSTRA-DWD-2010R_D0005.csv.zip");
}

TEST_F(DataReaderArchives, Utf16TextWithByteOrderMarkIsRead)
{
    const std::string text = "H\r\n7;1.5;2;3;4;5;6;7;8;9\r\n";
    // FF FE is the UTF-16 little-endian byte order mark; each ASCII byte of the text is followed
    // by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (const char ch : text) {
        utf16 += ch;
        utf16 += '\0';
    }
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", utf16);
    const TKConfigData config = MakeConfig("2010R", {"StatRR_KOSTRA-DWD-2010R_D0005.csv.zip"});
    std::vector<TReadWarning> warnings;
    const std::vector<TKOSTRA_Values> values = ReadTileValues(config, 7, Dir(), nullptr, warnings);
    ASSERT_EQ(values.size(), 9u);
    // The decimal point survives the decoding, so 1.5 is read as the first depth.
    EXPECT_EQ(values[0].d_hN, 1.5);
}

} // namespace
} // namespace nimbora::test
