// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numeric tolerance of the computational code: every equality test on doubles uses it.

namespace nimbora {

// Absolute tolerance 1e-10.
bool IsNearZero(double d);
bool IsSameValue(double a, double b);

} // namespace nimbora
