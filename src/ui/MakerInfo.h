// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the information dialog says of the program itself, as the build knows it: the version of
// the CMake project and the years of the rights notice (cache variable
// NIMBORA_COPYRIGHT_FIRST_YEAR in src/ui/CMakeLists.txt, up to the year of the build).
#include <string>

namespace nimbora {

// The program's version ("1.0.0.1").
std::string ProgramVersionText();
// The years of the rights notice ("2026" or "2026–2028").
std::string CopyrightYears();

} // namespace nimbora
