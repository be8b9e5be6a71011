// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "InflatingZip.h"
#include "RainFixtures.h"
#include "TestSupport.h"
#include "frame/AppPaths.h"
#include "frame/Errors.h"
#include "frame/FormatSettings.h"
#include "rain/ParameterCheck.h"
#include "tools/ZipWriter.h"

namespace nimbora::test {
namespace {

// Tests the parameter check: the depth formula with its rounding and missing marker, the lazily
// loaded program-wide parameter table read from a zip, and the comparison file that lists
// catalogue depths that differ from the computed ones. kExample is the worked tuple: at 60 min and
// 100 a it gives x ≈ 10 + 30·(1 − 0.01005^0.1) ≈ 21.06, and 21.06 / 1.1^0.7 ≈ 19.70, so 19.7 mm.
constexpr TParamTuple kExample{10, 3, 0.1, 0.1, 0.7};

// The formula written out once more, with the annual return period given directly.
double Reference(const TParamTuple& p, double dDuration, double dTa)
{
    // The GEV quantile at non-exceedance 1 − 1/Ta.
    const double x = p.dXi + p.dAlpha / p.dKappa * (1 - std::pow(-std::log(1 - 1 / dTa), p.dKappa));
    // Turned into the duration's depth, then rounded to 0.1 mm with std::round, which rounds
    // halves away from zero.
    return std::round(x / std::pow(dDuration / 60 + p.dTheta, p.dEta) * dDuration / 60 * 10) / 10;
}

TEST(CalcHN, WorkedExample)
{
    struct {
        double d, t, hn;
    } const cases[] = {{60, 100, 19.7}, {60, 1, 9.3}, {5, 1, 2.7}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CalcHNFromTuple(kExample, c.d, c.t), c.hn) << c.d << " " << c.t;
}

TEST(CalcHN, ReturnPeriodsUpToTenAreConvertedToTheAnnualSeries)
{
    // 1/(1 − e^(−0.1)) ≈ 10.508, which the check has to use as 10.51.
    EXPECT_DOUBLE_EQ(CalcHNFromTuple(kExample, 60, 10), Reference(kExample, 60, 10.51));
    // Just above 10 a, no conversion takes place.
    EXPECT_DOUBLE_EQ(CalcHNFromTuple(kExample, 60, 10.000000001), Reference(kExample, 60, 10.000000001));
    // Guards the case above: the two inputs must really give different depths.
    EXPECT_NE(Reference(kExample, 60, 10.51), Reference(kExample, 60, 10.000000001));
    EXPECT_DOUBLE_EQ(CalcHNFromTuple(kExample, 60, 5), Reference(kExample, 60, 5.52));
    EXPECT_DOUBLE_EQ(CalcHNFromTuple(kExample, 60, 20), Reference(kExample, 60, 20));
}

// 0.15 and 12.35 have no exact binary value, yet they are expected to round up as written.
TEST(CalcHN, HalvesRoundAwayFromZeroAsTheDecimalReads)
{
    // With alpha 0 and D = 60 min, theta 0 the depth is xi itself.
    struct {
        double xi, hn;
    } const cases[] = {{2.25, 2.3},   {0.15, 0.2},   {0.05, 0.1}, {1.04999, 1.0},
                       {-2.25, -2.3}, {12.35, 12.4}, {0.04, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CalcHNFromTuple({c.xi, 0, 0.1, 0, 0.7}, 60, 100), c.hn) << c.xi;
}

TEST(CalcHN, NoDurationOrInvalidTupleGivesTheMissingMarker)
{
    EXPECT_DOUBLE_EQ(CalcHNFromTuple(kExample, 0, 100), -99.9);
    EXPECT_DOUBLE_EQ(CalcHNFromTuple(kInvalidParamTuple, 60, 100), -99.9);
    // The eta of 5 keeps this tuple usable even though the other four values are -99.9.
    EXPECT_NE(CalcHNFromTuple({-99.9, -99.9, -99.9, -99.9, 5}, 60, 100), -99.9);
}

// ---- the parameter table and the comparison ---------------------------------------------------

class ParameterTable : public ::testing::Test {
protected:
    // The zip holds a readme before the table, so the table must be found by its name. The CSV
    // gets a header line and CRLF line ends.
    void WriteTable(const std::string& lines, const std::string& dir = {})
    {
        WriteZipArchive(
            (dir.empty() ? folders.DataDir() : dir + "/") + kParameterFileName,
            {{"readme.txt", "no table"}, {"Parameter_KOSTRA-DWD-2020.csv", "INDEX_RC;A;B;C;D;E\r\n" + lines}});
    }

    TIsolatedFolders folders;
    TScopedUserFormat german{TFormatSettings::German()};
};

TEST_F(ParameterTable, ReadsTuplesAndMarksUnusableTiles)
{
    // Covers, in order: leading zeros, a partly marked tuple, a fully marked one, a non-numeric
    // value, mixed decimal separators with extra fields, and a duplicated tile.
    WriteTable(
        "000001;10;3;0,1;0,1;0,7\r\n"
        "2;-99,9;-99,9;-99,9;-99,9;5\r\n"
        "3;-99,9;-99,9;-99,9;-99,9;-99,9\r\n"
        "4;10;3;abc;0,1;0,7\r\n"
        "5;10.0;3;0.1;0,1;0.7;further;fields\r\n"
        "6;1;1;1;1;1\r\n"
        "6;10;3;0,1;0,1;0,7\r\n");
    // The first use loads the table.
    EXPECT_DOUBLE_EQ(CalcHN(1, 60, 100), 19.7);
    EXPECT_DOUBLE_EQ(CalcHN(5, 60, 100), 19.7);
    EXPECT_DOUBLE_EQ(CalcHN(6, 60, 100), 19.7); // the later line of a tile wins
    EXPECT_TRUE(SelectTileParameters(2));
    // Tile 2 still yields a depth.
    EXPECT_NE(CalcHN(2, 60, 100), -99.9);
    EXPECT_TRUE(SelectTileParameters(3));
    EXPECT_DOUBLE_EQ(CalcHN(3, 60, 100), -99.9);
    EXPECT_TRUE(SelectTileParameters(4));
    EXPECT_TRUE(IsInvalidTuple(CurrentTileParameters()));
    // A tile absent from the table selects nothing and leaves an invalid tuple current.
    EXPECT_FALSE(SelectTileParameters(7));
    EXPECT_TRUE(IsInvalidTuple(CurrentTileParameters()));
    for (const double t : {1.0, 10.0, 100.0})
        EXPECT_DOUBLE_EQ(CalcHN(7, 60, t), -99.9);
}

TEST_F(ParameterTable, AMalformedLineRaisesAndLeavesTheTableUnloaded)
{
    // A non-numeric index, a line of five fields, a fractional index and an empty line each raise
    // EConvertError.
    for (const char* bad : {"x;1;2;3;4;5\r\n", "1;2;3;4;5\r\n", "1.5;1;2;3;4;5\r\n", "\r\n"}) {
        // Each round starts from an unloaded table.
        ResetParameterTable();
        WriteTable(std::string("1;10;3;0,1;0,1;0,7\r\n") + bad);
        EXPECT_THROW(LoadParameterFile(), EConvertError) << bad;
        // Not marked loaded, so the next use tries again.
        EXPECT_THROW(SelectTileParameters(1), EConvertError) << bad;
    }
    WriteTable("1;10;3;0,1;0,1;0,7\r\n");
    EXPECT_TRUE(SelectTileParameters(1));
}

// The table has a limit of its own: an entry that owns up to more is refused before anything is
// inflated, with the reason in the message.
TEST_F(ParameterTable, ATableLargerThanItsLimitRaises)
{
    // The entry declares one byte more than the limit.
    WriteInflatingZip(folders.DataDir() + kParameterFileName, "Parameter_KOSTRA-DWD-2020.csv", 1,
                      static_cast<std::uint32_t>(kMaxParameterTableSize + 1));
    try {
        LoadParameterFile();
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("entpackt größer als 64 MB"), std::string::npos) << e.what();
    }
    // After the refusal a valid table loads on the next use.
    WriteTable("1;10;3;0,1;0,1;0,7\r\n");
    EXPECT_TRUE(SelectTileParameters(1));
}

TEST_F(ParameterTable, AMissingFileGivesNoDepthsUntilItArrives)
{
    // Without a file no depth comes out, and the absence is not cached: the table that appears
    // later is loaded.
    EXPECT_FALSE(SelectTileParameters(1));
    EXPECT_DOUBLE_EQ(CalcHN(1, 60, 100), -99.9);
    WriteTable("1;10;3;0,1;0,1;0,7\r\n");
    EXPECT_DOUBLE_EQ(CalcHN(1, 60, 100), 19.7);
}

TEST_F(ParameterTable, ReloadsOnlyWhenTheDataFolderChanges)
{
    WriteTable("1;10;3;0,1;0,1;0,7\r\n");
    EXPECT_DOUBLE_EQ(CalcHN(1, 60, 100), 19.7);
    // Rewriting the file in the same folder and reloading keeps the cached values.
    WriteTable("1;20;3;0,1;0,1;0,7\r\n");
    LoadParameterFile();
    EXPECT_DOUBLE_EQ(CalcHN(1, 60, 100), 19.7);

    TTempDir other;
    WriteTable("1;20;3;0,1;0,1;0,7\r\n", other.Path().string());
    // A new data folder makes the next load read the new table.
    SetDataDir(other.Path().string() + "/");
    LoadParameterFile();
    EXPECT_NE(CalcHN(1, 60, 100), 19.7);
    // Restores the fixture's folder for the destructor and for later tests.
    SetDataDir(folders.DataDir());
}

TEST_F(ParameterTable, NoDifferencesWriteNoFile)
{
    WriteTable("1;10;3;0,1;0,1;0,7\r\n");
    WriteFileBytes(ComparisonFilePath(), "from an earlier export");
    StartComparison(1);
    // Returns the computed depth whether or not it agrees.
    EXPECT_DOUBLE_EQ(CompareWithCatalogue(60, 100, 19.7), 19.7);
    EXPECT_DOUBLE_EQ(CompareWithCatalogue(5, 1, 2.7), 2.7);
    // No differences: nothing is written, and an earlier file is left as it was.
    EXPECT_EQ(WriteComparison(), "");
    EXPECT_EQ(ReadFileBytes(ComparisonFilePath()), "from an earlier export");
}

TEST_F(ParameterTable, DifferencesAreWrittenAndTheFileNamed)
{
    WriteTable("1;10;3;0,1;0,1;0,7\r\n");
    ASSERT_EQ(ComparisonFilePath(), folders.TempDir() + "nimbora/KOSTRA_hN_cmp.txt");
    // The longer old content shows that the file is replaced as a whole, not overwritten in place.
    WriteFileBytes(ComparisonFilePath(), "from an earlier export, much longer than the new one will be .....");
    StartComparison(1);
    EXPECT_DOUBLE_EQ(CompareWithCatalogue(60, 100, 19.8), 19.7);
    EXPECT_DOUBLE_EQ(CompareWithCatalogue(5, 1, 2.7), 2.7);
    // A catalogue depth marked missing still counts as a difference when a depth can be computed.
    EXPECT_DOUBLE_EQ(CompareWithCatalogue(60, 1, -99.9), 9.3);
    EXPECT_EQ(WriteComparison(), ComparisonFilePath());
    // CRLF lines, a single-byte \xF6 and decimal commas from the German format.
    EXPECT_EQ(ReadFileBytes(ComparisonFilePath()),
              "Die Werte der Niederschlagsh\xF6hen unterscheiden sich:\r\n"
              "Xi = 10\r\nAlpha = 3\r\nKappa = 0,1\r\nTheta = 0,1\r\nEta = 0,7\r\n"
              "Kachel: 1\r\n"
              "Katalog: 19,8 | Parameterberechnung: 19,7\r\n"
              "Katalog: -99,9 | Parameterberechnung: 9,3\r\n");

    // The next export starts a fresh log.
    StartComparison(1);
    CompareWithCatalogue(60, 100, 19.7);
    EXPECT_EQ(WriteComparison(), "");
}

TEST_F(ParameterTable, ATileWithoutParametersDiffersWhereTheCatalogueHasADepth)
{
    WriteTable("1;10;3;0,1;0,1;0,7\r\n");
    // Tile 9 is not in the table, so the header shows the invalid tuple.
    StartComparison(9);
    EXPECT_DOUBLE_EQ(CompareWithCatalogue(60, 100, 20), -99.9);
    EXPECT_DOUBLE_EQ(CompareWithCatalogue(60, 50, -99.9), -99.9);
    WriteComparison();
    const std::string text = ReadFileBytes(ComparisonFilePath());
    EXPECT_NE(text.find("Xi = -99,9\r\n"), std::string::npos);
    EXPECT_NE(text.find("Kachel: 9\r\nKatalog: 20 | Parameterberechnung: -99,9\r\n"), std::string::npos);
    // Where both sides are -99.9 no line is written.
    EXPECT_EQ(text.find("Katalog: -99,9"), std::string::npos);
}

TEST_F(ParameterTable, AnUnwritableCacheFolderRaises)
{
    // With the cache folder variable pointing at /proc, writing the comparison has to raise
    // EFileError.
    const TScopedEnv cache("XDG_CACHE_HOME", "/proc");
    WriteTable("1;10;3;0,1;0,1;0,7\r\n");
    StartComparison(1);
    CompareWithCatalogue(60, 100, 1);
    EXPECT_THROW(WriteComparison(), EFileError);
}

} // namespace
} // namespace nimbora::test
