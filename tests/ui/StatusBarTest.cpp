// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "GuiTestSupport.h"
#include "ui/BaseWindow.h"
#include "ui/StatusBarProgress.h"

namespace nimbora::test {
namespace {

// The clock counts in days, as the showcase's start + elapsed / 86400.0 shows, so one second is
// this fraction of a day; 30 * kSecond moves the clock by 30 seconds.
constexpr double kSecond = 1.0 / 86400.0;

// Counts the paint events of a widget.
class TPaintCounter final : public QObject {
public:
    // Installs itself as the widget's event filter, so only paints after construction are counted;
    // a test that creates the counter after TBStatusBarInit leaves out the paint that init caused.
    explicit TPaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false passes every event on, so counting does not stop the widget from
        // painting.
        return false;
    }
};

// A window with the main window's status bar below its panel; the clock stands still until
// the test moves it.
class StatusBar : public ::testing::Test {
protected:
    // The bar gets the window as its parent and sits in the window's layout below the panel. The
    // clock lambda reads `now` on each call, so a test that changes `now` moves the time the next
    // progress call sees. Panel 0 is the drawn progress panel, panel 1 the text and panel 2 the
    // step counter.
    explicit StatusBar(std::vector<int> widths = {50, 250, 50})
        : bar(new TVemoStatusBar(&window, widths))
    {
        window.WindowLayout()->addWidget(bar);
        window.resize(600, 200);
        bar->SetClock([this] { return now; });
    }
    TVemo_Allgemein window;
    TVemoStatusBar* bar;
    // Only differences of `now` enter the remaining time, so any fixed start will do.
    TDateTime now = 46000.5;
};

TEST_F(StatusBar, PercentageFollowsThePositionAndStopsAt100)
{
    TBStatusBarInit(bar, 100, "", 1, true, 0, false);
    for (int pos = 0; pos <= 100; ++pos) {
        TBStatusBarProgress(bar, pos, "", 0);
        // With a count of 100 the percentage equals the position.
        ASSERT_EQ(bar->Data()->prozentBar, pos);
    }
    // A position beyond the count is held at 100 %.
    TBStatusBarProgress(bar, 250, "", 0);
    EXPECT_EQ(bar->Data()->prozentBar, 100);

    struct Case {
        int count, pos, percent;
    } cases[] = {{3, 1, 33}, {3, 2, 67}, {8, 1, 12}, {8, 3, 38}, {200, 1, 0}, {200, 3, 2}}; // halves to even
    for (const Case& c : cases) {
        // Each case uses a new count, and a new count starts the run afresh, so earlier cases do
        // not carry over.
        TBStatusBarInit(bar, c.count, "", 1, false, 0, false);
        TBStatusBarProgress(bar, c.pos, "", 0);
        EXPECT_EQ(bar->Data()->prozentBar, c.percent) << c.pos << "/" << c.count;
    }
}

TEST_F(StatusBar, InitPaintsPanelZeroAndDoneGivesItsStyleBack)
{
    // Set before the run, so the test can show that TBStatusBarDone leaves the counter panel
    // alone.
    bar->SetPanelText(2, QStringLiteral("3/19"));
    TBStatusBarInit(bar, 10, "Exportiere Daten...", 1, true, 0, false);
    EXPECT_EQ(bar->PanelStyle(0), TStatusPanelStyle::psOwnerDraw);
    EXPECT_TRUE(bar->HasDrawPanel());
    EXPECT_EQ(bar->PanelText(1), QStringLiteral(" Exportiere Daten..."));
    TBStatusBarProgress(bar, 4, "Suche Kachel...", 0);
    EXPECT_EQ(bar->PanelText(1), QStringLiteral("Suche Kachel...")) << "a progress text has no leading blank";

    // Done gives panel 0 back its text style, drops the run data and leaves a single blank in
    // panel 1.
    TBStatusBarDone(bar, 1);
    EXPECT_EQ(bar->PanelStyle(0), TStatusPanelStyle::psText);
    EXPECT_FALSE(bar->HasDrawPanel());
    // With no data the bar is out of progress mode, and the call below depends on that.
    EXPECT_EQ(bar->Data(), nullptr);
    EXPECT_EQ(bar->PanelText(1), QStringLiteral(" "));
    EXPECT_EQ(bar->PanelText(2), QStringLiteral("3/19")) << "the step counter is not the bar's";
    // Without progress mode, progress does nothing.
    TBStatusBarProgress(bar, 5, "", 0);
    EXPECT_EQ(bar->Data(), nullptr);
}

TEST_F(StatusBar, InitAgainWithTheSameCountKeepsTheRunAndWithAnotherStartsAfresh)
{
    TBStatusBarInit(bar, 10, "", 1, false, 0, false);
    TBStatusBarProgress(bar, 5, "", 0);
    // Same count: the run goes on, and 5 of 10 stays at 50 %.
    TBStatusBarInit(bar, 10, "", 1, false, 0, false);
    EXPECT_EQ(bar->Data()->prozentBar, 50);
    // Another count starts again at 0 % with the new maximum, and panel 0 stays owner-drawn.
    TBStatusBarInit(bar, 20, "", 1, false, 0, false);
    EXPECT_EQ(bar->Data()->prozentBar, 0);
    EXPECT_EQ(bar->Data()->maxAnzahl, 20);
    EXPECT_EQ(bar->PanelStyle(0), TStatusPanelStyle::psOwnerDraw);
}

TEST_F(StatusBar, MessagesGoToTheirPanelWithALeadingBlank)
{
    TBStatusBarMessage(bar, "beziehe a.zip...", 1);
    EXPECT_EQ(bar->PanelText(1), QStringLiteral(" beziehe a.zip..."));
    // Index -1 puts the text into panel 2 here.
    TBStatusBarMessage(bar, "2/19", -1);
    EXPECT_EQ(bar->PanelText(2), QStringLiteral(" 2/19"));
    // In simple mode a message goes to the simple text without the leading blank, and the panel
    // texts stay as they were.
    bar->SetSimplePanel(true);
    TBStatusBarMessage(bar, "einfach", 1);
    EXPECT_EQ(bar->SimpleText(), QStringLiteral("einfach"));
    EXPECT_EQ(bar->PanelText(1), QStringLiteral(" beziehe a.zip..."));
}

TEST_F(StatusBar, MessageToAPanelBeyondTheLastIsReported)
{
    // Only panels 0 and 1 exist, so index 3 is beyond the last one. The catcher takes the error
    // box that comes up, so the test does not block.
    TVemoStatusBar twoPanels(&window, {50, 250});
    TModalCatcher catcher;
    TBStatusBarMessage(&twoPanels, "x", 3);
    ASSERT_EQ(catcher.caught.size(), 1u);
    EXPECT_EQ(catcher.caught[0].text, QStringLiteral("TBStatusBarMessage: TBStatusBar: no Panel found"));
}

// A window without a status bar runs the same code: nothing is shown, no error box comes up, and
// no other bar takes the run.
TEST_F(StatusBar, MissingBarIsIgnored)
{
    TModalCatcher catcher;
    TBStatusBarInit(nullptr, 10, "x", 1, true, 0, false);
    TBStatusBarProgress(nullptr, 1, "x", 0);
    TBStatusBarMessage(nullptr, "x", 1);
    TBStatusBarDone(nullptr, 1);
    // Google Test builds the streamed message only when the check fails, so front() is read only
    // when at least one box was caught.
    EXPECT_TRUE(catcher.caught.empty()) << catcher.caught.front().text.toStdString();
    // The fixture's own bar is not used for a null bar.
    EXPECT_EQ(bar->Data(), nullptr);
    EXPECT_EQ(bar->PanelText(1), QString());
    EXPECT_EQ(bar->PanelStyle(0), TStatusPanelStyle::psText);
}

TEST_F(StatusBar, RemainingTimeFromTheInjectedClock)
{
    // Worked example: 25 % done after 30 s leaves 75 %, which takes 30 × 75 / 25 = 90 s, shown as
    // "1m 30s".
    TBStatusBarInit(bar, 100, "", 1, true, 0, false);
    now += 30 * kSecond;
    TBStatusBarProgress(bar, 25, "", 0);
    EXPECT_EQ(bar->Data()->sTime, "1m 30s");
    // A new count restarts the run, so after 100 s the bar is at position 0, which is 0 %, and no
    // time is given.
    TBStatusBarInit(bar, 50, "", 1, true, 0, false);
    now += 100 * kSecond;
    TBStatusBarProgress(bar, 0, "", 0);
    EXPECT_EQ(bar->Data()->sTime, "") << "nothing while at most 1 % is done";
}

TEST_F(StatusBar, PanelZeroIsRepaintedOnlyWhenThePercentageChanges)
{
    window.show();
    // Paints happen only once the window is exposed on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TBStatusBarInit(bar, 1000, "", 1, false, 0, false);
    TPaintCounter counter(bar->PanelWidget(0));
    // Of the 1001 positions over a count of 1000, the shown percentage changes only at 1 %, 2 %
    // ... 100 %, so there are 100 repaints.
    for (int pos = 0; pos <= 1000; ++pos)
        TBStatusBarProgress(bar, pos, "", 0);
    // 0 % was painted by the start; then one paint for each of 1 % ... 100 %.
    EXPECT_EQ(counter.paints, 100);
}

TEST_F(StatusBar, CancelButtonShownDuringARunAsksToStop)
{
    // isVisible is true only if the parents are visible too, so the window is shown first.
    window.show();
    QSignalSpy cancelled(bar, &TVemoStatusBar::CancelRequested);
    EXPECT_FALSE(bar->CancelButton()->isVisible());
    bar->SetCancelVisible(true);
    EXPECT_TRUE(bar->CancelButton()->isVisible());
    EXPECT_EQ(bar->CancelButton()->text(), QStringLiteral("Abbrechen"));
    QTest::mouseClick(bar->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 1);
    bar->SetCancelVisible(false);
    EXPECT_FALSE(bar->CancelButton()->isVisible());
}

TEST_F(StatusBar, DuringARunOnlyCancelAndEscStayUsable)
{
    // As a main window runs: its panel and menus disabled, the status bar's Cancel shown and
    // Esc bound to the stop request.
    auto* edit = new QLineEdit(window.Panel());
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Focus goes into the panel before the panel is disabled.
    edit->setFocus();
    int stops = 0;
    QObject::connect(bar, &TVemoStatusBar::CancelRequested, [&stops] { ++stops; });
    window.Panel()->setEnabled(false);
    bar->SetCancelVisible(true);
    window.SetESCusrBreak([&stops] { ++stops; });

    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(bar->CancelButton()->isEnabled());
    QTest::mouseClick(bar->CancelButton(), Qt::LeftButton);
    PressKey(&window, Qt::Key_Escape);
    // The button click and Esc each ask to stop once.
    EXPECT_EQ(stops, 2);
    EXPECT_TRUE(window.isVisible()) << "Esc stops the run, it does not close the window";
}

class WideStatusBar : public StatusBar {
protected:
    // Panel 0 is 300 pixels wide, so the filled part can be measured in pixels.
    WideStatusBar()
        : StatusBar({300, 150, 50})
    {
    }
};

TEST_F(WideStatusBar, RenderedBarIsFilledInProportion)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TBStatusBarInit(bar, 100, "", 1, false, 0, true);
    TBStatusBarProgress(bar, 40, "", 0);
    const QImage image = bar->PanelWidget(0)->grab().toImage();
    const int y = image.height() / 2;
    const int w = image.width();
    auto isWhite = [&](int x) { return image.pixelColor(x, y) == QColor(Qt::white); };
    // Inside the frame: filled up to 40 % of the width, white after that.
    int filled = 0;
    // Two pixels at each side are left out as the frame. The filled count is compared with 40 % of
    // the width, within 2 pixels.
    for (int x = 2; x < w - 2; ++x)
        filled += isWhite(x) ? 0 : 1;
    EXPECT_NEAR(filled, (w - 2) * 0.4, 2);
    // Pixels at 10 % of the width must be filled, and pixels at 70 % must be white.
    EXPECT_FALSE(isWhite(w / 10));
    EXPECT_TRUE(isWhite(w * 7 / 10));
    const QColor fill = image.pixelColor(w / 10, y);
    EXPECT_GT(fill.blue(), fill.red()) << "a blue fill";
}

TEST(ProgressPanelText, TimeOnlyWhenItFits)
{
    QFont font = DesignFont();
    font.setBold(true);
    const QFontMetrics fm(font);
    // There is room in 300 pixels for the percentage and the time.
    const TProgressText wide = ProgressPanelText(fm, QRect(0, 0, 300, 18), 40, "1m 30s", 5);
    EXPECT_EQ(wide.text, QStringLiteral("40 %, noch: 1m 30s"));
    const int pctWidth = fm.horizontalAdvance(QStringLiteral("40 %"));
    const int restWidth = fm.horizontalAdvance(QStringLiteral(", noch: 1m 30s"));
    // The percentage stays centred, and the whole text starts half of the time part's width
    // further left.
    EXPECT_EQ(wide.x, (300 - pctWidth) / 2 - restWidth / 2);

    // The main window's 50-pixel panel has room for the percentage only.
    const TProgressText narrow = ProgressPanelText(fm, QRect(0, 0, 50, 18), 40, "1m 30s", 5);
    EXPECT_EQ(narrow.text, QStringLiteral("40 %"));
    EXPECT_EQ(narrow.x, (50 - pctWidth) / 2);
    // With an empty time string only the percentage is shown.
    EXPECT_EQ(ProgressPanelText(fm, QRect(0, 0, 300, 18), 7, "", 5).text, QStringLiteral("7 %"));
}

// A long file name in a narrow window: the text panel gives way, so that the whole face of the
// Cancel button takes the click and nothing lies under it; with room again the panel widens.
TEST_F(StatusBar, ALongTextGivesWayToTheCancelButton)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bar->SetCancelVisible(true);
    const QString name =
        QStringLiteral(" beziehe KOSTRA_DWD_2020_Bemessungsniederschlag_D1440_lange_Bezeichnung.csv.zip...");
    bar->SetPanelText(1, name);
    // The panel is made as wide as the name plus 8 pixels, which is wider than the narrow windows
    // allow.
    bar->SetPanelWidth(1, QFontMetrics(bar->font()).horizontalAdvance(name) + 8);
    for (const int width : {360, 480, 2000}) {
        SCOPED_TRACE(width);
        window.resize(width, 200);
        QApplication::processEvents();
        QPushButton* cancel = bar->CancelButton();
        const QRect face = cancel->geometry();
        EXPECT_LE(bar->PanelWidget(2)->geometry().right(), face.left()) << "the counter ends before the button";
        // Every fourth pixel across the button's face must hit the button itself, so no panel lies
        // over it.
        for (int x = face.left() + 1; x < face.right(); x += 4)
            EXPECT_EQ(bar->childAt(QPoint(x, face.center().y())), cancel) << "x " << x;
        QSignalSpy cancelled(bar, &TVemoStatusBar::CancelRequested);
        // The click lands a quarter of the way into the face, off its centre.
        QTest::mouseClick(cancel, Qt::LeftButton, {}, QPoint(face.width() / 4, face.height() / 2));
        EXPECT_EQ(cancelled.count(), 1);
    }
    // In the 2000-pixel window the panel gets back its full width.
    EXPECT_EQ(bar->PanelWidth(1), QFontMetrics(bar->font()).horizontalAdvance(name) + 8) << "room again: full width";
}

} // namespace
} // namespace nimbora::test
