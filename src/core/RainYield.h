// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rain yield of a depth, as the XML export prints it.
#include <string>

namespace nimbora {

// Rain yield RN = hN x 166.67 / D in l/(s ha), rounded to one decimal (halves to even); D must
// not be zero.
double RainYield(double dDuration, double d_hN);
// RainYield, point-decimal; empty when D is zero.
std::string FormatRainYield(double dDuration, double d_hN);

} // namespace nimbora
