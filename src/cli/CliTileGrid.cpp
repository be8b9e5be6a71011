// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliTileGrid.h"

#include "frame/NumberText.h"
#include "frame/StringUtils.h"

namespace nimbora::cli {

double ParseCliNumber(const std::string& text, const std::string& option)
{
    // Scripts write a decimal point whatever the user's locale.
    if (const auto d = TryStrToFloat(text, TFormatSettings::PointDecimal()))
        return *d;
    // A comma is forgiven as a decimal comma, but only where it cannot group thousands: "1,5" is
    // 1.5, while "1,000" may be a thousand or one.
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos &&
        text.find('.') == std::string::npos) {
        const std::size_t intDigits = comma - (text[0] == '-' || text[0] == '+' ? 1 : 0);
        const std::size_t fraction = text.find_first_not_of("0123456789", comma + 1);
        const std::size_t fractionDigits = (fraction == std::string::npos ? text.size() : fraction) - comma - 1;
        if (intDigits >= 1 && intDigits <= 3 && fractionDigits == 3)
            throw EUsageError(option + " \"" + ShortForMessage(text) +
                              "\" is ambiguous: a decimal comma or a thousands separator? Write it with a decimal "
                              "point, or without separators");
        if (const auto d = TryStrToFloat(text, TFormatSettings::German()))
            return *d;
    }
    throw EUsageError(option + " needs a number, not \"" + ShortForMessage(text) + "\"");
}

} // namespace nimbora::cli
