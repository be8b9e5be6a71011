// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers and date-times as the ini file and the value store keep them: one fixed form whatever
// the locale of the session that writes them (StoredFormat: "52,517", "14.12.2026 04:11:00"),
// read back in that form and in the forms earlier builds wrote under other locales, so that a
// folder written under any of them reads the same under every other.
#include <optional>
#include <string>
#include <string_view>

#include "DateTimeUtils.h"

namespace nimbora {

std::string StoredFloatText(double d);
// A decimal comma or a decimal point, no thousands separators; blanks around are allowed.
// nullopt for anything else (an empty text included).
std::optional<double> ParseStoredFloat(std::string_view text);

std::string StoredDateTimeText(TDateTime dt);
// "14.12.2026 04:11:00" (the stored form), "12/14/2026 04:11:00 AM" (month first, as written
// under en_US), "2026-12-14 04:11:00" (ISO); the time may be missing (midnight).
std::optional<TDateTime> ParseStoredDateTime(std::string_view text);

} // namespace nimbora
