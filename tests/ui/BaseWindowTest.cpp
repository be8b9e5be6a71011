// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "GuiTestSupport.h"
#include "TestWindows.h"
#include "frame/Errors.h"
#include "frame/ValueStore.h"
#include "ui/DialogColors.h"
#include "ui/ErrorDisplay.h"

namespace nimbora::test {
namespace {

// Shows the window and makes it the active one, as the user's click would.
void Activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    // Activation arrives asynchronously, so the helper waits for it. The ASSERT leaves only this
    // helper, not the test.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

void Focus(QWidget* w)
{
    w->setFocus(Qt::OtherFocusReason);
    // Fails when the widget cannot take focus, which would make the key checks that follow
    // meaningless.
    ASSERT_EQ(QApplication::focusWidget(), w);
}

class Keyboard : public ::testing::Test {
protected:
    // store is declared before w, so it is built first and outlives the window.
    TStoreScope store;
    TInputWindow w;
    void SetUp() override { Activate(w); }
};

TEST_F(Keyboard, EnterMovesToTheNextInputOfTheSameGroupAndWrapsAround)
{
    Focus(w.e1);
    // Return and keypad Enter both move on: e1, then e2, then c3, then back to e1.
    PressKey(&w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.e2) << "skips the read-only edit";
    PressKey(&w, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), w.c3);
    PressKey(&w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.e1) << "from the last input of the group back to its first";
    EXPECT_EQ(w.okPressed, 0) << "Enter in an input does not press the default button";
    EXPECT_TRUE(w.isVisible());
}

TEST_F(Keyboard, EnterInASpinBoxMovesOnAndInAMemoStartsALine)
{
    Focus(w.spin);
    PressKey(&w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.e4);
    PressKey(&w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.memo) << "a memo is an input of the group";
    // Once the memo has focus, Return edits instead of moving and adds a line break after the
    // typed a.
    QTest::keyClicks(w.memo, QStringLiteral("a"));
    PressKey(&w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("a\n"));
}

TEST_F(Keyboard, EnterStaysWhenTheGroupHasNoName)
{
    Focus(w.u1);
    // u1's group has no name, so there is no next input and focus stays where it is.
    PressKey(&w, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.u1);
    EXPECT_EQ(w.okPressed, 0);
}

TEST_F(Keyboard, EnterOnAButtonStillPressesIt)
{
    Focus(w.ok);
    PressKey(&w, Qt::Key_Return);
    EXPECT_EQ(w.okPressed, 1);
}

TEST_F(Keyboard, EscUndoesThePendingEditThenClosesTheWindow)
{
    w.e1->setText(QStringLiteral("Berlin"));
    Focus(w.e1);
    w.e1->end(false);
    // Typed at the end of the text, so the pending edit is the added "er".
    QTest::keyClicks(w.e1, QStringLiteral("er"));
    ASSERT_EQ(w.e1->text(), QStringLiteral("Berliner"));
    // The first Escape restores the text the edit started with. Only the second, with nothing left
    // to undo, closes the window.
    PressKey(&w, Qt::Key_Escape);
    EXPECT_EQ(w.e1->text(), QStringLiteral("Berlin"));
    EXPECT_TRUE(w.isVisible());
    PressKey(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.IsClosing());
}

TEST_F(Keyboard, EscCallsTheBreakHandlerWhileOneIsSet)
{
    int breaks = 0;
    w.SetESCusrBreak([&breaks] { ++breaks; });
    Focus(w.e1);
    QTest::keyClicks(w.e1, QStringLiteral("x"));
    PressKey(&w, Qt::Key_Escape);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(w.e1->text(), QStringLiteral("x")) << "the handler has the key, nothing is undone";
    EXPECT_TRUE(w.isVisible());
    w.SetESCusrBreak(nullptr);
    // Without a handler, the first press undoes the typed x and the second closes the window.
    PressKey(&w, Qt::Key_Escape);
    PressKey(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Keyboard, DeleteGoesToTheFocusedInputEvenWhenAnActionHasIt)
{
    int fired = 0;
    QAction deleteAction(QStringLiteral("Löschen"), &w);
    deleteAction.setShortcut(QKeySequence(Qt::Key_Delete));
    QAction ctrlDeleteAction(QStringLiteral("Strg+Entf"), &w);
    ctrlDeleteAction.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    w.addAction(&deleteAction);
    w.addAction(&ctrlDeleteAction);
    // Plain Delete adds 1 and Ctrl+Delete adds 10, so the sum shows which actions fired: 10 means
    // only the Ctrl+Delete one did.
    QObject::connect(&deleteAction, &QAction::triggered, [&fired] { fired += 1; });
    QObject::connect(&ctrlDeleteAction, &QAction::triggered, [&fired] { fired += 10; });

    w.e1->setText(QStringLiteral("abc"));
    Focus(w.e1);
    // The cursor is at the start, so Delete removes the a.
    w.e1->home(false);
    PressKey(&w, Qt::Key_Delete);
    EXPECT_EQ(w.e1->text(), QStringLiteral("bc"));
    Focus(w.c3);
    PressKey(&w, Qt::Key_Delete);
    EXPECT_EQ(fired, 0) << "a check box is an input: Delete is its key";
    PressKey(&w, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(fired, 10) << "Ctrl+Delete is an ordinary shortcut";
}

TEST(KeyboardModal, EscEndsAModalDialogAsCancelledEvenWithItsCancelDisabled)
{
    TStoreScope store;
    TInputWindow dialog;
    // A zero-delay timer runs once exec() has started its loop, so the key reaches the dialog
    // while it is modal.
    QTimer::singleShot(0, &dialog, [&dialog] {
        QApplication::setActiveWindow(&dialog);
        dialog.e1->setFocus();
        PressKey(&dialog, Qt::Key_Escape);
    });
    ASSERT_FALSE(dialog.cancel->isEnabled());
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(dialog.HasModal() == false);
}

TEST(HasModal, OwnedWindowsAskTheirOwner)
{
    TStoreScope store;
    TInputWindow owner;
    TInputWindow owned(&owner);
    bool ownedSaw = true;
    // Asked while the owner runs exec(); after exec() returns, the same question answers false.
    QTimer::singleShot(0, &owner, [&] {
        ownedSaw = owned.HasModal();
        owner.reject();
    });
    owner.exec();
    EXPECT_TRUE(ownedSaw);
    EXPECT_FALSE(owned.HasModal());
}

TEST(ErrorDisplay, HandlerErrorIsShownCentredWithClassMethodAndTheEightBitText)
{
    // The catcher takes each modal message box, records it and closes it, so the call below does
    // not block.
    TModalCatcher catcher([](QDialog& d) {
        auto& box = static_cast<QMessageBox&>(d);
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons().size(), 1);
        box.accept();
    });
    bool after = false;
    // The escaped character has no eight-bit form and comes back as ?, while the umlaut and ß
    // survive. The method name is put in front of the text.
    GuardedCall("TNimbora.AcUpdateExecute", [] { throw Exception("Größe \xE2\x86\x92 falsch"); });
    // Reached only when GuardedCall returns normally after showing the error.
    after = true;
    ASSERT_EQ(catcher.caught.size(), 1u);
    EXPECT_EQ(catcher.caught[0].text, QStringLiteral("TNimbora.AcUpdateExecute: Größe ? falsch"));
    EXPECT_EQ(catcher.caught[0].title, QStringLiteral("Nimbora"));
    EXPECT_TRUE(catcher.caught[0].IsCentred()) << catcher.caught[0].frame.x() << "," << catcher.caught[0].frame.y();
    EXPECT_TRUE(after) << "the program carries on";
}

TEST(ErrorDisplay, OtherThanStandardErrorsPassOn)
{
    // An int is no standard error, so it leaves GuardedCall unchanged instead of being shown.
    EXPECT_THROW(GuardedCall("T.M", [] { throw 42; }), int);
}

TEST(ShowMessage, CentredAndTheWindowIsOutsideMeanwhile)
{
    TStoreScope store;
    TInputWindow w;
    bool outsideMeanwhile = false;
    TModalCatcher catcher([&](QDialog& d) {
        // Read while the box is showing, to capture the window's state during the message.
        outsideMeanwhile = w.IsInDataState(dsOutside);
        d.accept();
    });
    // The second argument appears in neither the box's text nor its title.
    w.showmessage("Der Export der Daten wurde beendet!", "ignored");
    ASSERT_EQ(catcher.caught.size(), 1u);
    EXPECT_EQ(catcher.caught[0].text, QStringLiteral("Der Export der Daten wurde beendet!"));
    EXPECT_EQ(catcher.caught[0].title, QStringLiteral("Nimbora"));
    EXPECT_TRUE(catcher.caught[0].IsCentred());
    EXPECT_TRUE(outsideMeanwhile);
    EXPECT_FALSE(w.IsInDataState(dsOutside));
    // A window that was outside already stays so.
    w.IncludeDataState(dsOutside);
    w.showmessage("x");
    EXPECT_TRUE(w.IsInDataState(dsOutside));
    w.IncludeDataState(9);
    EXPECT_FALSE(w.IsInDataState(9)) << "states above 7 are ignored";
}

TEST(RegistryAccess, ValuesOfTheApplicationAndOfTheWindow)
{
    TStoreScope store;
    TInputWindow w;
    TSelfReg& reg = *SelfReg();
    const std::string before = reg.Get_Current();

    // The last argument picks the application key (true) or the window's own key (false).
    EXPECT_TRUE(w.SetRegKey("curversion", 2, true));
    EXPECT_TRUE(w.SetRegKey("updater", false, true));
    EXPECT_TRUE(w.SetRegKey("oldsearches", ";Berlin;Bonn", true));
    EXPECT_TRUE(w.SetRegKey("Faktor", 1.25, false));
    // Each write switches the store's current key and switches it back afterwards.
    EXPECT_EQ(reg.Get_Current(), before) << "the current key is restored";

    EXPECT_EQ(w.GetRegKey("curversion", -1, true), 2);
    EXPECT_EQ(w.GetRegKey("curversion", -1, false), -1) << "not in the application key";
    EXPECT_FALSE(w.GetRegKey("updater", true, true));
    EXPECT_EQ(w.GetRegKey("oldsearches", "", true), ";Berlin;Bonn");
    EXPECT_DOUBLE_EQ(w.GetRegKey("Faktor", 0.0, false), 1.25);
    EXPECT_EQ(w.GetRegKey("oldsearches", 7, true), 7) << "another type reads as the default";
    EXPECT_EQ(w.GetRegKeyTyp("oldsearches", true), rdString);
    EXPECT_TRUE(w.RegValueExists("Faktor", false));
    EXPECT_FALSE(w.RegValueExists("Faktor", true));

    // The window's key lies under the application path as InputWindow\, so reading it there
    // directly finds the value written with false.
    ASSERT_TRUE(reg.SetCurrent(reg.Get_AppPath() + "InputWindow\\", false));
    EXPECT_EQ(reg.GetKey("curversion", -1), 2);
    // Resets the current key so that later code starts from the application path.
    reg.SetCurrent(reg.Get_AppPath(), true);
}

TEST(RegistryAccess, WithoutAStoreReadsGiveTheDefaultAndWritesFail)
{
    TInputWindow w;
    EXPECT_EQ(w.GetRegKey("curversion", 3, true), 3);
    EXPECT_EQ(w.GetRegKey("oldsearches", "def", true), "def");
    EXPECT_FALSE(w.SetRegKey("curversion", 1, true));
}

class Colours : public ::testing::Test {
protected:
    TStoreScope store;
    void SetUp() override
    {
        // DialogColors is one table shared by all windows. It is reset to the defaults before each
        // test and, through TearDown, after it, so that stored colours do not carry over into
        // other tests.
        for (int i = 0; i < dcCount; ++i)
            DialogColors()[i] = DialogColorDefault(static_cast<TDialogColor>(i));
    }
    void TearDown() override { SetUp(); }
};

TEST_F(Colours, FirstWindowWritesTheTwelveDefaults)
{
    TInputWindow w;
    // Showing the first window writes the defaults into the store.
    w.show();
    TSelfReg& reg = *SelfReg();
    const std::pair<const char*, TColor> expected[] = {
        {"cl_PanelBG", clBtnFace},      {"cl_StatusBarBG", clBtnFace},  {"cl_ToolBarBG", clBtnFace},
        {"cl_RadiogroupBG", clBtnFace}, {"cl_EditsBG", clWindow},       {"cl_RxCalcEditBG", clWindow},
        {"cl_MemoBG", clWindow},        {"cl_ListBoxBG", clWindow},     {"cl_GridBG", clWindow},
        {"cl_ListsBG", clWindow},       {"cl_TextFarbe", clWindowText}, {"cl_TextROFarbe", clGrayText},
    };
    for (const auto& [name, colour] : expected) {
        EXPECT_EQ(reg.GetKeyTyp(name), rdInteger) << name;
        EXPECT_EQ(static_cast<TColor>(reg.GetKey(name, 0)), colour) << name;
    }
}

TEST_F(Colours, StoredColoursAreAppliedWhereTheDefaultStillShows)
{
    TSelfReg& reg = *SelfReg();
    reg.SetKey("cl_EditsBG", static_cast<std::int32_t>(0x0000FFFF)); // yellow: 0x00BBGGRR
    reg.SetKey("cl_MemoBG", "rot");                                  // a text is not a colour
    reg.SetKey("cl_PanelBG", static_cast<std::int32_t>(0x00C0DCC0));
    TInputWindow w;
    // e2 gets a colour of its own before show(), and that colour must survive the stored edit
    // colour.
    QPalette custom = w.e2->palette();
    custom.setColor(QPalette::Base, Qt::red);
    w.e2->setPalette(custom);
    // Stored as text, cl_MemoBG is not used, so the memo keeps this colour and the table keeps
    // clWindow.
    const QColor memoBefore = w.memo->palette().color(QPalette::Base);
    w.show();

    // 0x0000FFFF read as 0x00BBGGRR is red FF, green FF, blue 00, so QColor(255, 255, 0). The spin
    // box takes the edit colour as well.
    EXPECT_EQ(w.e1->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(w.spin->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(w.e2->palette().color(QPalette::Base), QColor(Qt::red)) << "a colour of its own stays";
    EXPECT_EQ(w.memo->palette().color(QPalette::Base), memoBefore);
    EXPECT_EQ(DialogColors()[dcMemoBG], clWindow);
    // 0x00C0DCC0 gives red C0, green DC and blue C0.
    EXPECT_EQ(w.Panel()->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_TRUE(w.Panel()->autoFillBackground());
}

TEST(ColourValues, SystemColoursStandForPaletteRoles)
{
    QPalette p;
    p.setColor(QPalette::Active, QPalette::Window, QColor(1, 2, 3));
    p.setColor(QPalette::Active, QPalette::Base, QColor(4, 5, 6));
    p.setColor(QPalette::Active, QPalette::Text, QColor(7, 8, 9));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(10, 11, 12));
    EXPECT_EQ(ToQColor(clBtnFace, p), QColor(1, 2, 3));
    EXPECT_EQ(ToQColor(clWindow, p), QColor(4, 5, 6));
    EXPECT_EQ(ToQColor(clWindowText, p), QColor(7, 8, 9));
    // clGrayText takes the disabled group's text colour; the other three take the active group's
    // colours.
    EXPECT_EQ(ToQColor(clGrayText, p), QColor(10, 11, 12));
    // Same byte order: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    EXPECT_EQ(ToQColor(0x00336699, p), QColor(0x99, 0x66, 0x33));
    EXPECT_TRUE(IsSystemColor(clInfoBk));
    EXPECT_FALSE(IsSystemColor(clMoneyGreen));
}

} // namespace
} // namespace nimbora::test
