// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "NginxServer.h"
#include "RecordingView.h"
#include "SilentServer.h"
#include "TestSupport.h"
#include "core/EditionCatalogue.h"
#include "frame/IniFile.h"
#include "ui/VersionConfigDialog.h"

namespace nimbora::test {
namespace {

// Both refusals in these tests show this text: a name already taken in any letter case, and a name
// containing "#".
const QString kRefused = QStringLiteral("Es wurde keine gültige Version angegeben!");

// The dialog's controls while it is open.
struct TView {
    // Each control is looked up by its object name whenever a modal dialog appears. The
    // static_cast relies on Run opening only TVersionConfig dialogs.
    explicit TView(QDialog& d)
        : dialog(static_cast<TVersionConfig&>(d))
        , cbVersions(Control<QComboBox>(d, "cbVersions"))
        , edVersion(Control<QLineEdit>(d, "edVersion"))
        , edUrl(Control<QLineEdit>(d, "edUrl"))
        , cbUpdater(Control<QCheckBox>(d, "cbUpdater"))
    {
    }
    QAction* Action(const char* name) const { return Control<QAction>(dialog, name); }
    void Trigger(const char* name) const { Action(name)->trigger(); }
    // Focus and selectAll come first so the typed keys replace the old text rather than add to it.
    // keyClicks sends real key events, so the dialog's text-change handling runs as it would for a
    // user.
    static void TypeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to run the
    // dialog's selection handling as a user's choice would. If the name is missing, ASSERT_GE
    // fails and returns from Select.
    void Select(const QString& name) const
    {
        cbVersions->setFocus();
        const int i = cbVersions->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        cbVersions->setCurrentIndex(i);
        emit cbVersions->activated(i);
    }
    // Names lists the combo box entries in their shown order, for comparison with expected lists.
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < cbVersions->count(); ++i)
            names << cbVersions->itemText(i);
        return names;
    }
    TVersionConfig& dialog;
    QComboBox* cbVersions;
    QLineEdit* edVersion;
    QLineEdit* edUrl;
    QCheckBox* cbUpdater;
};

class VersionConfig : public ::testing::Test {
protected:
    // The tests add, rename and delete entries, so ResetVersions runs at both ends to start and
    // leave every test with the same catalogue.
    void SetUp() override { ResetVersions(); }
    void TearDown() override { ResetVersions(); }

    // The handler is registered before Dlg is called because Dlg blocks until the dialog closes.
    // After act, a dialog that is still visible is rejected, so Dlg returns even when act left it
    // open. bUpdater is taken by reference so a test can see what the dialog writes back.
    bool Run(bool& bUpdater, const std::string& sVersion, const std::function<void(TView&)>& act)
    {
        WhenModal([&](QDialog& d) {
            TView view(d);
            act(view);
            if (d.isVisible())
                d.reject();
        });
        return TVersionConfig::Dlg(nullptr, ini, bUpdater, sVersion);
    }
    // Shorthand for a run with the updater switch on and no version asked for.
    bool Run(const std::function<void(TView&)>& act)
    {
        bool bUpdater = true;
        return Run(bUpdater, "", act);
    }

    TStoreScope store;
    TTempDir dir;
    // ini is initialised from dir, so dir must stay declared above it.
    std::string ini = dir.File("nimbora.ini");
    TRecordingUI ui;
};

TEST_F(VersionConfig, OpensOnTheGivenOrTheLastVersionInViewMode)
{
    bool bUpdater = false;
    // "2010r" matches the entry "2010R" despite the case; the second Run, given no version, opens
    // on the last entry, "2020".
    Run(bUpdater, "2010r", [](TView& v) {
        EXPECT_EQ(v.Names(), QStringList({"2010", "2010R", "2020"}));
        EXPECT_EQ(v.cbVersions->currentText(), QStringLiteral("2010R")) << "found regardless of letter case";
        EXPECT_EQ(v.edVersion->text(), QStringLiteral("2010R"));
        EXPECT_EQ(v.edUrl->text().toStdString(), FindVersion("2010R").sUrl);
        EXPECT_EQ(v.dialog.windowTitle(), QStringLiteral("Versionskonfiguration"));
        EXPECT_FALSE(v.cbUpdater->isChecked());
        // View mode locks both fields; only abort and confirm, which belong to adding and editing,
        // are off.
        for (const char* on : {"acAddVersion", "acEdit", "acDeleteVersion", "acOk", "acTestURL"})
            EXPECT_TRUE(v.Action(on)->isEnabled()) << on;
        for (const char* off : {"acAbort", "acConfirmNew"})
            EXPECT_FALSE(v.Action(off)->isEnabled()) << off;
        EXPECT_FALSE(v.edVersion->isEnabled());
        EXPECT_FALSE(v.edUrl->isEnabled());
    });
    Run(bUpdater, "", [](TView& v) { EXPECT_EQ(v.cbVersions->currentText(), QStringLiteral("2020")); });
}

TEST_F(VersionConfig, AddingTakesTheSettingsOfThe2020Edition)
{
    // Adding clears the name and turns off OK and the URL test. Confirming needs both a name and a
    // URL, and the URL test comes on as soon as a URL is typed.
    Run([](TView& v) {
        v.Trigger("acAddVersion");
        EXPECT_EQ(v.dialog.Mode(), vcAdd);
        EXPECT_EQ(v.dialog.windowTitle(), QStringLiteral("Versionskonfiguration (Hinzufügen)"));
        EXPECT_TRUE(v.edVersion->text().isEmpty());
        EXPECT_TRUE(v.Action("acAbort")->isEnabled());
        EXPECT_FALSE(v.Action("acOk")->isEnabled());
        EXPECT_FALSE(v.Action("acTestURL")->isEnabled());
        TView::TypeInto(v.edVersion, QStringLiteral("Test"));
        EXPECT_FALSE(v.Action("acConfirmNew")->isEnabled()) << "no URL yet";
        TView::TypeInto(v.edUrl, QStringLiteral("https://example.invalid/kostra/"));
        EXPECT_TRUE(v.Action("acConfirmNew")->isEnabled());
        EXPECT_TRUE(v.Action("acTestURL")->isEnabled());
        v.Trigger("acConfirmNew");
        EXPECT_EQ(v.dialog.Mode(), vcView);
        EXPECT_EQ(v.cbVersions->currentText(), QStringLiteral("Test"));
        EXPECT_EQ(v.dialog.windowTitle(), QStringLiteral("Versionskonfiguration"));
    });
    const TKOSTRA_LinkData test = FindVersion("Test");
    ASSERT_EQ(test.sVersNr, "Test");
    EXPECT_EQ(test.sUrl, "https://example.invalid/kostra/");
    // None of these values is entered in the dialog, so they must come with the new entry from the
    // 2020 settings. The sheet layout is compared directly with the 2020 entry below.
    EXPECT_EQ(test.iFilterDurMax, 22);
    EXPECT_EQ(test.kvTrans, ktWGS84);
    EXPECT_EQ(test.iFillTile, 6);
    const TKOSTRA_SheetData sheet = FindSheetData("Test");
    const TKOSTRA_SheetData layout2020 = FindSheetData("2020");
    EXPECT_EQ(sheet.sVersNr, "Test");
    EXPECT_EQ(sheet.sWorkSheet, layout2020.sWorkSheet);
    EXPECT_EQ(sheet.sNE_y, layout2020.sNE_y);
}

TEST_F(VersionConfig, ATakenNameIsRefusedRegardlessOfLetterCase)
{
    Run([](TView& v) {
        v.Trigger("acAddVersion");
        TView::TypeInto(v.edVersion, QStringLiteral("2010r"));
        TView::TypeInto(v.edUrl, QStringLiteral("https://example.invalid/"));
        // MessageOf gives the text of the message the trigger raised, or "<keine Meldung>" when
        // there was none. A refused confirmation keeps the typed values and the mode.
        EXPECT_EQ(MessageOf([&] { v.Trigger("acConfirmNew"); }), kRefused);
        EXPECT_EQ(v.dialog.Mode(), vcAdd) << "a refused confirmation stays in the mode";
        // "#" is refused because the catalogue stores its names joined with it, as the saved
        // "versions" value in a later test shows.
        TView::TypeInto(v.edVersion, QStringLiteral("20#30"));
        EXPECT_EQ(MessageOf([&] { v.Trigger("acConfirmNew"); }), kRefused)
            << "the catalogue separates its names with #";
        EXPECT_EQ(v.dialog.Mode(), vcAdd);
    });
    // Neither refused name reached the catalogue.
    EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"2010", "2010R", "2020"}));
}

TEST_F(VersionConfig, RenamingToItsOwnNameChangesTheUrlAndToAnotherTakenNameIsRefused)
{
    bool bUpdater = true;
    Run(bUpdater, "2010", [](TView& v) {
        // Confirming an edit whose name is unchanged must not count the entry's own name as taken,
        // so only the URL changes.
        v.Trigger("acEdit");
        EXPECT_EQ(v.dialog.windowTitle(), QStringLiteral("Versionskonfiguration (Editieren)"));
        EXPECT_EQ(v.edVersion->text(), QStringLiteral("2010")) << "the fields keep the entry for editing";
        TView::TypeInto(v.edUrl, QStringLiteral("https://example.invalid/neu/"));
        v.Trigger("acConfirmNew");
        EXPECT_EQ(v.dialog.Mode(), vcView);

        v.Trigger("acEdit");
        TView::TypeInto(v.edVersion, QStringLiteral("2020"));
        // Renaming to another entry's name is refused; the dialog stays in edit mode until abort,
        // which shows the stored entry again.
        EXPECT_EQ(MessageOf([&] { v.Trigger("acConfirmNew"); }), kRefused);
        EXPECT_EQ(v.dialog.Mode(), vcEdit);
        v.Trigger("acAbort");
        EXPECT_EQ(v.dialog.Mode(), vcView);
        EXPECT_EQ(v.edVersion->text(), QStringLiteral("2010")) << "abort shows the entry again";

        v.Trigger("acEdit");
        TView::TypeInto(v.edVersion, QStringLiteral("2010 alt"));
        v.Trigger("acConfirmNew");
    });
    // The rename keeps the URL changed earlier and also renames the entry's sheet data.
    EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"2010 alt", "2010R", "2020"}));
    EXPECT_EQ(FindVersion("2010 alt").sUrl, "https://example.invalid/neu/");
    EXPECT_EQ(FindSheetData("2010 alt").sVersNr, "2010 alt");
}

// Deleting asks first; only Yes deletes.
void DeleteAnswering(TView& v, QMessageBox::StandardButton answer, QString* question = nullptr)
{
    // The handler is registered before the trigger because the question box is modal and Trigger
    // returns only once the handler has closed it. No is given as Escape, so closing the box is
    // what must count as No.
    WhenModal([&](QDialog& d) {
        auto* box = qobject_cast<QMessageBox*>(&d);
        ASSERT_NE(box, nullptr);
        if (question != nullptr)
            *question = box->text();
        if (answer == QMessageBox::No)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(answer)->click();
    });
    v.Trigger("acDeleteVersion");
}

TEST_F(VersionConfig, DeletingAsksAndOnlyYesDeletes)
{
    bool bUpdater = true;
    Run(bUpdater, "2010R", [](TView& v) {
        QString question;
        // The question names the selected version.
        DeleteAnswering(v, QMessageBox::No, &question);
        EXPECT_EQ(question, QStringLiteral("Soll die Version 2010R gelöscht werden?"));
        EXPECT_EQ(v.Names(), QStringList({"2010", "2010R", "2020"})) << "Esc keeps it";
        DeleteAnswering(v, QMessageBox::Yes);
        EXPECT_EQ(v.Names(), QStringList({"2010", "2020"}));
    });
    EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"2010", "2020"}));
}

TEST_F(VersionConfig, DeletingTheLastSelectsTheNewLastAndTheOnlyOneLeavesTheFields)
{
    bool bUpdater = true;
    Run(bUpdater, "2020", [](TView& v) {
        // Deleting the last entry selects the new last one. Deleting "2010" at index 0 keeps index
        // 0, which then holds "2010R". Once the list is empty, the fields keep their text, delete
        // and edit turn off, and only adding is left.
        DeleteAnswering(v, QMessageBox::Yes);
        EXPECT_EQ(v.Names(), QStringList({"2010", "2010R"}));
        EXPECT_EQ(v.cbVersions->currentText(), QStringLiteral("2010R"));
        EXPECT_EQ(v.edVersion->text(), QStringLiteral("2010R"));
        v.Select(QStringLiteral("2010"));
        DeleteAnswering(v, QMessageBox::Yes);
        EXPECT_EQ(v.cbVersions->currentText(), QStringLiteral("2010R")) << "the same index";
        DeleteAnswering(v, QMessageBox::Yes);
        EXPECT_EQ(v.cbVersions->count(), 0);
        EXPECT_EQ(v.edVersion->text(), QStringLiteral("2010R")) << "the fields keep their text";
        EXPECT_FALSE(v.Action("acDeleteVersion")->isEnabled());
        EXPECT_FALSE(v.Action("acEdit")->isEnabled());
        EXPECT_TRUE(v.Action("acAddVersion")->isEnabled());
    });
    EXPECT_TRUE(GetVersionNames().empty());
}

TEST_F(VersionConfig, TheSwitchAndTheCatalogueGoBackEvenOnEsc)
{
    bool bUpdater = true;
    Run(bUpdater, "", [](TView& v) {
        // The switch is toggled and "Neu" is confirmed, then a second add with "Offen" is left
        // unconfirmed when Esc closes the dialog.
        v.cbUpdater->click();
        v.Trigger("acAddVersion");
        TView::TypeInto(v.edVersion, QStringLiteral("Neu"));
        TView::TypeInto(v.edUrl, QStringLiteral("https://example.invalid/"));
        v.Trigger("acConfirmNew");
        v.Trigger("acAddVersion");
        TView::TypeInto(v.edVersion, QStringLiteral("Offen"));
        v.cbVersions->setFocus();
        PressKey(&v.dialog, Qt::Key_Escape);
        EXPECT_FALSE(v.dialog.isVisible());
    });
    // Even after Esc, the toggled switch comes back through bUpdater and the confirmed entry is
    // saved to the ini file; the unconfirmed "Offen" is not.
    EXPECT_FALSE(bUpdater);
    const TVemoMemIniFile saved(ini);
    // The ini file stores the names in list order, joined by "#".
    EXPECT_EQ(saved.ReadString("General", "versions", ""), "2010#2010R#2020#Neu");
}

TEST_F(VersionConfig, ChangingTheSelectionWhileAddingShowsTheEntryAndKeepsTheMode)
{
    // Picking an entry while adding shows that entry in the fields, but the dialog stays in add
    // mode with its title and abort.
    Run([](TView& v) {
        v.Trigger("acAddVersion");
        TView::TypeInto(v.edVersion, QStringLiteral("halb"));
        v.Select(QStringLiteral("2010"));
        EXPECT_EQ(v.edVersion->text(), QStringLiteral("2010"));
        EXPECT_EQ(v.dialog.Mode(), vcAdd);
        EXPECT_EQ(v.dialog.windowTitle(), QStringLiteral("Versionskonfiguration (Hinzufügen)"));
        EXPECT_TRUE(v.Action("acAbort")->isEnabled());
    });
}

TEST_F(VersionConfig, TheUrlTestSaysWhetherTheServerAnswers)
{
    TTempDir data;
    TNginxOptions options;
    options.sDataDir = data.Path().string();
    // A local test server serving the empty data directory; the URL test must report success for
    // "/data/" and failure for "/fehlt/".
    const TNginxServer server(options);
    Run([&](TView& v) {
        v.Trigger("acAddVersion");
        TView::TypeInto(v.edUrl, QString::fromStdString(server.Url("/data/")));
        EXPECT_EQ(MessageOf([&] { v.Trigger("acTestURL"); }), QStringLiteral("Server wurde erfolgreich angesprochen!"));
        TView::TypeInto(v.edUrl, QString::fromStdString(server.Url("/fehlt/")));
        EXPECT_EQ(MessageOf([&] { v.Trigger("acTestURL"); }), QStringLiteral("Server konnte nicht erreicht werden!"));
    });
}

// Against a server that accepts and never answers the dialog keeps painting; Esc stops the test
// (no verdict is shown), "Schließen" stops it and closes the dialog.
TEST_F(VersionConfig, TheUrlTestAgainstASilentServerStopsOnEscAndOnClose)
{
    // Per the test's comment, the server accepts connections but never answers, so the URL test
    // can only end when it is stopped. Esc stops it and keeps the dialog open; acOk stops it and
    // closes the dialog.
    const TSilentServer silent;
    const struct {
        const char* name;
        std::function<void(TView&)> stop;
        bool bCloses;
    } cases[] = {
        {"Esc", [](TView& v) { PressKey(&v.dialog, Qt::Key_Escape); }, false},
        {"Schließen", [](TView& v) { v.Trigger("acOk"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ticks = 0;
        qint64 stopMs = -1;
        bool bOpenAfter = false;
        QString during;
        QString after;
        QString message;
        Run([&](TView& v) {
            v.Trigger("acAddVersion");
            TView::TypeInto(v.edVersion, QStringLiteral("still"));
            TView::TypeInto(v.edUrl, QString::fromStdString(silent.Url("/kostra/")));
            v.Trigger("acConfirmNew");
            ASSERT_EQ(v.cbVersions->currentText(), QStringLiteral("still"));
            auto* status = Control<QStatusBar>(v.dialog, "StatusBar1");
            // The probe's callback runs while the URL test is waiting. It records the status text,
            // checks that the test action and the version list are locked, then stops the test in
            // this case's way. Ticks and SinceStop feed the later checks that the event loop kept
            // turning and that stopping took under a second.
            const TWaitProbe probe(400, [&] {
                during = status->currentMessage();
                EXPECT_FALSE(v.Action("acTestURL")->isEnabled());
                EXPECT_FALSE(v.cbVersions->isEnabled());
                c.stop(v);
            });
            // MessageOf blocks here until the URL test ends, and the probe's callback runs inside
            // it.
            message = MessageOf([&] { v.Trigger("acTestURL"); });
            stopMs = probe.SinceStop();
            ticks = probe.Ticks();
            bOpenAfter = v.dialog.isVisible();
            after = status->currentMessage();
            // Only a dialog that stayed open is checked for the URL test and the version list
            // being enabled again.
            if (bOpenAfter) {
                EXPECT_TRUE(v.Action("acTestURL")->isEnabled());
                EXPECT_TRUE(v.cbVersions->isEnabled());
            }
        });
        EXPECT_GT(ticks, 20) << "the dialog's thread kept turning during the test";
        EXPECT_EQ(during, QStringLiteral("Server wird geprüft ... (Esc bricht ab)"));
        EXPECT_GE(stopMs, 0);
        EXPECT_LT(stopMs, 1000) << "stopped within a second";
        EXPECT_EQ(message, QStringLiteral("<keine Meldung>")) << "a stopped test has no verdict";
        EXPECT_EQ(bOpenAfter, !c.bCloses);
        if (!c.bCloses) {
            EXPECT_EQ(after, QStringLiteral("Prüfung abgebrochen."));
        }
        // Clears the "still" entry so the next case can add it again instead of having the name
        // refused.
        ResetVersions();
    }
}

} // namespace
} // namespace nimbora::test
