// SPDX-License-Identifier: GPL-3.0-or-later
// return-period, design-storm and the uncertainty table of export, run as the user runs them.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CliDataFolder.h"
#include "TestSupport.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/ZipArchive.h"
#include "tools/KostraGen.h"
#include "tools/ZipWriter.h"

using namespace nimbora;
using namespace nimbora::test;
namespace fs = std::filesystem;

namespace {

// The real 2010R edition with tile 11/49 stored as the current location. Its 60-minute line:
// 49011;15.7;21.0;24.1;28.0;33.3;38.7;41.8;45.7;51.0
class CliRain2010R : public ::testing::Test {
protected:
    // Every test starts on the imported real 2010R files.
    void SetUp() override { FFolder.Import(); }

    // Münsterbusch, given by coordinates with decimal commas, lies in tile 2/61, which the 2010R
    // files mark as missing.
    TCliDataFolder FFolder{{LocationSection(0, 0, 11, 49, "0", "0", "Kachel 11/49"),
                            LocationSection(1, 1, 0, 0, "6,09", "50,46", "M\xfcnsterbusch")}};
};

TEST_F(CliRain2010R, ReturnPeriodGivesOneLinePerDepthAndNamesTheMethod)
{
    struct TCase {
        std::vector<std::string> args;
        std::string out;
    };
    // This is the method text that every answer read straight from the table shares.
    const std::string cell = "Tabelle KOSTRA-DWD 2010R, Tabellenwert von ";
    // 33.3 is the 10 a entry, and 15.7 and 51 are the 1 a and 100 a entries. Below the table, 10
    // mm continues the 1 a to 2 a line: ln T = (10 - 15.7) / (21.0 - 15.7) · ln 2 ≈ -0.745, so T ≈
    // 0.5 a. Above it, 60 mm continues the 50 a to 100 a line: ln T = ln 50 + (60 - 45.7) / (51.0
    // - 45.7) · ln 2 ≈ 5.782, so T ≈ 324.5 a.
    const TCase cases[] = {
        {{"--tile", "11,49", "--duration", "60", "--depth", "33.3"},
         "T = 10.0 a  (D = 60 min, hN = 33.3 mm; " + cell + "10 a)\n"},
        // The stored current location, and several depths at once.
        {{"--duration", "60", "--depth", "15.7", "--depth", "51", "--depth", "30"},
         "T = 1.0 a  (D = 60 min, hN = 15.7 mm; " + cell +
             "1 a)\n"
             "T = 100.0 a  (D = 60 min, hN = 51 mm; " +
             cell +
             "100 a)\n"
             // 5 (10 / 5)^((30 - 28) / (33.3 - 28)) = 6.50 a
             "T = 6.5 a  (D = 60 min, hN = 30 mm; Tabelle KOSTRA-DWD 2010R, hN linear in ln T zwischen 5 a und 10 a)\n"},
        {{"--location", "Kachel 11/49", "--duration", "60", "--depth", "10"},
         "T < 1 a (extrapoliert: 0.5 a)  (D = 60 min, hN = 10 mm; Tabelle KOSTRA-DWD 2010R, hN linear in ln T über "
         "1 a und 2 a hinaus verlängert)\n"},
        {{"--tile", "11,49", "--duration", "60", "--depth", "60"},
         "T > 100 a (extrapoliert: 324.5 a)  (D = 60 min, hN = 60 mm; Tabelle KOSTRA-DWD 2010R, hN linear in ln T "
         "über 50 a und 100 a hinaus verlängert)\n"},
    };
    for (const TCase& c : cases) {
        // --version 2010R is set for every case, and each case adds its place, duration and
        // depths.
        std::vector<std::string> args{"return-period", "--version", "2010R"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TProcessResult r = FFolder.Cli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << JoinStrings(c.args, " ");
    }
}

// Numbers on the command line take a decimal point; a decimal comma only where it cannot be a
// thousands separator. A depth far beyond the table is no statement about a distribution.
TEST_F(CliRain2010R, NumberOptionsAndDepthsBeyondTheTable)
{
    // A comma is refused when exactly three digits follow it, because it could be a thousands
    // separator: "1,000" and "33,300" are refused, while "1,0" is a decimal. A string that holds
    // both a point and a comma is no number at all. 1e308 mm extrapolates to a period too long to
    // print.
    const struct {
        const char* depth;
        int exitCode;
        const char* out; // the start of stdout, or of stderr for a refusal
    } cases[] = {
        {"33.3", 0, "T = 10.0 a"},
        {"33,3", 0, "T = 10.0 a"},
        {"1,000", 1, "--depth \"1,000\" is ambiguous"},
        {"33,300", 1, "--depth \"33,300\" is ambiguous"},
        {"1.000", 0, "T < 1 a"}, // a decimal point: one millimetre
        {"1,0", 0, "T < 1 a"},
        {"1,000.5", 1, "--depth needs a number"},
        {"1.000,5", 1, "--depth needs a number"},
        {"1e308", 0, "T > 100 a (extrapoliert: unermesslich lang)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        const TProcessResult r =
            FFolder.Cli({"return-period", "--tile", "11,49", "--duration", "60", "--depth", c.depth});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // A refusal's message starts with "nimbora-cli: " on stderr, and an answer starts with its
        // text on stdout; the check accepts either.
        EXPECT_TRUE(StartsWith(c.exitCode == 0 ? r.out : r.err, std::string("nimbora-cli: ") + c.out) ||
                    StartsWith(r.out, c.out))
            << r.out << r.err;
        // The 2010R answers come from the table, so no line may speak of a distribution.
        EXPECT_FALSE(Contains(r.out, "Verteilung")) << "no distribution in a table's answer";
    }
}

TEST_F(CliRain2010R, ReturnPeriodAsJson)
{
    // 52.5 min is not a table duration, so the answer lies between the 45 and 60 minute rows.
    const TProcessResult r =
        FFolder.Cli({"return-period", "--tile", "11,49", "--duration", "52.5", "--depth", "30", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out["edition"], "2010R");
    EXPECT_EQ(out["tile"]["column"], 11);
    EXPECT_EQ(out["tile"]["row"], 49);
    // The index is compared as a string, "49011", not as a number.
    EXPECT_EQ(out["tile"]["index"], "49011");
    EXPECT_EQ(out["duration"], 52.5);
    ASSERT_EQ(out["answers"].size(), 1u);
    const nlohmann::json& a = out["answers"][0];
    EXPECT_EQ(a["method"], "table");
    EXPECT_EQ(a["range"], "within");
    EXPECT_GT(a["returnPeriod"].get<double>(), 5);
    EXPECT_LT(a["returnPeriod"].get<double>(), 10);
    EXPECT_TRUE(Contains(a["methodText"].get<std::string>(), "zwischen den Dauerstufen 45 min und 60 min")) << a;
}

TEST_F(CliRain2010R, ReturnPeriodRefusesWrongUseAndGivesNoNumberWithoutData)
{
    // Each call must exit with 1 and print nothing. The cases are: a depth of zero, a negative
    // depth or a word; durations of 4 and 10081 minutes; a missing depth or duration; latitude
    // without longitude; and both --tile and --location.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"--duration", "60", "--depth", "0"},
             {"--duration", "60", "--depth", "-3"},
             {"--duration", "60", "--depth", "viel"},
             {"--duration", "4", "--depth", "10"},
             {"--duration", "10081", "--depth", "10"},
             {"--duration", "60"},
             {"--depth", "10"},
             {"--duration", "60", "--depth", "10", "--lat", "50.46"},
             {"--duration", "60", "--depth", "10", "--tile", "11,49", "--location", "Kachel 11/49"}}) {
        std::vector<std::string> args{"return-period"};
        args.insert(args.end(), wrong.begin(), wrong.end());
        const TProcessResult r = FFolder.Cli(args);
        EXPECT_EQ(r.exitCode, 1) << JoinStrings(wrong, " ");
        EXPECT_EQ(r.out, "") << JoinStrings(wrong, " ");
    }
    struct TCase {
        std::vector<std::string> args;
        std::string message;
    };
    // These inputs are valid but have no data, so each must end with 2 and print no number. The
    // last duration, 5000 min, lies past the end of the 2010R table at 72 h (4320 min).
    for (const TCase& c :
         {// Tile 0 is -99.9 in every file; Münsterbusch's tile 2/61 likewise.
          TCase{{"--tile", "0,0", "--duration", "60", "--depth", "20"}, "keine Niederschlagshöhen"},
          TCase{{"--location", "M\xc3\xbcnsterbusch", "--duration", "60", "--depth", "20"},
                "Rasterfeld: Spalte 2, Zeile 61 (INDEX_RC 61002): keine Niederschlagshöhen"},
          TCase{{"--lat", "10", "--lon", "6", "--duration", "60", "--depth", "20"}, "außerhalb des Rasters"},
          TCase{{"--tile", "11,49", "--duration", "5000", "--depth", "20"}, "außerhalb der Tabelle"}}) {
        std::vector<std::string> args{"return-period"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TProcessResult r = FFolder.Cli(args);
        EXPECT_EQ(r.exitCode, 2) << JoinStrings(c.args, " ");
        EXPECT_EQ(r.out, "") << "never a number";
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }
}

// The data rows of a design storm file: end of the step in minutes, depth, intensity.
std::vector<std::vector<double>> StormRows(const std::string& csv)
{
    std::vector<std::vector<double>> rows;
    for (const std::string& line : SplitLines(csv)) {
        // Header lines start with "#" and carry the tile and the place, which the test checks
        // separately.
        if (line.starts_with("#"))
            continue;
        std::vector<double> row;
        // PointNumber reads the fields with a decimal point.
        for (const std::string& field : SplitString(line, ";"))
            row.push_back(PointNumber(field));
        rows.push_back(row);
    }
    return rows;
}

TEST_F(CliRain2010R, DesignStormWritesTheBlockRainAsCsv)
{
    struct TCase {
        std::vector<std::string> args;
        std::size_t steps;
        double total;
        std::size_t peakRow; // 0-based
    };
    // hN(60 min, 10 a) = 33.3; hN(60 min, 100 a) = 51.0
    for (const TCase& c :
         {TCase{{}, 12, 33.3, 3}, TCase{{"--type", "euler1"}, 12, 33.3, 0}, TCase{{"--step", "10"}, 6, 33.3, 1},
          TCase{{"--step", "20", "--type", "euler2"}, 3, 33.3, 0}}) {
        SCOPED_TRACE(JoinStrings(c.args, " "));
        const std::string out = FFolder.File("regen.csv");
        std::vector<std::string> args{"design-storm", "--duration", "60", "--return-period",
                                      "10",           "--out",      out,  "--force"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TProcessResult r = FFolder.Cli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, out + "\n");
        const std::string csv = ReadFileBytes(out);
        EXPECT_TRUE(Contains(csv, "# Rasterfeld: Spalte 11, Zeile 49 (INDEX_RC 49011)\n")) << csv;
        EXPECT_TRUE(Contains(csv, "# Ort: Kachel 11/49\n")) << csv;
        const auto rows = StormRows(csv);
        ASSERT_EQ(rows.size(), c.steps);
        double sum = 0;
        std::size_t peak = 0;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            // Row j ends at 60 / steps · (j + 1) minutes: with 12 steps that is 5, 10, …, 60.
            EXPECT_EQ(rows[j][0], 60.0 / c.steps * (j + 1));
            sum += rows[j][1];
            // The strict ">" keeps the first of several equal rows as the peak.
            if (rows[j][1] > rows[peak][1])
                peak = j;
            // The intensity is the depth per minute times 166.6667, because 1 mm/min is 10000 l/ha
            // over 60 s ≈ 166.67 l/(s·ha). The tolerance covers rounding of the printed value.
            EXPECT_NEAR(rows[j][2], rows[j][1] / (60.0 / c.steps) * 166.6667, 0.051);
        }
        // The printed depths must add up to the total within 1e-9, not merely within rounding.
        EXPECT_NEAR(sum, c.total, 1e-9);
        EXPECT_EQ(peak, c.peakRow);
    }
}

TEST_F(CliRain2010R, DesignStormRefusesWrongUseAndKeepsAnExistingFile)
{
    const std::string out = FFolder.File("refused.csv");
    // Each call must exit with 1: a step of 7 that does not divide 60, durations of 61 and 60.5,
    // return periods of 0.5 and 101, an unknown type, and a duration of 20000.
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{"--duration", "60", "--return-period", "10", "--step", "7"},
                                               {"--duration", "61", "--return-period", "10"},
                                               {"--duration", "60.5", "--return-period", "10"},
                                               {"--duration", "60", "--return-period", "0.5"},
                                               {"--duration", "60", "--return-period", "101"},
                                               {"--duration", "60", "--return-period", "10", "--type", "euler3"},
                                               {"--duration", "20000", "--return-period", "10"}}) {
        std::vector<std::string> args{"design-storm", "--out", out};
        args.insert(args.end(), wrong.begin(), wrong.end());
        EXPECT_EQ(FFolder.Cli(args).exitCode, 1) << JoinStrings(wrong, " ");
    }
    // --out is required; without it the call exits with 1.
    EXPECT_EQ(FFolder.Cli({"design-storm", "--duration", "60", "--return-period", "10"}).exitCode, 1);
    // None of the refused calls may have written the output file.
    EXPECT_FALSE(fs::exists(out));

    WriteFileBytes(out, "old");
    TProcessResult r = FFolder.Cli({"design-storm", "--duration", "60", "--return-period", "10", "--out", out});
    // An existing file without --force is exit 2 here, and the message points to --force.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.err, "--force")) << r.err;
    EXPECT_EQ(ReadFileBytes(out), "old");
    // No depths, no file: the old one stays even with --force.
    r = FFolder.Cli(
        {"design-storm", "--tile", "0,0", "--duration", "60", "--return-period", "10", "--out", out, "--force"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(ReadFileBytes(out), "old");
    r = FFolder.Cli(
        {"design-storm", "--duration", "5760", "--return-period", "10", "--step", "60", "--out", out, "--force"});
    EXPECT_EQ(r.exitCode, 2) << "2010R ends at 72 h";
    EXPECT_TRUE(Contains(r.err, "außerhalb der Tabelle")) << r.err;
}

// Both export formats carry the program name. --uncertainty is a usage error for XML (exit 1). For
// the PDF it is exit 2, naming UC_001A, which these files lack, and no file is written.
TEST_F(CliRain2010R, ExportsNameTheProgramNimboraAndRefuseUncertaintiesTheFilesLack)
{
    const std::string xml = FFolder.File("k.xml");
    ASSERT_EQ(FFolder.Cli({"export", "--format", "xml", "--out", xml}).exitCode, 0);
    EXPECT_TRUE(Contains(ReadFileBytes(xml), "<Programmname>Nimbora</Programmname>"));
    const std::string pdf = FFolder.File("k.pdf");
    ASSERT_EQ(FFolder.Cli({"export", "--format", "pdf", "--out", pdf}).exitCode, 0);
    EXPECT_TRUE(Contains(ReadFileBytes(pdf), "(Nimbora    \\050v"));

    EXPECT_EQ(FFolder.Cli({"export", "--format", "xml", "--uncertainty", "--out", FFolder.File("u.xml")}).exitCode, 1);
    const TProcessResult r =
        FFolder.Cli({"export", "--format", "pdf", "--uncertainty", "--out", FFolder.File("u.pdf")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(Contains(r.err, "UC_001A")) << r.err;
    EXPECT_FALSE(fs::exists(FFolder.File("u.pdf")));
}

// A generated 2020 edition with distribution parameters and uncertainty columns.
class CliRain2020 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a freshly generated 2020 edition, imported under that version from the
        // generator's folder.
        FEdition = GenerateEdition({FGen.Path().string(), 12, 7});
        FFolder.Import("2020", FGen.Path().string());
        // The middle entry of aValidTiles is taken as the tile with data.
        FTile = FEdition.aValidTiles[FEdition.aValidTiles.size() / 2];
    }
    // This turns FTile back into "column,row", as --tile expects.
    std::string TileArg() const { return std::to_string(FTile % 1000) + "," + std::to_string(FTile / 1000); }

    TTempDir FGen;
    // This fixture stores no locations, so every call names its tile.
    TCliDataFolder FFolder{{}};
    TKostraGenEdition FEdition;
    // FTile stays -1 until SetUp has picked a valid tile.
    std::int32_t FTile = -1;
};

TEST_F(CliRain2020, ReturnPeriodInvertsTheParametersForAnyDuration)
{
    // The durations are 60 min, 100 min and seven days (10080 min), and every one of them must be
    // answered by the fitted distribution.
    for (const std::string duration : {"60", "100", "10080"}) {
        const TProcessResult r = FFolder.Cli({"return-period", "--version", "2020", "--tile", TileArg(), "--duration",
                                              duration, "--depth", "20", "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json out = nlohmann::json::parse(r.out);
        // The 2020 index is written with six digits, padded with zeros.
        EXPECT_EQ(out["tile"]["index"], FormatIntDigits(FTile, 6));
        EXPECT_EQ(out["answers"][0]["method"], "parameters") << duration;
        EXPECT_TRUE(Contains(out["answers"][0]["methodText"].get<std::string>(), "GEV-Verteilung"));
    }
    const TProcessResult tile = FFolder.Cli({"tile", "--version", "2020", "--lat", "51.5", "--lon", "10.5"});
    // The tile subcommand prints the same six-digit index, and at this point its first two digits
    // are zeros.
    EXPECT_TRUE(Contains(tile.out, ", INDEX_RC 00")) << tile.out;
    // A tile outside the generated disc has neither depths nor parameters.
    const TProcessResult none =
        FFolder.Cli({"return-period", "--version", "2020", "--tile", "0,0", "--duration", "60", "--depth", "20"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.out, "");
    // Tile 0,0 is printed as INDEX_RC 000000 and has no depths.
    EXPECT_TRUE(Contains(none.err, "INDEX_RC 000000): keine Niederschlagshöhen")) << none.err;
}

// Whether a tile has data is its depths' say, whichever method would answer: a tile marked -99.9
// in every dataset file gets no return period from its row of the parameter table either.
TEST_F(CliRain2020, ATileMarkedMissingHasNoReturnPeriodWhateverTheMethod)
{
    const std::string tileText = FormatIntDigits(FTile, 6);
    // The replacement line is the tile's number followed by nine "-99.9" fields.
    std::string missing = tileText;
    for (int k = 0; k < 9; ++k)
        missing += ";-99.9";
    for (const fs::directory_entry& e : fs::directory_iterator(FFolder.Data())) {
        const std::string name = e.path().filename().string();
        if (!StartsWith(name, "StatRR_"))
            continue;
        // The entry inside each archive is the archive's name without its last four characters,
        // ".zip".
        const std::string entry = name.substr(0, name.size() - 4);
        std::string text = TZipArchive(e.path().string()).ReadEntry(entry);
        // The leading newline and the trailing ";" make sure only a line that begins with exactly
        // this tile number is matched.
        const std::size_t at = text.find("\n" + tileText + ";");
        ASSERT_NE(at, std::string::npos) << name;
        // Lines end in CRLF, so the text from after the newline up to the '\r' is replaced and the
        // line end is kept.
        text.replace(at + 1, text.find('\r', at + 1) - at - 1, missing);
        // Each archive is rewritten with only the edited entry.
        WriteZipArchive(e.path().string(), {{entry, text}});
    }
    const TProcessResult r =
        FFolder.Cli({"return-period", "--version", "2020", "--tile", TileArg(), "--duration", "60", "--depth", "20"});
    // The parameter table still has a row for the tile, yet the call must end with 2.
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_EQ(r.out, "") << "never a number";
    EXPECT_TRUE(Contains(r.err, "(INDEX_RC " + tileText + "): keine Niederschlagshöhen")) << r.err;
}

TEST_F(CliRain2020, DesignStormOfSevenDaysAndTheUncertaintyTable)
{
    const std::string csv = FFolder.File("woche.csv");
    TProcessResult r = FFolder.Cli({"design-storm", "--version", "2020", "--tile", TileArg(), "--duration", "10080",
                                    "--return-period", "100", "--step", "60", "--out", csv});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = StormRows(ReadFileBytes(csv));
    // Seven days in 60-minute steps gives 10080 / 60 = 168 rows.
    ASSERT_EQ(rows.size(), 168u);
    // max_element returns the first of several equal depths, so the peak must be exactly row 55
    // (0-based).
    EXPECT_EQ(std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; }) -
                  rows.begin(),
              55);

    const std::string pdf = FFolder.File("bericht.pdf");
    r = FFolder.Cli(
        {"export", "--format", "pdf", "--version", "2020", "--tile", TileArg(), "--uncertainty", "--out", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const TProcessResult text = RunProcess({"/usr/bin/pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"});
    // pdftotext separates pages with a form feed. The uncertainty table must come after the first
    // page break, and the tile's index before it.
    const std::size_t pageBreak = text.out.find('\f');
    ASSERT_NE(pageBreak, std::string::npos);
    EXPECT_TRUE(Contains(text.out.substr(pageBreak), "Unsicherheitsbereich")) << text.out;
    EXPECT_TRUE(Contains(text.out.substr(0, pageBreak), "(INDEX_RC " + FormatIntDigits(FTile, 6) + ")")) << text.out;
}

} // namespace
