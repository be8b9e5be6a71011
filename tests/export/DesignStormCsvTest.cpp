// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "export/DesignStormCsv.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"

namespace nimbora {
namespace {

TDesignStormInfo Info(std::int32_t iDuration, std::int32_t iStep)
{
    // The return period is fixed at 15 (printed as "Wiederkehrzeit T: 15 a"); only the duration
    // and the step vary between tests.
    return {"Münsterbusch (50.46 N, 6.09 O)",
            "Rasterfeld: Spalte 2, Zeile 61 (INDEX_RC 61002)",
            "KOSTRA-DWD 2010R",
            iDuration,
            15,
            iStep,
            TEulerType::TypeII};
}

// The data rows of a CSV text, split at ";".
std::vector<std::vector<std::string>> Rows(const std::string& csv)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : SplitLines(csv))
        if (!line.starts_with("#"))
            rows.push_back(SplitString(line, ";"));
    return rows;
}

TEST(DesignStormCsv, CommentLinesNameTheRainThenOneRowPerStep)
{
    const std::string csv = DesignStormCsv(Info(20, 5), {2.5, 10.0, 3.25, 1.0});
    const std::vector<std::string> lines = SplitLines(csv);
    // Ten comment lines plus one row per step: 10 + 4 = 14.
    ASSERT_EQ(lines.size(), 14u);
    const std::vector<std::string> header(lines.begin(), lines.begin() + 10);
    // The printed hN of 16.75 mm is the sum of the four step depths: 2.5 + 10 + 3.25 + 1.
    EXPECT_EQ(header, (std::vector<std::string>{
                          "# Modellregen Euler Typ II", "# Ort: Münsterbusch (50.46 N, 6.09 O)",
                          "# Rasterfeld: Spalte 2, Zeile 61 (INDEX_RC 61002)", "# Datenquelle: KOSTRA-DWD 2010R",
                          "# Dauer D: 20 min", "# Wiederkehrzeit T: 15 a", "# Niederschlagshöhe hN(D, T): 16.75 mm",
                          "# Intervall: 5 min",
                          "# Verfahren: Summenlinie aus der Tabelle (zwischen Dauerstufen linear in ln D, zwischen "
                          "Wiederkehrzeiten linear in ln T), Stufen absteigend geordnet, das erste Drittel umgekehrt "
                          "(Spitze bei einem Drittel der Dauer)",
                          "# Ende [min];hN [mm];i [l/(s·ha)]"}));
    // 1 mm in 5 min is 0.2 mm/min: 33.3 l/(s·ha).
    EXPECT_EQ(Rows(csv),
              (std::vector<std::vector<std::string>>{
                  {"5", "2.50", "83.3"}, {"10", "10.00", "333.3"}, {"15", "3.25", "108.3"}, {"20", "1.00", "33.3"}}));
    // The comment lines contain "ü", "ö" and "·", so the text must be valid UTF-8, and the lines
    // must end in LF only.
    EXPECT_TRUE(IsValidUtf8(csv));
    EXPECT_EQ(csv.find('\r'), std::string::npos);
}

TEST(DesignStormCsv, PrintedDepthsAddUpToThePrintedTotal)
{
    // Rounded one by one, 168 steps of 0.004 mm would print as 0.00 and lose 0.67 mm.
    const std::vector<std::vector<double>> cases{
        std::vector<double>(168, 0.004), {1.004, 1.004, 1.004}, {0.125, 0.125, 0.125, 0.125}};
    // Each case uses 60-minute steps over steps.size() × 60 minutes, so row ends run 60, 120, 180
    // and so on.
    for (const std::vector<double>& steps : cases) {
        const std::string csv = DesignStormCsv(Info(static_cast<std::int32_t>(steps.size()) * 60, 60), steps);
        long long printed = 0;
        double previous = 0;
        for (const auto& row : Rows(csv)) {
            ASSERT_EQ(row.size(), 3u);
            const double depth = *TryStrToFloat(row[1], TFormatSettings::EnglishUS());
            // Depths are summed as whole hundredths so that the comparison with the total is
            // exact. For example, three steps of 1.004 would each print as 1.00 (300 in all), but
            // the total of 3.012 rounds to 301, so one row has to carry the extra hundredth.
            printed += std::llround(depth * 100);
            // The end minute maps back to its step: "180" / 60 − 1 is index 2. Each printed depth
            // may differ from its step by at most one hundredth.
            EXPECT_NEAR(depth, steps[static_cast<std::size_t>(std::stoi(row[0]) / 60 - 1)], 0.01);
            EXPECT_GT(test::PointNumber(row[0]), previous);
            previous = test::PointNumber(row[0]);
        }
        const double total = std::accumulate(steps.begin(), steps.end(), 0.0);
        EXPECT_EQ(printed, std::llround(total * 100)) << steps.size() << " steps";
        // The header total is the exact sum printed with two decimals, for example 0.67 for 168 ×
        // 0.004.
        EXPECT_NE(csv.find("hN(D, T): " + FormatFixed(total, 2, TFormatSettings::EnglishUS()) + " mm"),
                  std::string::npos);
    }
}

TEST(DesignStormCsv, ReplacesTheFileOnlyWhenComplete)
{
    test::TTempDir dir;
    const std::string path = dir.File("regen.csv");
    test::WriteFileBytes(path, "old");
    // The existing "old" content is replaced by a complete CSV.
    WriteDesignStormCsv(path, Info(10, 5), {1, 2});
    EXPECT_TRUE(test::ReadFileBytes(path).starts_with("# Modellregen Euler Typ II\n"));
    // The folder "missing" does not exist, so the write fails with EFileError.
    EXPECT_THROW(WriteDesignStormCsv(dir.File("missing/regen.csv"), Info(10, 5), {1, 2}), EFileError);
    // Only regen.csv remains after the failed write; any temporary file would count as a second
    // entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1)
        << "no partial file is left behind";
}

} // namespace
} // namespace nimbora
