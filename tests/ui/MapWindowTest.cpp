// SPDX-License-Identifier: GPL-3.0-or-later
// The map window on the real workflow and the real 2010R files: opened with Ctrl+K it draws every
// tile in the colour of its depth and every site inside its tile; pointing at a tile names it and
// its depth, clicking it shows its values in the results window, "Neuer Ort hier" opens the
// location dialog on the point; the map follows the main window's sites; "Karte speichern..."
// writes a picture of the window's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "GuiTestSupport.h"
#include "MainWindowFixture.h"
#include "frame/FileNames.h"
#include "geo/MapProjection.h"
#include "ui/MapPainter.h"
#include "ui/MapView.h"
#include "ui/MapWindow.h"
#include "ui/ResultsWindow.h"

namespace nimbora::test {
namespace {

// CIE lightness L* (0 black .. 100 white) of an sRGB colour: the lightness the eye sees.
double Lightness(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double y =
        0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
}

TCADVec2 Centre(const TMapTile& tile)
{
    TCADVec2 c;
    for (const TCADVec2& p : tile.corners) {
        c.X += p.X / 4;
        c.Y += p.Y / 4;
    }
    return c;
}

// Hamburg-Altstadt, given by latitude/longitude.
TKLocationData Hamburg()
{
    TKLocationData kld;
    kld.Init();
    kld.sLocation = "Hamburg-Altstadt";
    kld.SetLongLat(9.9937, 53.5511);
    return kld;
}

class MapWindow : public MainWindow {
protected:
    // Ctrl+K in the main window; the map window once it shows its first reading.
    TMapWindow& OpenMap()
    {
        Press(Qt::Key_K, Qt::ControlModifier);
        auto* map = window->findChild<TMapWindow*>();
        EXPECT_NE(map, nullptr);
        WaitForMap(*map, 0);
        return *map;
    }

    void WaitForMap(TMapWindow& map, int before, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        while (map.ShownReadings() <= before && clock.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        WaitForIdle();
        ASSERT_GT(map.ShownReadings(), before) << "no map was shown";
        QApplication::processEvents();
    }

    // 60 minutes, 10 years.
    static void Choose60Minutes10Years(TMapWindow& map)
    {
        auto* duration = map.findChild<QComboBox*>("cbMapDuration");
        duration->setCurrentIndex(duration->findData(60));
        map.findChild<QComboBox*>("cbMapPeriod")->setCurrentIndex(4);
        QApplication::processEvents();
    }

    static QString Status(TMapWindow& map) { return map.findChild<QLabel*>("lblMapStatus")->text(); }

    // The pixel at the centre of the tile in position `index` of the map's tiles.
    static QPoint TilePixel(const TMapView& view, std::size_t index)
    {
        return view.PixelOf(Centre(view.Map()->Tiles()[index])).toPoint();
    }
};

TEST_F(MapWindow, TilesAreFilledByTheirDepthAndSitesLieInTheirTiles)
{
    OpenAndDownload(TileLocation());
    locations = {Hamburg()};
    {
        TModalCatcher quiet;
        Press(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
        WaitForIdle();
    }
    TMapWindow& map = OpenMap();
    Choose60Minutes10Years(map);
    TMapView& view = *map.View();
    ASSERT_NE(view.Map(), nullptr);
    EXPECT_EQ(map.windowTitle(), QStringLiteral("Karte: KOSTRA-DWD 2010R"));
    const TMapField& field = view.Field();
    EXPECT_EQ(field.iDuration, 6u);
    EXPECT_EQ(field.iPeriod, 4u);
    const QImage drawn = view.grab().toImage();
    const TColourRange range = TColourRange::Of(field);
    const std::vector<TMapSite>& sites = view.Map()->Sites();
    ASSERT_EQ(sites.size(), 2u);

    // The whole raster is in view, and every tile away from the legend and the markers shows the
    // colour of its depth: more rain is darker.
    const QRect inner =
        view.rect().adjusted(view.width() / 10, view.height() / 3, -view.width() / 2, -view.height() / 6);
    int checked = 0;
    std::vector<std::pair<float, double>> lightness;
    for (std::size_t i = 0; i < view.Map()->Tiles().size(); i += 17) {
        const QPoint at = TilePixel(view, i);
        if (!inner.contains(at))
            continue;
        // Not under a marker or the name right of it.
        const bool nearSite = std::any_of(sites.begin(), sites.end(), [&](const TMapSite& site) {
            const QPoint d = at - view.PixelOf(site.position).toPoint();
            return d.x() > -20 && d.x() < 200 && std::abs(d.y()) < 20;
        });
        if (nearSite)
            continue;
        const float depth = field.depths[i];
        ASSERT_FALSE(std::isnan(depth));
        EXPECT_EQ(drawn.pixelColor(at), DepthColour(range, depth)) << view.Map()->Tiles()[i].iTile;
        lightness.emplace_back(depth, Lightness(drawn.pixelColor(at)));
        ++checked;
    }
    EXPECT_GT(checked, 50);
    std::sort(lightness.begin(), lightness.end());
    for (std::size_t k = 1; k < lightness.size(); ++k) {
        if (lightness[k].first > lightness[k - 1].first + 2) {
            EXPECT_LT(lightness[k].second, lightness[k - 1].second) << lightness[k].first;
        }
    }

    // Each marker lies in its tile: the tile under it is the site's, and it is drawn there, the
    // current one (the last added) in red.
    for (const TMapSite& site : sites) {
        SCOPED_TRACE(site.sName);
        const QPointF at = view.PixelOf(site.position);
        EXPECT_EQ(view.TileAtPixel(at), site.iTile);
        EXPECT_EQ(drawn.pixelColor(at.toPoint()), site.bCurrent ? QColor(0xd6, 0x27, 0x28) : QColor(Qt::white));
    }
    EXPECT_EQ(sites[0].iTile, 49011);
    EXPECT_TRUE(sites[1].bCurrent);
    EXPECT_EQ(sites[1].iTile, window->Controller().FindTile({9.9937, 53.5511}, false));
}

TEST_F(MapWindow, PointingClickingAndANewSiteHere)
{
    OpenAndDownload(TileLocation());
    TMapWindow& map = OpenMap();
    Choose60Minutes10Years(map);
    TMapView& view = *map.View();
    const std::size_t site = *view.Map()->MapIndex(49011);
    const std::size_t other = *view.Map()->MapIndex(61003);

    // The tile under the mouse: its number, column, row and depth (the file's 33.3 mm).
    const QPoint over = TilePixel(view, site);
    QMouseEvent move(QEvent::MouseMove, over, view.mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(Status(map), QStringLiteral("Rasterfeld: Spalte 11, Zeile 49 (INDEX_RC 49011) · hN = 33,3 mm"));

    // A click shows the tile's values in the results window, and they stay there after the run
    // that read them has ended.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, TilePixel(view, other));
    auto* results = window->findChild<TResultsWindow*>();
    ASSERT_NE(results, nullptr);
    {
        QElapsedTimer clock;
        clock.start();
        while (results->ShownReadings() == 0 && clock.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    WaitForIdle();
    QApplication::processEvents();
    const QString tile = results->findChild<QLabel*>("lblTile")->text();
    EXPECT_TRUE(tile.contains(QStringLiteral("INDEX_RC 61003"))) << tile.toStdString();
    // The 60-minute line of the dataset file: 61003;15.1;19.9;22.7;26.2;31.0;35.9;38.7;42.2;47.0
    QTableWidget& table = *results->findChild<QTableWidget*>("tblValues");
    EXPECT_EQ(table.item(6, 0)->text(), QStringLiteral("60"));
    EXPECT_EQ(table.item(6, 5)->text(), QStringLiteral("31,0"));

    // "Neuer Ort hier" opens the location dialog on the point under the mouse; the new site is
    // then marked on the map.
    const QPoint at = TilePixel(view, other) + QPoint(1, 1);
    const std::optional<TCADVec2> lonLat = view.LonLatAtPixel(at);
    ASSERT_TRUE(lonLat);
    TKLocationData added;
    added.Init();
    added.sLocation = "Neu aus der Karte";
    added.SetLongLat(std::round(lonLat->X * 1e5) / 1e5, std::round(lonLat->Y * 1e5) / 1e5);
    locations = {added};
    const int before = map.ShownReadings();
    QTimer::singleShot(50, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("&Neuer Ort hier"));
        menu->actions().front()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.mapToGlobal(at));
    QApplication::sendEvent(&view, &event);
    WaitForMap(map, before);
    ASSERT_EQ(calls.locationsOffered.size(), 2u);
    const TKLocationData& offered = calls.locationsOffered.back();
    EXPECT_EQ(calls.locationCaptions.back(), "neuen Ort hinzufügen");
    EXPECT_EQ(offered.klp, klpLongLat);
    EXPECT_EQ(offered.dLong, added.dLong);
    EXPECT_EQ(offered.dLat, added.dLat);
    EXPECT_EQ(window->Controller().FindTile({offered.dLong, offered.dLat}, false), 61003);
    ASSERT_EQ(view.Map()->Sites().size(), 2u);
    EXPECT_EQ(view.Map()->Sites()[1].sName, "Neu aus der Karte");
    EXPECT_TRUE(view.Map()->Sites()[1].bCurrent);
}

TEST_F(MapWindow, ThePictureHasTheWindowsSizeInTheTypedFormat)
{
    OpenAndDownload(TileLocation());
    TMapWindow& map = OpenMap();
    const auto save = [&](const std::string& typed) {
        TModalCatcher catcher([&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                files->selectFile(QString::fromStdString(typed));
                QMetaObject::invokeMethod(files, "accept");
            }
        });
        // Asked for while the map is read anew: it is written once the map is drawn.
        QApplication::setActiveWindow(&map);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&map));
        PressKey(&map, Qt::Key_F5);
        PressKey(&map, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        WaitForIdle();
        QApplication::processEvents();
    };
    save(FWork.File("karte"));
    const QImage png(QString::fromStdString(FWork.File("karte.png")));
    ASSERT_FALSE(png.isNull());
    EXPECT_GE(png.width(), map.width());
    EXPECT_GE(png.height(), map.height());
    // The middle of the picture is the map, not its background.
    const QColor middle = png.pixelColor(png.width() / 2, png.height() / 2);
    EXPECT_NE(middle, QColor(0xf2, 0xf3, 0xf5));
    EXPECT_NE(middle, QColor(Qt::white));
    EXPECT_TRUE(Status(map).startsWith(QStringLiteral("Gespeichert: "))) << Status(map).toStdString();

    save(FWork.File("karte.jpg"));
    const std::string jpeg = ReadFileBytes(FWork.File("karte.jpg"));
    ASSERT_GE(jpeg.size(), 3u);
    EXPECT_EQ(jpeg.substr(0, 3), std::string("\xFF\xD8\xFF"));
    EXPECT_FALSE(FileExistsReconnect(FWork.File("karte.jpg.png")));
}

TEST(MapScale, RunsFromLightToDarkInEvenSteps)
{
    // The lightness the eye sees falls with every step of the scale, by nearly the same amount:
    // no band of the map stands out from its neighbours.
    double previous = Lightness(ScaleColour(0));
    double least = 100;
    double most = 0;
    for (int k = 1; k <= 50; ++k) {
        const double lightness = Lightness(ScaleColour(k / 50.0));
        EXPECT_LT(lightness, previous) << k;
        least = std::min(least, previous - lightness);
        most = std::max(most, previous - lightness);
        previous = lightness;
    }
    EXPECT_LE(most, 2 * least);
    EXPECT_EQ(ScaleColour(0), QColor(0xfd, 0xe7, 0x25));
    EXPECT_EQ(ScaleColour(1), QColor(0x44, 0x01, 0x54));
}

} // namespace
} // namespace nimbora::test
