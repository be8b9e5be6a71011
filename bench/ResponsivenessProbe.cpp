// SPDX-License-Identifier: GPL-3.0-or-later
// nimbora-probe: how long the window would go without its messages being processed, for a GUI
// that keeps its event loop turning from inside the long operations (the other kind runs them on
// a worker thread and never waits). It times the gaps between the controller's ProcessMessages
// calls in two runs and sets the longest against the 100 ms a window may freeze:
//   (1) the start-up and deferred start against a server that accepts connections and never
//       answers (every edition there; stall time-out 3 s instead of 30 s);
//   (2) a first XML export of a latitude/longitude location on the full-size generated edition
//       (the workbook loaded, the tile searched, the depths read and cross-checked);
//   (3) the results window's first reading: every dataset archive read into memory;
// then, with the edition in memory, how long a change of site takes the results window (the
// site's depths and its table), against the 50 ms it may take.
//   nimbora-probe --dir DIR     DIR: the generated edition (as nimbora-bench)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchCases.h"
#include "BenchController.h"
#include "core/EditionCatalogue.h"
#include "frame/FormatSettings.h"
#include "workflow/MessagePump.h"
#include "workflow/ResultsTable.h"
#include "workflow/SiteResults.h"
#include "workflow/WindowlessView.h"
#include "workflow/WorkflowController.h"

using namespace nimbora;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// Times every ProcessMessages of the controller's message pump; shows nothing.
class TProbeView final : public TWindowlessView, public IMessagePump {
public:
    void Message(const std::string&, TMessageKind) override {}
    void ProcessMessages() override { calls.push_back(TClock::now()); }
    void RepaintWindow() override {}
    void EnableWindow(bool) override {}

    std::vector<TClock::time_point> calls;
};

struct TGaps {
    double dTotalMs = 0;
    double dLongestMs = 0;
    std::size_t calls = 0;
};

TGaps Measure(const TProbeView& view, TClock::time_point start, TClock::time_point end)
{
    TGaps gaps;
    gaps.dTotalMs = std::chrono::duration<double, std::milli>(end - start).count();
    TClock::time_point last = start;
    for (const TClock::time_point t : view.calls) {
        gaps.dLongestMs = std::max(gaps.dLongestMs, std::chrono::duration<double, std::milli>(t - last).count());
        last = t;
    }
    gaps.dLongestMs = std::max(gaps.dLongestMs, std::chrono::duration<double, std::milli>(end - last).count());
    gaps.calls = view.calls.size();
    return gaps;
}

// A loopback port whose connections the kernel completes and nobody ever answers.
class TSilentPort {
public:
    TSilentPort()
    {
        FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (FFd < 0 || bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(FFd, 64) != 0 ||
            getsockname(FFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("cannot open a loopback port");
        FsUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    }
    ~TSilentPort() { close(FFd); }
    TSilentPort(const TSilentPort&) = delete;
    TSilentPort& operator=(const TSilentPort&) = delete;
    std::string Url(const std::string& path) const { return FsUrl + path; }

private:
    int FFd = -1;
    std::string FsUrl;
};

TGaps ProbeSilentStart(const fs::path& scratch)
{
    const TSilentPort silent;
    const fs::path data = scratch / "data";
    fs::create_directories(data);
    ResetVersions();
    for (const std::string& name : GetVersionNames())
        RenameVersion(name, name, silent.Url("/" + name + "/"));
    SaveVersions((data / "nimbora.ini").string());

    TProbeView view;
    TWorkflowOptions options;
    options.sDataDir = data.string();
    options.http.iStallTimeoutSec = 3;
    options.pump = &view;
    TNimboraController controller(view, options);
    if (!controller.StartUp())
        throw std::runtime_error("the start-up failed");
    const auto start = TClock::now();
    controller.DeferredStart();
    return Measure(view, start, TClock::now());
}

TGaps ProbeExport(const bench::TBenchEdition& edition, const fs::path& scratch)
{
    TProbeView view;
    const auto controller = bench::OpenBenchEdition(edition, scratch, view, &view);
    TKLocationData kld;
    kld.Init();
    kld.sLocation = "Probe";
    kld.SetLongLat(edition.dLong, edition.dLat);
    const auto start = TClock::now();
    controller->ExportLocation(kld, {TExportFormat::Xml, (scratch / "probe.xml").string(), true, false});
    return Measure(view, start, TClock::now());
}

// The results window's first reading: the whole edition into memory, on every core.
TGaps ProbeEditionInMemory(TNimboraController& controller, TProbeView& view)
{
    const auto start = TClock::now();
    controller.EditionInMemory();
    return Measure(view, start, TClock::now());
}

// A change of site once the edition is in memory: the site's depths and its table as the results
// window builds them, for each tile of the batch; the longest and the median in ms.
struct TSiteChanges {
    std::size_t sites = 0;
    double dLongestMs = 0;
    double dMedianMs = 0;
};

TSiteChanges ProbeSiteChanges(TNimboraController& controller, const bench::TBenchEdition& edition)
{
    std::vector<double> times;
    for (const std::int32_t iTile : edition.aBatchTiles) {
        TKLocationData kld;
        kld.Init();
        kld.SetTiles(iTile % 1000, iTile / 1000);
        const auto start = TClock::now();
        const TSiteDepths site = ReadSiteDepthsFromMemory(controller, kld);
        const std::string text = ResultsTableText(SiteResultsTable(site, TResultsKind::Depth), UserFormat());
        times.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
        if (text.empty())
            throw std::runtime_error("no table");
    }
    std::sort(times.begin(), times.end());
    return {times.size(), times.back(), times[times.size() / 2]};
}

void Print(const char* label, const TGaps& gaps)
{
    std::printf("| %s | %.0f | %zu | %.0f | %.2f |\n", label, gaps.dTotalMs, gaps.calls, gaps.dLongestMs,
                gaps.dLongestMs / 100.0);
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string dir = bench::DirOption(argc, argv);
        if (dir.empty()) {
            std::cerr << "usage: nimbora-probe --dir DIR\n";
            return 1;
        }
        const bench::TBenchEdition edition = bench::PrepareEdition(dir);
        const fs::path scratch = fs::temp_directory_path() / ("nimbora-probe-" + std::to_string(getpid()));
        fs::create_directories(scratch);
        std::printf(
            "| run | time [ms] | ProcessMessages calls | longest gap [ms] | gap / 100 ms |\n"
            "|---|---:|---:|---:|---:|\n");
        Print("(1) start against a silent server", ProbeSilentStart(scratch));
        Print("(2) first XML export, full-size edition", ProbeExport(edition, scratch));
        TProbeView view;
        const auto controller = bench::OpenBenchEdition(edition, scratch, view, &view);
        Print("(3) the edition into memory (results window), full-size edition",
              ProbeEditionInMemory(*controller, view));
        const TSiteChanges changes = ProbeSiteChanges(*controller, edition);
        std::printf(
            "\n| site changes, edition in memory | sites | median [ms] | longest [ms] | longest / 50 ms |\n"
            "|---|---:|---:|---:|---:|\n| depths and table of a site | %zu | %.2f | %.2f | %.3f |\n",
            changes.sites, changes.dMedianMs, changes.dLongestMs, changes.dLongestMs / 50.0);
        fs::remove_all(scratch);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "nimbora-probe: " << e.what() << '\n';
        return 2;
    }
}
