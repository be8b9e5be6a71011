// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <vector>

#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "ui/AboutDialog.h"
#include "ui/DesktopOpen.h"
#include "ui/DpiScaling.h"
#include "ui/ImageZoom.h"
#include "ui/MakerInfo.h"

namespace nimbora::test {
namespace {

// Shows the dialog and answers its width and that of its title line, after `check` ran.
void Show(TVersion& dialog, const std::function<void(QDialog&)>& check)
{
    WhenModal([&](QDialog& d) {
        check(d);
        d.accept();
    });
    dialog.exec();
}

TEST(AboutDialog, ShowsTitleVersionAndTheMakersLinks)
{
    TStoreScope store;
    TVersionKOSTRA dialog("KOSTRA-DWD Version 2020");
    Show(dialog, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Information"));
        EXPECT_EQ(Control<QLabel>(d, "Label1")->text(), QStringLiteral("KOSTRA-DWD Version 2020"));
        EXPECT_EQ(Control<QLabel>(d, "Label1")->palette().color(QPalette::WindowText), QColor(29, 27, 183));
        EXPECT_TRUE(Control<QLabel>(d, "Label2")->text().contains(QString::fromStdString(ProgramVersionText())));
        EXPECT_TRUE(Control<QLabel>(d, "Link1")->text().contains(QString::fromStdString(MakerWebSite())));
        EXPECT_TRUE(Control<QLabel>(d, "Link2")->text().contains(QString::fromStdString(MakerEMail())));
        EXPECT_FALSE(Control<QLabel>(d, "imgDWD")->pixmap().isNull());
        EXPECT_FALSE(Control<QLabel>(d, "Image1")->pixmap().isNull());
        EXPECT_EQ(Control<QPushButton>(d, "ButtonClose")->text(), QStringLiteral("&Schließen"));
    });
}

TEST(AboutDialog, ALongTitleWidensTheWindowAndAShortOneDoesNot)
{
    TStoreScope store;
    TVersion shortTitle("Kurz");
    int designed = 0;
    Show(shortTitle, [&](QDialog& d) { designed = d.width(); });
    EXPECT_GE(designed, 452);

    const std::string longText(90, 'W');
    TVersion longTitle(longText);
    Show(longTitle, [&](QDialog& d) {
        auto* title = Control<QLabel>(d, "Label1");
        const int textWidth = QFontMetrics(title->font()).horizontalAdvance(title->text());
        const int left = title->mapTo(&d, QPoint(0, 0)).x();
        EXPECT_EQ(d.width(), textWidth + ScaleDpi(48, &d) + left);
        EXPECT_GE(title->width(), textWidth) << "the title fits";
        auto* picture = Control<QLabel>(d, "Image2");
        EXPECT_EQ(picture->width(), 196) << "the address picture keeps its size";
        EXPECT_NEAR(picture->mapTo(&d, QPoint(0, 0)).x() + picture->width() / 2, d.width() / 2, 12)
            << "and stays centred";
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

TEST(ImageZoom, GrowsTheSourceToFullSizeInFiftyStepsAndEndsItself)
{
    QLabel target;
    target.resize(100, 40);
    QPixmap source(50, 20);
    source.fill(Qt::red);
    int ended = 0;
    QPointer<ImageZoomInHelpClass> zoom = ZoomInImage(
        &target, &target, Qt::white, false, source, [&] { ++ended; }, true);
    ASSERT_NE(zoom, nullptr);
    QTest::qWait(0);
    QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 5000);
    EXPECT_EQ(ended, 1);
    QTRY_VERIFY(zoom == nullptr);
    const QImage shown = target.pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(100, 40));
    EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(Qt::red)) << "the picture fills the box";
    EXPECT_EQ(QColor(shown.pixel(99, 39)), QColor(Qt::red));
}

TEST(ImageZoom, StepsOfTwoPercentFromTheMiddle)
{
    QLabel target;
    target.resize(100, 50);
    QPixmap source(100, 50);
    source.fill(Qt::blue);
    // Not the simple zoom-in: the object stays after the last step, to be asked.
    ImageZoomInHelpClass zoom(nullptr, &target, source, Qt::white, {}, false);
    std::vector<int> steps;
    bool sawHalf = false;
    QObject::connect(&zoom, &ImageZoomInHelpClass::Stepped, [&](int prozent) {
        steps.push_back(prozent);
        if (prozent == 50) {
            const QImage half = target.pixmap().toImage();
            sawHalf = true;
            EXPECT_EQ(QColor(half.pixel(50, 25)), QColor(Qt::blue));
            EXPECT_EQ(QColor(half.pixel(10, 5)), QColor(Qt::white)) << "centred: the corners still empty";
        }
    });
    zoom.Go(false);
    QTRY_COMPARE_WITH_TIMEOUT(steps.size(), std::size_t{50}, 5000);
    QTest::qWait(50);
    std::vector<int> expected;
    for (int p = 2; p <= 100; p += 2)
        expected.push_back(p);
    EXPECT_EQ(steps, expected) << "2 % more each step, and no step after the full size";
    EXPECT_TRUE(sawHalf);
}

TEST(ImageZoom, AnEmptyBoxGetsNoAnimation)
{
    QLabel target;
    target.resize(0, 0);
    QPixmap source(10, 10);
    source.fill(Qt::red);
    bool ended = false;
    ImageZoomInHelpClass zoom(
        nullptr, &target, source, Qt::white, [&] { ended = true; }, true);
    zoom.Go(false);
    QTest::qWait(50);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(target.pixmap().isNull());
}

class Links : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream script(FScript);
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << FLog << "'\n";
        script.close();
        std::filesystem::permissions(FScript, std::filesystem::perms::owner_all);
        SetDesktopLauncher(QString::fromStdString(FScript));
    }
    void TearDown() override { SetDesktopLauncher({}); }
    std::string Opened() const
    {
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
    TTempDir dir;
    std::string FScript = dir.File("open.sh");
    std::string FLog = dir.File("opened.txt");
};

struct TLinkCase {
    const char* address;
    const char* opened;
};

TEST_F(Links, AWebAddressWithoutSchemeOpensWithHttp)
{
    for (const TLinkCase& c : {TLinkCase{"www.example.org", "http://www.example.org"},
                               TLinkCase{"https://example.org/x", "https://example.org/x"},
                               TLinkCase{"HTTP://Example.org", "http://example.org"}}) {
        std::filesystem::remove(FLog);
        ASSERT_TRUE(WWWAdresse(c.address)) << c.address;
        EXPECT_EQ(Opened(), c.opened) << c.address;
    }
}

TEST_F(Links, TheMailLinkOpensAMailWithTheSubjectFeedback)
{
    ASSERT_TRUE(EMailAdresse("info@example.org", "Feedback", ""));
    EXPECT_EQ(Opened(), "mailto:info@example.org?subject=Feedback&body=");
}

} // namespace
} // namespace nimbora::test
