// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "RainFixtures.h"
#include "frame/NumberText.h"
#include "rain/DatasetReader.h"
#include "rain/DepthTable.h"
#include "rain/ParameterCheck.h"
#include "rain/ReturnPeriod.h"
#include "tools/KostraGen.h"

namespace nimbora::test {
namespace {

constexpr std::int32_t kTile49011 = 11 + 1000 * 49;

// The depths of a real tile, read once for the whole suite.
class ReturnPeriodReal : public ::testing::Test {
protected:
    static void SetUpTestSuite() { values = ReadDepths(MakeConfig("2010R", Files2010R()), kTile49011, Data2010R()); }
    static TDepthTable Table() { return TDepthTable(values, DurationsOf("2010R")); }
    // The published depth of (duration index i, return period index k).
    static double Cell(std::size_t i, std::size_t k) { return values[i * 9 + k].d_hN; }

    static std::vector<TKOSTRA_Values> values;
};
std::vector<TKOSTRA_Values> ReturnPeriodReal::values;

TEST_F(ReturnPeriodReal, EveryTableDepthGivesBackItsReturnPeriodExactly)
{
    ASSERT_EQ(values.size(), 18u * 9);
    const TDepthTable table = Table();
    for (std::size_t i = 0; i < 18; ++i)
        for (std::size_t k = 0; k < 9; ++k) {
            const TReturnPeriodResult r = ReturnPeriodFromTable(table, kDurations[i], Cell(i, k));
            EXPECT_EQ(r.dAnnual, kReturnPeriods[k]) << kDurations[i] << " min, " << Cell(i, k) << " mm";
            EXPECT_EQ(r.range, TReturnPeriodRange::Within);
            EXPECT_EQ(r.method, TReturnPeriodMethod::Table);
            EXPECT_TRUE(r.durations.IsTableDuration());
        }
    // 60 min: 15.7;21.0;24.1;28.0;33.3;38.7;41.8;45.7;51.0
    EXPECT_EQ(ReturnPeriodText(ReturnPeriodFromTable(table, 60, 33.3)), "T = 10.0 a");
}

TEST_F(ReturnPeriodReal, BetweenTwoDepthsTheReturnPeriodIsLinearInLnT)
{
    const TDepthTable table = Table();
    for (std::size_t i = 0; i < 18; ++i)
        for (std::size_t k = 0; k + 1 < 9; ++k) {
            SCOPED_TRACE(std::to_string(kDurations[i]) + " min, T " + std::to_string(kReturnPeriods[k]));
            // Halfway in depth is halfway in ln T: the geometric mean of the two return periods.
            const double mid = (Cell(i, k) + Cell(i, k + 1)) / 2;
            const TReturnPeriodResult r = ReturnPeriodFromTable(table, kDurations[i], mid);
            EXPECT_NEAR(r.dAnnual, std::sqrt(kReturnPeriods[k] * kReturnPeriods[k + 1]), 1e-9);
            EXPECT_EQ(r.dLowerAnnual, kReturnPeriods[k]);
            EXPECT_EQ(r.dUpperAnnual, kReturnPeriods[k + 1]);
            // A quarter of the way: T = T1 (T2 / T1)^0.25.
            const double quarter = Cell(i, k) + (Cell(i, k + 1) - Cell(i, k)) / 4;
            EXPECT_NEAR(ReturnPeriodFromTable(table, kDurations[i], quarter).dAnnual,
                        kReturnPeriods[k] * std::pow(kReturnPeriods[k + 1] / kReturnPeriods[k], 0.25), 1e-9);
        }
}

TEST_F(ReturnPeriodReal, BetweenTwoDurationsTheDepthsAreLinearInLnD)
{
    const TDepthTable table = Table();
    for (std::size_t i = 0; i + 1 < 18; ++i) {
        // Halfway in ln D between two durations the depths are the mean of their rows, so that mean
        // gives back the table's return period.
        const double d = std::sqrt(static_cast<double>(kDurations[i]) * kDurations[i + 1]);
        for (std::size_t k = 0; k < 9; ++k) {
            const TReturnPeriodResult r = ReturnPeriodFromTable(table, d, (Cell(i, k) + Cell(i + 1, k)) / 2);
            EXPECT_NEAR(r.dAnnual, kReturnPeriods[k], 1e-9) << d << " min";
            EXPECT_EQ(r.durations.iLower, kDurations[i]);
            EXPECT_EQ(r.durations.iUpper, kDurations[i + 1]);
        }
    }
    // 50 min lies between 45 and 60 min: hN(50, 10 a) = h45 + ln(50/45) / ln(60/45) (h60 - h45).
    const double w = std::log(50.0 / 45) / std::log(60.0 / 45);
    EXPECT_NEAR(table.DepthAt(50, 10), Cell(5, 4) + w * (Cell(6, 4) - Cell(5, 4)), 1e-12);
    EXPECT_NEAR(ReturnPeriodFromTable(table, 50, table.DepthAt(50, 10)).dAnnual, 10, 1e-9);
}

TEST_F(ReturnPeriodReal, BeyondTheTableTheOuterPairIsExtendedAndMarked)
{
    const TDepthTable table = Table();
    struct TCase {
        double depth;
        double expected; // from the pair 1/2 a or 50/100 a, linear in ln T
        TReturnPeriodRange range;
        std::string text;
    };
    // 60 min: 1 a 15.7, 2 a 21.0, 50 a 45.7, 100 a 51.0
    const auto fromFirstPair = [](double h) { return std::exp((h - 15.7) / (21.0 - 15.7) * std::log(2.0)); };
    const auto fromLastPair = [](double h) { return 50 * std::exp((h - 45.7) / (51.0 - 45.7) * std::log(2.0)); };
    const auto years = [](double t) { return FormatFixed(t, 1, TFormatSettings::EnglishUS()); };
    for (const TCase& c :
         {TCase{10.0, fromFirstPair(10.0), TReturnPeriodRange::Below,
                "T < 1 a (extrapoliert: " + years(fromFirstPair(10.0)) + " a)"},
          TCase{60.0, fromLastPair(60.0), TReturnPeriodRange::Above,
                "T > 100 a (extrapoliert: " + years(fromLastPair(60.0)) + " a)"},
          TCase{51.01, fromLastPair(51.01), TReturnPeriodRange::Above, "T > 100 a (extrapoliert: 100.1 a)"},
          // Printed with one decimal as 1.0 and 100.0: within the table, as the text says.
          TCase{15.69, fromFirstPair(15.69), TReturnPeriodRange::Within, "T = 1.0 a"},
          TCase{51.001, fromLastPair(51.001), TReturnPeriodRange::Within, "T = 100.0 a"}}) {
        const TReturnPeriodResult r = ReturnPeriodFromTable(table, 60, c.depth);
        EXPECT_NEAR(r.dAnnual, c.expected, 1e-9) << c.depth;
        EXPECT_EQ(r.range, c.range) << c.depth;
        EXPECT_EQ(ReturnPeriodText(r), c.text) << c.depth;
    }
    EXPECT_EQ(ReturnPeriodMethodText(ReturnPeriodFromTable(table, 60, 60.0), "KOSTRA-DWD 2010R"),
              "Tabelle KOSTRA-DWD 2010R, hN linear in ln T über 50 a und 100 a hinaus verlängert");
    EXPECT_EQ(ReturnPeriodMethodText(ReturnPeriodFromTable(table, 50, 30.0), "KOSTRA-DWD 2010R"),
              "Tabelle KOSTRA-DWD 2010R, hN linear in ln T zwischen 5 a und 10 a, zwischen den Dauerstufen 45 min "
              "und 60 min linear in ln D");
}

TEST_F(ReturnPeriodReal, MissingDepthsAndDurationsBeyondTheEditionGiveNoNumber)
{
    // Tile 0 is marked -99.9 in every file: the reader takes nothing from it.
    const TDepthTable empty(ReadDepths(MakeConfig("2010R", Files2010R()), 0, Data2010R()), DurationsOf("2010R"));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_THROW(ReturnPeriodFromTable(empty, 60, 20), EMissingDepths);

    // Without the 60 min depths neither 60 min nor a duration next to it can be answered.
    std::vector<TKOSTRA_Values> without60;
    std::copy_if(values.begin(), values.end(), std::back_inserter(without60),
                 [](const TKOSTRA_Values& v) { return v.dDuration != 60 && !(v.dDuration == 90 && v.dAnnual == 100); });
    const TDepthTable gaps(without60, DurationsOf("2010R"));
    EXPECT_THROW(ReturnPeriodFromTable(gaps, 60, 20), EMissingDepths);
    EXPECT_THROW(ReturnPeriodFromTable(gaps, 50, 20), EMissingDepths);
    EXPECT_THROW(ReturnPeriodFromTable(gaps, 90, 20), EMissingDepths) << "a row without all nine depths";
    EXPECT_NO_THROW(ReturnPeriodFromTable(gaps, 45, 20));

    const TDepthTable table = Table();
    EXPECT_THROW(ReturnPeriodFromTable(table, 4320.5, 100), Exception) << "2010R ends at 72 h";
    EXPECT_THROW(ReturnPeriodFromTable(table, 4.9, 10), Exception);
    EXPECT_NO_THROW(ReturnPeriodFromTable(table, 4320, 100));
}

TEST(ReturnPeriodTable, DepthsThatFallWithTheReturnPeriodAreRefused)
{
    std::vector<TKOSTRA_Values> values;
    for (std::size_t k = 0; k < 9; ++k)
        values.push_back({5, kReturnPeriods[k], k == 4 ? 1.0 : 10.0 + k, std::nullopt});
    EXPECT_THROW(ReturnPeriodFromTable(TDepthTable(values, DurationsOf("2010R")), 5, 12), EMissingDepths);
}

// ---- distribution parameters ---------------------------------------------------------------------

// The parameter check's depth without its roundings: T up to 10 years becomes the annual series'
// 1 / (1 - e^(-1/T)), the GEV quantile follows, then the duration's intensity.
double UnroundedDepth(const TParamTuple& p, double dDuration, double dAnnual)
{
    const double ta = dAnnual <= 10 ? 1.0 / (1.0 - std::exp(-1.0 / dAnnual)) : dAnnual;
    const double x = p.dXi + p.dAlpha / p.dKappa * (1.0 - std::pow(-std::log(1.0 - 1.0 / ta), p.dKappa));
    const double hours = dDuration / 60.0;
    return x / std::pow(hours + p.dTheta, p.dEta) * hours;
}

const TParamTuple kExample{10, 3, 0.1, 0.1, 0.7};

TEST(ReturnPeriodParameters, InvertTheDepthFunctionForAnyDuration)
{
    for (const double d : {5.0, 7.0, 60.0, 100.0, 1440.0, 5000.0, 10080.0})
        for (const double t : {0.5, 1.0, 1.5, 2.0, 3.0, 5.0, 7.5, 10.0, 10.6, 20.0, 30.0, 50.0, 75.0, 100.0, 250.0}) {
            const auto r = ReturnPeriodFromParameters(kExample, d, UnroundedDepth(kExample, d, t));
            ASSERT_TRUE(r);
            EXPECT_NEAR(r->dAnnual, t, 1e-9 * t) << d << " min";
            EXPECT_EQ(r->method, TReturnPeriodMethod::Parameters);
        }
    // The worked example of the check: 60 min, 100 a gives 19.7 mm; that depth, fed back through the
    // check's own function, gives 19.7 again.
    ASSERT_EQ(CalcHNFromTuple(kExample, 60, 100), 19.7);
    const auto r = ReturnPeriodFromParameters(kExample, 60, 19.7);
    ASSERT_TRUE(r);
    EXPECT_EQ(CalcHNFromTuple(kExample, 60, r->dAnnual), 19.7);
}

TEST(ReturnPeriodParameters, DepthsOfTheOverlapAboveTenYearsAreReadOnThePartialSeries)
{
    // The check's depth for 10.3 a (taken as it is) lies below its depth for 10 a (taken as 10.51):
    // the answer stays at or below 10 a, where the same depth occurs on the partial series.
    const double depth = UnroundedDepth(kExample, 60, 10.3);
    ASSERT_LT(depth, UnroundedDepth(kExample, 60, 10));
    const auto r = ReturnPeriodFromParameters(kExample, 60, depth);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->dAnnual, -1.0 / std::log(1.0 - 1.0 / 10.3), 1e-9);
    EXPECT_NEAR(UnroundedDepth(kExample, 60, r->dAnnual), depth, 1e-12);
    // And the answer rises with the depth throughout.
    double previous = 0;
    for (double h = 1; h < 40; h += 0.01) {
        const double t = ReturnPeriodFromParameters(kExample, 60, h)->dAnnual;
        ASSERT_GE(t, previous) << h;
        previous = t;
    }
}

TEST(ReturnPeriodParameters, EndsOfTheDistributionAndUnusableTuples)
{
    // kappa > 0 bounds the distribution above at xi + alpha / kappa = 40 (here before the duration).
    const double bound = UnroundedDepth(kExample, 60, 1e300);
    const auto far = ReturnPeriodFromParameters(kExample, 60, bound * 1.01);
    ASSERT_TRUE(far);
    EXPECT_TRUE(std::isinf(far->dAnnual));
    EXPECT_EQ(far->range, TReturnPeriodRange::Above);
    EXPECT_EQ(ReturnPeriodText(*far), "T > 100 a (über der oberen Grenze der Verteilung)");

    const auto small = ReturnPeriodFromParameters(kExample, 60, 1.0);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->range, TReturnPeriodRange::Below);
    EXPECT_LT(small->dAnnual, 0.1);

    // kappa 0 is the Gumbel distribution: x = xi - alpha ln(-ln F).
    const TParamTuple gumbel{10, 3, 0, 0.1, 0.7};
    const double x100 = 10 - 3 * std::log(-std::log(1 - 1.0 / 100));
    const auto g = ReturnPeriodFromParameters(gumbel, 60, x100 / std::pow(1.1, 0.7));
    ASSERT_TRUE(g);
    EXPECT_NEAR(g->dAnnual, 100, 1e-9);

    EXPECT_FALSE(ReturnPeriodFromParameters(kInvalidParamTuple, 60, 20));
    EXPECT_FALSE(ReturnPeriodFromParameters(TParamTuple{10, 0, 0.1, 0.1, 0.7}, 60, 20));
    EXPECT_FALSE(ReturnPeriodFromParameters(TParamTuple{10, 3, 0.1, -2, 0.7}, 60, 20));
    EXPECT_EQ(ReturnPeriodMethodText(g.value(), "KOSTRA-DWD 2020"),
              "Umkehrung der GEV-Verteilung aus den Parametern des Rasterfelds, KOSTRA-DWD 2020");
}

// On a generated 2020 edition the catalogue depths are the check's rounded depths: the answer for
// a catalogue depth, fed back through the check, gives that depth again (within the check's
// rounding of the annual return period for T up to 10 years).
TEST(ReturnPeriodParameters, CatalogueDepthsOfAGeneratedEditionComeBackThroughTheCheck)
{
    TIsolatedFolders folders;
    const TKostraGenEdition edition = GenerateEdition({folders.DataDir(), 12, 7});
    std::vector<std::string> files{kParameterFileName};
    for (const std::int32_t d : kDurations)
        files.push_back(GenDatasetArchiveName(d));
    const TKConfigData config = MakeConfig("2020", files);
    for (const std::int32_t tile : edition.aValidTiles) {
        if (std::any_of(edition.aOffValues.begin(), edition.aOffValues.end(),
                        [&](const TKostraGenOffValue& o) { return o.iTile == tile; }))
            continue;
        ASSERT_TRUE(SelectTileParameters(tile));
        const TParamTuple p = CurrentTileParameters();
        for (const TKOSTRA_Values& v : ReadDepths(config, tile, folders.DataDir())) {
            const auto r = ReturnPeriodFromParameters(p, v.dDuration, v.d_hN);
            ASSERT_TRUE(r);
            const double back = CalcHNFromTuple(p, v.dDuration, r->dAnnual);
            EXPECT_NEAR(back, v.d_hN, r->dAnnual <= 10 ? 0.1 + 1e-9 : 1e-9)
                << "tile " << tile << ", " << v.dDuration << " min, " << v.dAnnual << " a -> " << r->dAnnual;
            // A catalogue depth stands for its return period to 0.05 mm: the answer stays between the
            // neighbouring return periods of the table.
            const auto k = static_cast<std::size_t>(std::find(kReturnPeriods.begin(), kReturnPeriods.end(), v.dAnnual) -
                                                    kReturnPeriods.begin());
            EXPECT_GT(r->dAnnual, k == 0 ? 0.5 : kReturnPeriods[k - 1]) << v.dDuration << " min, " << v.dAnnual;
            EXPECT_LT(r->dAnnual, k == 8 ? 200 : kReturnPeriods[k + 1]) << v.dDuration << " min, " << v.dAnnual;
        }
        return; // one tile is enough; the others are drawn alike
    }
    FAIL() << "no agreeing tile";
}

} // namespace
} // namespace nimbora::test
