// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <sys/stat.h>

#include "GuiTestSupport.h"
#include "frame/CrashReport.h"
#include "ui/CrashNotice.h"
#include "ui/DesktopOpen.h"
#include "ui/QtUserInterface.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

// ToQtFileFilter reads alternating text and pattern separated by "|". Each pair becomes "text
// (patterns)", pairs are joined with ";;", and a ";" inside a pattern becomes a space. Empty input
// gives a null QString. Example: "Bilder|*.png;*.jpg" gives "Bilder (*.png *.jpg)".
TEST(QtFileFilter, PairsOfTextAndPatterns)
{
    EXPECT_EQ(ToQtFileFilter("PDF-Datei|*.pdf"), QStringLiteral("PDF-Datei (*.pdf)"));
    EXPECT_EQ(ToQtFileFilter("XML-Datei|*.xml|Alle Dateien|*.*"),
              QStringLiteral("XML-Datei (*.xml);;Alle Dateien (*.*)"));
    EXPECT_EQ(ToQtFileFilter("Bilder|*.png;*.jpg"), QStringLiteral("Bilder (*.png *.jpg)"));
    EXPECT_EQ(ToQtFileFilter(""), QString());
}

TEST(QtUserInterface, QuestionAnswersYesOnlyForYes)
{
    TQtUserInterface ui;
    {
        // The inner scope ends this catcher before the second one is made, so each Question call
        // is answered by its own callback.
        TModalCatcher catcher([](QDialog& d) {
            auto& box = static_cast<QMessageBox&>(d);
            // The & marks the shortcut letter in Qt's button texts, so the test compares the texts
            // with it included.
            EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja")) << "Qt's texts in German";
            EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
            box.button(QMessageBox::Yes)->click();
        });
        // Question returns true here only because the callback clicked the Yes button.
        EXPECT_TRUE(ui.Question("Soll die alte Datei überschrieben werden?"));
        ASSERT_EQ(catcher.caught.size(), 1u);
        EXPECT_TRUE(catcher.caught[0].IsCentred());
    }
    // Escape closes the box without pressing Yes, and that path must give false just as a No
    // would.
    TModalCatcher catcher([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(ui.Question("Ort entfernen?"));
}

TEST(QtUserInterface, ErrorsPassTheEightBitRing)
{
    TQtUserInterface ui;
    TModalCatcher catcher([](QDialog& d) {
        // The callback runs for both boxes below, so error boxes as well as information boxes are
        // expected without an icon.
        EXPECT_EQ(static_cast<QMessageBox&>(d).icon(), QMessageBox::NoIcon);
        d.accept();
    });
    // The message holds a multi-byte sequence. The expected text below shows it reaching the box
    // as a single "?", while the German text of the second message passes unchanged.
    ui.Message("TKOSTRA_Updater.UpdateFile: \xE2\x86\x92 kaputt", TMessageKind::Error);
    ui.Message("Der Export wurde abgebrochen!", TMessageKind::Information);
    ASSERT_EQ(catcher.caught.size(), 2u);
    EXPECT_EQ(catcher.caught[0].text, QStringLiteral("TKOSTRA_Updater.UpdateFile: ? kaputt"));
    EXPECT_EQ(catcher.caught[1].text, QStringLiteral("Der Export wurde abgebrochen!"));
    EXPECT_TRUE(catcher.caught[1].IsCentred());
}

TEST(QtUserInterface, SaveDialogGivesTheChosenFileOrNothing)
{
    TTempDir dir;
    // target is an absolute path inside the temporary directory, so the path returned by
    // SaveFileName can be compared with it as a string.
    const QString target = QString::fromStdString(dir.File("bericht.pdf"));
    TQtUserInterface ui;
    {
        TModalCatcher catcher([&](QDialog& d) {
            auto& dialog = static_cast<QFileDialog&>(d);
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog.nameFilters(), QStringList{QStringLiteral("PDF-Datei (*.pdf)")});
            // Selecting the target and accepting stands for the user picking that file;
            // SaveFileName must hand back exactly this path.
            dialog.selectFile(target);
            d.accept();
        });
        const std::optional<std::string> chosen = ui.SaveFileName("PDF-Datei|*.pdf", "");
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, target.toStdString());
    }
    // With this catcher the dialog is not accepted, and the expected result is an empty optional,
    // not an empty string.
    TModalCatcher cancel;
    EXPECT_FALSE(ui.SaveFileName("PDF-Datei|*.pdf", "").has_value());
}

// The dialog opens on the proposed folder and name.
TEST(QtUserInterface, SaveDialogOpensOnTheProposedFile)
{
    TTempDir dir;
    TQtUserInterface ui;
    TModalCatcher catcher([&](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        // Both sides go through canonicalPath, so a symbolic link in the temporary directory's
        // path cannot make the same folder compare unequal.
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(),
                  QDir(QString::fromStdString(dir.Path().string())).canonicalPath());
        // The name field is taken as the dialog's first QLineEdit child; the proposed name must
        // arrive with its non-ASCII letters and space intact.
        const auto* name = dialog.findChild<QLineEdit*>();
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Gießen Süd.pdf"));
        d.accept();
    });
    const std::optional<std::string> chosen = ui.SaveFileName("PDF-Datei|*.pdf", dir.File("Gießen Süd.pdf"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir.File("Gießen Süd.pdf"));
}

// A run with many failures: one box that fits the screen, its first paragraph shown and the whole
// text in its details; a short message stays as it is.
TEST(QtUserInterface, AMessageOfManyLinesFitsTheScreen)
{
    // The message copies a download run that failed for 19 files: a summary paragraph, a blank
    // line written as CRLF CRLF, then one long CRLF-separated line per file, far taller than a
    // screen if shown whole.
    std::string many =
        "0 von 19 Dateien wurden heruntergeladen. Nicht heruntergeladen: 19, die erste wegen: "
        "keine Schreibrechte\r\n\r\nNicht heruntergeladen:";
    for (int i = 0; i < 19; ++i)
        many += "\r\nStatRR_KOSTRA-DWD-2010R_D" + std::to_string(1000 + i) +
                ".csv.zip: Die Datei kann nicht geschrieben werden: keine Schreibrechte (http://127.0.0.1/data/)";
    TQtUserInterface ui;
    QString shown;
    QString details;
    int height = 0;
    TModalCatcher catcher([&](QDialog& d) {
        auto& box = static_cast<QMessageBox&>(d);
        shown = box.text();
        details = box.detailedText();
        height = box.frameGeometry().height();
        d.accept();
    });
    ui.Message(many, TMessageKind::Warning);
    // Only the text before the first blank line appears in the box, and every one of the 19 file
    // lines must be in the details.
    EXPECT_EQ(shown, QStringLiteral("0 von 19 Dateien wurden heruntergeladen. Nicht heruntergeladen: 19, die erste "
                                    "wegen: keine Schreibrechte"));
    EXPECT_EQ(details.count(QStringLiteral("StatRR_KOSTRA")), 19);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    // frameGeometry includes the window frame, so the whole box, not only its contents, has to be
    // lower than the screen's available area.
    EXPECT_LT(height, QGuiApplication::primaryScreen()->availableGeometry().height());

    // A two-line message without a blank line stays whole, its CRLF included, in the box text.
    ui.Message("Zeile 1\r\nZeile 2", TMessageKind::Information);
    ASSERT_EQ(catcher.caught.size(), 2u);
    EXPECT_EQ(catcher.caught[1].text, QStringLiteral("Zeile 1\r\nZeile 2"));
}

// A launcher that writes each argument it gets on a line of its own.
class DesktopOpen : public ::testing::Test {
protected:
    TTempDir dir;
    std::string record = dir.File("args.txt");
    void SetUp() override
    {
        // The script writes to a ".tmp" file and then renames it onto record. Recorded can
        // therefore treat the existence of record as "the launcher has finished" and never reads a
        // half-written file.
        const std::string script = dir.File("launcher.sh");
        WriteFileBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record +
                                   ".tmp\"\nmv \"" + record + ".tmp\" \"" + record + "\"\n");
        ::chmod(script.c_str(), 0755);
        // From here on, OpenFileInDesktop and OpenUrlInDesktop run this script. TearDown passes an
        // empty string so later tests get the default launcher back.
        SetDesktopLauncher(QString::fromStdString(script));
    }
    void TearDown() override { SetDesktopLauncher({}); }
    std::string Recorded()
    {
        // The launcher runs as a separate process, so this polls up to 500 times at 10 ms each,
        // about five seconds; qWait keeps the event loop turning meanwhile.
        for (int i = 0; i < 500 && !fs::exists(record); ++i)
            QTest::qWait(10);
        // "(nothing)" makes a launcher that never ran show up plainly in the failure output rather
        // than as an empty string.
        return fs::exists(record) ? ReadFileBytes(record) : std::string("(nothing)");
    }
};

TEST_F(DesktopOpen, FileGoesAsOneAbsoluteArgumentWhateverItsName)
{
    // The name starts with a dash and holds shell metacharacters, quotes and spaces. The record
    // must show one line: the name made absolute against the current directory, neither split nor
    // interpreted.
    const QString name = QStringLiteral("-x; rm -rf ~ $(id) 'Bericht'.pdf");
    ASSERT_TRUE(OpenFileInDesktop(name));
    EXPECT_EQ(Recorded(), QDir::current().absoluteFilePath(name).toStdString() + "\n");
}

TEST_F(DesktopOpen, OnlyWebAddresses)
{
    // Only web schemes are passed on; these three are refused, so OpenUrlInDesktop returns false
    // for each.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b"})
        EXPECT_FALSE(OpenUrlInDesktop(QUrl(QString::fromLatin1(refused)))) << refused;
    ASSERT_TRUE(OpenUrlInDesktop(QUrl(QStringLiteral("https://opendata.dwd.de/climate_environment/"))));
    EXPECT_EQ(Recorded(), "https://opendata.dwd.de/climate_environment/\n");
}

TEST(QtUserInterfaceOpenFile, LauncherMissingIsToldToTheUser)
{
    // A launcher path that does not exist makes OpenFile fail, and the user is told in a box
    // naming the file. The launcher is reset before the assertions, so a failing ASSERT cannot
    // leave it set for later tests.
    SetDesktopLauncher(QStringLiteral("/nonexistent/launcher"));
    TQtUserInterface ui;
    TModalCatcher catcher;
    ui.OpenFile("/tmp/bericht.pdf");
    SetDesktopLauncher({});
    ASSERT_EQ(catcher.caught.size(), 1u);
    EXPECT_TRUE(catcher.caught[0].text.contains(QStringLiteral("/tmp/bericht.pdf")));
}

TEST(CrashNotice, ReportOfTheLastRunIsAnnouncedOnce)
{
    TTempDir dir;
    // A report left by a former run carries the ".new" ending.
    WriteFileBytes(dir.File("nimbora-crash-1700000000-42.new"), "Fehlerbericht");
    TModalCatcher catcher;
    // The returned path ends in ".txt" where the written file ended in ".new". The second call
    // further down returns nothing and opens no second box, so each report is announced only once.
    const std::vector<std::string> reports = ShowCrashReportNotice(nullptr, dir.Path().string());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], dir.File("nimbora-crash-1700000000-42.txt"));
    ASSERT_EQ(catcher.caught.size(), 1u);
    EXPECT_TRUE(catcher.caught[0].text.contains(QString::fromStdString(reports[0])))
        << catcher.caught[0].text.toStdString();
    EXPECT_TRUE(catcher.caught[0].text.contains(QStringLiteral("unerwartet beendet")));
    EXPECT_TRUE(ShowCrashReportNotice(nullptr, dir.Path().string()).empty());
    EXPECT_EQ(catcher.caught.size(), 1u);
}

} // namespace
} // namespace nimbora::test
