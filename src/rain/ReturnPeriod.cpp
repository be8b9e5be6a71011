// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/ReturnPeriod.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/NumberText.h"
#include "geo/Tolerance.h"

namespace nimbora {

namespace {

// The annual-series return period the parameter check uses for T = 10 years (e^0.1 / (e^0.1 - 1)
// taken to two decimals, as the check takes it): the end of the partial-series reading.
constexpr double kAnnualOfTenYears = 10.51;

std::string YearsText(double dAnnual, const TFormatSettings& fs = TFormatSettings::EnglishUS())
{
    return FormatFixed(dAnnual, 1, fs);
}

// The range as the figure prints with one decimal, so that a text never says "< 1 a" beside 1.0.
TReturnPeriodRange RangeOf(double dAnnual)
{
    if (std::isinf(dAnnual))
        return TReturnPeriodRange::Above;
    const double shown = StrToFloat(YearsText(dAnnual), TFormatSettings::EnglishUS());
    if (shown < kReturnPeriods.front())
        return TReturnPeriodRange::Below;
    if (shown > kReturnPeriods.back())
        return TReturnPeriodRange::Above;
    return TReturnPeriodRange::Within;
}

} // namespace

TReturnPeriodResult ReturnPeriodFromTable(const TDepthTable& table, double dDuration, double dDepth)
{
    const TDepthRow row = table.RowAt(dDuration);
    for (std::size_t k = 1; k < row.size(); ++k)
        if (row[k] < row[k - 1] && !IsSameValue(row[k], row[k - 1]))
            throw EMissingDepths("Die Niederschlagshöhen dieses Rasterfelds steigen bei D = " +
                                 FormatPointDecimal(dDuration) + " min nicht mit der Wiederkehrzeit.");

    TReturnPeriodResult r;
    r.method = TReturnPeriodMethod::Table;
    r.durations = table.Bracket(dDuration);
    for (std::size_t k = 0; k < row.size(); ++k)
        if (IsSameValue(dDepth, row[k])) {
            r.dAnnual = r.dLowerAnnual = r.dUpperAnnual = kReturnPeriods[k];
            r.range = RangeOf(r.dAnnual);
            return r;
        }

    // The first depth above the measured one closes the pair; below the first or above the last
    // depth the outermost pair is extended.
    std::size_t upper = 0;
    while (upper < row.size() && row[upper] < dDepth)
        ++upper;
    upper = std::clamp<std::size_t>(upper, 1, row.size() - 1);
    const std::size_t lower = upper - 1;
    if (!(row[upper] > row[lower]))
        throw EMissingDepths("Die Niederschlagshöhen dieses Rasterfelds bei D = " + FormatPointDecimal(dDuration) +
                             " min sind für " + FormatPointDecimal(kReturnPeriods[lower]) + " a und " +
                             FormatPointDecimal(kReturnPeriods[upper]) +
                             " a gleich; darüber hinaus lässt sich nicht extrapolieren.");
    const double w = (dDepth - row[lower]) / (row[upper] - row[lower]);
    r.dLowerAnnual = kReturnPeriods[lower];
    r.dUpperAnnual = kReturnPeriods[upper];
    r.dAnnual = std::exp(std::log(r.dLowerAnnual) + w * std::log(r.dUpperAnnual / r.dLowerAnnual));
    r.range = RangeOf(r.dAnnual);
    return r;
}

std::optional<TReturnPeriodResult> ReturnPeriodFromParameters(const TParamTuple& p, double dDuration, double dDepth)
{
    if (IsInvalidTuple(p) || !(p.dAlpha > 0) || !(dDuration > 0))
        return std::nullopt;
    const double dHours = dDuration / 60.0;
    const double dBase = dHours + p.dTheta;
    if (!(dBase > 0))
        return std::nullopt;
    // The depth is the intensity x / (Dh + theta)^eta over Dh hours; x is the GEV quantile.
    const double x = dDepth / dHours * std::pow(dBase, p.dEta);

    // y = -ln F from x = xi + (alpha / kappa) (1 - y^kappa), or x = xi - alpha ln y for kappa 0.
    double y = 0;
    if (IsNearZero(p.dKappa)) {
        y = std::exp(-(x - p.dXi) / p.dAlpha);
    } else {
        const double s = 1.0 - p.dKappa * (x - p.dXi) / p.dAlpha;
        if (s > 0)
            y = std::pow(s, 1.0 / p.dKappa);
        else // beyond the end of the distribution: above its upper bound, or below its lower one
            y = p.dKappa > 0 ? 0.0 : std::numeric_limits<double>::infinity();
    }
    // Annual series: Ta = 1 / (1 - F); expm1 keeps 1 - F exact for small y.
    const double dTa = y > 0 ? 1.0 / -std::expm1(-y) : std::numeric_limits<double>::infinity();

    TReturnPeriodResult r;
    r.method = TReturnPeriodMethod::Parameters;
    r.durations = {static_cast<std::int32_t>(std::lround(dDuration)),
                   static_cast<std::int32_t>(std::lround(dDuration))};
    // Back to the partial series where the check converts: e^(1/T) / (e^(1/T) - 1) = Ta.
    r.dAnnual = dTa <= kAnnualOfTenYears ? 1.0 / -std::log1p(-1.0 / dTa) : dTa;
    r.dLowerAnnual = r.dUpperAnnual = r.dAnnual;
    r.range = RangeOf(r.dAnnual);
    return r;
}

std::string ReturnPeriodText(const TReturnPeriodResult& r)
{
    return ReturnPeriodText(r, TFormatSettings::EnglishUS());
}

std::string ReturnPeriodText(const TReturnPeriodResult& r, const TFormatSettings& fs)
{
    switch (r.range) {
    case TReturnPeriodRange::Within: break;
    case TReturnPeriodRange::Below: return "T < 1 a (extrapoliert: " + YearsText(r.dAnnual, fs) + " a)";
    case TReturnPeriodRange::Above:
        if (std::isinf(r.dAnnual))
            return r.method == TReturnPeriodMethod::Parameters ? "T > 100 a (über der oberen Grenze der Verteilung)"
                                                               : "T > 100 a (extrapoliert: unermesslich lang)";
        return "T > 100 a (extrapoliert: " + YearsText(r.dAnnual, fs) + " a)";
    }
    return "T = " + YearsText(r.dAnnual, fs) + " a";
}

std::string ReturnPeriodMethodText(const TReturnPeriodResult& r, const std::string& sDataSource)
{
    if (r.method == TReturnPeriodMethod::Parameters)
        return "Umkehrung der GEV-Verteilung aus den Parametern des Rasterfelds, " + sDataSource;
    std::string text = "Tabelle " + sDataSource + ", ";
    const std::string lower = FormatPointDecimal(r.dLowerAnnual) + " a";
    const std::string upper = FormatPointDecimal(r.dUpperAnnual) + " a";
    if (IsSameValue(r.dLowerAnnual, r.dUpperAnnual))
        text += "Tabellenwert von " + lower;
    else if (r.dAnnual < r.dLowerAnnual || r.dAnnual > r.dUpperAnnual)
        text += "hN linear in ln T über " + lower + " und " + upper + " hinaus verlängert";
    else
        text += "hN linear in ln T zwischen " + lower + " und " + upper;
    if (!r.durations.IsTableDuration())
        text += ", zwischen den Dauerstufen " + IntToStr(r.durations.iLower) + " min und " +
                IntToStr(r.durations.iUpper) + " min linear in ln D";
    return text;
}

} // namespace nimbora
