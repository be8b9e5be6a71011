// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeLeft.h"

#include <cmath>

#include "NumberText.h"

namespace nimbora {

namespace {

// A value whose magnitude is below this counts as zero, so rounding leftovers count as neither
// progress nor a divisor.
constexpr double kZero = 1e-10;
// About 1.7 seconds: the text changes no more often, so it stays readable.
constexpr double kTextInterval = 2e-5;

double ZeroIfTiny(double d)
{
    return std::fabs(d) < kZero ? 0.0 : d;
}

} // namespace

void TimeLeftStart(TZeitAbschRec& rr, TDateTime now)
{
    rr.FdTimeLeftStart = now;
    rr.FdTimeOld = 0;
    rr.FiCopyInc = 0;
}

bool TimeLeftPrintOut(TZeitAbschRec& rr, double dSizeDone, double dSizeAll, std::int32_t iPercent, std::int32_t iMax,
                      std::string& sText, TDateTime now)
{
    ++rr.FiCopyInc;
    const double a = ZeroIfTiny(dSizeDone);
    const double b = ZeroIfTiny(dSizeAll);
    const double c = ZeroIfTiny(static_cast<double>(iPercent));
    // An iMax of 0 means the usual scale of 100.
    const double hundred = iMax != 0 ? static_cast<double>(iMax) : 100.0;

    double estimate = 0;
    bool changed = false;
    // As long as neither share exceeds 1 % (a measure that is 0 counts as not exceeding), no
    // estimate is made: it stays 0 and the caller is still told to repaint.
    const bool barelyStarted = (c == 0 || c / hundred <= 0.01) && (b == 0 || a / b <= 0.01);
    if (barelyStarted) {
        changed = true;
    } else {
        double factor;
        // When both measures are known, the factors by which the whole exceeds the part done are
        // averaged: 40 % by size (2.5) and 50 % by percent (2) give 2.25.
        if (a != 0 && b != 0 && c != 0)
            factor = (b / a + hundred / c) / 2;
        else if (c != 0)
            factor = hundred / c;
        else
            return false;
        const double elapsed = now - rr.FdTimeLeftStart;
        // The run's whole time is the elapsed time times the factor; what is left is that less the
        // elapsed time. Ten minutes with a factor of 2.25 leave 12.5 minutes.
        estimate = elapsed * factor - elapsed;
    }

    rr.FdTimeLeftOld = estimate;
    if (now - rr.FdTimeOld >= kTextInterval) {
        rr.FdTimeOld = now;
        // When no estimate is positive or no more than 1 % is done, the text keeps its last value,
        // but the repaint is still asked for.
        if (ZeroIfTiny(estimate) > 0 && c / hundred > 0.01)
            sText = TimeLeftText(estimate);
        changed = true;
    }
    return changed;
}

std::string TimeLeftText(double days)
{
    // Also catches NaN, for which every comparison is false.
    if (!(days > 0))
        return {};
    // Whole milliseconds first, as a date-time is decoded, so that 90 s computed as 89.9999 s
    // still reads 1m 30s.
    const auto ms = static_cast<std::int64_t>(std::llround(days * 86400000.0));
    const std::int64_t seconds = ms / 1000;
    const std::int64_t h = seconds / 3600;
    const std::int64_t m = seconds / 60 % 60;
    const std::int64_t s = seconds % 60;
    std::string text;
    auto add = [&text](std::int64_t n, char unit) {
        if (!text.empty())
            text += ' ';
        text += IntToStr(n);
        text += unit;
    };
    if (h != 0)
        add(h, 'h');
    if (m != 0)
        add(m, 'm');
    // From an hour on, seconds are left out: 3930 s reads "1h 5m".
    if (s != 0 && h == 0)
        add(s, 's');
    return text;
}

} // namespace nimbora
