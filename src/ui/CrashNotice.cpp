// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashNotice.h"

#include <QApplication>
#include <QMessageBox>

#include "ErrorDisplay.h"
#include "frame/CrashReport.h"

namespace nimbora {

std::vector<std::string> ShowCrashReportNotice(QWidget* parent, const std::string& folder)
{
    // Only reports not announced yet come back; with none there is no message and the empty list
    // is returned.
    std::vector<std::string> reports = TakeNewCrashReports(folder);
    if (reports.empty())
        return reports;
    QString text =
        QApplication::applicationDisplayName() + QStringLiteral(" wurde beim letzten Mal unerwartet beendet.\n");
    // The sentence is singular or plural by the number of reports, here and in the request below.
    text += reports.size() == 1 ? QStringLiteral("Der Fehlerbericht liegt in:\n")
                                : QStringLiteral("Die Fehlerberichte liegen in:\n");
    for (const std::string& path : reports)
        text += QString::fromStdString(path) + QLatin1Char('\n');
    text += reports.size() == 1 ? QStringLiteral("\nBitte senden Sie ihn") : QStringLiteral("\nBitte senden Sie sie");
    text += QStringLiteral(
        " mit einer kurzen Beschreibung, was Sie zuletzt getan haben, "
        "an den Hersteller.");
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    // Making the text selectable lets the user copy the report paths out of the box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The box is shown modally; the paths are returned only after it is closed.
    ExecCentred(box, parent);
    return reports;
}

} // namespace nimbora
