// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <fstream>

#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "ui/AboutDialog.h"
#include "ui/DesktopOpen.h"
#include "ui/DpiScaling.h"
#include "ui/MakerInfo.h"

namespace nimbora::test {
namespace {

// Shows the dialog and answers its width and that of its title line, after `check` ran.
void Show(TVersion& dialog, const std::function<void(QDialog&)>& check)
{
    // The check is set up before exec(), which blocks until the dialog closes; accept() inside the
    // check ends that loop.
    WhenModal([&](QDialog& d) {
        check(d);
        d.accept();
    });
    dialog.exec();
}

TEST(AboutDialog, ShowsTitleProgramVersionDataSourceAndLicence)
{
    TStoreScope store;
    TVersionKOSTRA dialog("KOSTRA-DWD Version 2020");
    Show(dialog, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Information"));
        EXPECT_EQ(Control<QLabel>(d, "Label1")->text(), QStringLiteral("KOSTRA-DWD Version 2020"));
        // The title's text colour is compared as RGB 29, 27, 183.
        EXPECT_EQ(Control<QLabel>(d, "Label1")->palette().color(QPalette::WindowText), QColor(29, 27, 183));
        const QString program = Control<QLabel>(d, "Label2")->text();
        EXPECT_TRUE(
            program.contains(QStringLiteral("Nimbora, Version ") + QString::fromStdString(ProgramVersionText())))
            << program.toStdString();
        EXPECT_TRUE(program.contains(QStringLiteral("Deutscher Wetterdienst"))) << program.toStdString();
        const QString rights = Control<QLabel>(d, "Label3")->text();
        for (const char* part :
             {"GNU General Public License", "Version 3 oder neuer (GPL-3.0-or-later)", "ohne jede Gewährleistung"})
            EXPECT_TRUE(rights.contains(QString::fromUtf8(part))) << part;
        EXPECT_TRUE(rights.contains(QString::fromStdString(CopyrightYears())));
        EXPECT_FALSE(Control<QLabel>(d, "imgDWD")->pixmap().isNull());
        EXPECT_FALSE(Control<QLabel>(d, "Image1")->pixmap().isNull());
        EXPECT_EQ(Control<QPushButton>(d, "ButtonClose")->text(), QStringLiteral("&Schließen"));
    });
}

// The dialog names no one to write to and no site but the licence's and the data source's.
TEST(AboutDialog, NamesNoAddressButTheLicencesAndTheDataSources)
{
    TStoreScope store;
    TVersionKOSTRA dialog("KOSTRA-DWD Version 2020");
    Show(dialog, [](QDialog& d) {
        for (const QLabel* label : d.findChildren<QLabel*>()) {
            // Text and tooltip are joined so that an address in either one is checked.
            const QString shown = label->text() + QLatin1Char(' ') + label->toolTip();
            EXPECT_FALSE(shown.contains(QLatin1Char('@'))) << shown.toStdString();
            // Splitting at blanks, quotes and angle brackets cuts an href="..." value out as a
            // word of its own. Every word that looks like an address must be one of the two
            // allowed ones.
            for (const QString& word : shown.split(QRegularExpression(QStringLiteral("[\\s\"<>]+"))))
                if (word.contains(QLatin1String("://")) || word.startsWith(QLatin1String("www."))) {
                    EXPECT_TRUE(word == QLatin1String(kLicenceTextUrl) || word == QLatin1String(kDataSourceUrl))
                        << word.toStdString();
                }
        }
    });
}

TEST(AboutDialog, ALongTitleWidensTheWindowAndAShortOneDoesNot)
{
    TStoreScope store;
    TVersion shortTitle("Kurz");
    int designed = 0;
    Show(shortTitle, [&](QDialog& d) { designed = d.width(); });
    // The short title leaves the dialog at least its designed 452 pixels wide.
    EXPECT_GE(designed, 452);

    const std::string longText(90, 'W');
    TVersion longTitle(longText);
    Show(longTitle, [&](QDialog& d) {
        auto* title = Control<QLabel>(d, "Label1");
        const int textWidth = QFontMetrics(title->font()).horizontalAdvance(title->text());
        const int left = title->mapTo(&d, QPoint(0, 0)).x();
        // The window grows to the title's text width, plus the label's left offset, plus a 48
        // pixel margin scaled to the screen.
        EXPECT_EQ(d.width(), textWidth + ScaleDpi(48, &d) + left);
        EXPECT_GE(title->width(), textWidth) << "the title fits";
    });
}

TEST(AboutDialog, TheTitleFitsBesideTheDataSourcePicture)
{
    TStoreScope store;
    TVersionKOSTRA dialog(std::string(80, 'W'));
    Show(dialog, [](QDialog& d) {
        auto* title = Control<QLabel>(d, "Label1");
        EXPECT_GE(title->width(), QFontMetrics(title->font()).horizontalAdvance(title->text()));
    });
}

class Links : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream script(FScript);
        // The script appends its first argument and a newline to the log; owner_all below makes it
        // executable.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << FLog << "'\n";
        script.close();
        std::filesystem::permissions(FScript, std::filesystem::perms::owner_all);
        SetDesktopLauncher(QString::fromStdString(FScript));
    }
    void TearDown() override { SetDesktopLauncher({}); }
    std::string Opened() const
    {
        // Polls up to 500 times at 10 ms, about 5 s, while the event loop runs. Only a line ending
        // in a newline counts, since the script may still be writing, and that newline is cut off.
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(FLog)) {
                const std::string text = ReadFileBytes(FLog);
                if (!text.empty() && text.back() == '\n')
                    return text.substr(0, text.size() - 1);
            }
            QTest::qWait(10);
        }
        return "<nichts geöffnet>";
    }
    // Declared before FScript and FLog, whose initialisers call dir.File and so need dir
    // constructed first.
    TTempDir dir;
    std::string FScript = dir.File("open.sh");
    std::string FLog = dir.File("opened.txt");
};

// Each link opens the address it shows in its tooltip.
TEST_F(Links, TheLinksOpenTheLicenceTextAndTheOpenDataServer)
{
    for (const auto& [name, address] : {std::pair{"Link1", kLicenceTextUrl}, std::pair{"Link2", kDataSourceUrl}}) {
        // The log is removed for each link so that Opened() reads only this link's address.
        std::filesystem::remove(FLog);
        TStoreScope store;
        TVersionKOSTRA dialog("KOSTRA-DWD Version 2020");
        Show(dialog, [&](QDialog& d) {
            auto* link = Control<QLabel>(d, name);
            EXPECT_EQ(link->toolTip(), QLatin1String(address));
            // Emitting the signal acts as a click on the link.
            emit link->linkActivated(QLatin1String(address));
        });
        EXPECT_EQ(Opened(), address) << name;
    }
}

} // namespace
} // namespace nimbora::test
