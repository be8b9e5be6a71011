// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "NginxServer.h"
#include "PlaceAnswers.h"
#include "RecordingView.h"
#include "SilentServer.h"
#include "TestSupport.h"
#include "geocoding/Geocoding.h"
#include "ui/PlaceSearchDialog.h"
#include "ui/PopupComboBoxButton.h"

namespace nimbora::test {
namespace {

// One place server is shared by every test of the suite. It is created once in SetUpTestSuite and
// destroyed in TearDownTestSuite. `ui.messages` collects the messages the dialog reports during
// each test.
class PlaceSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FServer = std::make_unique<TPlaceServer>(); }
    static void TearDownTestSuite() { FServer.reset(); }

    // The dialog's controls while it is open.
    struct TView {
        // Controls are found by object name. The tests use Button1 as OK, Button2 as cancel and
        // Button3 as search.
        explicit TView(QDialog& d)
            : dialog(d)
            , edSearch(Control<TPopupComboBoxButton>(d, "edSearch"))
            , lbResults(Control<QListWidget>(d, "lbResults"))
            , search(Control<QPushButton>(d, "Button3"))
            , ok(Control<QPushButton>(d, "Button1"))
            , cancel(Control<QPushButton>(d, "Button2"))
        {
        }
        QLineEdit* Field() const { return edSearch->ComboBox()->lineEdit(); }
        // The history entries in the combo box's order.
        std::vector<std::string> History() const
        {
            std::vector<std::string> entries;
            for (int i = 0; i < edSearch->Auswahl_Count(); ++i)
                entries.push_back(edSearch->Auswahl_Items(i));
            return entries;
        }
        QStringList Results() const
        {
            QStringList names;
            for (int i = 0; i < lbResults->count(); ++i)
                names << lbResults->item(i)->text();
            return names;
        }
        // The combo box gets focus first so the keys arrive as typed input. keyClicks sends one
        // key per character, so "Ber" passes through "B" and "Be".
        void Type(const QString& text) const
        {
            edSearch->ComboBox()->setFocus();
            QTest::keyClicks(edSearch->ComboBox(), text);
        }
        // Selecting all first makes the typed text replace the field's text instead of adding to
        // it.
        void SearchFor(const QString& text) const
        {
            Field()->selectAll();
            Type(text);
            search->click();
        }
        QDialog& dialog;
        TPopupComboBoxButton* edSearch;
        QListWidget* lbResults;
        QPushButton* search;
        QPushButton* ok;
        QPushButton* cancel;
    };

    // Opens the dialog for `place`, lets `act` work in it, answers what Dlg answered.
    static bool Run(TLocation& place, const std::function<void(TView&)>& act)
    {
        // The handler runs while Dlg's dialog is modal. It rejects the dialog if `act` left it
        // open, so Dlg returns instead of waiting for a user.
        WhenModal([&](QDialog& d) {
            TView view(d);
            act(view);
            if (d.isVisible())
                d.reject();
        });
        return TKOSTRAOSM::Dlg(nullptr, place);
    }

    // Switches the registry's current key to the application's KOSTRAOSM key, reads "oldsearches"
    // and switches back, so other code keeps its key. The "<fehlt>" default separates a missing
    // value from an empty one.
    std::string StoredSearches() const
    {
        TSelfReg* reg = SelfReg();
        const std::string previous = reg->Get_Current();
        reg->SetCurrent(reg->Get_AppPath() + "KOSTRAOSM\\", true);
        const std::string value = reg->GetKey("oldsearches", std::string("<fehlt>"));
        reg->SetCurrent(previous, true);
        return value;
    }
    // Writes under the same key as StoredSearches and restores the previous current key in the
    // same way.
    void StoreSearches(const std::string& value)
    {
        TSelfReg* reg = SelfReg();
        const std::string previous = reg->Get_Current();
        reg->SetCurrent(reg->Get_AppPath() + "KOSTRAOSM\\", true);
        reg->SetKey("oldsearches", value);
        reg->SetCurrent(previous, true);
    }

    static std::unique_ptr<TPlaceServer> FServer;
    TStoreScope store;
    TRecordingUI ui;
};

std::unique_ptr<TPlaceServer> PlaceSearch::FServer;

TEST_F(PlaceSearch, OpensWithTheGivenTextAddedToTheHistoryAndDoesNotSearch)
{
    // Stored in the dialog's own form, with a leading semicolon.
    StoreSearches(";Hamburg");
    TLocation place{"Gießen Bahnhof", 1, 2};
    const bool confirmed = Run(place, [](TView& v) {
        // The text of the given place is added after the stored history.
        EXPECT_EQ(v.History(), (std::vector<std::string>{"Hamburg", "Gießen Bahnhof"}));
        EXPECT_EQ(v.Field()->text(), QStringLiteral("Gießen Bahnhof"));
        EXPECT_TRUE(v.search->isEnabled());
        EXPECT_TRUE(v.edSearch->Button_Enabled());
        EXPECT_EQ(v.lbResults->count(), 0);
        EXPECT_FALSE(v.ok->isEnabled());
        PressKey(&v.dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(place.sPlace, "Gießen Bahnhof");
    EXPECT_EQ(place.dLon, 1);
    // A search would have failed with a message, because the server has no answer for this text.
    EXPECT_TRUE(ui.messages.empty()) << "the dialog does not search by itself (there is no answer for the text)";
}

TEST_F(PlaceSearch, AKnownTextInOtherLetterCaseSelectsTheEntry)
{
    StoreSearches(";Berlin;Hamburg");
    TLocation place{"berlin"};
    Run(place, [](TView& v) {
        EXPECT_EQ(v.History(), (std::vector<std::string>{"Berlin", "Hamburg"}));
        // The stored entry's letter case wins, and no second entry is added.
        EXPECT_EQ(v.Field()->text(), QStringLiteral("Berlin"));
    });
}

TEST_F(PlaceSearch, OpensEmptyWithNothingToDo)
{
    TLocation place;
    Run(place, [](TView& v) {
        EXPECT_TRUE(v.Field()->text().isEmpty());
        // With an empty field, neither search nor delete has anything to act on.
        EXPECT_FALSE(v.search->isEnabled());
        EXPECT_FALSE(v.edSearch->Button_Enabled());
        EXPECT_EQ(v.lbResults->count(), 0);
        EXPECT_FALSE(v.ok->isEnabled());
        EXPECT_TRUE(v.cancel->isEnabled());
    });
}

TEST_F(PlaceSearch, ListsTheFirstTenOfTwentyFiveResultsAndConfirmsTheSelected)
{
    TLocation place{"Viele Orte"};
    const bool confirmed = Run(place, [](TView& v) {
        v.search->click();
        // The server answers 25 places, but only the first 10 are listed, and the first row is
        // selected.
        ASSERT_EQ(v.lbResults->count(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(v.lbResults->item(i)->text(), QStringLiteral("Ort %1").arg(i + 1));
        EXPECT_EQ(v.lbResults->currentRow(), 0);
        EXPECT_TRUE(v.ok->isEnabled());
        // Row 2 is "Ort 3", whose padded coordinates are 10.03 and 50.03.
        v.lbResults->setCurrentRow(2);
        v.ok->click();
    });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(place.sPlace, "Ort 3");
    EXPECT_DOUBLE_EQ(place.dLon, 10.03);
    EXPECT_DOUBLE_EQ(place.dLat, 50.03);
}

TEST_F(PlaceSearch, EnterInTheFieldSearchesAndADoubleClickConfirms)
{
    TLocation place;
    const bool confirmed = Run(place, [](TView& v) {
        v.Type(QStringLiteral("Berlin"));
        QTest::keyClick(v.edSearch->ComboBox(), Qt::Key_Return);
        ASSERT_EQ(v.Results(),
                  QStringList({QStringLiteral("Berlin, Deutschland"), QStringLiteral("Berlin, Wisconsin")}));
        EXPECT_TRUE(v.dialog.isVisible()) << "Enter searches; it does not confirm";
        const QRect second = v.lbResults->visualItemRect(v.lbResults->item(1));
        // The click selects the second row and the double click confirms that row.
        QTest::mouseClick(v.lbResults->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(v.lbResults->viewport(), Qt::LeftButton, {}, second.center());
    });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(place.sPlace, "Berlin, Wisconsin");
    EXPECT_DOUBLE_EQ(place.dLon, -88.94);
    EXPECT_DOUBLE_EQ(place.dLat, 43.97);
}

TEST_F(PlaceSearch, TypingKeepsEachTextInTheHistoryAndTheLastResults)
{
    TLocation place;
    Run(place, [](TView& v) {
        v.SearchFor(QStringLiteral("Berlin"));
        ASSERT_EQ(v.lbResults->count(), 2);
        // History and field are cleared first, so the history afterwards holds only the texts
        // typed one key at a time.
        v.edSearch->Auswahl_Clear();
        v.Field()->clear();
        v.Type(QStringLiteral("Ber"));
        EXPECT_EQ(v.History(), (std::vector<std::string>{"B", "Be", "Ber"}));
        EXPECT_EQ(v.lbResults->count(), 2) << "the last search's results stay listed";
    });
}

TEST_F(PlaceSearch, DeletingTheTextFromTheHistoryKeepsTheResults)
{
    StoreSearches(";Hamburg");
    TLocation place{"Berlin"};
    Run(place, [](TView& v) {
        v.search->click();
        ASSERT_EQ(v.lbResults->count(), 2);
        // The delete button removes the field's text from the history. "Berlin" was added when the
        // dialog opened, so only "Hamburg" remains.
        QTest::mouseClick(v.edSearch->Button(), Qt::LeftButton);
        EXPECT_EQ(v.History(), (std::vector<std::string>{"Hamburg"}));
        EXPECT_TRUE(v.Field()->text().isEmpty());
        EXPECT_FALSE(v.search->isEnabled());
        EXPECT_FALSE(v.edSearch->Button_Enabled());
        EXPECT_EQ(v.lbResults->count(), 2);
        // OK stays enabled because the earlier results are still listed.
        EXPECT_TRUE(v.ok->isEnabled());
    });
}

TEST_F(PlaceSearch, AFailedSearchIsReportedAndThePreviousResultsStay)
{
    TLocation place{"Berlin"};
    Run(place, [](TView& v) {
        v.search->click();
        // The server has no answer for "Nirgendwo" and replies 404. That gives one message naming
        // TGeoCoding, while the list keeps the Berlin results.
        v.SearchFor(QStringLiteral("Nirgendwo"));
        EXPECT_EQ(v.Results(),
                  QStringList({QStringLiteral("Berlin, Deutschland"), QStringLiteral("Berlin, Wisconsin")}));
    });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("TGeoCoding"), std::string::npos) << ui.messages[0];
}

TEST_F(PlaceSearch, AResultWithoutAPositionComesBackAtZero)
{
    TLocation place{"Kaputt"};
    const bool confirmed = Run(place, [](TView& v) {
        v.search->click();
        ASSERT_EQ(v.lbResults->count(), 1);
        // The place's longitude "Ost" cannot be read, and the confirmed place comes back at 0/0.
        v.ok->click();
    });
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(place.sPlace, "Ohne Länge");
    EXPECT_EQ(place.dLon, 0);
    EXPECT_EQ(place.dLat, 0);
}

TEST_F(PlaceSearch, OkWithoutAResultAndCancelAnswerFalse)
{
    TLocation place{"Hamburg", 3, 4};
    // Neither cancel nor OK without results changes the place.
    EXPECT_FALSE(Run(place, [](TView& v) { v.cancel->click(); }));
    EXPECT_FALSE(Run(place, [](TView& v) { v.ok->click(); }));
    EXPECT_EQ(place.sPlace, "Hamburg");
    EXPECT_EQ(place.dLat, 4);
}

struct THistoryCase {
    const char* stored;
    std::vector<std::string> entries;
};

TEST_F(PlaceSearch, HistoryIsReadFromTheStoredText)
{
    // Empty pieces are dropped and the leading semicolon is optional: ";;Berlin;" gives only
    // "Berlin" and "" gives no entries.
    for (const THistoryCase& c :
         {THistoryCase{";;Berlin;", {"Berlin"}}, THistoryCase{"Berlin;Hamburg", {"Berlin", "Hamburg"}},
          THistoryCase{"", {}}, THistoryCase{";A;B;C", {"A", "B", "C"}}}) {
        StoreSearches(c.stored);
        TLocation place;
        Run(place, [&](TView& v) { EXPECT_EQ(v.History(), c.entries) << c.stored; });
    }
}

TEST_F(PlaceSearch, HistoryIsStoredWithALeadingSemicolonAndSplitAtOne)
{
    TLocation place;
    Run(place, [](TView& v) {
        v.edSearch->Auswahl_Add("Berlin");
        // The empty entry is not stored.
        v.edSearch->Auswahl_Add("");
        v.edSearch->Auswahl_Add("Hamburg");
    });
    EXPECT_EQ(StoredSearches(), ";Berlin;Hamburg");

    // The text containing a semicolon is stored as it is, so on the next opening it splits into
    // "Köln" and "Bonn".
    Run(place, [](TView& v) { v.edSearch->Auswahl_Add("Köln;Bonn"); });
    Run(place, [](TView& v) {
        EXPECT_EQ(v.History(), (std::vector<std::string>{"Berlin", "Hamburg", "Köln", "Bonn"}));
    });
}

TEST_F(PlaceSearch, AHistoryEmptiedByTheUserStaysEmpty)
{
    StoreSearches(";Berlin");
    TLocation place{"Berlin"};
    // Deleting the only entry stores an empty text rather than nothing, so the read returns "" and
    // not "<fehlt>".
    Run(place, [](TView& v) { QTest::mouseClick(v.edSearch->Button(), Qt::LeftButton); });
    EXPECT_EQ(StoredSearches(), "");
    TLocation again;
    Run(again, [](TView& v) { EXPECT_TRUE(v.History().empty()); });
}

// A server that accepts and never answers: the dialog keeps painting, and Esc, "Abbrechen" and
// closing the window each stop the search at once, long before the request's time-out.
class PlaceSearchSilent : public PlaceSearch {
protected:
    // Empty suite hooks replace the parent's, so no place server runs. Each test points the
    // geocoder at the silent server instead.
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override
    {
        const std::string url = FSilent.Url("");
        WriteFileBytes(FConfig.File("adressSuche.SOI"),
                       "[serverdata]\nserver=127.0.0.1\n[connection]\nprotocol=http\nport=" +
                           url.substr(url.rfind(':') + 1) + "\n");
        const std::string folder = FConfig.Path().string() + "/";
        TKOSTRAOSM::SetGeoCodingFactory([folder] {
            return std::make_unique<TGeoCoding>(std::make_unique<TGeoCodingConfig>("adressSuche", folder));
        });
    }
    void TearDown() override { TKOSTRAOSM::SetGeoCodingFactory({}); }

    TSilentServer FSilent;
    TTempDir FConfig;
};

TEST_F(PlaceSearchSilent, EscCancelAndClosingStopTheSearchWhileTheDialogPaints)
{
    // `bCloses` tells whether the stop action also closes the dialog.
    const struct {
        const char* name;
        std::function<void(TView&)> stop;
        bool bCloses;
    } cases[] = {
        {"Esc", [](TView& v) { PressKey(&v.dialog, Qt::Key_Escape); }, false},
        {"Abbrechen", [](TView& v) { v.cancel->click(); }, false},
        {"Fenster schließen", [](TView& v) { v.dialog.close(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLocation place{"Berlin"};
        int ticks = 0;
        qint64 stopMs = -1;
        bool bOpenAfter = false;
        QString during;
        QString after;
        const bool confirmed = Run(place, [&](TView& v) {
            auto* status = Control<QStatusBar>(v.dialog, "StatusBar1");
            // The callback runs while the search is under way. It checks that only cancel is
            // enabled, then stops the search with the case's action.
            const TWaitProbe probe(400, [&] {
                during = status->currentMessage();
                EXPECT_FALSE(v.search->isEnabled());
                EXPECT_FALSE(v.edSearch->isEnabled());
                EXPECT_FALSE(v.ok->isEnabled());
                EXPECT_TRUE(v.cancel->isEnabled());
                c.stop(v);
            });
            v.search->click(); // returns once the search has ended
            // Read right after the search returns, to measure the time from the stop action to the
            // end of the search.
            stopMs = probe.SinceStop();
            ticks = probe.Ticks();
            bOpenAfter = v.dialog.isVisible();
            after = status->currentMessage();
            // Search and field are enabled again only if the dialog stayed open.
            if (bOpenAfter) {
                EXPECT_TRUE(v.search->isEnabled()) << "a new search can start";
                EXPECT_TRUE(v.edSearch->isEnabled());
            }
        });
        EXPECT_FALSE(confirmed);
        EXPECT_GT(ticks, 20) << "the dialog's thread kept turning during the search";
        // While the search runs, the status bar names the searched text and offers Esc.
        EXPECT_EQ(during, QStringLiteral("Suche nach „Berlin“ ... (Esc bricht ab)"));
        EXPECT_GE(stopMs, 0);
        EXPECT_LT(stopMs, 1000) << "stopped within a second";
        EXPECT_EQ(bOpenAfter, !c.bCloses);
        if (!c.bCloses) {
            EXPECT_EQ(after, QStringLiteral("Suche abgebrochen."));
        }
        // Stopping a search is not reported as an error.
        EXPECT_TRUE(ui.messages.empty()) << "a stopped search is no failure";
    }
}

} // namespace
} // namespace nimbora::test
