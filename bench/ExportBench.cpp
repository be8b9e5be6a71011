// SPDX-License-Identifier: GPL-3.0-or-later
// nimbora-bench: time and peak memory of the export path on the full-size generated edition,
// each case against the time plain single-threaded decompression of the same archives takes.
//   nimbora-bench --dir DIR [--repeat N]      all cases, each in a child process; a table
//   nimbora-bench --dir DIR --case NAME ...   one case; prints its median wall and CPU seconds
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "BenchCases.h"

using namespace nimbora::bench;

namespace {

// One case's figures: the child's median times, plus its peak resident memory converted to MiB.
struct TResult {
    TCaseTime time;
    double dPeakMiB = 0;
};

// Runs one case in a fresh child process: its peak resident memory (ru_maxrss) is the case's own.
TResult RunChild(const std::string& self, const std::string& dir, const std::string& name, int repeats)
{
    // The pipe carries the child's standard output, where the single-case run prints its times,
    // back to this process.
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // The child points stdout at the pipe's write end and closes both original ends. It then
    // replaces itself with this program in single-case mode. Exit code 127 is reached only if
    // execl fails.
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const std::string sRepeats = std::to_string(repeats);
        execl(self.c_str(), self.c_str(), "--dir", dir.c_str(), "--case", name.c_str(), "--repeat", sRepeats.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its write end so that read returns 0 once the child exits; if the parent
    // kept it open, the loop below would never end.
    close(fds[1]);
    std::string out;
    char buf[256];
    // Collects everything the child printed, in 256-byte chunks, until end of file.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and fills in its own resource usage. On Linux ru_maxrss is in KiB, so
    // 524288 becomes 512.0 MiB below.
    wait4(pid, &status, 0, &usage);
    // A signal, exit 1 from the child's catch, or 127 from a failed exec all count as a failed
    // case.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("case " + name + " failed");
    TCaseTime time;
    // Expects the child's line "wall cpu" in seconds, for example "0.012345678 0.011000000".
    if (std::sscanf(out.c_str(), "%lf %lf", &time.dWall, &time.dCpu) != 2)
        throw std::runtime_error("case " + name + " reported no time");
    return {time, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// Every name looked up here must be in `r`; at() throws std::out_of_range otherwise, which main's
// catch reports.
void PrintTable(const std::map<std::string, TResult>& r)
{
    struct TRow {
        const char* name;
        const char* label;
        const char* floorName;
    };
    // Each case is paired with the decompression floor it is divided by. For example, 30 ms
    // against a 10 ms floor prints a ratio of 3.000.
    const TRow rows[] = {
        {"a-load-workbook", "(a) load the workbook", "floor-workbook"},
        {"b-find-tile", "(b) find the tile (workbook loaded)", "floor-workbook"},
        {"c-export-cold", "(c) XML export of a lat/lon location, workbook not loaded", "floor-all"},
        {"d-export-warm", "(d) the same, workbook and parameter table loaded", "floor-datasets"},
    };
    std::printf(
        "| case | wall [ms] | CPU [ms] | floor | floor wall / CPU [ms] | ratio wall | ratio CPU | peak [MiB] |\n"
        "|---|---:|---:|---|---:|---:|---:|---:|\n");
    for (const TRow& row : rows) {
        const TResult& res = r.at(row.name);
        const TCaseTime& fl = r.at(row.floorName).time;
        std::printf("| %s | %.3f | %.3f | %s | %.1f / %.1f | %.3f | %.3f | %.1f |\n", row.label, res.time.dWall * 1e3,
                    res.time.dCpu * 1e3, row.floorName, fl.dWall * 1e3, fl.dCpu * 1e3, res.time.dWall / fl.dWall,
                    res.time.dCpu / fl.dCpu, res.dPeakMiB);
    }
    // The floors get their own rows, with the ratio columns left empty.
    for (const char* n : {"floor-workbook", "floor-datasets", "floor-all"}) {
        const TResult& res = r.at(n);
        std::printf("| %s (decompression only) | %.3f | %.3f | | | | | %.1f |\n", n, res.time.dWall * 1e3,
                    res.time.dCpu * 1e3, res.dPeakMiB);
    }

    // The batch against one export: both start with nothing loaded, as a command-line run does.
    const TCaseTime& one = r.at("c-export-cold").time;
    // The batch rows are divided by one cold export (c). With 100 locations, a ratio near 100
    // means the batch saves nothing over separate exports.
    std::printf(
        "\n| %zu locations, XML | wall [ms] | CPU [ms] | wall / one export (c) | CPU / one export (c) | "
        "peak [MiB] |\n|---|---:|---:|---:|---:|---:|\n",
        kBatchSize);
    const std::pair<const char*, const char*> batch[] = {
        {"e-batch-cold", "(e) archives read once for the batch"},
        {"f-each-cold", "(f) every export reading the archives (one run)"},
    };
    // Both batch cases start cold, so they are comparable with (c).
    for (const auto& [name, label] : batch) {
        const TResult& res = r.at(name);
        std::printf("| %s | %.0f | %.0f | %.2f | %.2f | %.1f |\n", label, res.time.dWall * 1e3, res.time.dCpu * 1e3,
                    res.time.dWall / one.dWall, res.time.dCpu / one.dCpu, res.dPeakMiB);
    }

    // The whole edition into memory, set against inflating its archives the old way on one core.
    const TCaseTime& floor = r.at("edition-inflate-floor").time;
    // Each edition row is divided by the libzip floor, so a value below 1.00 means the read beats
    // plain single-core inflation.
    std::printf(
        "\n| edition in memory | wall [ms] | CPU [ms] | wall / floor | CPU / floor | peak [MiB] |\n"
        "|---|---:|---:|---:|---:|---:|\n");
    const std::pair<const char*, const char*> edition[] = {
        {"edition-inflate-floor", "floor: libzip and zlib, one core, every dataset archive"},
        {"edition-read-1", "ReadEditionDepths, 1 thread"},
        {"edition-read-2", "ReadEditionDepths, 2 threads"},
    };
    for (const auto& [name, label] : edition) {
        const TResult& res = r.at(name);
        std::printf("| %s | %.1f | %.1f | %.2f | %.2f | %.1f |\n", label, res.time.dWall * 1e3, res.time.dCpu * 1e3,
                    res.time.dWall / floor.dWall, res.time.dCpu / floor.dCpu, res.dPeakMiB);
    }
    const TResult& tables = r.at("site-table-from-memory");
    // Per-site figures divide the whole case time by kSiteTables. For example, 250 ms over 1000
    // tables prints 0.250 ms.
    std::printf(
        "\n| %zu site tables from memory | wall per site [ms] | CPU per site [ms] | peak [MiB] |\n"
        "|---|---:|---:|---:|\n| TileValues and TDepthTable | %.3f | %.3f | %.1f |\n",
        kSiteTables, tables.time.dWall * 1e3 / kSiteTables, tables.time.dCpu * 1e3 / kSiteTables, tables.dPeakMiB);

    // Ten times the sites should take ten times as long, not a hundred.
    std::printf(
        "\n| stored sites | 1,000: wall / CPU [ms] | 10,000: wall / CPU [ms] | ratio wall | ratio CPU |\n"
        "|---|---:|---:|---:|---:|\n");
    const std::tuple<const char*, const char*, const char*> sites[] = {
        {"(g, h) read the ini", "g-sites-1000", "h-sites-10000"},
        {"(i, j) export every site, XML", "i-export-1000", "j-export-10000"},
    };
    // The ratio divides the 10,000-site time by the 1,000-site time. A value near 10 means the
    // cost grows linearly with the number of sites.
    for (const auto& [label, small, large] : sites) {
        const TCaseTime& a = r.at(small).time;
        const TCaseTime& b = r.at(large).time;
        std::printf("| %s | %.0f / %.0f | %.0f / %.0f | %.1f | %.1f |\n", label, a.dWall * 1e3, a.dCpu * 1e3,
                    b.dWall * 1e3, b.dCpu * 1e3, b.dWall / a.dWall, b.dCpu / a.dCpu);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir;
    std::string name;
    int repeats = 5;
    // Arguments are read in flag/value pairs. An unpaired last argument and any unknown flag,
    // together with its value, are ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--case")
            name = argv[i + 1];
        else if (a == "--repeat")
            repeats = std::max(1, std::stoi(argv[i + 1]));
    }
    // Exit code 2 means a usage error, kept apart from 1, which means a failed run.
    if (dir.empty()) {
        std::cerr << "usage: nimbora-bench --dir DIR [--repeat N] [--case NAME]\n";
        return 2;
    }
    try {
        // In table mode the edition is prepared here, before any child starts, so generation
        // happens at most once. Each child then finds the stamp file and only reads it.
        const TBenchEdition edition = PrepareEdition(dir);
        // Single-case mode is what RunChild starts. It prints both medians with nine decimals on
        // one line for the parent to parse.
        if (!name.empty()) {
            const TCaseTime t = RunCase(name, edition, repeats);
            std::printf("%.9f %.9f\n", t.dWall, t.dCpu);
            return 0;
        }
        std::map<std::string, TResult> results;
        for (const std::string& n : CaseNames())
            results[n] = RunChild("/proc/self/exe", dir, n, repeats);
        std::printf("Edition: %s (300 x 300 tiles), exported tile column %d, row %d; median of %d runs.\n\n",
                    edition.sDir.c_str(), edition.iCol, edition.iRow, repeats);
        PrintTable(results);
        return 0;
    } catch (const std::exception& e) {
        // Any thrown error ends the run with exit code 1, including a failed child case, which
        // stops the whole table.
        std::cerr << "nimbora-bench: " << e.what() << '\n';
        return 1;
    }
}
