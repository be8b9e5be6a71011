// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks a written PDF table against the real 2010R files of the test data.
#include <string>

#include "frame/FormatSettings.h"

namespace nimbora::test {

// Empty when the PDF's 60-minute row shows the depths of the line of `tileText` ("49011") in the
// edition's 60-minute file, in order and as the table prints them in the format `fs`; else what
// is wrong.
std::string SixtyMinuteRowMismatch(const std::string& pdf, const std::string& tileText,
                                   const TFormatSettings& fs = TFormatSettings::German());

} // namespace nimbora::test
