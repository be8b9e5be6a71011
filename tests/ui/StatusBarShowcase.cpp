// SPDX-License-Identifier: GPL-3.0-or-later
// A window with a status bar in the middle of a run, to look at on a real screen (through
// tools/gui-driver.sh): status_bar_showcase [--widths 50,250,50] [--percent 40] [--elapsed SECONDS]
// [--cancel] [--save-dialog | --question]. The clock stands still, so the remaining time is that of
// `elapsed` seconds for `percent`. --save-dialog and --question open the save dialog or a question
// of the Qt user interface over the window.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/DateTimeUtils.h"
#include "ui/BaseWindow.h"
#include "ui/QtTranslations.h"
#include "ui/QtUserInterface.h"
#include "ui/StatusBarProgress.h"

int main(int argc, char** argv)
{
    using namespace nimbora;
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Nimbora"));
    InstallQtGermanTexts();
    std::vector<int> widths = {50, 250, 50};
    int percent = 40;
    double elapsed = 60;
    bool cancel = false;
    QString dialog;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--widths") && i + 1 < args.size()) {
            widths.clear();
            for (const QString& w : args[++i].split(QLatin1Char(',')))
                widths.push_back(w.toInt());
        } else if (args[i] == QLatin1String("--percent") && i + 1 < args.size()) {
            percent = args[++i].toInt();
        } else if (args[i] == QLatin1String("--elapsed") && i + 1 < args.size()) {
            elapsed = args[++i].toDouble();
        } else if (args[i] == QLatin1String("--cancel")) {
            cancel = true;
        } else if (args[i] == QLatin1String("--save-dialog") || args[i] == QLatin1String("--question")) {
            dialog = args[i];
        }
    }

    TVemo_Allgemein window(nullptr, TWindowRole::Main);
    window.setWindowTitle(QStringLiteral("Nimbora - Statusleiste"));
    auto* layout = new QVBoxLayout(window.Panel());
    auto* group = new QGroupBox(QStringLiteral(" ausgewählter Ort "), window.Panel());
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLineEdit(QStringLiteral("Kläranlage Süd"), group));
    layout->addWidget(group);
    auto* log = new QPlainTextEdit(window.Panel());
    log->setReadOnly(true);
    log->setPlainText(QStringLiteral("Der Server wurde gefunden!\nAlle DWD-Daten sind aktuell!"));
    layout->addWidget(log);

    auto* bar = new TVemoStatusBar(&window, widths);
    window.WindowLayout()->addWidget(bar);
    const TDateTime start = Now();
    TDateTime now = start;
    bar->SetClock([&now] { return now; });
    TBStatusBarInit(bar, 100, "Exportiere Daten...", 1, true, 0, false);
    TBStatusBarMessage(bar, "7/18", 2);
    now = start + elapsed / 86400.0;
    TBStatusBarProgress(bar, percent, "", 0);
    bar->SetCancelVisible(cancel);

    window.resize(480, 300);
    window.show();
    TQtUserInterface ui(&window);
    if (dialog == QLatin1String("--save-dialog"))
        QTimer::singleShot(0, &window, [&ui] { ui.SaveFileName("PDF-Datei|*.pdf", ""); });
    else if (dialog == QLatin1String("--question"))
        QTimer::singleShot(0, &window, [&ui] {
            ui.Question(
                "Es existiert bereits eine Datei mit diesem Namen!\r\nSoll die alte Datei überschrieben werden?");
        });
    return QApplication::exec();
}
