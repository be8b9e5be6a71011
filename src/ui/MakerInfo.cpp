// SPDX-License-Identifier: GPL-3.0-or-later
#include "MakerInfo.h"

namespace nimbora {

std::string MakerName()
{
    return NIMBORA_MAKER_NAME;
}

std::string MakerAddress()
{
    return NIMBORA_MAKER_ADDRESS;
}

std::string MakerWebSite()
{
    return NIMBORA_MAKER_WEBSITE;
}

std::string MakerEMail()
{
    return NIMBORA_MAKER_EMAIL;
}

std::string ProgramVersionText()
{
    return NIMBORA_PROGRAM_VERSION;
}

std::string CopyrightYears()
{
    const std::string first = NIMBORA_COPYRIGHT_FIRST_YEAR;
    const std::string last = NIMBORA_BUILD_YEAR;
    return first == last ? first : first + "–" + last;
}

} // namespace nimbora
