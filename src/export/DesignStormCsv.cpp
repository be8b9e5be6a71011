// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/DesignStormCsv.h"

#include <cmath>
#include <numeric>

#include "frame/NumberText.h"
#include "frame/ReplacingFile.h"

namespace nimbora {

namespace {

// 1 mm of rain per minute on a hectare is 10 m³ per minute: 166.67 l/s.
constexpr double kLitresPerSecondHectarePerMmMinute = 10000.0 / 60.0;

std::string PointFixed(double d, int decimals)
{
    return FormatFixed(d, decimals, TFormatSettings::EnglishUS());
}

// Formats a count of hundredths by integer arithmetic, so -1234 gives "-12.34" and 5 gives "0.05";
// the sign is taken apart first so that -5 prints as "-0.05".
std::string Hundredths(long long n)
{
    const std::string sign = n < 0 ? "-" : "";
    const long long a = std::llabs(n);
    return sign + IntToStr(a / 100) + "." + FormatIntDigits(a % 100, 2);
}

// Any type other than TypeI gets the Type II text.
const char* TypeText(TEulerType type)
{
    return type == TEulerType::TypeI ? "Euler Typ I" : "Euler Typ II";
}

} // namespace

std::string DesignStormCsv(const TDesignStormInfo& info, const std::vector<double>& steps)
{
    // The header total is rounded to hundredths like the last running total in the loop, so the
    // printed rows add up to it.
    const double total = std::accumulate(steps.begin(), steps.end(), 0.0);
    std::string text;
    const auto line = [&text](const std::string& s) { text += s + "\n"; };
    line("# Modellregen " + std::string(TypeText(info.type)));
    line("# Ort: " + info.sSite);
    line("# " + info.sTileCaption);
    line("# Datenquelle: " + info.sDataSource);
    line("# Dauer D: " + IntToStr(info.iDuration) + " min");
    line("# Wiederkehrzeit T: " + FormatPointDecimal(info.dAnnual) + " a");
    line("# Niederschlagshöhe hN(D, T): " + Hundredths(std::llround(total * 100)) + " mm");
    line("# Intervall: " + IntToStr(info.iStep) + " min");
    line(std::string("# Verfahren: Summenlinie aus der Tabelle (zwischen Dauerstufen linear in ln D, zwischen "
                     "Wiederkehrzeiten linear in ln T), Stufen absteigend geordnet") +
         (info.type == TEulerType::TypeII ? ", das erste Drittel umgekehrt (Spitze bei einem Drittel der Dauer)"
                                          : " (Spitze am Anfang)"));
    line("# Ende [min];hN [mm];i [l/(s·ha)]");

    double running = 0;
    long long printedBefore = 0;
    for (std::size_t j = 0; j < steps.size(); ++j) {
        running += steps[j];
        // Each row prints the change of the rounded running total: steps 0.004, 0.004, 0.004 give
        // totals of 0, 1 and 1 hundredths and rows 0.00, 0.01 and 0.00.
        const long long printedTotal = std::llround(running * 100);
        const long long printed = printedTotal - printedBefore;
        printedBefore = printedTotal;
        // The intensity comes from the printed depth, not the raw step: 1.50 mm over a 5-minute
        // step is 0.3 mm/min, that is 50.0 l/(s·ha).
        const double intensity = static_cast<double>(printed) / 100.0 / info.iStep * kLitresPerSecondHectarePerMmMinute;
        // The end time is multiplied in 64 bits, so that a large step count times the interval
        // stays exact.
        line(IntToStr(static_cast<std::int64_t>(j + 1) * info.iStep) + ";" + Hundredths(printed) + ";" +
             PointFixed(intensity, 1));
    }
    return text;
}

void WriteDesignStormCsv(const std::string& sPath, const TDesignStormInfo& info, const std::vector<double>& steps)
{
    // The text is built in full before anything is written, and Commit runs only after Write
    // returns, so a failing write leaves the file at sPath as it was.
    TReplacingFile file(sPath);
    file.Write(DesignStormCsv(info, steps));
    file.Commit();
}

} // namespace nimbora
