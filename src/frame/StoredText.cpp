// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredText.h"

#include "NumberText.h"
#include "StringUtils.h"

namespace nimbora {

namespace {

// Copies `base` and changes only the short date format and the date separator, so the time part
// and the number settings of the base stay as they were.
TFormatSettings WithDateForm(const TFormatSettings& base, const char* shortDate, const char* separator)
{
    TFormatSettings fs = base;
    fs.ShortDateFormat = shortDate;
    fs.DateSeparator = separator;
    return fs;
}

} // namespace

std::string StoredFloatText(double d)
{
    return FloatToStr(d, StoredFormat());
}

std::optional<double> ParseStoredFloat(std::string_view text)
{
    const std::string trimmed = Trim(text);
    // The stored form is tried first, then a decimal point, so "52,517" and "52.517" both read as
    // 52.517 whatever the locale of the session.
    if (const auto d = TryStrToFloat(trimmed, StoredFormat()))
        return d;
    return TryStrToFloat(trimmed, TFormatSettings::PointDecimal());
}

std::string StoredDateTimeText(TDateTime dt)
{
    return DateTimeToStr(dt, StoredFormat());
}

std::optional<TDateTime> ParseStoredDateTime(std::string_view text)
{
    // The three forms differ in their date separator, so no text reads in two of them.
    static const TFormatSettings kForms[] = {
        StoredFormat(),
        WithDateForm(TFormatSettings::EnglishUS(), "mm/dd/yyyy", "/"),
        WithDateForm(StoredFormat(), "yyyy/mm/dd", "-"),
    };
    // The first form that reads the text wins; when none of the three does, the text is not a
    // date-time.
    for (const TFormatSettings& fs : kForms)
        if (const auto dt = TryStrToDateTime(text, fs))
            return dt;
    return std::nullopt;
}

} // namespace nimbora
