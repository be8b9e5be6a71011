// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "RainFixtures.h"
#include "rain/DatasetReader.h"
#include "rain/DepthTable.h"
#include "rain/DesignStorm.h"
#include "tools/KostraGen.h"

namespace nimbora::test {
namespace {

constexpr std::int32_t kTile49011 = 11 + 1000 * 49;

double Sum(const std::vector<double>& steps)
{
    return std::accumulate(steps.begin(), steps.end(), 0.0);
}

// The step that holds the largest depth (the first of equal ones).
std::size_t PeakIndex(const std::vector<double>& steps)
{
    // std::max_element returns the first of several equal maxima, so a flat run of steps reports
    // its earliest index.
    return static_cast<std::size_t>(std::max_element(steps.begin(), steps.end()) - steps.begin());
}

class DesignStormReal : public ::testing::Test {
protected:
    // Runs once before the suite's tests and fills the shared static `values` for tile 49011,
    // which every test of this fixture reads. Tests that need altered depths copy it first.
    static void SetUpTestSuite() { values = ReadDepths(MakeConfig("2010R", Files2010R()), kTile49011, Data2010R()); }
    static TDepthTable Table() { return TDepthTable(values, DurationsOf("2010R")); }
    // Looks up the published depth for a duration and the return period kReturnPeriods[k],
    // returning -1 if that cell is absent. The tests use k 4 for 10 a and k 5 for 20 a.
    static double Cell(std::int32_t duration, std::size_t k)
    {
        for (const TKOSTRA_Values& v : values)
            if (v.dDuration == duration && v.dAnnual == kReturnPeriods[k])
                return v.d_hN;
        return -1;
    }
    static std::vector<TKOSTRA_Values> values;
};
std::vector<TKOSTRA_Values> DesignStormReal::values;

TEST_F(DesignStormReal, StepsAddUpToTheTableDepthAndTypeTwoPeaksAtOneThird)
{
    struct TCase {
        std::int32_t duration, step;
        double annual;
    };
    const TDepthTable table = Table();
    // The cases mix table and in-between durations (50 min) and return periods (15, 30, 3 a), and
    // one-minute steps. They also include a single step (5 in 5) and a long storm (4320 min in 72
    // hourly steps).
    for (const TCase& c : {TCase{60, 5, 10}, TCase{15, 5, 1}, TCase{120, 5, 100}, TCase{180, 10, 2}, TCase{50, 5, 15},
                           TCase{4320, 60, 100}, TCase{5, 5, 5}, TCase{20, 10, 30}, TCase{10, 1, 3}}) {
        SCOPED_TRACE(std::to_string(c.duration) + " min / " + std::to_string(c.step) + " min, T " +
                     std::to_string(c.annual));
        const std::vector<double> one = EulerBlockRain(table, c.duration, c.annual, c.step, TEulerType::TypeI);
        const std::vector<double> two = EulerBlockRain(table, c.duration, c.annual, c.step, TEulerType::TypeII);
        // For example, 60 min in 5 min steps gives n = 12, and 20 min in 10 min steps gives n = 2.
        const std::size_t n = static_cast<std::size_t>(c.duration / c.step);
        ASSERT_EQ(one.size(), n);
        ASSERT_EQ(two.size(), n);
        EXPECT_NEAR(Sum(one), table.DepthAt(c.duration, c.annual), 1e-9);
        EXPECT_NEAR(Sum(two), table.DepthAt(c.duration, c.annual), 1e-9);
        EXPECT_TRUE(std::is_sorted(one.begin(), one.end(), std::greater<>())) << "type I: largest first";
        // Type II: the first round(n/3) steps of type I in reverse, the rest as they were.
        const auto third = static_cast<std::size_t>(std::lround(n / 3.0));
        std::vector<double> expected = one;
        std::reverse(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(third));
        EXPECT_EQ(two, expected);
        EXPECT_EQ(two[third == 0 ? 0 : third - 1], one.front()) << "the largest step ends at a third";
    }
    // At table durations and return periods the total is the published depth.
    EXPECT_NEAR(Sum(EulerBlockRain(table, 60, 10, 5, TEulerType::TypeII)), 33.3, 1e-9);
    // 60 min in 12 steps: the largest block ends at 20 min, a third of the duration.
    EXPECT_EQ(PeakIndex(EulerBlockRain(table, 60, 10, 5, TEulerType::TypeII)), 3u);
}

TEST_F(DesignStormReal, CumulativeDepthsFollowTheDepthDurationCurve)
{
    const TDepthTable table = Table();
    // Table durations only: the steps are the differences of the published depths.
    std::vector<double> steps = EulerBlockRain(table, 20, 10, 5, TEulerType::TypeI);
    std::vector<double> expected{Cell(5, 4), Cell(10, 4) - Cell(5, 4), Cell(15, 4) - Cell(10, 4),
                                 Cell(20, 4) - Cell(15, 4)};
    std::sort(expected.begin(), expected.end(), std::greater<>());
    ASSERT_EQ(steps.size(), expected.size());
    for (std::size_t j = 0; j < steps.size(); ++j)
        EXPECT_NEAR(steps[j], expected[j], 1e-12) << j;

    // 35 min lies between 30 and 45 min: linear in ln D.
    const double w = std::log(35.0 / 30) / std::log(45.0 / 30);
    // w = ln(7/6) / ln(1.5), which is about 0.154 / 0.405 ≈ 0.38 of the way from the 30 to the 45
    // min depth.
    EXPECT_NEAR(Sum(EulerBlockRain(table, 35, 10, 5, TEulerType::TypeII)),
                Cell(30, 4) + w * (Cell(45, 4) - Cell(30, 4)), 1e-9);
    // 15 a lies between 10 and 20 a: linear in ln T.
    const double v = std::log(15.0 / 10) / std::log(20.0 / 10);
    // v = ln 1.5 / ln 2 ≈ 0.585 of the way from the 10 a to the 20 a depth at 60 min.
    EXPECT_NEAR(Sum(EulerBlockRain(table, 60, 15, 5, TEulerType::TypeII)),
                Cell(60, 4) + v * (Cell(60, 5) - Cell(60, 4)), 1e-9);
    // Steps shorter than the first table duration share its depth evenly.
    steps = EulerBlockRain(table, 5, 10, 1, TEulerType::TypeI);
    // Five one-minute steps each get a fifth of the 5 min depth.
    for (const double s : steps)
        EXPECT_NEAR(s, Cell(5, 4) / 5, 1e-12);
}

TEST_F(DesignStormReal, RefusesWhatTheTableCannotAnswer)
{
    const TDepthTable table = Table();
    // The five calls cover a step that does not divide the duration, a zero step, a duration
    // beyond the table, and return periods of 0.5 a and 101 a. All are expected to raise
    // Exception.
    EXPECT_THROW(EulerBlockRain(table, 60, 10, 7, TEulerType::TypeII), Exception) << "7 does not divide 60";
    EXPECT_THROW(EulerBlockRain(table, 60, 10, 0, TEulerType::TypeII), Exception);
    EXPECT_THROW(EulerBlockRain(table, 5760, 10, 60, TEulerType::TypeII), Exception) << "2010R ends at 72 h";
    EXPECT_THROW(EulerBlockRain(table, 60, 0.5, 5, TEulerType::TypeII), Exception);
    EXPECT_THROW(EulerBlockRain(table, 60, 101, 5, TEulerType::TypeII), Exception);

    // Every 30 min row is dropped. The 60 min storm needs that depth and fails with
    // EMissingDepths, while 20 min needs only durations up to 20 and still succeeds.
    std::vector<TKOSTRA_Values> without30;
    std::copy_if(values.begin(), values.end(), std::back_inserter(without30),
                 [](const TKOSTRA_Values& v) { return v.dDuration != 30; });
    EXPECT_THROW(EulerBlockRain(TDepthTable(without30, DurationsOf("2010R")), 60, 10, 5, TEulerType::TypeII),
                 EMissingDepths);
    EXPECT_NO_THROW(EulerBlockRain(TDepthTable(without30, DurationsOf("2010R")), 20, 10, 5, TEulerType::TypeII));

    // Depths that fall with the duration give no rain.
    std::vector<TKOSTRA_Values> falling = values;
    // Setting the 15 min depth to 1 puts it below the 10 min depth. A 30 min storm would then need
    // a negative step, and it is refused with EMissingDepths.
    for (TKOSTRA_Values& v : falling)
        if (v.dDuration == 15)
            v.d_hN = 1;
    EXPECT_THROW(EulerBlockRain(TDepthTable(falling, DurationsOf("2010R")), 30, 10, 5, TEulerType::TypeII),
                 EMissingDepths);
}

TEST(DesignStormGenerated, SevenDaysInHourlyStepsOfA2020Tile)
{
    TIsolatedFolders folders;
    const TKostraGenEdition edition = GenerateEdition({folders.DataDir(), 12, 7});
    std::vector<std::string> files;
    for (const std::int32_t d : kDurations)
        files.push_back(GenDatasetArchiveName(d));
    const std::int32_t tile = edition.aValidTiles.front();
    const std::vector<TKOSTRA_Values> values = ReadDepths(MakeConfig("2020", files), tile, folders.DataDir());
    const TDepthTable table(values, DurationsOf("2020"));
    // 10080 min in 60 min steps gives 168 hourly blocks.
    const std::vector<double> steps = EulerBlockRain(table, 10080, 100, 60, TEulerType::TypeII);
    ASSERT_EQ(steps.size(), 168u);
    EXPECT_NEAR(Sum(steps), values.back().d_hN, 1e-9) << "hN(7 d, 100 a) of the catalogue";
    // 168 / 3 = 56 steps, so the type II peak sits at index 55.
    EXPECT_EQ(PeakIndex(steps), 55u) << "the 56th hour ends at a third of 168 h";
}

} // namespace
} // namespace nimbora::test
