// SPDX-License-Identifier: GPL-3.0-or-later
// nimbora-cli killed (SIGKILL) at random moments of update, import and export --all-locations:
// afterwards the ini and every file the tool writes are each the old or a complete new file, and
// the next run leaves nothing of the killed ones behind.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

#include <pugixml.hpp>

#include "CliDataFolder.h"
#include "frame/IniFile.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Each test kills its command this many times in a row on the same folder, then makes one run that
// is not interrupted.
constexpr int kKillsPerCommand = 10;

// Files of a killed run that must not outlive the next run.
std::vector<std::string> Remains(const std::string& folder)
{
    // Collects names that contain ".part" anywhere or are exactly "chk.tmp". An empty result after
    // a complete run means that run cleared what the killed runs left.
    std::vector<std::string> remains;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (Contains(name, ".part") || name == "chk.tmp")
            remains.push_back(name);
    }
    return remains;
}

// Every file of the edition folder that is in `data` is byte for byte the edition's file.
void ExpectEditionFilesWhole(const std::string& data)
{
    // A file missing from data is allowed, because a killed run may never have reached it. A file
    // that is present must equal the edition's bytes, so a truncated file or a mix of old and new
    // fails.
    for (const auto& e : fs::directory_iterator(Data2010R())) {
        const fs::path copy = fs::path(data) / e.path().filename();
        if (!fs::exists(copy))
            continue;
        const std::string bytes = ReadFileBytes(copy.string());
        const std::string expected = ReadFileBytes(e.path().string());
        EXPECT_TRUE(bytes == expected) << copy << ": " << bytes.size() << " bytes instead of " << expected.size();
    }
}

// The ini reads and still holds its locations.
void ExpectIniWhole(const std::string& ini, int iLocations)
{
    // A missing loccount reads as -1, so it fails the count check. Each LocationN section must
    // still hold a non-empty location name.
    const TVemoMemIniFile file(ini);
    EXPECT_EQ(file.ReadInteger("General", "loccount", -1), iLocations) << ReadFileBytes(ini);
    for (int i = 0; i < iLocations; ++i)
        EXPECT_FALSE(file.ReadString("Location" + std::to_string(i), "location", "").empty()) << i;
}

class CliKill : public ::testing::Test {
protected:
    // How long a whole run of argv takes (it must succeed).
    static milliseconds Duration(const std::vector<std::string>& argv)
    {
        // Times one complete run. The result becomes the window inside which KillDuring picks its
        // kill moment.
        const auto start = TClock::now();
        const TProcessResult r = RunProcess(argv);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        return std::chrono::duration_cast<milliseconds>(TClock::now() - start);
    }

    // Starts argv and kills it at a random moment of the first `span`.
    void KillDuring(const std::vector<std::string>& argv, milliseconds span)
    {
        // The delay is drawn uniformly from 0 to span milliseconds, both ends included. A draw of
        // 0 kills the child right after it starts.
        std::uniform_int_distribution<long> delay(0, span.count());
        TChildProcess child(argv);
        std::this_thread::sleep_for(milliseconds(delay(FRandom)));
        child.Signal(SIGKILL);
        // Waiting after SIGKILL reaps the child, so the checks that follow never race a process
        // that is still writing.
        child.Wait();
    }

    // A fixed seed makes the kill moments repeat from one test run to the next.
    std::mt19937 FRandom{20261214};
    // Two tiles and two points with dot decimals; ExpectIniWhole checks this count of 4.
    const std::vector<std::string> FLocations = {
        LocationSection(0, 0, 11, 49, "0", "0", "Kachel 11/49"),
        LocationSection(1, 1, 0, 0, "13.4", "52.5", "Berlin"),
        LocationSection(2, 1, 0, 0, "6.96", "50.94", "Koeln"),
        LocationSection(3, 0, 40, 60, "0", "0", "Kachel 40/60"),
    };
};

TEST_F(CliKill, ImportLeavesEveryFileWholeAndTheNextImportNoRemains)
{
    // The timing run uses a folder of its own, so the folder under test starts without any
    // imported files.
    const TCliDataFolder probe(FLocations);
    const milliseconds span = Duration({CliExecutable(), "--data-dir", probe.Data(), "import", Data2010R()});

    const TCliDataFolder folder(FLocations);
    for (int i = 0; i < kKillsPerCommand; ++i) {
        KillDuring({CliExecutable(), "--data-dir", folder.Data(), "import", Data2010R()}, span);
        ExpectEditionFilesWhole(folder.Data());
        ExpectIniWhole(folder.Ini(), 4);
    }
    // One run through folder.Import after the kills must leave no remains and only whole files.
    folder.Import();
    EXPECT_EQ(Remains(folder.Data()), std::vector<std::string>{});
    ExpectEditionFilesWhole(folder.Data());
}

TEST_F(CliKill, ExportOfAllLocationsLeavesEveryFileWholeAndTheNextExportNoRemains)
{
    const TCliDataFolder folder(FLocations);
    // Imports first so that the export has data to write.
    folder.Import();
    const std::string out = folder.File("out");
    fs::create_directories(out);
    const std::vector<std::string> argv = {CliExecutable(), "--data-dir",      folder.Data(), "export", "--format",
                                           "xml",           "--all-locations", "--out-dir",   out,      "--force"};
    const milliseconds span = Duration(argv);
    // The timing run must have written exactly one file per stored location.
    const std::size_t files = std::distance(fs::directory_iterator(out), fs::directory_iterator());
    ASSERT_EQ(files, FLocations.size());

    for (int i = 0; i < kKillsPerCommand; ++i) {
        KillDuring(argv, span);
        // Skips temporary ".part" files. Every other file in the output folder must parse as XML,
        // so none can be half-written.
        for (const auto& e : fs::directory_iterator(out)) {
            if (Contains(e.path().filename().string(), ".part"))
                continue;
            pugi::xml_document doc;
            EXPECT_TRUE(doc.load_file(e.path().c_str())) << e.path();
        }
        ExpectIniWhole(folder.Ini(), 4);
    }
    // A final complete export; after it, neither the output folder nor the data folder may hold
    // remains.
    Duration(argv);
    EXPECT_EQ(Remains(out), std::vector<std::string>{});
    EXPECT_EQ(Remains(folder.Data()), std::vector<std::string>{});
}

TEST_F(CliKill, UpdateLeavesEveryFileWholeAndTheNextUpdateNoRemains)
{
    // Both folders point their ini at the local server, which serves the 2010R edition.
    const TServed2010R server;
    const TCliDataFolder probe(FLocations);
    UseEditionAt(probe.Ini(), server.Url());
    const milliseconds span = Duration({CliExecutable(), "--data-dir", probe.Data(), "update"});

    const TCliDataFolder folder(FLocations);
    UseEditionAt(folder.Ini(), server.Url());
    for (int i = 0; i < kKillsPerCommand; ++i) {
        KillDuring({CliExecutable(), "--data-dir", folder.Data(), "update"}, span);
        ExpectEditionFilesWhole(folder.Data());
        ExpectIniWhole(folder.Ini(), 4);
    }
    const TProcessResult last = folder.Cli({"update"});
    EXPECT_EQ(last.exitCode, 0) << last.out << last.err;
    EXPECT_EQ(Remains(folder.Data()), std::vector<std::string>{});
    ExpectEditionFilesWhole(folder.Data());
    // After the final update every file of the edition must exist in the data folder, not just
    // match where present.
    for (const auto& e : fs::directory_iterator(Data2010R()))
        EXPECT_TRUE(fs::exists(fs::path(folder.Data()) / e.path().filename())) << e.path().filename();
}

} // namespace
} // namespace nimbora::test
