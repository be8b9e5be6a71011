// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A decimal input in the user's number format (the program's, not Qt's locale, so that the
// window and the PDF agree). It shows its number with thousands separators and six decimals, a
// seventh only when it is not 0 (52,520000; 13,4049541; 32.500.000,500000). It reads the user's
// decimal separator and a decimal point alike ("52,517" and "52.517" on a German desktop). A
// text that is no number, or a number outside the field's range, stays as typed: Value() then
// has none and Problem() says why; it is never turned into another number. A number is shown in
// the user's format again when the field is left.
#include <QLineEdit>
#include <optional>

namespace nimbora {

class TNumberEdit final : public QLineEdit {
    Q_OBJECT

public:
    TNumberEdit(double dMin, double dMax, QWidget* parent);

    // Shows `d`; NaN (a number the settings file held unreadable) leaves the field empty.
    void SetValue(double d);
    // The number in the field; none when it is empty, no number or outside the range.
    std::optional<double> Value() const;
    // Why the field holds no number, with the field's caption ("Breitengrad"); empty when it
    // holds one.
    QString Problem(const QString& caption) const;

    // The user's text of a number as the field shows it.
    static QString ShownText(double d);

private:
    double FdMin;
    double FdMax;
};

} // namespace nimbora
