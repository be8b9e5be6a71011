// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliTileGrid.h"

#include "frame/NumberText.h"
#include "frame/StringUtils.h"

namespace nimbora::cli {

double ParseCliNumber(const std::string& text, const std::string& option)
{
    // Scripts write a decimal point whatever the user's locale; a comma is forgiven.
    if (const auto d = TryStrToFloat(text, TFormatSettings::EnglishUS()))
        return *d;
    if (const auto d = TryStrToFloat(text, TFormatSettings::German()))
        return *d;
    throw EUsageError(option + " needs a number, not \"" + ShortForMessage(text) + "\"");
}

} // namespace nimbora::cli
