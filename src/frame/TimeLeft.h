// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Estimate of the time a long run still needs, from the share done so far and the time since
// its start. The clock is passed in, so the estimate can be checked without waiting.
#include <cstdint>
#include <string>

#include "DateTimeUtils.h"

namespace nimbora {

// The estimator's state for one run; times are date-time values (days).
struct TZeitAbschRec {
    double FdTimeLeftOld = 0;      // last estimate, in days
    TDateTime FdTimeLeftStart = 0; // start of the run
    TDateTime FdTimeOld = 0;       // when the text was last rebuilt
    std::int32_t FiCopyInc = 0;    // number of estimates
};

// Starts a run at `now`.
void TimeLeftStart(TZeitAbschRec& rr, TDateTime now = Now());

// Updates the estimate from the size done and the total size (0 when unknown) and the
// percentage done out of `iMax` (100). The text is rebuilt at most every 2e-5 days (about
// 1.7 s), and only once more than 1 % is done. True when the caller should repaint the text.
bool TimeLeftPrintOut(TZeitAbschRec& rr, double dSizeDone, double dSizeAll, std::int32_t iPercent, std::int32_t iMax,
                      std::string& sText, TDateTime now = Now());

// A duration in days as the remaining-time text: "1h 5m", "5m 30s", "45s"; seconds only when
// below an hour, zero fields left out, the empty text below one second. Hours keep counting
// beyond a day ("26h 5m").
std::string TimeLeftText(double days);

} // namespace nimbora
