// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>

#include "GuiTestSupport.h"
#include "TestWindows.h"
#include "frame/ValueStore.h"
#include "ui/DialogColors.h"
#include "ui/DpiScaling.h"
#include "ui/WindowState.h"

namespace nimbora::test {
namespace {

// The scale this run's screen has: 100 unless the test runs with QT_SCALE_FACTOR.
int ExpectedScalePercent()
{
    // An unset or empty QT_SCALE_FACTOR counts as 1.0; a factor of 1.25 gives 125.
    const double factor =
        qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ? 1.0 : qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    return static_cast<int>(std::lround(100 * factor));
}

std::string KeyOf(const std::string& window)
{
    const int scale = ExpectedScalePercent();
    // The key joins the application path, the window name and, when the scale is not 100, the
    // scale, with backslash separators and a trailing backslash. At 125 this gives AppPath +
    // "SizeableWindow\125\".
    return SelfReg()->Get_AppPath() + window + (scale == 100 ? "" : "\\" + std::to_string(scale)) + "\\";
}

// Runs `body` with the store's current key on `key`, and back on the application key after.
template <class Body>
void InKey(const std::string& key, Body&& body)
{
    TSelfReg& reg = *SelfReg();
    // true lets SetCurrent create the key; with false, as in WindowNeverShownLeavesTheStoreAlone,
    // it fails for a key that does not exist. If the call fails, ASSERT_TRUE returns before body
    // runs.
    ASSERT_TRUE(reg.SetCurrent(key, true));
    body(reg);
    // Setting the application key back keeps later code, and the check at the end of the first
    // test, on the key they expect.
    reg.SetCurrent(reg.Get_AppPath(), true);
}

// Stores a window's geometry as a former run left it.
void StoreGeometry(const std::string& window, int left, int top, int width, int height)
{
    InKey(KeyOf(window), [&](TSelfReg& reg) {
        reg.SetKey("Left", left);
        reg.SetKey("Top", top);
        reg.SetKey("Width", width);
        reg.SetKey("Height", height);
    });
}

QRect WorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

class WindowState : public ::testing::Test {
protected:
    // Each fixture test gets its own TStoreScope; WindowStateWithoutStore has none and so sees no
    // store.
    TStoreScope store;
};

TEST_F(WindowState, FirstWindowWritesItsKeyAndSavesGeometryAndPanelsAtDestruction)
{
    {
        TSizeableWindow w;
        w.show();
        w.move(100, 80);
        w.resize(500, 400);
        // While the window lives, only FrmInit is written; geometry waits for destruction.
        InKey(KeyOf("SizeableWindow"), [](TSelfReg& reg) {
            EXPECT_TRUE(reg.ValExist("FrmInit"));
            EXPECT_FALSE(reg.ValExist("Top"));
        });
    }
    // At destruction the geometry is written together with the panels' alignment. The panel inside
    // GroupBox1 and the group box itself write none.
    InKey(KeyOf("SizeableWindow"), [](TSelfReg& reg) {
        EXPECT_EQ(reg.GetKey("Left", -1), 100);
        EXPECT_EQ(reg.GetKey("Top", -1), 80);
        EXPECT_EQ(reg.GetKey("Width", -1), 500);
        EXPECT_EQ(reg.GetKey("Height", -1), 400);
        EXPECT_EQ(reg.GetKey("PanelAlign", -1), alClient);
        EXPECT_EQ(reg.GetKey("PanelObenAlign", -1), alTop);
        EXPECT_EQ(reg.GetKey("Panel2Align", -1), alRight);
        EXPECT_EQ(reg.GetKey("Panel1Align", -1), alBottom);
        EXPECT_FALSE(reg.ValExist("PanelInGroupAlign"));
        EXPECT_FALSE(reg.ValExist("GroupBox1Align"));
        EXPECT_TRUE(reg.ValExist("FrmChange"));
    });
    EXPECT_EQ(SelfReg()->Get_Current(), SelfReg()->Get_AppPath());
}

TEST_F(WindowState, NextWindowOfTheClassOpensWhereTheLastOneWas)
{
    StoreGeometry("SizeableWindow", 120, 60, 420, 310);
    TSizeableWindow w;
    w.show();
    EXPECT_EQ(w.pos(), QPoint(120, 60));
    EXPECT_EQ(w.size(), QSize(420, 310));
}

TEST_F(WindowState, MaximisedWindowSavesNothingAndTheLastNormalGeometryStays)
{
    // Left and Width from a normal run are seeded so the test can show they survive.
    InKey(KeyOf("SizeableWindow"), [](TSelfReg& reg) {
        reg.SetKey("Left", 50);
        reg.SetKey("Width", 400);
    });
    {
        TSizeableWindow w;
        w.show();
        w.showMaximized();
        // The short wait lets the maximised state take effect before it is asserted.
        QTest::qWait(20);
        ASSERT_TRUE(w.windowState() & Qt::WindowMaximized);
    }
    // A window destroyed while maximised writes nothing: the seeded values stay, and neither
    // FrmChange nor panel alignment appears.
    InKey(KeyOf("SizeableWindow"), [](TSelfReg& reg) {
        EXPECT_EQ(reg.GetKey("Left", -1), 50);
        EXPECT_EQ(reg.GetKey("Width", -1), 400);
        EXPECT_FALSE(reg.ValExist("FrmChange"));
        EXPECT_FALSE(reg.ValExist("PanelAlign"));
    });
}

TEST_F(WindowState, FixedWindowKeepsItsDesignedSizeButTakesItsPosition)
{
    StoreGeometry("FixedWindow", 30, 40, 500, 450);
    TFixedWindow w;
    w.show();
    // The stored 500x450 is ignored in favour of the designed 320x240; only the position is taken.
    EXPECT_EQ(w.size(), QSize(320, 240));
    EXPECT_EQ(w.pos(), QPoint(30, 40));
}

TEST_F(WindowState, SizeIsKeptWithinTheMinimumAndTheWorkArea)
{
    const QRect area = WorkArea();
    struct Case {
        int width, height;
        QSize expected;
    } cases[] = {
        {50, 40, QSize(300, 200)}, // below the minimum size
        {area.width() + 500, area.height(),
         QSize(area.width() - ScaleDpi(25), area.height() - ScaleDpi(25))}, // as large as the work area or more
        {area.width() - 1, area.height() - 1, QSize(area.width() - 1, area.height() - 1)},
    };
    for (const Case& c : cases) {
        StoreGeometry("SizeableWindow", 0, 0, c.width, c.height);
        TSizeableWindow w;
        w.show();
        EXPECT_EQ(w.size(), c.expected) << c.width << "x" << c.height;
        w.setWindowState(Qt::WindowMinimized); // saves nothing, so the next case starts clean
    }
}

TEST_F(WindowState, WindowOutsideTheScreenIsMovedFullyOntoIt)
{
    const QRect area = WorkArea();
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int left, top, width, height;
    } cases[] = {{-500, 20, 400, 300},
                 {20, area.bottom() + 300, 400, 300},
                 {area.right() - 10, area.bottom() - 10, 400, 300},
                 // Values near the integer limits, from a damaged or hand-edited store.
                 {kMax, kMax, kMax, kMax},
                 {kMin, kMin, kMax, kMin},
                 {kMax - 10, 0, kMax, 300}};
    for (const Case& c : cases) {
        StoreGeometry("SizeableWindow", c.left, c.top, c.width, c.height);
        TSizeableWindow w;
        w.show();
        // frameGeometry includes the window frame, so the whole window with its decorations must
        // lie inside the work area, even for the extreme values above.
        EXPECT_TRUE(area.contains(w.frameGeometry())) << c.left << "," << c.top << " -> " << w.x() << "," << w.y();
        w.setWindowState(Qt::WindowMinimized);
    }
}

TEST_F(WindowState, WithoutAStoredPositionADialogOpensOverItsOwner)
{
    TSizeableWindow owner;
    owner.show();
    owner.setGeometry(100, 100, 500, 400);
    TInputWindow dialog(&owner);
    dialog.show();
    // The two centres may differ by up to 2 pixels in each direction, which leaves room for
    // rounding.
    const QPoint d = dialog.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(std::abs(d.x()), 2);
    EXPECT_LE(std::abs(d.y()), 2);
}

TEST_F(WindowState, ExpModusMarksTheWindowGreen)
{
    // The ExpModus flag is stored in the window's own key; the window must show the green palette
    // and a 2-pixel margin.
    InKey(KeyOf("SizeableWindow"), [](TSelfReg& reg) { reg.SetExpModus(true); });
    TSizeableWindow w;
    w.show();
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(w.contentsMargins(), QMargins(2, 2, 2, 2));
}

TEST_F(WindowState, WindowNeverShownLeavesTheStoreAlone)
{
    {
        TSizeableWindow w;
    }
    // A window that was never shown wrote nothing, so its key does not exist and SetCurrent
    // without creating it fails.
    EXPECT_FALSE(SelfReg()->SetCurrent(KeyOf("SizeableWindow"), false));
}

TEST(WindowStateWithoutStore, NothingIsRestoredOrSaved)
{
    TSizeableWindow w;
    // Without a store, restoring and saving both report false, and a null window is refused the
    // same way.
    EXPECT_FALSE(RestoreFormState(&w));
    EXPECT_FALSE(SaveFormState(&w));
    EXPECT_FALSE(RestoreFormState(nullptr));
}

TEST_F(WindowState, GetFormAndSetFormNeedAWindow)
{
    try {
        // GetForm must throw on a null window with exactly "form=nil"; SetForm must throw as well.
        GetForm(*SelfReg(), nullptr);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "form=nil");
    }
    EXPECT_THROW(SetForm(*SelfReg(), nullptr), std::exception);
}

TEST(FormKeyName, ClassNameWithoutTheFirstLetterAndTheScaleWhenNot100)
{
    struct Case {
        const char* className;
        int scale;
        const char* key;
    } cases[] = {
        {"TNimbora", 100, "Nimbora"},
        {"TNimbora", 125, "Nimbora\\125"},
        {"nimbora::TKOSTRAOSM", 100, "KOSTRAOSM"},
        {"nimbora::test::TVersionConfig", 150, "VersionConfig\\150"},
    };
    // FormKeyName keeps the part after the last "::", drops its first letter and appends "\scale"
    // only when the scale is not 100.
    for (const Case& c : cases)
        EXPECT_EQ(FormKeyName(c.className, c.scale), c.key);
}

TEST_F(WindowState, GeometryOfAScaledScreenLivesInTheScaleSubKey)
{
    TSizeableWindow w;
    const int scale = ExpectedScalePercent();
    EXPECT_EQ(ScreenScalePercent(&w), scale);
    // The key computed from a live window must agree with ExpectedScalePercent, so geometry on a
    // scaled screen goes to its own sub-key.
    EXPECT_EQ(FormKeyName(&w), scale == 100 ? "SizeableWindow" : "SizeableWindow\\" + std::to_string(scale));
}

TEST(ScaleDpi, DesignPixelsAt144And96PixelsPerInch)
{
    // Design pixels are scaled from 96 pixels per inch: 6 * 144 / 96 = 9. MulDiv rounds half away
    // from zero, so -25 * 144 / 96 = -37.5 gives -38, and a zero divisor gives 0.
    EXPECT_EQ(ScaleDpiBy(6, 144), 9);
    EXPECT_EQ(ScaleDpiBy(25, 144), 38); // 37.5, half away from zero
    EXPECT_EQ(ScaleDpiBy(25, 96), 25);
    EXPECT_EQ(MulDiv(100, 120, 96), 125);
    EXPECT_EQ(MulDiv(-25, 144, 96), -38);
    EXPECT_EQ(MulDiv(7, 1, 0), 0);
}

} // namespace
} // namespace nimbora::test
