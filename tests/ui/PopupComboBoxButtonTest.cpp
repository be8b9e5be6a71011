// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

#include "GuiTestSupport.h"
#include "ui/PopupComboBoxButton.h"

namespace nimbora::test {
namespace {

// Each test gets a shown, exposed box 300 wide. Every change event is counted, and its sender is
// checked to be the box.
class PopupComboBoxButton : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.resize(300, box.height());
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.SetOnAuswahlChange([this](TPopupComboBoxButton* sender) {
            EXPECT_EQ(sender, &box);
            ++changes;
        });
    }
    // Keys go to the combo box, the focus widget, as from the keyboard.
    void Type(const QString& text) { QTest::keyClicks(box.ComboBox(), text); }

    TPopupComboBoxButton box;
    int changes = 0;
};

TEST_F(PopupComboBoxButton, AddKeepsDuplicatesAndRemoveTakesEveryEqualEntry)
{
    // Add returns the index of the new entry, even for a duplicate.
    EXPECT_EQ(box.Auswahl_Add("Berlin"), 0);
    EXPECT_EQ(box.Auswahl_Add("Berlin"), 1);
    EXPECT_EQ(box.Auswahl_Add(""), 2) << "empty entries are added too";
    EXPECT_EQ(box.Auswahl_Add("Hamburg"), 3);
    EXPECT_EQ(box.Auswahl_Text(), "") << "adding does not fill the field";
    // Remove takes both "Berlin" entries and returns the number left: 4 - 2 = 2, leaving "" at
    // index 0 and "Hamburg" at index 1.
    EXPECT_EQ(box.Auswahl_Remove("Berlin"), 2);
    EXPECT_EQ(box.Auswahl_Items(0), "");
    EXPECT_EQ(box.Auswahl_Items(1), "Hamburg");
    box.Auswahl_Clear();
    EXPECT_EQ(box.Auswahl_Count(), 0);
    EXPECT_EQ(changes, 0) << "changes by the program raise no event";
}

TEST_F(PopupComboBoxButton, RemoveHeedsLetterCaseAndIndexOfIgnoresIt)
{
    box.Auswahl_Add("Berlin");
    box.SetAuswahl_Text("Berlin");
    // The button is enabled first, to show that removing disables it.
    box.ChangeButtonIcon(Loeschenaktiv);
    // No entry matches in letter case, so nothing is removed and the count stays 1.
    EXPECT_EQ(box.Auswahl_Remove("berlin"), 1);
    EXPECT_EQ(box.Auswahl_Items(0), "Berlin");
    EXPECT_EQ(box.Auswahl_Text(), "Berlin") << "an edit text in other letter case stays";
    // IndexOf ignores letter case but only matches whole entries.
    EXPECT_EQ(box.Auswahl_IndexOf("berlin"), 0);
    EXPECT_EQ(box.Auswahl_IndexOf("Berli"), -1) << "whole entries only";
    EXPECT_FALSE(box.Button_Enabled()) << "removing makes the button inactive";
}

TEST_F(PopupComboBoxButton, RemovingTheEditTextEmptiesTheFieldAndDisablesTheButton)
{
    box.Auswahl_Add("Hamburg");
    box.Auswahl_Add("Berlin");
    // Selecting an index fills the field with that entry.
    box.SetAuswahl_ItemIndex(1);
    EXPECT_EQ(box.Auswahl_Text(), "Berlin");
    EXPECT_EQ(box.Auswahl_GetSelectText(), "Berlin");
    box.ChangeButtonIcon(Loeschenaktiv);
    EXPECT_EQ(box.Auswahl_Remove("Berlin"), 1);
    EXPECT_EQ(box.Auswahl_Text(), "");
    EXPECT_FALSE(box.Button_Enabled());
    EXPECT_EQ(changes, 0);
}

TEST_F(PopupComboBoxButton, EachTypedCharacterAndEachPickRaisesOneChange)
{
    box.Auswahl_Add("Hamburg");
    box.Auswahl_Add("Bremen");
    box.ComboBox()->setFocus();
    Type(QStringLiteral("Ber"));
    // Three keys give three change events.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(box.Auswahl_Count(), 2) << "typing adds nothing to the history by itself";

    int clicks = 0;
    box.SetOnAuswahlClick([&](TPopupComboBoxButton*) { ++clicks; });
    // Picking row 1 ("Bremen") from the popup raises one change event and one click event.
    box.ComboBox()->showPopup();
    QAbstractItemView* view = box.ComboBox()->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(box.ComboBox()->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(box.Auswahl_Text(), "Bremen");
    EXPECT_EQ(box.Auswahl_ItemIndex(), 1);
}

TEST_F(PopupComboBoxButton, ButtonIconStatesAndClick)
{
    int clicks = 0;
    box.SetOnButtonClick([&](TPopupComboBoxButton*) { ++clicks; });
    EXPECT_FALSE(box.Button_Enabled()) << "created disabled";
    box.ChangeButtonIcon(Loeschenaktiv);
    EXPECT_TRUE(box.Button_Enabled());
    EXPECT_FALSE(box.Button()->icon().isNull()) << "the delete picture";
    EXPECT_EQ(box.Button()->width(), box.Button()->height()) << "square";
    QTest::mouseClick(box.Button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    box.ChangeButtonIcon(loescheninaktiv);
    EXPECT_FALSE(box.Button_Enabled());
    QTest::mouseClick(box.Button(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PopupComboBoxButton, KeyPressSeesEachCharacterAndEnterAndCanDropOne)
{
    QString seen;
    // The handler receives each key by reference, and setting it to a null QChar drops it. Enter
    // arrives as '\r'.
    box.SetOnKeyPress([&](TPopupComboBoxButton*, QChar& key) {
        seen += key;
        if (key == QLatin1Char('x'))
            key = QChar();
    });
    box.ComboBox()->setFocus();
    Type(QStringLiteral("axb"));
    QTest::keyClick(box.ComboBox(), Qt::Key_Return);
    EXPECT_EQ(seen, QStringLiteral("axb\r"));
    EXPECT_EQ(box.Auswahl_Text(), "ab");
    EXPECT_EQ(box.Auswahl_Count(), 0) << "Enter adds no entry";
}

TEST_F(PopupComboBoxButton, AnErrorOfAHandlerIsShownAndTheControlCarriesOn)
{
    box.SetOnAuswahlChange([](TPopupComboBoxButton*) { throw std::runtime_error("kaputt"); });
    // The catcher collects the message boxes shown. The handler's error is shown with the class
    // and handler name in front of it.
    TModalCatcher catcher;
    box.ComboBox()->setFocus();
    Type(QStringLiteral("a"));
    ASSERT_EQ(catcher.caught.size(), 1u);
    EXPECT_EQ(catcher.caught[0].text, QStringLiteral("TPopupComboBoxButton.NComboBoxChange: kaputt"));
    // The typed character still reaches the field despite the handler's error.
    EXPECT_EQ(box.Auswahl_Text(), "a");
}

TEST_F(PopupComboBoxButton, ButtonHintOnlyWhenShown)
{
    box.SetButtonHint(QStringLiteral("Eintrag löschen"));
    EXPECT_EQ(box.Button()->toolTip(), QStringLiteral("Eintrag löschen"));
    // The hint is kept but no longer shown as the tooltip.
    box.SetShowButtonHint(false);
    EXPECT_TRUE(box.Button()->toolTip().isEmpty());
    EXPECT_EQ(box.ButtonHint(), QStringLiteral("Eintrag löschen"));
}

} // namespace
} // namespace nimbora::test
