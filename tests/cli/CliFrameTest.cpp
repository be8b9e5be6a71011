// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "TestSupport.h"

using namespace nimbora::test;
using nlohmann::json;

namespace {

TProcessResult Cli(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{CliExecutable()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv);
}

// An ini as the Windows program writes it: CRLF, Windows-1252, decimal commas.
const std::string kTwoLocations =
    "[General]\r\n"
    "path=https://opendata.dwd.de/climate_environment/CDC/grids_germany/return_periods/precipitation/KOSTRA/"
    "KOSTRA_DWD_2010R/asc/\r\n"
    "loccount=2\r\n"
    "curlocpick=1\r\n"
    "\r\n"
    "[Location0]\r\n"
    "locationuserpick=0\r\ncolumn=11\r\nrow=49\r\nlongitude=0\r\nlatitude=0\r\nxcoord=0\r\nycoord=0\r\n"
    "location=Kachel 11/49\r\nremark=\r\nclassfactorpick=0\r\n"
    "\r\n"
    "[Location1]\r\n"
    "locationuserpick=1\r\ncolumn=0\r\nrow=0\r\nlongitude=6,09\r\nlatitude=50,46\r\nxcoord=0\r\nycoord=0\r\n"
    "location=M\xfc"
    "nsterbusch\r\nremark=Bahnhof\r\nclassfactorpick=1\r\n";

} // namespace

// Neither ini has a usable version list: the first has no versions key and the second an empty
// one. Each must fall back to the three built-in editions, named 2010, 2010R and 2020, in that
// order.
TEST(CliVersions, IniWithoutVersionListGivesTheBuiltInEditionsInOrder)
{
    TTempDir dir;
    for (const std::string& content :
         {std::string("[General]\r\nloccount=0\r\n"), std::string("[General]\r\nversions=\r\n")}) {
        // Each pass overwrites the same file, so the second run sees only the second content.
        WriteFileBytes(dir.File("n.ini"), content);
        // The data folder is never created; the run still has to succeed and print the edition
        // list as a JSON array.
        const auto r = Cli({"--ini", dir.File("n.ini"), "--data-dir", dir.File("data"), "versions", "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json list = json::parse(r.out);
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0]["name"], "2010");
        EXPECT_EQ(list[1]["name"], "2010R");
        EXPECT_EQ(list[2]["name"], "2020");
        // Only the built-in 2010R entry carries the ktLambert transform and a workbook layout
        // naming sheet3.xml.
        EXPECT_EQ(list[1]["transform"], "ktLambert");
        EXPECT_EQ(list[1]["sheet"]["worksheet"], "sheet3.xml");
        EXPECT_EQ(list[2]["url"],
                  "https://opendata.dwd.de/climate_environment/CDC/grids_germany/return_periods/precipitation/"
                  "KOSTRA/KOSTRA_DWD_2020/tab/");
        // The 2020 edition defines 22 durations and fill tile 6, the values the user edition below
        // is expected to repeat.
        EXPECT_EQ(list[2]["durations"], 22);
        EXPECT_EQ(list[2]["fillTile"], 6);
    }
}

// "versions=2020#Test" lists the built-in 2020 edition and then a user section [Test], so the list
// has exactly two entries. The [Test] section gives only url and versnr.
TEST(CliVersions, UserEditionTakesTheTemplateFieldsButNoTransform)
{
    TTempDir dir;
    WriteFileBytes(dir.File("n.ini"),
                   "[General]\r\nversions=2020#Test\r\n\r\n[Test]\r\nurl=https://example.invalid/k/\r\n"
                   "versnr=Test\r\n");
    const auto r = Cli({"--ini", dir.File("n.ini"), "--data-dir", dir.File("data"), "versions", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json list = json::parse(r.out);
    ASSERT_EQ(list.size(), 2u);
    const json& test = list[1];
    // The expected values match the 2020 entry checked above (22 durations, fill tile 6), while
    // transform stays ktNone and withGrunddaten stays false.
    EXPECT_EQ(test["name"], "Test");
    EXPECT_EQ(test["url"], "https://example.invalid/k/");
    EXPECT_EQ(test["transform"], "ktNone");
    EXPECT_EQ(test["fileNums"], "5");
    EXPECT_EQ(test["durations"], 22);
    EXPECT_EQ(test["fillTile"], 6);
    EXPECT_EQ(test["withGrunddaten"], false);
    // The section names only the link data; the workbook layout keys are missing and read empty.
    EXPECT_EQ(test["sheet"]["worksheet"], "");
}

// Location0 is a tile (locationuserpick=0, column 11, row 49). Location1 is a point whose
// coordinates are written with decimal commas. curlocpick=1 makes the second one current.
TEST(CliLocations, ListsStoredLocationsWithTheCurrentOneMarked)
{
    TTempDir dir;
    WriteFileBytes(dir.File("n.ini"), kTwoLocations);
    // The raw bytes, with CRLF and Windows-1252, are kept so that the end of the test can prove
    // that neither listing rewrote the file.
    const std::string before = ReadFileBytes(dir.File("n.ini"));

    const auto r = Cli({"--ini", dir.File("n.ini"), "--data-dir", dir.File("data"), "locations", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json doc = json::parse(r.out);
    EXPECT_EQ(doc["current"], 1);
    ASSERT_EQ(doc["locations"].size(), 2u);
    EXPECT_EQ(doc["locations"][0]["kind"], "tile");
    EXPECT_EQ(doc["locations"][0]["column"], 11);
    EXPECT_EQ(doc["locations"][0]["current"], false);
    // The stored Windows-1252 byte 0xFC must come out as the UTF-8 pair C3 BC, so the JSON holds
    // "ü".
    EXPECT_EQ(doc["locations"][1]["name"], "M\xc3\xbcnsterbusch");
    EXPECT_EQ(doc["locations"][1]["current"], true);
    // "50,46" in the ini must be read with the comma as the decimal separator, giving 50.46.
    EXPECT_DOUBLE_EQ(doc["locations"][1]["latitude"].get<double>(), 50.46);
    // classfactorpick=1 must map to this class-factor label.
    EXPECT_EQ(doc["locations"][1]["classFactor"], "DIN 1986-100 (obere Grenzen)");

    // Without --json the listing is text: the current entry starts with "* ", then its index, then
    // a tab and its name.
    const auto text = Cli({"--ini", dir.File("n.ini"), "--data-dir", dir.File("data"), "locations"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("* 1\tM\xc3\xbcnsterbusch"), std::string::npos) << text.out;

    // Listing never writes the ini.
    EXPECT_EQ(ReadFileBytes(dir.File("n.ini")), before);
}

// Exit code 1 marks usage errors (no command, an unknown command, an option without its value, a
// stray argument). Exit code 2 marks a run that fails, here a missing ini. In each case stderr
// must contain the phrase.
TEST(CliErrors, ExitCodesTellUsageErrorsFromFailures)
{
    TTempDir dir;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errPart;
    };
    const std::vector<Case> cases{
        {{}, 1, "missing command"},
        {{"frobnicate"}, 1, "unknown command"},
        {{"--ini"}, 1, "--ini needs a value"},
        {{"--ini", dir.File("n.ini"), "versions", "--bogus"}, 1, "unexpected argument"},
        {{"--ini", dir.File("missing.ini"), "versions"}, 2, "Konfigurationsdatei konnte nicht gefunden werden!"},
    };
    // Written before any run, so the "--bogus" case has an existing ini and fails only on the
    // stray argument. missing.ini is never written.
    WriteFileBytes(dir.File("n.ini"), "[General]\r\n");
    for (const auto& c : cases) {
        const auto r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    }
}

// "--version" before the command is the program's; after it, a command's edition option.
TEST(CliVersion, OnlyBeforeTheCommandDoesVersionPrintTheProgramVersion)
{
    TTempDir dir;
    WriteFileBytes(dir.File("n.ini"), "[General]\r\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    };
    // This is the exact expected stdout, made by joining string literals with the NIMBORA_VERSION
    // macro.
    const std::string program = "nimbora-cli " NIMBORA_VERSION "\n";
    // Before the command, even after --ini and --data-dir, "--version" prints the program version
    // and exits with 0. After "tile" or "updates" it must give exit code 1 and print nothing on
    // stdout.
    const std::vector<Case> cases{
        {{"--version"}, 0, program},
        {{"--ini", dir.File("n.ini"), "--data-dir", dir.File("data"), "--version"}, 0, program},
        {{"--ini", dir.File("n.ini"), "--data-dir", dir.File("data"), "tile", "--version"}, 1, ""},
        {{"--ini", dir.File("n.ini"), "--data-dir", dir.File("data"), "updates", "--version", "--json"}, 1, ""},
    };
    for (const auto& c : cases) {
        const auto r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, c.out) << r.err;
    }
}

// There is neither --ini nor --data-dir. The child gets XDG_DATA_HOME in its environment, and the
// import must put both the ini and the imported archives under $XDG_DATA_HOME/nimbora. Here
// "--version 2010R" follows the command, so it names the edition.
TEST(CliStartup, WithoutDataDirTheUsersDataFolderHoldsTheData)
{
    TTempDir home;
    TChildProcess cli({CliExecutable(), "import", Data2010R(), "--version", "2010R"},
                      {"XDG_DATA_HOME=" + home.File("xdg")});
    const TProcessResult r = cli.Wait();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(home.File("xdg/nimbora/nimbora.ini")));
    EXPECT_TRUE(std::filesystem::exists(home.File("xdg/nimbora/StatRR_KOSTRA-DWD-2010R_D0060.csv.zip")));
}

// Only --data-dir is given, and that folder does not exist yet. With no ini anywhere in it, the
// run must still succeed and list three editions.
TEST(CliStartup, FirstRunReadsTheTemplateBesideTheProgram)
{
    TTempDir dir;
    const auto r = Cli({"--data-dir", dir.File("data"), "versions", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).size(), 3u);
}
