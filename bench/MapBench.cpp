// SPDX-License-Identifier: GPL-3.0-or-later
// nimbora-map-bench: how fast the map window draws the full-size generated edition once the
// edition is in memory, each figure set against what it may take:
//   (1) the map read from the edition in memory on the worker (the tile workbook loaded first,
//       then already loaded), and the window's first drawing on the GUI thread: the first full
//       map within 1 s of opening;
//   (2) a redraw after zooming or panning, at several scales: within 100 ms;
//   (3) the other steps on the GUI thread (another duration, the tile under the mouse, the saved
//       picture at 100 % and 200 %): none may block it for more than 100 ms.
//   nimbora-map-bench --dir DIR     DIR: the generated edition (as nimbora-bench)
// It draws off-screen unless QT_QPA_PLATFORM names another platform.
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "BenchCases.h"
#include "BenchController.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"
#include "ui/MapView.h"
#include "workflow/EditionMap.h"
#include "workflow/WindowlessView.h"

using namespace nimbora;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

double Ms(TClock::time_point since)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - since).count();
}

double Time(const std::function<void()>& step)
{
    const auto start = TClock::now();
    step();
    return Ms(start);
}

struct TSeries {
    std::vector<double> ms;
    double Median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double Longest() const { return *std::max_element(ms.begin(), ms.end()); }
};

// The table row of a step. QApplication has set the C library's locale from the environment, so
// the numbers are written in the program's own fixed form.
void Row(const char* label, const TSeries& series, double targetMs)
{
    const TFormatSettings& fs = TFormatSettings::PointDecimal();
    std::cout << "| " << label << " | " << series.ms.size() << " | " << FormatFixed(series.Median(), 1, fs) << " | "
              << FormatFixed(series.Longest(), 1, fs) << " | " << FormatFixed(targetMs, 0, fs) << " | "
              << FormatFixed(series.Longest() / targetMs, 2, fs) << " |\n";
}

void Key(QWidget& widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

// The view painted as the screen would show it.
void Paint(TMapView& view)
{
    view.grab();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const std::string dir = bench::DirOption(argc, argv);
        if (dir.empty()) {
            std::cerr << "usage: nimbora-map-bench --dir DIR\n";
            return 1;
        }
        const bench::TBenchEdition edition = bench::PrepareEdition(dir);
        const fs::path scratch = fs::temp_directory_path() / ("nimbora-map-bench-" + std::to_string(getpid()));
        fs::create_directories(scratch);
        TWindowlessView windowless;
        const auto controller = bench::OpenBenchEdition(edition, scratch, windowless, nullptr);
        controller->EditionInMemory();

        // (1) The worker's part, then the GUI thread's first drawing at the window's size.
        std::shared_ptr<const TEditionMap> map;
        const double readWithWorkbook = Time([&] { map = ReadEditionMap(*controller, nullptr); });
        TSeries read;
        for (int i = 0; i < 5; ++i)
            read.ms.push_back(Time([&] { map = ReadEditionMap(*controller, nullptr); }));
        TMapView view(nullptr);
        view.resize(700, 760);
        view.show();
        QApplication::processEvents();
        const std::size_t d60 = static_cast<std::size_t>(
            std::find(map->Edition().Durations().begin(), map->Edition().Durations().end(), 60) -
            map->Edition().Durations().begin());
        TSeries first;
        for (int i = 0; i < 5; ++i)
            first.ms.push_back(Time([&] {
                view.SetMap(map, true);
                view.SetField(map->Field(d60, 8));
                Paint(view);
            }));
        std::cout << map->Tiles().size() << " tiles drawn of " << map->Edition().TileCount()
                  << " with depths in the edition\n\n"
                  << "| step | runs | median [ms] | longest [ms] | target [ms] | longest / target |\n"
                  << "|---|---:|---:|---:|---:|---:|\n";
        Row("(1) map from memory, workbook not yet loaded (worker)", TSeries{{readWithWorkbook}}, 1000);
        Row("(1) map from memory, workbook loaded (worker)", read, 1000);
        Row("(1) first drawing (GUI thread)", first, 100);
        Row("(1) first full map: not-loaded workbook + first drawing", TSeries{{readWithWorkbook + first.Median()}},
            1000);

        // (2) Zooming in step by step to street level and out again, panning at each scale.
        TSeries zoom;
        TSeries pan;
        view.FitAll();
        Paint(view);
        for (int step = 0; step < 12; ++step) {
            zoom.ms.push_back(Time([&] {
                view.ZoomIn();
                Paint(view);
            }));
            for (const int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down})
                pan.ms.push_back(Time([&] {
                    Key(view, key);
                    Paint(view);
                }));
        }
        for (int step = 0; step < 14; ++step)
            zoom.ms.push_back(Time([&] {
                view.ZoomOut();
                Paint(view);
            }));
        Row("(2) zoom and redraw", zoom, 100);
        Row("(2) pan and redraw", pan, 100);

        // (3) What else runs on the GUI thread.
        view.FitAll();
        TSeries choice;
        for (std::size_t d = 0; d < map->Edition().Durations().size(); ++d)
            choice.ms.push_back(Time([&] {
                view.SetField(map->Field(d, 4));
                Paint(view);
            }));
        Row("(3) another duration, redrawn", choice, 100);
        std::mt19937 random(2020);
        std::uniform_real_distribution<double> x(0, view.width());
        std::uniform_real_distribution<double> y(0, view.height());
        TSeries hover;
        for (int i = 0; i < 2000; ++i)
            hover.ms.push_back(Time([&] { view.TileAtPixel(QPointF(x(random), y(random))); }));
        Row("(3) the tile under the mouse", hover, 100);
        for (const qreal ratio : {1.0, 2.0}) {
            TSeries picture;
            for (int i = 0; i < 3; ++i)
                picture.ms.push_back(Time([&] { view.Picture(QSize(720, 820), ratio); }));
            Row(ratio == 1.0 ? "(3) the saved picture, 100 %" : "(3) the saved picture, 200 %", picture, 100);
        }
        fs::remove_all(scratch);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "nimbora-map-bench: " << e.what() << '\n';
        return 2;
    }
}
