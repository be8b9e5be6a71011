// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <pugixml.hpp>

#include "RainFixtures.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/ZipArchive.h"
#include "geo/TileGrid.h"
#include "rain/DatasetReader.h"
#include "rain/ParameterCheck.h"
#include "tools/KostraGen.h"

namespace nimbora::test {
namespace {

// Tests a synthetic 2020 edition that GenerateEdition writes, with a 20 × 20 grid and seed 7, into
// a fresh data folder for each test. The tests read it back through the dataset reader, the
// parameter check and the workbook's tile coordinates. The fixture's CheckTile runs
// StartComparison, then CompareWithCatalogue for each depth, then WriteComparison, and the
// comparison only collects differences between those calls. The parameter table and the comparison
// file are program-wide, so TIsolatedFolders gives each test its own folders. kGrid is the side of
// the grid, so a dataset file has 400 tile lines plus a header.
constexpr std::int32_t kGrid = 20;

// Lists the parameter file, the workbook and one archive per duration in kDurations. The same list
// registers the downloads in the config and names the files the tests compare.
std::vector<std::string> EditionFiles()
{
    std::vector<std::string> files{kParameterFileName, kGenWorkbookName};
    for (const std::int32_t d : kDurations)
        files.push_back(GenDatasetArchiveName(d));
    return files;
}

class GeneratedEdition : public ::testing::Test {
protected:
    // Runs after the members are built, so the data folder and the German format already hold
    // while the edition is written.
    void SetUp() override { edition = GenerateEdition({folders.DataDir(), kGrid, 7}); }

    // Exports the tile's catalogue depths through the parameter check, as the exports do.
    std::vector<TKOSTRA_Values> CheckTile(std::int32_t iTile)
    {
        // MakeConfig resets the built-in versions, then registers every edition file as
        // downloaded.
        const TKConfigData config = MakeConfig("2020", EditionFiles());
        EXPECT_TRUE(config.HasParamFile());
        std::vector<TReadWarning> warnings;
        const std::vector<TKOSTRA_Values> values = ReadTileValues(config, iTile, folders.DataDir(), nullptr, warnings);
        // gtest streams the message only when the check fails, so front() is reached only when
        // there is a warning.
        EXPECT_TRUE(warnings.empty()) << warnings.front().Text();
        // The comparison for this tile has to be opened before any CompareWithCatalogue call and
        // closed by WriteComparison, which writes a file only if some depth differed.
        StartComparison(iTile);
        for (const TKOSTRA_Values& v : values)
            CompareWithCatalogue(v.dDuration, v.dAnnual, v.d_hN);
        WriteComparison();
        return values;
    }

    // Declared first so its data folder and temp folder exist before the edition is generated into
    // them.
    TIsolatedFolders folders;
    // The comparison file prints numbers in this format, which is why the expected texts use
    // decimal commas.
    TScopedUserFormat german{TFormatSettings::German()};
    TKostraGenEdition edition;
};

TEST_F(GeneratedEdition, HasTheFilesOfA2020EditionAndDocumentsItsDeliberateErrors)
{
    for (const std::string& f : EditionFiles())
        EXPECT_TRUE(TZipArchive::IsZipFile(folders.DataDir() + f)) << f;
    // The valid area is more than 40 tiles and less than a quarter of the 400, so some tiles stay
    // outside it.
    EXPECT_GT(edition.aValidTiles.size(), 40u);
    EXPECT_LT(edition.aValidTiles.size(), static_cast<std::size_t>(kGrid * kGrid / 4));
    ASSERT_EQ(edition.aOffValues.size(), 3u);
    for (const TKostraGenOffValue& o : edition.aOffValues) {
        // binary_search needs aValidTiles to be sorted ascending; each off depth has to lie on a
        // valid tile.
        EXPECT_TRUE(std::binary_search(edition.aValidTiles.begin(), edition.aValidTiles.end(), o.iTile));
        EXPECT_NE(o.dCatalogue, o.dComputed);
    }
}

TEST_F(GeneratedEdition, TheSameSeedGivesTheSameFiles)
{
    TTempDir again;
    // The same size and seed in another folder must give byte-identical files.
    GenerateEdition({again.Path().string(), kGrid, 7});
    for (const std::string& f : EditionFiles())
        EXPECT_EQ(ReadFileBytes(folders.DataDir() + f), ReadFileBytes(again.File(f))) << f;
    TTempDir other;
    // Another seed has to change at least the parameter table.
    GenerateEdition({other.Path().string(), kGrid, 8});
    EXPECT_NE(ReadFileBytes(folders.DataDir() + kParameterFileName), ReadFileBytes(other.File(kParameterFileName)));
}

TEST_F(GeneratedEdition, DatasetLinesCarryNineDepthsThenFieldsToIgnore)
{
    const std::string text =
        TZipArchive(folders.DataDir() + GenDatasetArchiveName(60)).ReadEntry("StatRR_KOSTRA-DWD-2020_D00060_tab.csv");
    const std::vector<std::string> lines = SplitLines(text);
    // One header line plus one line per tile, 400 + 1 = 401.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kGrid * kGrid + 1));
    // The index field plus 27 value fields: nine depths first, then fields the reader ignores.
    EXPECT_EQ(SplitString(lines[0], ";").size(), 28u);
    std::string missingLine = "000000";
    for (int i = 0; i < 27; ++i)
        missingLine += ";-99.9";
    // The first data line is tile 000000, outside the valid area, with every field set to the
    // missing marker.
    EXPECT_EQ(lines[1], missingLine);
    // The index is padded to six digits, and the ';' stops a match on a longer index that starts
    // with the same digits.
    const std::string tileText = FormatIntDigits(edition.aValidTiles.front(), 6) + ";";
    const auto line =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return StartsWith(l, tileText); });
    ASSERT_NE(line, lines.end());
    EXPECT_EQ(SplitString(*line, ";").size(), 28u);
    EXPECT_FALSE(Contains(*line, "-99.9"));
}

TEST_F(GeneratedEdition, AnAgreeingTileLeavesNoComparisonFile)
{
    // Picks the first valid tile that has no off depth; -1 stays only if every valid tile has one.
    std::int32_t agreeing = -1;
    for (const std::int32_t t : edition.aValidTiles)
        if (std::none_of(edition.aOffValues.begin(), edition.aOffValues.end(),
                         [&](const TKostraGenOffValue& o) { return o.iTile == t; })) {
            agreeing = t;
            break;
        }
    ASSERT_NE(agreeing, -1);
    const std::vector<TKOSTRA_Values> values = CheckTile(agreeing);
    // One value for each duration and return period.
    EXPECT_EQ(values.size(), kDurations.size() * kReturnPeriods.size());
    // No file exists because the agreeing tile records no difference and the isolated temp folder
    // starts empty.
    EXPECT_FALSE(std::filesystem::exists(ComparisonFilePath()));
}

TEST_F(GeneratedEdition, EveryDeliberatelyOffDepthIsReported)
{
    for (const TKostraGenOffValue& o : edition.aOffValues) {
        SCOPED_TRACE(o.iTile);
        // Removing the file first means its existence proves that this tile wrote it.
        std::filesystem::remove(ComparisonFilePath());
        CheckTile(o.iTile);
        ASSERT_TRUE(std::filesystem::exists(ComparisonFilePath()));
        const std::vector<std::string> lines = SplitLines(ReadFileBytes(ComparisonFilePath()));
        // A heading, five parameter lines, the tile line and a single catalogue line, so each off
        // tile has exactly one differing depth.
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[6], "Kachel: " + std::to_string(o.iTile));
        EXPECT_EQ(lines[7], "Katalog: " + FloatToStr(o.dCatalogue, UserFormat()) +
                                " | Parameterberechnung: " + FloatToStr(o.dComputed, UserFormat()));
    }
}

TEST_F(GeneratedEdition, DepthsCarryTheUncertaintiesOfTheirColumns)
{
    // A tile from the middle of the sorted valid list.
    const std::int32_t tile = edition.aValidTiles[edition.aValidTiles.size() / 2];
    std::vector<TReadWarning> warnings;
    const std::vector<TKOSTRA_Values> values =
        ReadTileValues(MakeConfig("2020", EditionFiles()), tile, folders.DataDir(), nullptr, warnings);
    ASSERT_EQ(values.size(), kDurations.size() * kReturnPeriods.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The generator writes 12 + 2 k + (tile mod 7) percent for return period k.
        ASSERT_TRUE(values[i].dUncertainty) << i;
        // Values run duration by duration with nine return periods each, so i % 9 is k. For
        // example, i = 10 gives k = 1, and a tile with tile % 7 = 3 gives 12 + 2 + 3 = 17.
        EXPECT_EQ(*values[i].dUncertainty, 12.0 + 2.0 * static_cast<double>(i % 9) + tile % 7) << i;
    }
}

TEST_F(GeneratedEdition, TilesOutsideTheValidAreaHaveNoDepths)
{
    const TKConfigData config = MakeConfig("2020", EditionFiles());
    std::vector<TReadWarning> warnings;
    // Tile 0 is marked missing in the datasets, so nothing is read.
    EXPECT_TRUE(ReadTileValues(config, 0, folders.DataDir(), nullptr, warnings).empty());
    // Every duration file marks the tile missing, and the user is told so for each.
    ASSERT_EQ(warnings.size(), kDurations.size());
    for (const TReadWarning& w : warnings)
        EXPECT_EQ(w.kind, TReadProblem::MarkedMissing) << w.Text();
    // The parameter table has no usable tuple for tile 0 either.
    EXPECT_DOUBLE_EQ(CalcHN(0, 60, 100), -99.9);
}

TEST_F(GeneratedEdition, WorkbookListsEveryTileWithSharedCorners)
{
    const TZipArchive zip(folders.DataDir() + kGenWorkbookName);
    const std::vector<std::string> names = zip.EntryNames();
    const auto sheet =
        std::find_if(names.begin(), names.end(), [](const std::string& n) { return Contains(n, "sheet2.xml"); });
    ASSERT_NE(sheet, names.end());
    EXPECT_EQ(*sheet, "xl/worksheets/sheet2.xml");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(zip.ReadEntry(*sheet).c_str()));
    const pugi::xml_node data = doc.child("worksheet").child("sheetData");
    std::map<std::int32_t, std::map<char, double>> tiles; // tile -> column letter -> value
    std::size_t rows = 0;
    for (const pugi::xml_node row : data.children("row")) {
        ++rows;
        // The header row is counted in rows but carries no tile.
        if (std::string_view(row.attribute("r").value()) == "1")
            continue;
        std::map<char, double> cells;
        for (const pugi::xml_node c : row.children("c"))
            cells[c.attribute("r").value()[0]] = test::PointNumber(c.child("v").text().get());
        // The key is column B plus 1000 times column C, the same numbering as tile % 1000 and tile
        // / 1000 further down.
        tiles[static_cast<std::int32_t>(cells['B'] + 1000 * cells['C'])] = cells;
    }
    EXPECT_EQ(rows, static_cast<std::size_t>(kGrid * kGrid + 1));
    ASSERT_EQ(tiles.size(), static_cast<std::size_t>(kGrid * kGrid));
    // E/F NW, G/H SW, I/J SE, K/L NE; rows run south.
    const auto& t = tiles.at(5 + 1000 * 7);
    const auto& east = tiles.at(6 + 1000 * 7);
    const auto& south = tiles.at(5 + 1000 * 8);
    // The east neighbour's west corners are this tile's east corners.
    EXPECT_EQ(t.at('K'), east.at('E'));
    EXPECT_EQ(t.at('L'), east.at('F'));
    EXPECT_EQ(t.at('I'), east.at('G'));
    // The south neighbour's NW corner is this tile's SW corner.
    EXPECT_EQ(t.at('G'), south.at('E'));
    EXPECT_EQ(t.at('H'), south.at('F'));
    EXPECT_GT(t.at('F'), t.at('H')); // north above south
    EXPECT_LT(t.at('E'), t.at('K')); // west before east
    // The centre the generator uses has to lie inside the tile's corners.
    const TCADVec2 centre = GenTileCentre(kGrid, 5, 7);
    EXPECT_GT(centre.X, t.at('E'));
    EXPECT_LT(centre.X, t.at('K'));
    EXPECT_LT(centre.Y, t.at('F'));
    EXPECT_GT(centre.Y, t.at('H'));
}

TEST_F(GeneratedEdition, ALocationByLatitudeAndLongitudeFindsItsTileAndDepths)
{
    // Reset first so FindSheetData and FindVersion see the built-in editions.
    ResetVersions();
    TKCoordData grid;
    ASSERT_TRUE(grid.LoadTileCoords(folders.DataDir() + kGenWorkbookName, FindSheetData("2020")));
    EXPECT_EQ(grid.TileCount(), static_cast<std::size_t>(kGrid * kGrid));
    const std::int32_t tile = edition.aValidTiles[edition.aValidTiles.size() / 2];
    // Column is tile % 1000 and row is tile / 1000.
    const TCADVec2 centre = GenTileCentre(kGrid, tile % 1000, tile / 1000);
    TKLocationData kld;
    // X is passed as longitude and Y as latitude.
    kld.SetLongLat(centre.X, centre.Y);
    ASSERT_EQ(GetLocationTile(kld, grid, FindVersion("2020").kvTrans), tile);
    std::vector<TReadWarning> warnings;
    const std::vector<TKOSTRA_Values> values =
        ReadTileValues(MakeConfig("2020", EditionFiles()), tile, folders.DataDir(), nullptr, warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(values.size(), kDurations.size() * kReturnPeriods.size());
    // The last value is the longest duration with the highest return period, which confirms the
    // ordering.
    EXPECT_EQ(values.back().dDuration, 10080);
    EXPECT_EQ(values.back().dAnnual, 100);
}

} // namespace
} // namespace nimbora::test
