#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <zip.h>

#include "RainFixtures.h"
#include "TestSupport.h"
#include "frame/Errors.h"
#include "rain/DatasetReader.h"

namespace nimbora::test {
namespace {

constexpr std::int32_t kTile49011 = 11 + 1000 * 49;
using TProgress = std::pair<std::int64_t, std::int64_t>;

// The whole entry, read with libzip itself so that the expectation does not share the reader's code.
std::string UnzipEntry(const std::string& archive, const std::string& entry)
{
    int error = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (za == nullptr)
        return {};
    std::string text;
    if (zip_file_t* zf = zip_fopen(za, entry.c_str(), 0)) {
        char buf[65536];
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
        if (line.rfind(tile + ";", 0) != 0)
            continue;
        std::istringstream fields(line);
        std::vector<double> depths;
        std::string field;
        std::getline(fields, field, ';');
        while (std::getline(fields, field, ';'))
            depths.push_back(std::stod(field));
        return depths;
    }
    return {};
}

std::vector<std::string> Files2010R()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Data2010R()))
        files.push_back(entry.path().filename().string());
    return files;
}

TEST(DataReaderReal, Tile49011GivesTheDepthsOfItsLineInEveryDurationFile)
{
    const TKConfigData config = MakeConfig("2010R", Files2010R());
    std::vector<TProgress> progress;
    const std::vector<TKOSTRA_Values> values =
        ReadTileValues(config, kTile49011, Data2010R(),
                       [&](std::int64_t cur, std::int64_t total) { progress.emplace_back(cur, total); });

    std::vector<TKOSTRA_Values> expected;
    for (std::size_t i = 0; i < 18; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "StatRR_KOSTRA-DWD-2010R_D%04d.csv", kDurations[i]);
        const std::vector<double> depths =
            DepthsOfLine(UnzipEntry(Data2010R(std::string(name) + ".zip"), name), "49011");
        ASSERT_EQ(depths.size(), 9u) << name;
        for (std::size_t k = 0; k < 9; ++k)
            expected.push_back({kDurations[i], kReturnPeriods[k], depths[k]});
    }
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].dDuration, expected[i].dDuration) << i;
        EXPECT_EQ(values[i].dAnnual, expected[i].dAnnual) << i;
        EXPECT_EQ(values[i].d_hN, expected[i].d_hN) << i;
    }
    EXPECT_EQ(values[6 * 9 + 8].d_hN, 51.0); // 60 min, 100 a, as the published file says
    ASSERT_EQ(progress.size(), 18u);
    for (std::size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress[i], TProgress(i + 1, 18));
}

TEST(DataReaderReal, TileOutsideTheDataAreaGivesNothing)
{
    // Tile 0 lies outside Germany: every duration file marks it missing.
    const TKConfigData config = MakeConfig("2010R", Files2010R());
    EXPECT_TRUE(ReadTileValues(config, 0, Data2010R(), nullptr).empty());
}

TEST(LocationTile, TileLocationsCombineColumnAndRow)
{
    TKLocationData kld;
    kld.SetTiles(11, 49);
    const TKCoordData emptyGrid;
    EXPECT_EQ(GetLocationTile(kld, emptyGrid, ktLambert), kTile49011);
    kld.SetLongLat(6.09, 50.46);
    EXPECT_EQ(GetLocationTile(kld, emptyGrid, ktNone), -1);
}

// ---- line parsing ------------------------------------------------------------------------------

struct TParseCase {
    const char* what;
    const char* text;
    const char* tile;
    std::vector<double> depths; // in reading order; periods follow the table
};

void PrintTo(const TParseCase& c, std::ostream* os)
{
    *os << c.what;
}

class DatasetLines : public ::testing::TestWithParam<TParseCase> {};

TEST_P(DatasetLines, GiveTheDepthsOfTheTileLines)
{
    const TParseCase& c = GetParam();
    std::vector<TKOSTRA_Values> values;
    ParseDatasetText(c.text, c.tile, 60, values);
    ASSERT_EQ(values.size(), c.depths.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].dDuration, 60);
        EXPECT_EQ(values[i].dAnnual, kReturnPeriods[i % 9]);
        EXPECT_DOUBLE_EQ(values[i].d_hN, c.depths[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatasetLines,
    ::testing::Values(
        TParseCase{"eleven fields give nine", "H\n7;1;2;3;4;5;6;7;8;9;10;11\n", "7", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        TParseCase{"four fields give four", "H\n7;1.5;2,5;3;4\n", "7", {1.5, 2.5, 3, 4}},
        TParseCase{"point and comma both decimal", "H\r\n7;12.3;15,1\r\n", "7", {12.3, 15.1}},
        TParseCase{"missing marker stops the file", "H\n7;1;2;3\n7;1;2;-99.9;4\n7;5;6\n", "7", {1, 2, 3}},
        TParseCase{"prefix must end at the separator", "H\n1234;1;2\n", "123", {}},
        TParseCase{"2020 tile text is zero-padded", "H\n45123;12.3;15,1\n", "045123", {}},
        TParseCase{"the header is no data line", "7;1;2\n8;3\n", "7", {}},
        TParseCase{"a lone line is only a header", "7;1;2", "7", {}},
        TParseCase{
            "a second line appends again", "H\n7;1;2;3;4;5;6;7;8;9\n8;0\n7;10\n", "7", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        TParseCase{"a closing separator opens no field", "H\n7;1;2;\n", "7", {1, 2}},
        TParseCase{"blanks around a depth", "H\n7; 1.5 ;2\n", "7", {1.5, 2}},
        TParseCase{"carriage returns alone end lines", "H\r7;1;2\r", "7", {1, 2}},
        TParseCase{"other fields may hold anything", "H\n7;1;2;3;4;5;6;7;8;9;x;y\n", "7", {1, 2, 3, 4, 5, 6, 7, 8, 9}}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(DatasetLinesErrors, ADepthThatIsNoNumberRaises)
{
    for (const char* text :
         {"H\n7;1;abc\n", "H\n7;1;;2\n", "H\n7;1.2.3\n", "H\n7;inf\n", "H\n7;-inf\n", "H\n7;-\n", "H\n7;0x10\n"}) {
        std::vector<TKOSTRA_Values> values;
        EXPECT_THROW(ParseDatasetText(text, "7", 60, values), EConvertError) << text;
    }
}

// ---- reading the archives ----------------------------------------------------------------------

class DataReaderArchives : public ::testing::Test {
protected:
    TTempDir dir;
    std::string Dir() const { return dir.Path().string(); }
};

TEST_F(DataReaderArchives, EditionsWithEighteenDurationsNeverOpenTheLongerOnes)
{
    // The files of 5760 min and more would raise if they were read (2020 pads the tile text).
    std::vector<std::string> files;
    for (const std::int32_t d : kDurations) {
        char name[64];
        std::snprintf(name, sizeof name, "StatRR_KOSTRA-DWD-2010R_D%04d.csv.zip", d);
        WriteDatasetArchive(Dir(), name,
                            d >= 5760 ? "H\n7;kaputt\n000007;kaputt\n" : "H\n7;" + std::to_string(d) + "\n");
        files.push_back(name);
    }
    const TKConfigData config = MakeConfig("2010R", files);
    ASSERT_EQ(config.dcFiles.count(5760), 1u);
    const std::vector<TKOSTRA_Values> values = ReadTileValues(config, 7, Dir(), nullptr);
    ASSERT_EQ(values.size(), 18u);
    EXPECT_EQ(values.back().dDuration, 4320);
    EXPECT_EQ(values.back().d_hN, 4320);

    TKConfigData all = config;
    all.sUrl = FindVersion("2020").sUrl;
    EXPECT_THROW(ReadTileValues(all, 7, Dir(), nullptr), EConvertError);
}

TEST_F(DataReaderArchives, The2020EditionLooksForTheZeroPaddedTileText)
{
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip",
                        "INDEX_RC;HN_001A\n45123;12.3;15,1\n045124;1\n");
    const TKConfigData config = MakeConfig("2020", {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip"});
    EXPECT_TRUE(ReadTileValues(config, 45123, Dir(), nullptr).empty());
    const std::vector<TKOSTRA_Values> values = ReadTileValues(config, 45124, Dir(), nullptr);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].dDuration, 60);
}

TEST_F(DataReaderArchives, UnreadableDurationsAreSkippedAndTheOthersRead)
{
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", "H\n7;5\n");
    WriteFileBytes(Dir() + "/StatRR_KOSTRA-DWD-2010R_D0010.csv.zip", "no archive");
    // The entry must be named as the archive without ".zip"; a differently named one is not read.
    WriteZipArchive(Dir() + "/StatRR_KOSTRA-DWD-2010R_D0015.csv.zip", {{"other.csv", "H\n7;15\n"}});
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2010R_D0030.csv.zip", "H\n8;30\n");
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip", "H\n");
    WriteZipArchive(Dir() + "/StatRR_KOSTRA-DWD-2010R_D0090.csv.zip",
                    {{"x.csv", "H\n7;1\n"}, {"StatRR_KOSTRA-DWD-2010R_D0090.csv", "H\n7;90\n"}});
    const TKConfigData config =
        MakeConfig("2010R", {"StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", "StatRR_KOSTRA-DWD-2010R_D0010.csv.zip",
                             "StatRR_KOSTRA-DWD-2010R_D0015.csv.zip", "StatRR_KOSTRA-DWD-2010R_D0020.csv.zip",
                             "StatRR_KOSTRA-DWD-2010R_D0030.csv.zip", "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip",
                             "StatRR_KOSTRA-DWD-2010R_D0090.csv.zip"});
    std::vector<TProgress> progress;
    const std::vector<TKOSTRA_Values> values = ReadTileValues(
        config, 7, Dir() + "/", [&](std::int64_t cur, std::int64_t total) { progress.emplace_back(cur, total); });
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].dDuration, 5);
    EXPECT_EQ(values[1].dDuration, 90);
    EXPECT_EQ(values[1].d_hN, 90);
    ASSERT_EQ(progress.size(), 18u);
    EXPECT_EQ(progress.back(), TProgress(18, 18));
}

TEST_F(DataReaderArchives, NoTileReadsNothingButStillReportsProgress)
{
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2020_D00005_tab.csv.zip", "H\n-1;1\n");
    const TKConfigData config = MakeConfig("2020", {"StatRR_KOSTRA-DWD-2020_D00005_tab.csv.zip"});
    std::int64_t calls = 0;
    EXPECT_TRUE(ReadTileValues(config, -1, Dir(), [&](std::int64_t, std::int64_t) { ++calls; }).empty());
    EXPECT_EQ(calls, 22);
}

TEST_F(DataReaderArchives, AnEditionAskingForMoreThanTheTableHoldsReadsAllTwentyTwo)
{
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2020_D10080_tab.csv.zip", "H\n000007;1\n");
    TKConfigData config = MakeConfig("2020", {"StatRR_KOSTRA-DWD-2020_D10080_tab.csv.zip"});
    TKOSTRA_LinkData greedy = NewVersion("greedy", "https://example.invalid/greedy/");
    greedy.iFilterDurMax = 30;
    StoreVersion(greedy);
    config.sUrl = greedy.sUrl;
    std::vector<TProgress> progress;
    const std::vector<TKOSTRA_Values> values = ReadTileValues(
        config, 7, Dir(), [&](std::int64_t cur, std::int64_t total) { progress.emplace_back(cur, total); });
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].dDuration, 10080);
    ASSERT_EQ(progress.size(), 22u);
    EXPECT_EQ(progress.back(), TProgress(22, 22));
}

TEST_F(DataReaderArchives, ARegisteredNameCannotReachOutsideTheDataFolder)
{
    std::filesystem::create_directory(dir.Path() / "data");
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", "H\n7;5\n");
    TKConfigData config = MakeConfig("2010R", {});
    config.dcFiles[5] = TKFile{"../StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", 0};
    EXPECT_TRUE(ReadTileValues(config, 7, Dir() + "/data", nullptr).empty());
}

TEST_F(DataReaderArchives, Utf16TextWithByteOrderMarkIsRead)
{
    const std::string text = "H\r\n7;1.5;2\r\n";
    std::string utf16 = "\xFF\xFE";
    for (const char ch : text) {
        utf16 += ch;
        utf16 += '\0';
    }
    WriteDatasetArchive(Dir(), "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", utf16);
    const TKConfigData config = MakeConfig("2010R", {"StatRR_KOSTRA-DWD-2010R_D0005.csv.zip"});
    const std::vector<TKOSTRA_Values> values = ReadTileValues(config, 7, Dir(), nullptr);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].d_hN, 1.5);
}

} // namespace
} // namespace nimbora::test
