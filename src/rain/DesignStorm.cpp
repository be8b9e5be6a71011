// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/DesignStorm.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "frame/NumberText.h"
#include "geo/Tolerance.h"

namespace nimbora {

std::vector<double> EulerBlockRain(const TDepthTable& table, std::int32_t iDuration, double dAnnual, std::int32_t iStep,
                                   TEulerType type)
{
    // The step must be a positive divisor of the duration: 5 min steps for 60 min give 12 steps,
    // while 7 min steps are refused.
    if (iStep <= 0 || iDuration <= 0 || iDuration % iStep != 0)
        throw Exception("Das Intervall von " + IntToStr(iStep) + " min teilt die Dauer von " + IntToStr(iDuration) +
                        " min nicht.");
    table.Bracket(iDuration); // refuses a duration beyond the edition before any step is computed
    const double dFirst = kDurations.front();
    // This is the depth of the first table duration; steps that end before that duration are
    // scaled from it.
    const double dFirstDepth = table.DepthAt(dFirst, dAnnual);

    const std::int32_t n = iDuration / iStep;
    std::vector<double> steps;
    steps.reserve(static_cast<std::size_t>(n));
    double previous = 0;
    for (std::int32_t j = 1; j <= n; ++j) {
        const double t = static_cast<double>(j) * iStep;
        // DepthAt refuses a t below the first duration, so there the depth grows from zero at that
        // duration's mean intensity. With 1 min steps and a first duration of 5 min, t = 2 gives
        // 0.4 of its depth.
        const double cumulative = t < dFirst ? dFirstDepth * t / dFirst : table.DepthAt(t, dAnnual);
        const double step = cumulative - previous;
        // A difference that falls only by rounding noise is not refused; it is set to zero below.
        if (step < 0 && !IsNearZero(step))
            throw EMissingDepths("Die Niederschlagshöhen dieses Rasterfelds nehmen zwischen " +
                                 FormatPointDecimal(t - iStep) + " min und " + FormatPointDecimal(t) +
                                 " min ab; daraus lässt sich kein Modellregen bilden.");
        steps.push_back(std::max(step, 0.0));
        previous = cumulative;
    }

    std::sort(steps.begin(), steps.end(), std::greater<>());
    if (type == TEulerType::TypeII)
        std::reverse(steps.begin(), steps.begin() + std::lround(n / 3.0));
    return steps;
}

} // namespace nimbora
