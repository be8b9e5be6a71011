// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the real workflow: a first start on the template against nginx serving the
// 2010R edition, the download, both exports through the save dialog, the commands' shortcuts, a
// run stopped by Esc and the window closed during a run, and the window's geometry between starts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <set>

#include "GuiTestSupport.h"
#include "MainWindowFixture.h"
#include "PdfDepthCheck.h"
#include "SilentServer.h"
#include "WorkflowFixture.h"
#include "frame/FileNames.h"
#include "frame/StringUtils.h"
#include "ui/DesktopOpen.h"
#include "ui/DpiScaling.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowView.h"
#include "ui/StatusBarProgress.h"
#include "workflow/DataFolderLock.h"

namespace nimbora::test {
namespace {

// First start on an empty store: one location dialog, then the edition, its updates and the start
// log.
TEST_F(MainWindow, FirstStartAsksForALocationThenListsTheEditionAndItsUpdates)
{
    // The scripted dialog hands out this location once, then answers nullopt.
    locations = {Muensterbusch()};
    // Records the modal boxes the start raises, so the update count can be checked.
    TModalCatcher catcher;
    Open();

    // Exactly one dialog, captioned for adding, because the store held no location yet.
    ASSERT_EQ(calls.locationCaptions, std::vector<std::string>{"neuen Ort hinzufügen"});
    // The version count is recorded when the dialog opens; 0 shows it opened before the list was
    // filled.
    EXPECT_EQ(calls.versionsListedAtLocationDialog, std::vector<int>{0}) << "before the version list is filled";
    EXPECT_EQ(calls.placeSearchOffered, std::vector<bool>{true}) << "the place search does not wait for the server";
    EXPECT_EQ(C().cbVersion->count(), 1);
    EXPECT_EQ(C().cbVersion->currentText(), QStringLiteral("2010R"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KOSTRA-DWD Version 2010R"));
    EXPECT_TRUE(C().lblVersion->text().contains(QStringLiteral("(KOSTRA-DWD), Version 2010R.\n\nzur")));
    EXPECT_EQ(C().cbLocations->currentText(), QString::fromUtf8("Münsterbusch"));
    // With an empty data folder, every file of the edition is listed as an update.
    EXPECT_EQ(UpdateNames().size(), static_cast<int>(Edition2010RFiles().size()));
    const auto log = LogLines();
    // Four lines in fixed order: server found, updates available, the hint to download, then the
    // position.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], std::make_pair(QStringLiteral("Der Server wurde gefunden!"), kGreen));
    EXPECT_EQ(log[1], std::make_pair(QStringLiteral("Es sind DWD-Aktualisierungsdaten verfügbar!"), kRed));
    EXPECT_EQ(log[2], std::make_pair(QStringLiteral("Für die Version 2010R liegen noch keine Datensätze im "
                                                    "Datenordner: \"Daten aktualisieren\" (Strg+R) lädt sie herunter."),
                                     kRed))
        << "what a first user does next";
    // The position uses decimal commas and is logged in black, not as a warning.
    EXPECT_EQ(log[3], std::make_pair(QString::fromUtf8("Breitengrad/Längengrad: (50,46 | 6,09)"), kBlack));
    // Order is {PDF, XML, remove, options, update}: the exports are off until files exist locally,
    // and update is on.
    EXPECT_EQ(ActionStates(), (TActionStates{false, false, true, true, true})) << "no local files yet";
    EXPECT_TRUE(C().btnUpdate->isEnabled());
    ASSERT_EQ(catcher.caught.size(), 1u);
    // The only modal box is the update count.
    EXPECT_EQ(catcher.caught[0].text, QStringLiteral("Es gibt 19 Aktualisierung(en)!"));
    // An enabled panel and a hidden Cancel button show the start run has ended.
    EXPECT_TRUE(window->Panel()->isEnabled());
    EXPECT_FALSE(C().sbUpdate->CancelButton()->isVisible());
}

// The keyboard starts at the sites; Tab reaches every enabled control once, in the order of the
// layout, and leaves the update list and the log instead of moving inside them.
TEST_F(MainWindow, FocusStartsAtTheSitesAndTabReachesEveryControl)
{
    locations = {Muensterbusch()};
    {
        // Swallows the start's message boxes; they are not checked here.
        TModalCatcher quiet;
        Open();
    }
    // With a single row, Tab leaving the list after one step would prove nothing.
    ASSERT_GT(C().lvUpdates->rowCount(), 1) << "a list Tab could wander in";
    EXPECT_EQ(window->focusWidget(), C().cbLocations);
    // Activates the window again, so the key clicks below go to a focused widget.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_EQ(QApplication::focusWidget(), C().cbLocations);
    // No local files yet: the exports are off and not reached.
    const QStringList expected{"btnOptions", "SpeedButtonAdd", "SpeedButtonDel", "btnUpdate", "btnClose",
                               "cbVersion",  "btnVersConfig",  "lvUpdates",      "mmLog",     "cbLocations"};
    QStringList reached;
    // One Tab per expected name. A lost focus is recorded as an empty name, so it shows in the
    // diff instead of dereferencing null.
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->objectName() : QString());
    }
    EXPECT_EQ(reached, expected);
}

TEST_F(MainWindow, DownloadShowsItsStepsThenBothExportsWriteTheTileDepths)
{
    // A tile location, so the PDF can later be checked row by row for tile 49011.
    locations = {TileLocation()};
    {
        TModalCatcher quiet;
        Open();
    }
    // What the status bar and the window showed during the run.
    std::set<QString> steps;
    // Each flag is OR-ed on every tick, so a state seen at any moment of the run counts.
    bool disabledDuringRun = false, cancelShown = false, widened = false;
    QTimer watch;
    // Samples the status bar and window while a run is under way; ticks while idle are ignored.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!window->Busy())
            return;
        steps.insert(C().sbUpdate->PanelText(kStepCounterPanel));
        // Both the panel and the PDF export must be off at the same tick.
        disabledDuringRun |= !window->Panel()->isEnabled() && !C().actions.AcExportPDF->isEnabled();
        cancelShown |= C().sbUpdate->CancelButton()->isVisible();
        const QString text = C().sbUpdate->PanelText(kStatusTextPanel);
        // As wide as the name, or as the bar allows: the counter then keeps about its least width
        // and still ends before the Cancel button.
        const QWidget* counter = C().sbUpdate->PanelWidget(kStepCounterPanel);
        const int width = C().sbUpdate->PanelWidth(kStatusTextPanel);
        // True if a "beziehe " text fits its panel, or if the counter is squeezed to within 16
        // pixels of its minimum width and still ends left of Cancel.
        widened |= text.startsWith(QStringLiteral("beziehe ")) &&
                   (width >= QFontMetrics(C().sbUpdate->font()).horizontalAdvance(text) ||
                    (counter->width() < counter->minimumWidth() + 16 &&
                     counter->geometry().right() < C().sbUpdate->CancelButton()->geometry().left()));
    });
    // Fires every 5 ms during WaitForIdle's event processing, which also drives the download.
    watch.start(5);
    {
        TModalCatcher catcher;
        Press(Qt::Key_R, Qt::ControlModifier);
        WaitForIdle();
        watch.stop();
        // Only the success box; no error box.
        ASSERT_EQ(catcher.caught.size(), 1u);
        EXPECT_EQ(catcher.caught[0].text, QStringLiteral("Die Dateien wurden erfolgreich heruntergeladen!"));
    }
    EXPECT_TRUE(steps.count(QStringLiteral("19/19"))) << "the step counter";
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_TRUE(cancelShown);
    EXPECT_TRUE(widened) << "the status text panel takes the file name's width, or what the bar has";
    EXPECT_EQ(C().sbUpdate->PanelText(kStepCounterPanel), QStringLiteral("19/19"));
    // After the download no update is left, so the list is empty.
    EXPECT_TRUE(UpdateNames().isEmpty());
    EXPECT_EQ(LogLines()[1], std::make_pair(QStringLiteral("Alle DWD-Daten sind aktuell!"), kGreen));
    // Local files now exist: both exports on, update off.
    EXPECT_EQ(ActionStates(), (TActionStates{true, true, true, true, false}));
    EXPECT_FALSE(C().btnUpdate->isEnabled());
    EXPECT_TRUE(window->Panel()->isEnabled());
    EXPECT_FALSE(C().sbUpdate->CancelButton()->isVisible());

    // Both exports, the file named in the save dialog.
    const std::string pdf = FWork.File("Kachel 49-11.pdf");
    const std::string xml = FWork.File("Kachel 49-11.xml");
    std::vector<std::string> targets = {pdf, xml};
    // Each file dialog takes the next target and is accepted through its accept slot. Any other
    // dialog is rejected, but its text is still recorded.
    TModalCatcher saver([&](QDialog& d) {
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            files->selectFile(QString::fromStdString(targets.front()));
            targets.erase(targets.begin());
            QMetaObject::invokeMethod(files, "accept");
        } else {
            d.reject();
        }
    });
    // Triggered directly, PDF first, so each export takes its target in order.
    C().actions.AcExportPDF->trigger();
    WaitForIdle();
    C().actions.AcExportXML->trigger();
    WaitForIdle();
    // An empty list shows both exports opened a save dialog.
    ASSERT_TRUE(targets.empty()) << "two save dialogs";
    ASSERT_TRUE(std::filesystem::exists(ToPath(pdf)));
    ASSERT_TRUE(std::filesystem::exists(ToPath(xml)));
    // Keeps only the message boxes, one completion notice per export.
    QStringList told;
    for (const TCaughtModal& m : saver.caught)
        if (m.className != QStringLiteral("QFileDialog"))
            told << m.text;
    EXPECT_EQ(told, (QStringList{QStringLiteral("Der Export der Daten wurde beendet!"),
                                 QStringLiteral("Der Export der Daten wurde beendet!")}));

    // An empty string means the PDF's 60-minute row for this tile matches the dataset.
    EXPECT_EQ(SixtyMinuteRowMismatch(pdf, "49011"), "");
}

TEST_F(MainWindow, ShortcutsReachTheirCommandsAndRemovingAsksFirst)
{
    locations = {Muensterbusch()};
    {
        TModalCatcher quiet;
        Open();
    }
    // Adding and editing run like long operations: a position is looked up in the workbook.
    Press(Qt::Key_M, Qt::ControlModifier);
    WaitForIdle();
    Press(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    WaitForIdle();
    EXPECT_EQ(calls.locationCaptions, (std::vector<std::string>{"neuen Ort hinzufügen", "", "neuen Ort hinzufügen"}))
        << "edit, then add";
    // F1 is answered at once by the scripted info dialog, so no wait is needed.
    Press(Qt::Key_F1);
    EXPECT_EQ(calls.infoCaptions, std::vector<std::string>{"KOSTRA-DWD Version 2020"});

    // Ctrl+Alt+R: No keeps the location, Yes removes it.
    for (const bool yes : {false, true}) {
        // ASSERT inside the handler only leaves the handler; the caught count below still fails
        // the test.
        TModalCatcher answer([yes](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            ASSERT_NE(box, nullptr);
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        Press(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_EQ(answer.caught.size(), 1u);
        EXPECT_EQ(answer.caught[0].text, QStringLiteral("Soll der aktuelle Ort wirklich entfernt werden?"));
        EXPECT_TRUE(answer.caught[0].IsCentred());
        // After No one location is left, after Yes none.
        EXPECT_EQ(C().cbLocations->count(), yes ? 0 : 1);
    }
    // Without a location, everything but update is off.
    EXPECT_EQ(ActionStates(), (TActionStates{false, false, false, false, true}));
    EXPECT_EQ(LogLines().back(),
              std::make_pair(QString::fromUtf8("Die Daten zur Ortsangabe sind unvollständig!"), kRed));

    // The version configuration runs like a long operation and lists the editions anew.
    C().actions.acVersConfig->trigger();
    WaitForIdle();
    EXPECT_EQ(calls.versionConfigs, 1);
    // The version list is rebuilt and still selects 2010R.
    EXPECT_EQ(C().cbVersion->currentText(), QStringLiteral("2010R"));

    // The unique_ptr still owns the window after Ctrl+Q; only its visibility changes.
    Press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible()) << "Ctrl+Q closes the window";
}

TEST_F(MainWindow, EscStopsARunAgainstASilentServerWhileTheWindowKeepsPainting)
{
    TSilentServer silent;
    // All three version addresses point at the silent server.
    WriteTemplate({silent.Url("/a/"), silent.Url("/b/"), silent.Url("/c/")});
    locations = {Muensterbusch()};
    // Lets WaitForIdle stop waiting for a version that never gets listed.
    FbNoVersionsExpected = true;
    TModalCatcher quiet;
    // The dialogs are built inline; the location dialog always answers Muensterbusch and records
    // nothing in calls.
    window = std::make_unique<TNimbora>(Options(), [this] {
        TNimboraDialogs d;
        d.editLocation = [this](QWidget*, const TKLocationData&, const std::vector<std::string>&, const std::string&,
                                bool, bool) -> std::optional<TKLocationData> { return Muensterbusch(); };
        return d;
    }());
    window->show();
    QApplication::setActiveWindow(window.get());
    QElapsedTimer clock;
    clock.start();
    // Polls up to 5 seconds for the deferred start to begin its run.
    while (!window->Busy() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window->Busy()) << "the deferred start asks the servers";

    // The GUI thread stays free: timers fire and the window paints while the servers are silent.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    const QImage painted = window->grab().toImage();
    while (clock.elapsed() < 600)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(ticks, 20);
    EXPECT_FALSE(painted.isNull());
    EXPECT_TRUE(C().sbUpdate->CancelButton()->isVisible());
    EXPECT_FALSE(window->Panel()->isEnabled());
    EXPECT_EQ(C().sbUpdate->PanelText(kStatusTextPanel),
              QStringLiteral("Warte auf die Server der Versionen ... (Esc: ohne sie weiter)"))
        << "the status bar says what the window waits for";

    Press(Qt::Key_Escape);
    // Measures only the time from Esc to the end of the run.
    clock.restart();
    while (window->Busy() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(window->Busy());
    EXPECT_LT(clock.elapsed(), 1500) << "Esc stops the run at once, long before the servers' time-out";
    EXPECT_TRUE(window->isVisible()) << "Esc during a run stops the run, it does not close the window";
    EXPECT_EQ(C().sbUpdate->PanelText(kStatusTextPanel).trimmed(), QStringLiteral("Abgebrochen."));
    EXPECT_TRUE(window->Panel()->isEnabled());
    // Esc skipped the servers, not the start.
    EXPECT_EQ(C().cbLocations->count(), 1) << "the location list is filled as after any start";
    const auto lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().first, QStringLiteral("Der Server wurde nicht gefragt (mit Esc übersprungen)."));
}

TEST_F(MainWindow, ClosingDuringARunStopsTheRunThenCloses)
{
    TSilentServer silent;
    WriteTemplate({silent.Url("/a/"), silent.Url("/b/"), silent.Url("/c/")});
    locations = {Muensterbusch()};
    FbNoVersionsExpected = true;
    TModalCatcher quiet;
    window = std::make_unique<TNimbora>(Options());
    window->show();
    QElapsedTimer clock;
    clock.start();
    while (!window->Busy() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window->Busy());
    // close() returns false while busy; the window closes itself once the run has stopped.
    EXPECT_FALSE(window->close()) << "not yet: the run stops first";
    while (window->isVisible() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(window->Busy());
    EXPECT_FALSE(window->isVisible()) << "closed once the run had ended";
    // The window is destroyed before the data-folder lock is checked.
    window.reset();
    // A fresh lock reports Held; the test's message reads this as the window having released its
    // own lock.
    EXPECT_EQ(TDataFolderLock(FData.string()).State(), TDataFolderLock::TState::Held) << "shut down: lock released";
}

// A per-user settings file that cannot be read is set aside before the window exists; the
// window's log says so.
TEST_F(MainWindow, ADamagedSettingsFileIsToldInTheLog)
{
    locations = {Muensterbusch()};
    TModalCatcher quiet;
    DoneSelfReg();
    // Writes bytes that do not start a registry export into the store's file before the window
    // exists.
    WriteFileBytes(store.FileName(), "kein Registrierungsexport\n");
    Open();
    const auto lines = LogLines();
    ASSERT_FALSE(lines.empty());
    // The last log line names the file and says it was renamed.
    EXPECT_TRUE(lines.back().first.startsWith(QStringLiteral("Die Einstellungsdatei \"") +
                                              QString::fromStdString(store.FileName())))
        << lines.back().first.toStdString();
    EXPECT_TRUE(lines.back().first.contains(QStringLiteral("umbenannt"))) << lines.back().first.toStdString();
}

TEST_F(MainWindow, GeometryIsKeptBetweenStartsAndTheWindowHasItsLeastSize)
{
    locations = {Muensterbusch()};
    TModalCatcher quiet;
    Open();
    EXPECT_EQ(window->minimumSize(),
              QSize(ScaleDpi(kMinWindowWidth, window.get()), ScaleDpi(kMinWindowHeight, window.get())));
    // The actual size is read back after resizing, since the window manager may adjust it.
    window->resize(ScaleDpi(700, window.get()), ScaleDpi(560, window.get()));
    QApplication::processEvents();
    const QSize size = window->size();
    // The store outlives the window, so the second Open reads what the first window left there.
    window.reset();

    Open();
    EXPECT_EQ(window->size(), size);
    // A size below the minimum is clamped to the minimum.
    window->resize(100, 100);
    EXPECT_EQ(window->size(), window->minimumSize());
}

} // namespace
} // namespace nimbora::test
