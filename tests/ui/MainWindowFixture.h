// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window on the real workflow, for the tests of the window and of the windows it opens:
// the fixture's data folder served by nginx, the dialogs scripted, keys typed into the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>

#include "GuiTestSupport.h"
#include "WorkflowFixture.h"
#include "ui/DesktopOpen.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowView.h"

namespace nimbora::test {

// What the scripted dialogs were asked.
struct TDialogCalls {
    std::vector<std::string> locationCaptions;
    // The location each location dialog was opened on.
    std::vector<TKLocationData> locationsOffered;
    std::vector<int> versionsListedAtLocationDialog;
    std::vector<bool> placeSearchOffered;
    int versionConfigs = 0;
    std::vector<std::string> infoCaptions;
};

class MainWindow : public WorkflowTest {
protected:
    MainWindow() { SetDesktopLauncher(QStringLiteral("true")); }
    ~MainWindow() override
    {
        window.reset();
        SetDesktopLauncher({});
    }

    // The window on the fixture's data folder, shown; its dialogs answer from `locations`.
    TNimbora& Open()
    {
        TNimboraDialogs dialogs;
        dialogs.editLocation = [this](QWidget*, const TKLocationData& offered, const std::vector<std::string>&,
                                      const std::string& caption, bool,
                                      bool bHasConnection) -> std::optional<TKLocationData> {
            calls.locationCaptions.push_back(caption);
            calls.locationsOffered.push_back(offered);
            calls.placeSearchOffered.push_back(bHasConnection);
            calls.versionsListedAtLocationDialog.push_back(window->Controls().cbVersion->count());
            if (locations.empty())
                return std::nullopt;
            TKLocationData kld = locations.front();
            locations.erase(locations.begin());
            return kld;
        };
        dialogs.versionConfig = [this](QWidget*, const std::string&, bool&, const std::string&) {
            ++calls.versionConfigs;
        };
        dialogs.info = [this](QWidget*, const std::string& caption) { calls.infoCaptions.push_back(caption); };
        window = std::make_unique<TNimbora>(Options(), std::move(dialogs));
        EXPECT_TRUE(window->Started());
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        WaitForIdle();
        return *window;
    }

    // Waits until the window has run its deferred start and no run is under way.
    void WaitForIdle(int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        } while ((window->Busy() || window->Controls().cbVersion->count() == 0) && clock.elapsed() < timeoutMs &&
                 !FbNoVersionsExpected);
        while (window->Busy() && clock.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window->Busy()) << "the run did not end";
    }

    // A key as the user types it into the window (made active again: off-screen, a closed message
    // box leaves no window active).
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (QApplication::activeWindow() != window.get()) {
            QApplication::setActiveWindow(window.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        PressKey(window.get(), key, modifiers);
    }

    const TNimboraControls& C() const { return window->Controls(); }

    std::vector<std::pair<QString, QColor>> LogLines() const
    {
        std::vector<std::pair<QString, QColor>> lines;
        for (QTextBlock b = C().mmLog->document()->begin(); b.isValid(); b = b.next())
            lines.emplace_back(b.text(), b.begin().fragment().charFormat().foreground().color());
        return lines;
    }

    QStringList UpdateNames() const
    {
        QStringList names;
        for (int row = 0; row < C().lvUpdates->rowCount(); ++row)
            names << C().lvUpdates->item(row, 0)->text();
        return names;
    }

    TActionStates ActionStates() const
    {
        const TNimboraActions& a = C().actions;
        return {a.AcExportPDF->isEnabled(), a.AcExportXML->isEnabled(), a.AcRemoveLocation->isEnabled(),
                a.AcOptions->isEnabled(), a.AcUpdate->isEnabled()};
    }

    // Starts, takes `kld` as the first location and downloads the edition.
    void OpenAndDownload(const TKLocationData& kld = Muensterbusch())
    {
        locations = {kld};
        {
            TModalCatcher catcher;
            Open();
        }
        TModalCatcher catcher;
        Press(Qt::Key_R, Qt::ControlModifier);
        WaitForIdle();
        ASSERT_FALSE(catcher.caught.empty());
        ASSERT_EQ(catcher.caught.back().text, QStringLiteral("Die Dateien wurden erfolgreich heruntergeladen!"));
    }

    TStoreScope store;
    std::unique_ptr<TNimbora> window;
    std::vector<TKLocationData> locations;
    TDialogCalls calls;
    bool FbNoVersionsExpected = false;
};

// A location given as a tile whose lines hold depths in every file of the edition.
inline TKLocationData TileLocation()
{
    TKLocationData kld;
    kld.Init();
    kld.sLocation = "Kachel 49/11";
    kld.SetTiles(11, 49);
    return kld;
}

inline const QColor kGreen = LogLineColor(TLogColor::Green);
inline const QColor kRed = LogLineColor(TLogColor::Red);
inline const QColor kBlack = LogLineColor(TLogColor::Black);

} // namespace nimbora::test
