// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Block rains for sewer network simulation, Euler type I and II as DWA-A 118 practice builds
// them, from the site's depth-duration curve.
#include <cstdint>
#include <vector>

#include "rain/DepthTable.h"

namespace nimbora {

// Type I puts the largest step first, type II at one third of the duration.
enum class TEulerType { TypeI, TypeII };

// The step depths in mm, in time order, of a block rain of `iDuration` minutes in steps of
// `iStep` minutes for return period T (1 to 100 years; between table return periods linear in
// ln T). The cumulative depth at the end of each step comes from the depth table (table durations
// as they stand, between them linear in ln D; before the end of the first table duration, 5 min,
// at that duration's mean intensity); the steps are the differences, ordered from largest to
// smallest (type I); type II then reverses the first round(n / 3) of the n steps. The steps add
// up to hN(D, T). Raises Exception for a step that does not divide D and for D or T outside the
// table, EMissingDepths when a depth is missing or the depths fall with the duration.
std::vector<double> EulerBlockRain(const TDepthTable& table, std::int32_t iDuration, double dAnnual, std::int32_t iStep,
                                   TEulerType type);

} // namespace nimbora
