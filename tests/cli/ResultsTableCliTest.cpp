// SPDX-License-Identifier: GPL-3.0-or-later
// The results window's table, read from the edition in memory, against what nimbora-cli exports
// for the same site: the XML's depths, rain yields and class values, the PDF's uncertainty ranges.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "CliDataFolder.h"
#include "OpenedFolder.h"
#include "PdfReadBack.h"
#include "TestSupport.h"
#include "export/DesignStormCsv.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "rain/ReturnPeriod.h"
#include "tools/KostraGen.h"
#include "workflow/ResultsTable.h"
#include "workflow/SiteNeighbours.h"
#include "workflow/WindowlessView.h"
#include "workflow/WorkflowController.h"

using namespace nimbora;
using namespace nimbora::test;

namespace {

// Builds an in-memory site for the tile index, whose thousands carry the row and whose remainder
// carries the column: 49011 gives SetTiles(11, 49), the tile the fixture's "Kachel 11/49" section
// names. Init runs first, so the fields not set here keep its values.
TKLocationData TileSite(std::int32_t iTile, TKClassFactor cf, const std::string& name = "Kachel")
{
    TKLocationData kld;
    kld.Init();
    kld.sLocation = name;
    kld.SetTiles(iTile % 1000, iTile / 1000);
    kld.ClassFactorType = cf;
    return kld;
}

// Turns the tile index into nimbora-cli's --tile text with the column first, matching TileSite's
// split: 49011 gives "11,49" and 2022 gives "22,2".
std::string TileArg(std::int32_t iTile)
{
    return IntToStr(iTile % 1000) + "," + IntToStr(iTile / 1000);
}

// The XML's <Daten> values `field` ("hN", "RN") by duration and return period, in the German
// format with one decimal, as the table shows them.
std::map<std::pair<int, int>, std::string> XmlCells(const std::string& xml, const char* field)
{
    pugi::xml_document doc;
    // A file that fails to load only records a failure and returns an empty map, so the caller's
    // size or equality check fails too.
    EXPECT_TRUE(doc.load_file(xml.c_str())) << xml;
    std::map<std::pair<int, int>, std::string> cells;
    for (const pugi::xml_node d : doc.child("dwd:dwd").child("Daten").children("D"))
        for (const pugi::xml_node t : d.children("T")) {
            // The XML writes its numbers with a decimal point. Reparsing them and printing them
            // again with one German decimal turns "15.7" into "15,7", the text the table cell
            // shows.
            const double value = StrToFloat(t.child_value(field), TFormatSettings::PointDecimal());
            // Keyed by duration ("dauer") and return period ("a"); a repeated pair keeps the last
            // value read.
            cells[{d.attribute("dauer").as_int(), t.attribute("a").as_int()}] =
                FormatFixed(value, 1, TFormatSettings::German());
        }
    return cells;
}

std::map<std::pair<int, int>, std::string> TableCells(const TResultsTable& table)
{
    // Holds the same keys as XmlCells, so the two maps compare with one EXPECT_EQ.
    std::map<std::pair<int, int>, std::string> cells;
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t k = 0; k < kReturnPeriods.size(); ++k)
            if (table.rows[r][k])
                cells[{table.durations[r], static_cast<int>(kReturnPeriods[k])}] =
                    ResultsCellText(table, r, k + 1, TFormatSettings::German());
    return cells;
}

// One export to compare: the table kind shown, the class factor given to both the CLI and the
// in-memory site, and the XML field the cells must equal.
struct TXmlCase {
    TResultsKind kind;
    const char* classFactor; // the export's --class-factor, and the site's
    TKClassFactor cf;
    const char* field;
};

class ResultsTable2010R : public ::testing::Test {
protected:
    void ExpectXmlEquals(const TXmlCase& c, std::int32_t iTile)
    {
        const std::string xml = FFolder.File("ort-" + std::string(c.classFactor) + ".xml");
        const TProcessResult r =
            FFolder.Cli({"export", "--format", "xml", "--version", "2010R", "--tile", TileArg(iTile), "--class-factor",
                         c.classFactor, "--out", xml, "--force"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const TSiteDepths site = ReadSiteDepthsFromMemory(FOpened.Controller(), TileSite(iTile, c.cf));
        const TResultsTable table = SiteResultsTable(site, c.kind);
        const auto expected = XmlCells(xml, c.field);
        // 18 durations by 9 return periods, the nine header columns of the table.
        EXPECT_EQ(expected.size(), 18u * 9u);
        EXPECT_EQ(TableCells(table), expected) << ResultsKindCaption(c.kind) << " " << c.classFactor;
    }

    // FFolder is declared before FOpened, so it is built before the lambda below imports it.
    TCliDataFolder FFolder{{LocationSection(0, 0, 11, 49, "0", "0", "Kachel 11/49")}};
    // The lambda imports the data folder and then hands it to TOpenedFolder, so the edition it
    // opens already holds the imported data.
    TOpenedFolder FOpened{[this]() -> const TCliDataFolder& {
                              FFolder.Import();
                              return FFolder;
                          }(),
                          "2010R"};
};

TEST_F(ResultsTable2010R, DepthsRainYieldsAndClassValuesAreTheXmlExports)
{
    // Depths and rain yields come from the DWD export. Class values from the DIN and minimum
    // exports are checked against hN, the field those exports fill with the class-adjusted depth.
    const TXmlCase cases[] = {
        {TResultsKind::Depth, "dwd", cfDWD, "hN"},
        {TResultsKind::RainYield, "dwd", cfDWD, "RN"},
        {TResultsKind::ClassValue, "din", cfDIN1986_100, "hN"},
        {TResultsKind::ClassValue, "min", cfMinimum, "hN"},
    };
    // Four tiles by four cases give sixteen CLI exports.
    for (const std::int32_t iTile : {49011, 36017, 2022, 104038})
        for (const TXmlCase& c : cases) {
            SCOPED_TRACE(iTile);
            ExpectXmlEquals(c, iTile);
        }
}

TEST_F(ResultsTable2010R, TheCopiedTextAndTheCsvHoldTheRowsAsShown)
{
    const TSiteDepths site = ReadSiteDepthsFromMemory(FOpened.Controller(), TileSite(49011, cfDWD));
    const TResultsTable table = SiteResultsTable(site, TResultsKind::Depth);
    const std::vector<std::string> lines = SplitString(ResultsTableText(table, TFormatSettings::German()), "\n");
    // The header line plus 18 duration rows.
    ASSERT_GE(lines.size(), 19u);
    EXPECT_EQ(lines[0],
              "D [min]\tT = 1 a\tT = 2 a\tT = 3 a\tT = 5 a\tT = 10 a\tT = 20 a\tT = 30 a\tT = 50 a\tT = 100 a");
    // The 60-minute line of the dataset file: 49011;15.7;21.0;24.1;28.0;33.3;38.7;41.8;45.7;51.0
    EXPECT_NE(std::find(lines.begin(), lines.end(), "60\t15,7\t21,0\t24,1\t28,0\t33,3\t38,7\t41,8\t45,7\t51,0"),
              lines.end());
    // The same row written with decimal points must not appear, proving the text follows the
    // settings passed in.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "60\t15.7\t21.0\t24.1\t28.0\t33.3\t38.7\t41.8\t45.7\t51.0"),
              lines.end())
        << "not in the German format";

    const std::string csv = ResultsCsv(site, table, TFormatSettings::German());
    // The CSV starts with the UTF-8 byte order mark, then a commented header naming the quantity
    // and its unit.
    EXPECT_TRUE(StartsWith(csv, "\xEF\xBB\xBF# Niederschlagshöhe hN [mm]")) << csv;
    EXPECT_TRUE(Contains(csv, "\n# Datenquelle: Deutscher Wetterdienst\n")) << csv;
    EXPECT_TRUE(Contains(csv, "\n# Version: KOSTRA-DWD 2010R\n")) << csv;
    EXPECT_TRUE(Contains(csv, "(INDEX_RC 49011)")) << csv;
    // Fields are separated by semicolons and use decimal commas, and the row's values equal the
    // tab-separated copy above.
    EXPECT_TRUE(Contains(csv, "\n60;15,7;21,0;24,1;28,0;33,3;38,7;41,8;45,7;51,0\n")) << csv;
}

TEST_F(ResultsTable2010R, ATileWithoutDataShowsEveryValueMissing)
{
    // Row 0 lies beyond Germany: its lines are marked missing.
    const TSiteDepths site = ReadSiteDepthsFromMemory(FOpened.Controller(), TileSite(5, cfDWD));
    // Reading such a site succeeds and reports warnings instead of failing.
    EXPECT_FALSE(site.warnings.empty());
    const TResultsTable table = SiteResultsTable(site, TResultsKind::Depth);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 1; c < kResultsColumns; ++c)
            EXPECT_EQ(ResultsCellText(table, r, c, TFormatSettings::German()), kMissingCell);
    const std::string csv = ResultsCsv(site, table, TFormatSettings::German());
    // The duration followed by nine empty fields, one per return period.
    EXPECT_TRUE(Contains(csv, "\n60;;;;;;;;;\n")) << "an empty field, never a number: " << csv;
}

class ResultsTable2020 : public ::testing::Test {
protected:
    // A generated 2020 edition is written to the temporary directory and imported. Only then can
    // the folder be opened, which is why FOpened is created here and not as a member initializer.
    void SetUp() override
    {
        FEdition = GenerateEdition({FGen.Path().string(), 12, 7});
        FFolder.Import("2020", FGen.Path().string());
        FOpened = std::make_unique<TOpenedFolder>(FFolder, "2020");
    }

    TTempDir FGen;
    // No location sections; sites are built from tiles with TileSite.
    TCliDataFolder FFolder{{}};
    TKostraGenEdition FEdition;
    std::unique_ptr<TOpenedFolder> FOpened;
};

// The lower and upper bounds the window shows are the numbers of the PDF's uncertainty page.
TEST_F(ResultsTable2020, UncertaintyRangesAreThePdfsAndDepthsTheXmls)
{
    for (const std::int32_t iTile :
         {FEdition.aValidTiles.front(), FEdition.aValidTiles[FEdition.aValidTiles.size() / 2]}) {
        SCOPED_TRACE(iTile);
        const TSiteDepths site = ReadSiteDepthsFromMemory(FOpened->Controller(), TileSite(iTile, cfDWD));
        ASSERT_TRUE(HasUncertainties(site));
        // With uncertainties present the window offers five kinds, including the two bound kinds
        // compared below.
        EXPECT_EQ(ResultsKinds(true).size(), 5u);

        const std::string pdf = FFolder.File("unsicher.pdf");
        TProcessResult r = FFolder.Cli({"export", "--format", "pdf", "--version", "2020", "--tile", TileArg(iTile),
                                        "--uncertainty", "--out", pdf, "--force"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::multiset<std::string> printed;
        for (const TPdfTextRun& run : PdfTextRuns(pdf))
            // The bounds, with their one decimal; the durations and return periods have none.
            if (const std::string text = ReplaceAll(run.Text, ".", ",");
                run.Page == 2 && Contains(text, ",") && TryStrToFloat(text, TFormatSettings::German()))
                printed.insert(text);
        // The header's return periods are printed with their decimal too.
        for (const double dAnnual : kReturnPeriods)
            printed.erase(printed.find(FormatFixed(dAnnual, 1, TFormatSettings::German())));
        // A multiset compares values with their counts but ignores order, because the PDF's layout
        // order need not match the table's.
        std::multiset<std::string> shown;
        for (const TResultsKind kind : {TResultsKind::LowerUncertainty, TResultsKind::UpperUncertainty}) {
            const TResultsTable table = SiteResultsTable(site, kind);
            for (std::size_t row = 0; row < table.rows.size(); ++row)
                for (std::size_t c = 1; c < kResultsColumns; ++c)
                    shown.insert(ResultsCellText(table, row, c, TFormatSettings::German()));
        }
        EXPECT_EQ(shown, printed);

        const std::string xml = FFolder.File("ort.xml");
        r = FFolder.Cli(
            {"export", "--format", "xml", "--version", "2020", "--tile", TileArg(iTile), "--out", xml, "--force"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The same tile's XML must also hold the depths and rain yields this 2020 table shows.
        EXPECT_EQ(TableCells(SiteResultsTable(site, TResultsKind::Depth)), XmlCells(xml, "hN"));
        EXPECT_EQ(TableCells(SiteResultsTable(site, TResultsKind::RainYield)), XmlCells(xml, "RN"));
    }
}

// The results window's return periods and design storms come from the edition in memory; they are
// nimbora-cli's, which reads the archives, for the table method and the GEV parameters alike.
struct TReturnPeriodCase {
    // Kept as text so the same value goes to the CLI unchanged and, parsed with a decimal point,
    // to SiteReturnPeriods.
    const char* duration;
    const char* depth;
};

void ExpectReturnPeriodsOfTheCli(const TCliDataFolder& folder, TNimboraController& controller,
                                 const std::string& version, std::int32_t iTile)
{
    const TReturnPeriodCase cases[] = {{"60", "25"}, {"60", "3"}, {"60", "400"}, {"100", "30"}, {"4320", "120"}};
    const TSiteDepths site = ReadSiteDepthsFromMemory(controller, TileSite(iTile, cfDWD));
    for (const TReturnPeriodCase& c : cases) {
        SCOPED_TRACE(std::string(c.duration) + " min, " + c.depth + " mm");
        const TProcessResult r = folder.Cli({"return-period", "--version", version, "--tile", TileArg(iTile),
                                             "--duration", c.duration, "--depth", c.depth, "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const nlohmann::json answer = nlohmann::json::parse(r.out)["answers"][0];
        const TReturnPeriodResult shown =
            SiteReturnPeriods(controller, site, StrToFloat(c.duration, TFormatSettings::PointDecimal()),
                              {StrToFloat(c.depth, TFormatSettings::PointDecimal())})
                .front();
        EXPECT_EQ(ReturnPeriodText(shown), answer["text"].get<std::string>());
        EXPECT_EQ(ReturnPeriodText(shown, TFormatSettings::German()),
                  ReplaceAll(answer["text"].get<std::string>(), ".", ","));
        EXPECT_EQ(ReturnPeriodMethodText(shown, site.sDataSource), answer["methodText"].get<std::string>());
    }
}

void ExpectDesignStormsOfTheCli(const TCliDataFolder& folder, TNimboraController& controller,
                                const std::string& version, std::int32_t iTile)
{
    // Unnamed, as nimbora-cli's --tile names no site.
    const TSiteDepths site = ReadSiteDepthsFromMemory(controller, TileSite(iTile, cfDWD, ""));
    for (const TEulerType type : {TEulerType::TypeI, TEulerType::TypeII}) {
        const std::string csv = folder.File("storm.csv");
        const TProcessResult r = folder.Cli({"design-storm", "--version", version, "--tile", TileArg(iTile),
                                             "--duration", "120", "--return-period", "20", "--step", "10", "--type",
                                             type == TEulerType::TypeI ? "euler1" : "euler2", "--out", csv, "--force"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The same duration (120 min), return period (20 a) and step (10 min) as the CLI call
        // above.
        const std::vector<double> steps = SiteDesignStorm(site, 120, 20, 10, type);
        // The CSV built from the in-memory steps must match the CLI's file byte for byte, header
        // included.
        EXPECT_EQ(DesignStormCsv({site.SiteText(), site.TileText(), site.sDataSource, 120, 20, 10, type}, steps),
                  ReadFileBytes(csv));
    }
}

TEST_F(ResultsTable2010R, ReturnPeriodsAndDesignStormsAreTheClis)
{
    ExpectReturnPeriodsOfTheCli(FFolder, FOpened.Controller(), "2010R", 49011);
    ExpectDesignStormsOfTheCli(FFolder, FOpened.Controller(), "2010R", 49011);
}

TEST_F(ResultsTable2020, ReturnPeriodsFromTheParametersAndDesignStormsAreTheClis)
{
    const std::int32_t iTile = FEdition.aValidTiles[FEdition.aValidTiles.size() / 2];
    ExpectReturnPeriodsOfTheCli(FFolder, FOpened->Controller(), "2020", iTile);
    ExpectDesignStormsOfTheCli(FFolder, FOpened->Controller(), "2020", iTile);
}

// The tiles around Hamburg-Altstadt's (column 35, row 22) are those nimbora-cli exports; by hand,
// the north-west neighbour's 31.0 mm against the site's 30.3 mm (60 min, 10 a) is 2.31 % more.
// Around the raster's first tile the neighbours are beyond the raster or marked missing.
TEST_F(ResultsTable2010R, NeighboursAreTheTilesTheCliExports)
{
    // Held as a shared_ptr so the edition stays alive while the grid is read.
    const std::shared_ptr<const TEditionDepths> edition = FOpened.Controller().EditionInMemory();
    // Tile 22035 is row 22, column 35; the values are for 60 minutes and a 10-year return period.
    const TNeighbourGrid grid = SiteNeighbours(*edition, 22035, 60, 10);
    for (const TNeighbour& n : grid) {
        SCOPED_TRACE(n.iTile);
        // ASSERT stops this neighbour before *n.d_hN is dereferenced when there is no data.
        ASSERT_EQ(n.state, TNeighbourState::Data);
        const std::string xml = FFolder.File("nachbar.xml");
        const TProcessResult r = FFolder.Cli(
            {"export", "--format", "xml", "--version", "2010R", "--tile", TileArg(n.iTile), "--out", xml, "--force"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(FormatFixed(*n.d_hN, 1, TFormatSettings::German()), (XmlCells(xml, "hN")[{60, 10}]));
    }
    // Index 4 is the middle of the 3×3 grid, the site itself.
    EXPECT_EQ(grid[4].iTile, 22035);
    EXPECT_DOUBLE_EQ(*grid[0].d_hN, 31.0);
    EXPECT_DOUBLE_EQ(*grid[4].d_hN, 30.3);
    // (31.0 − 30.3) / 30.3 × 100 = 2.310…, which lies within 0.005 of 2.31.
    EXPECT_NEAR(*grid[0].dDifferencePercent, 2.31, 0.005);
    // The site's own difference is either absent or zero.
    EXPECT_FALSE(grid[4].dDifferencePercent && *grid[4].dDifferencePercent != 0);

    const TNeighbourGrid corner = SiteNeighbours(*edition, 0, 60, 10);
    // At tile 0 the top row (0, 1, 2) and the left column (3, 6) lie outside the raster.
    for (const std::size_t i : {0u, 1u, 2u, 3u, 6u})
        EXPECT_EQ(corner[i].state, TNeighbourState::Outside) << i;
    // The remaining cells, the site included, lie inside the raster but hold no value.
    for (const std::size_t i : {4u, 5u, 7u, 8u}) {
        EXPECT_EQ(corner[i].state, TNeighbourState::NoData) << i;
        EXPECT_FALSE(corner[i].d_hN);
    }
}

} // namespace
