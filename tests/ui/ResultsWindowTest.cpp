// SPDX-License-Identifier: GPL-3.0-or-later
// The results window on the real workflow: opened with Ctrl+E, it follows the main window's
// location and edition (before and after a download, a location added, another chosen), shows the
// depths the dataset files give, switches to rain yields, copies what it shows, saves it as CSV,
// a reading that is stopped is read again with F5, and its return periods and design storm are
// those of the files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "GuiTestSupport.h"
#include "MainWindowFixture.h"
#include "export/DesignStormCsv.h"
#include "frame/StringUtils.h"
#include "rain/ReturnPeriod.h"
#include "ui/ResultsWindow.h"
#include "workflow/ResultsTable.h"
#include "workflow/SiteResults.h"

namespace nimbora::test {
namespace {

class ResultsWindow : public MainWindow {
protected:
    // Ctrl+E in the main window; the results window once it shows the values of its first reading.
    TResultsWindow& OpenResults()
    {
        Press(Qt::Key_E, Qt::ControlModifier);
        auto* results = window->findChild<TResultsWindow*>();
        EXPECT_NE(results, nullptr);
        WaitForResults(*results, 0);
        return *results;
    }

    // Waits until the results window has shown more than `before` readings and the main window is
    // idle.
    void WaitForResults(TResultsWindow& results, int before, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (results.ShownReadings() <= before && clock.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        WaitForIdle();
        ASSERT_GT(results.ShownReadings(), before) << "no reading was shown";
    }

    static QTableWidget& Table(TResultsWindow& results) { return *results.findChild<QTableWidget*>("tblValues"); }
    static QString Status(TResultsWindow& results) { return results.findChild<QLabel*>("lblStatus")->text(); }
    static QString TileText(TResultsWindow& results) { return results.findChild<QLabel*>("lblTile")->text(); }

    // The row of `minutes` as shown, its cells separated by tabs.
    static QString Row(TResultsWindow& results, int minutes)
    {
        QTableWidget& table = Table(results);
        for (int r = 0; r < table.rowCount(); ++r) {
            if (table.item(r, 0)->text() != QString::number(minutes))
                continue;
            QStringList cells;
            for (int c = 0; c < table.columnCount(); ++c)
                cells << table.item(r, c)->text();
            return cells.join(QLatin1Char('\t'));
        }
        return {};
    }
};

TEST_F(ResultsWindow, FollowsTheSiteAndTheEditionAndShowsTheDatasetsDepths)
{
    locations = {TileLocation()};
    {
        TModalCatcher quiet;
        Open();
    }
    // Before the download the edition has no files in the data folder: the window says so.
    TResultsWindow& results = OpenResults();
    EXPECT_TRUE(results.isVisible());
    EXPECT_TRUE(Status(results).contains(QStringLiteral("keine Datensätze"))) << Status(results).toStdString();
    EXPECT_EQ(Table(results).rowCount(), 0);

    // The download's end changes the edition's files: the window reads them.
    {
        TModalCatcher catcher;
        const int before = results.ShownReadings();
        Press(Qt::Key_R, Qt::ControlModifier);
        WaitForResults(results, before);
    }
    // The 60-minute line of the dataset file: 49011;15.7;21.0;24.1;28.0;33.3;38.7;41.8;45.7;51.0
    EXPECT_EQ(Row(results, 60), QStringLiteral("60\t15,7\t21,0\t24,1\t28,0\t33,3\t38,7\t41,8\t45,7\t51,0"));
    EXPECT_TRUE(TileText(results).contains(QStringLiteral("INDEX_RC 49011"))) << TileText(results).toStdString();
    EXPECT_EQ(Table(results).rowCount(), 18);

    // Every cell is what the dataset files give the tile, read the way the exports read them.
    const TSiteDepths fromFiles = ReadSiteDepths(window->Controller(), TileLocation());
    const TResultsTable expected = SiteResultsTable(fromFiles, TResultsKind::Depth);
    for (std::size_t r = 0; r < expected.rows.size(); ++r)
        for (std::size_t c = 0; c < kResultsColumns; ++c)
            EXPECT_EQ(Table(results).item(static_cast<int>(r), static_cast<int>(c))->text().toStdString(),
                      ResultsCellText(expected, r, c, TFormatSettings::German()));

    // A location added in the main window is followed; going back to the first reads no archive.
    const auto inMemory = window->Controller().EditionInMemory();
    locations = {Muensterbusch()};
    {
        TModalCatcher quiet;
        const int before = results.ShownReadings();
        Press(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        WaitForResults(results, before);
    }
    EXPECT_TRUE(TileText(results).contains(QStringLiteral("INDEX_RC 61002"))) << TileText(results).toStdString();
    // Its tile is marked missing in every file: no number is shown, and the line under the table
    // says why.
    EXPECT_EQ(Row(results, 60), QStringLiteral("60\t—\t—\t—\t—\t—\t—\t—\t—\t—"));
    EXPECT_TRUE(Status(results).contains(QStringLiteral("als fehlend markiert"))) << Status(results).toStdString();
    const int first = C().cbLocations->findText(QStringLiteral("Kachel 49/11"));
    ASSERT_GE(first, 0);
    const int before = results.ShownReadings();
    C().cbLocations->setCurrentIndex(first);
    emit C().cbLocations->activated(first);
    WaitForResults(results, before);
    EXPECT_TRUE(TileText(results).contains(QStringLiteral("INDEX_RC 49011"))) << TileText(results).toStdString();
    EXPECT_EQ(window->Controller().EditionInMemory(), inMemory) << "the edition was read again";

    // Rain yields of the same depths: 15.7 mm in 60 minutes are 43.6 l/(s·ha).
    auto* kind = results.findChild<QComboBox*>("cbKind");
    kind->setCurrentIndex(kind->findData(static_cast<int>(TResultsKind::RainYield)));
    EXPECT_TRUE(Row(results, 60).startsWith(QStringLiteral("60\t43,6\t"))) << Row(results, 60).toStdString();
    EXPECT_EQ(kind->count(), 3) << "2010R has no uncertainties";
}

TEST_F(ResultsWindow, CtrlCCopiesTheTableOrTheSelectedCellsAndTheCsvIsSaved)
{
    OpenAndDownload(TileLocation());
    TResultsWindow& results = OpenResults();
    ASSERT_GT(Table(results).rowCount(), 0);

    QApplication::clipboard()->clear();
    QApplication::setActiveWindow(&results);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&results));
    Table(results).setFocus();
    PressKey(&results, Qt::Key_C, Qt::ControlModifier);
    const QString whole = QApplication::clipboard()->text();
    const QStringList lines = whole.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[0], QStringLiteral("D [min]\tT = 1 a\tT = 2 a\tT = 3 a\tT = 5 a\tT = 10 a\tT = 20 a\tT = 30 a\tT = "
                                       "50 a\tT = 100 a"));
    EXPECT_EQ(lines[7], Row(results, 60));

    // Two cells of the 60-minute row and the one below the first: the rectangle, the rest empty.
    QTableWidget& table = Table(results);
    table.clearSelection();
    for (const auto& [row, column] : {std::pair{6, 1}, std::pair{6, 2}, std::pair{7, 1}})
        table.item(row, column)->setSelected(true);
    PressKey(&results, Qt::Key_C, Qt::ControlModifier);
    const QStringList row60 = Row(results, 60).split(QLatin1Char('\t'));
    const QStringList row90 = Row(results, 90).split(QLatin1Char('\t'));
    EXPECT_EQ(QApplication::clipboard()->text(), row60[1] + "\t" + row60[2] + "\n" + row90[1] + "\t\n");

    // The CSV, through the save dialog.
    const std::string csv = FWork.File("werte.csv");
    {
        TModalCatcher catcher([&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(QString::fromStdString(FWork.File("werte")));
                QMetaObject::invokeMethod(files, "accept");
            }
        });
        results.findChild<QPushButton*>("btnCsv")->click();
    }
    const std::string text = ReadFileBytes(csv);
    EXPECT_TRUE(Contains(text, "\n# Datenquelle: Deutscher Wetterdienst\n")) << text;
    EXPECT_TRUE(Contains(text, "\n" + ReplaceAll(Row(results, 60).toStdString(), "\t", ";") + "\n")) << text;
}

TEST_F(ResultsWindow, AStoppedReadingIsSaidAndF5ReadsAgain)
{
    OpenAndDownload(TileLocation());
    // A stop asked for before the reading's first step ends it there.
    window->Controller().RequestStop();
    Press(Qt::Key_E, Qt::ControlModifier);
    auto* results = window->findChild<TResultsWindow*>();
    ASSERT_NE(results, nullptr);
    WaitForResults(*results, 0);
    EXPECT_TRUE(Status(*results).contains(QStringLiteral("abgebrochen"))) << Status(*results).toStdString();
    EXPECT_EQ(Table(*results).rowCount(), 0);

    QApplication::setActiveWindow(results);
    ASSERT_TRUE(QTest::qWaitForWindowActive(results));
    const int before = results->ShownReadings();
    PressKey(results, Qt::Key_F5);
    WaitForResults(*results, before);
    EXPECT_EQ(Status(*results), QString());
    EXPECT_EQ(Table(*results).rowCount(), 18);
}

// The tabs "Wiederkehrzeit" and "Modellregen" answer as the exports' reading of the files does:
// several depths at once, the texts for below 1 a and above 100 a in the desktop's format, and the
// design storm's file byte for byte.
TEST_F(ResultsWindow, ReturnPeriodsAndTheDesignStormOfTheSite)
{
    OpenAndDownload(TileLocation());
    TResultsWindow& results = OpenResults();
    const TSiteDepths fromFiles = ReadSiteDepths(window->Controller(), TileLocation());

    results.findChild<QLineEdit*>("edDepths")->setText(QStringLiteral("25; 3 400,5"));
    results.findChild<QPushButton*>("btnReturnPeriod")->click();
    auto* periods = results.findChild<QTableWidget*>("tblReturnPeriods");
    QElapsedTimer clock;
    clock.start();
    while (periods->rowCount() < 3 && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    WaitForIdle();
    ASSERT_EQ(periods->rowCount(), 3);
    const std::vector<TReturnPeriodResult> expected =
        SiteReturnPeriods(window->Controller(), fromFiles, 60, {25, 3, 400.5});
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(periods->item(row, 1)->text().toStdString(),
                  ReturnPeriodText(expected[static_cast<std::size_t>(row)], TFormatSettings::German()));
        EXPECT_EQ(periods->item(row, 2)->text().toStdString(),
                  ReturnPeriodMethodText(expected[static_cast<std::size_t>(row)], fromFiles.sDataSource));
    }
    EXPECT_TRUE(periods->item(1, 1)->text().startsWith(QStringLiteral("T < 1 a (extrapoliert: 0,")));
    EXPECT_TRUE(periods->item(2, 1)->text().startsWith(QStringLiteral("T > 100 a")));
    EXPECT_EQ(periods->item(2, 0)->text(), QStringLiteral("400,5"));

    // The default rain: 60 minutes, 10 years, steps of 5 minutes, Euler type II.
    results.findChild<QPushButton*>("btnDesignStorm")->click();
    const std::vector<double> steps = SiteDesignStorm(fromFiles, 60, 10, 5, TEulerType::TypeII);
    ASSERT_EQ(results.findChild<QTableWidget*>("tblDesignStorm")->rowCount(), 12);
    const std::string csv = FWork.File("modellregen.csv");
    {
        TModalCatcher catcher([&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(QString::fromStdString(csv));
                QMetaObject::invokeMethod(files, "accept");
            }
        });
        results.findChild<QPushButton*>("btnStormCsv")->click();
    }
    EXPECT_EQ(ReadFileBytes(csv), DesignStormCsv({fromFiles.SiteText(), fromFiles.TileText(), fromFiles.sDataSource, 60,
                                                  10, 5, TEulerType::TypeII},
                                                 steps));
}

// "Kurven" saves the picture it draws; "Nachbarn" has the site's tile in its middle with the
// depth of the chosen duration and return period, and the neighbours around it.
TEST_F(ResultsWindow, CurvesAreSavedAsPngAndTheNeighboursSurroundTheSite)
{
    OpenAndDownload(TileLocation());
    TResultsWindow& results = OpenResults();
    auto* chart = results.findChild<QWidget*>("chartCurves");
    ASSERT_NE(chart, nullptr);
    results.findChild<QTabWidget*>("tabsResults")->setCurrentWidget(results.findChild<QWidget*>("tabCurves"));
    QApplication::processEvents();
    const std::string png = FWork.File("kurven.png");
    {
        TModalCatcher catcher([&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(QString::fromStdString(FWork.File("kurven")));
                QMetaObject::invokeMethod(files, "accept");
            }
        });
        results.findChild<QPushButton*>("btnCurvesPng")->click();
    }
    const QImage picture(QString::fromStdString(png));
    ASSERT_FALSE(picture.isNull()) << "no PNG at " << png;
    EXPECT_EQ(picture.size(), chart->size() * chart->devicePixelRatioF());

    // 60 minutes and 10 years: the dataset's 33.3 mm in the middle.
    auto* grid = results.findChild<QTableWidget*>("tblNeighbours");
    results.findChild<QComboBox*>("cbNeighbourDuration")
        ->setCurrentIndex(results.findChild<QComboBox*>("cbNeighbourDuration")->findData(60));
    results.findChild<QComboBox*>("cbNeighbourPeriod")->setCurrentIndex(4);
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("Ort: Spalte 11, Zeile 49\nhN = 33,3 mm"));
    EXPECT_TRUE(grid->item(0, 0)->text().startsWith(QStringLiteral("Spalte 10, Zeile 48\nhN = ")))
        << grid->item(0, 0)->text().toStdString();
    EXPECT_TRUE(results.findChild<QLabel*>("lblBorder")->text().contains(QStringLiteral("als Kachel gegeben")));
}

} // namespace
} // namespace nimbora::test
