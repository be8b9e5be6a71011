// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C (SIGINT) and SIGTERM stop nimbora-cli's download run: "Abgebrochen." on stderr, exit
// code 130, nothing half-written, and the file it would have replaced stays.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "CliDataFolder.h"
#include "TestSupport.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

// Each signal gets a fresh folder holding an "old" workbook, and an ini that points at the
// server's "/slow/" path.
TEST(CliStop, SignalsStopADownloadAndKeepThePreviousFile)
{
    const TServed2010R server;
    const std::string workbook = "KOSTRA-DWD-2010R_geog_Bezug.xlsx";

    for (const int sig : {SIGINT, SIGTERM}) {
        TTempDir work;
        const std::string ini = work.File("n.ini");
        UseEditionAt(ini, server.Url("/slow/"));
        fs::create_directories(work.Path() / "data");
        WriteFileBytes(work.File("data/" + workbook), "die alte Fassung");

        TChildProcess cli({CliExecutable(), "--ini", ini, "--data-dir", work.File("data"), "update"});
        // Waits until the CLI announces the workbook's download. The 200 ms pause then puts the
        // signal in the middle of the transfer.
        ASSERT_TRUE(cli.WaitFor("beziehe " + workbook, true, 30));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto start = std::chrono::steady_clock::now();
        cli.Signal(sig);
        const TProcessResult r = cli.Wait();
        // The process must end within 5 seconds of the signal.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(r.exitCode, 130) << r.err;
        EXPECT_NE(r.err.find("Abgebrochen."), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileBytes(work.File("data/" + workbook)), "die alte Fassung");
        // No ".part" file may be left anywhere in the data folder.
        for (const auto& e : fs::directory_iterator(work.Path() / "data"))
            EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
    }
}

} // namespace
} // namespace nimbora::test
