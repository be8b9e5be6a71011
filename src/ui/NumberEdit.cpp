// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberEdit.h"

#include <cmath>

#include "frame/FormatSettings.h"
#include "frame/NumberText.h"

namespace nimbora {

namespace {

// Inserts the separator every three digits left of the decimal separator, or of the end when there
// is none, never before a leading minus. For "-1234567,5": end = 8, an insert at 5 gives
// "-1234.567,5", an insert at 2 gives "-1.234.567,5", and at 2 the loop stops. Working from right
// to left keeps the positions still to come valid.
std::string WithThousands(std::string text, const std::string& separator)
{
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t end = text.find(UserFormat().DecimalSeparator);
    if (end == std::string::npos)
        end = text.size();
    for (std::size_t at = end; at > sign + 3; at -= 3)
        text.insert(at - 3, separator);
    return text;
}

// A non-finite result counts as no number, so Value() and Problem() both reject it.
std::optional<double> Parse(const QString& text)
{
    double d = 0;
    if (!TryParseDecimal(text.toStdString(), d, UserFormat()) || !std::isfinite(d))
        return std::nullopt;
    return d;
}

} // namespace

TNumberEdit::TNumberEdit(double dMin, double dMax, QWidget* parent)
    : QLineEdit(parent)
    , FdMin(dMin)
    , FdMax(dMax)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Leaving the field shows how the number was read ("52.517" becomes "52,517000"); a text
    // that is no number stays for the user to mend.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<double> d = Value())
            SetValue(*d);
    });
}

QString TNumberEdit::ShownText(double d)
{
    // Seven decimals are formatted, then one trailing zero is dropped: 52.52 gives "52,5200000"
    // and then "52,520000", while 13.4049541 keeps its seventh digit. At most one zero goes, so
    // six decimals always remain.
    std::string text = FormatFixed(d, 7, UserFormat());
    if (!text.empty() && text.back() == '0')
        text.pop_back();
    return QString::fromStdString(WithThousands(text, UserFormat().ThousandSeparator));
}

void TNumberEdit::SetValue(double d)
{
    setText(std::isnan(d) ? QString() : ShownText(d));
}

std::optional<double> TNumberEdit::Value() const
{
    const std::optional<double> d = Parse(text());
    // Both bounds are inclusive: FdMin and FdMax themselves are accepted.
    if (!d || *d < FdMin || *d > FdMax)
        return std::nullopt;
    return d;
}

QString TNumberEdit::Problem(const QString& caption) const
{
    // The checks go from empty to unreadable to out of range, so the message names the first
    // reason the text fails.
    if (text().trimmed().isEmpty())
        return caption + QStringLiteral(": bitte eine Zahl eingeben.");
    if (!Parse(text()))
        return caption + QStringLiteral(": \u201E") + text().trimmed() + QStringLiteral("\u201C ist keine Zahl.");
    if (!Value())
        return caption + QStringLiteral(": die Zahl muss zwischen ") +
               QString::fromStdString(FloatToStr(FdMin, UserFormat())) + QStringLiteral(" und ") +
               QString::fromStdString(FloatToStr(FdMax, UserFormat())) + QStringLiteral(" liegen.");
    return {};
}

} // namespace nimbora
