// SPDX-License-Identifier: GPL-3.0-or-later
#include "MakerInfo.h"

namespace nimbora {

std::string ProgramVersionText()
{
    return NIMBORA_PROGRAM_VERSION;
}

// The result is one year when the first year and the build year are equal; otherwise it is a range
// joined by an en dash, so "2026" and "2028" give "2026–2028".
std::string CopyrightYears()
{
    const std::string first = NIMBORA_COPYRIGHT_FIRST_YEAR;
    const std::string last = NIMBORA_BUILD_YEAR;
    return first == last ? first : first + "–" + last;
}

} // namespace nimbora
