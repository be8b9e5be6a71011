// SPDX-License-Identifier: GPL-3.0-or-later
// The files and names the user gives nimbora-cli: the ini, the data folder, export targets and
// import folders, empty values, and the exit codes of what went wrong.
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "CliDataFolder.h"
#include "TestSupport.h"
#include "frame/StringUtils.h"

using namespace nimbora;
using namespace nimbora::test;
namespace fs = std::filesystem;

namespace {

const std::string kTile = LocationSection(0, 0, 11, 49, "0", "0", "Kachel 11/49");

TEST(CliFiles, EmptyValuesAreUsageErrors)
{
    const TCliDataFolder folder({kTile});
    const std::vector<std::vector<std::string>> cases{
        {"--ini", "", "locations"},
        {"--data-dir", "", "locations"},
        {"export", "--format", "xml", "--location", "", "--out", folder.File("a.xml")},
        {"export", "--format", "xml", "--tile", "", "--out", folder.File("a.xml")},
        {"export", "--format", "xml", "--tile", "11,49", "--out", ""},
        {"export", "--format", "", "--tile", "11,49", "--out", folder.File("a.xml")},
        {"export", "--format", "xml", "--all-locations", "--out-dir", ""},
        {"import", "", "--version", "2010R"},
        {"import", Data2010R(), "--version", ""},
        {"return-period", "--duration", "60", "--depth", "", "--tile", "11,49"},
        {"geocode", "Bonn", "--config", ""},
    };
    for (const auto& args : cases) {
        const TProcessResult r = folder.Cli(args);
        EXPECT_EQ(r.exitCode, 1) << JoinStrings(args, " ") << "\n" << r.err;
        EXPECT_TRUE(Contains(r.err, "needs a value")) << r.err;
    }
    EXPECT_FALSE(fs::exists(folder.File("a.xml")));
    EXPECT_EQ(FolderNames(folder.Data()), std::vector<std::string>{"nimbora.ini"});
}

// A pipe would hang the tool, a device or a folder be replaced by a file: all are refused before
// anything is read or written.
// A link at the target that leads nowhere is an entry of the user's like any file: replaced only
// with --force, and by a file of its own then, never through the link.
TEST(CliFiles, ALinkThatLeadsNowhereIsAnExistingTarget)
{
    const TCliDataFolder folder({kTile});
    folder.Import();
    const std::string nowhere = folder.File("nowhere.xml");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "--format", "xml", "--tile", "11,49", "--out"},
          {"design-storm", "--tile", "11,49", "--duration", "60", "--return-period", "10", "--out"}}) {
        SCOPED_TRACE(args[0]);
        const std::string target = folder.File(args[0] == "export" ? "link.xml" : "link.csv");
        fs::create_symlink(nowhere, target);
        std::vector<std::string> run = args;
        run.push_back(target);
        const TProcessResult r = folder.Cli(run);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_TRUE(fs::is_symlink(target));
        run.push_back("--force");
        EXPECT_EQ(folder.Cli(run).exitCode, 0);
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_FALSE(fs::exists(nowhere)) << "not written through the link";
    }
}

TEST(CliFiles, PipesDevicesAndFoldersAreNoFilesToWrite)
{
    const TCliDataFolder folder({kTile});
    folder.Import();
    const std::string pipe = folder.File("pipe.xml");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(folder.File("ordner.xml"));
    fs::create_directories(folder.File("alle"));
    ASSERT_EQ(mkfifo(folder.File("alle/Kachel 11_49.xml").c_str(), 0600), 0);
    const std::string ini = folder.Data() + "/nimbora.ini";
    const std::string iniBefore = ReadFileBytes(ini);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--ini", pipe, "locations"}, "--ini \"" + pipe + "\" ist eine benannte Pipe."},
        {{"--ini", "/dev/null", "import", Data2010R()}, "--ini \"/dev/null\" ist ein Gerät."},
        {{"--ini", folder.Data(), "locations"}, "--ini \"" + folder.Data() + "\" ist ein Verzeichnis."},
        {{"export", "--format", "xml", "--tile", "11,49", "--out", pipe, "--force"},
         "--out \"" + pipe + "\" ist eine benannte Pipe."},
        {{"export", "--format", "xml", "--tile", "11,49", "--out", folder.File("ordner.xml"), "--force"},
         "ist ein Verzeichnis."},
        {{"export", "--format", "xml", "--all-locations", "--out-dir", pipe, "--force"}, "ist eine benannte Pipe."},
        {{"export", "--format", "xml", "--all-locations", "--out-dir", folder.File("alle"), "--force"},
         "Kachel 11_49.xml\" ist eine benannte Pipe."},
        {{"design-storm", "--duration", "60", "--return-period", "10", "--tile", "11,49", "--out", pipe, "--force"},
         "ist eine benannte Pipe."},
    };
    for (const auto& c : cases) {
        const TProcessResult r = folder.Cli(c.args);
        SCOPED_TRACE(JoinStrings(c.args, " ") + "\n" + r.err);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(Contains(r.err, c.err));
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_fifo(folder.File("alle/Kachel 11_49.xml")));
    EXPECT_TRUE(fs::is_directory(folder.File("ordner.xml")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(ReadFileBytes(ini), iniBefore);
}

// A name the file system takes is the name written: "x:y.ini" was once saved as "x_y.ini".
TEST(CliFiles, TheIniIsSavedToTheFileThatWasRead)
{
    const TCliDataFolder folder({kTile});
    const std::string ini = folder.File("x:y.ini");
    fs::copy_file(folder.Data() + "/nimbora.ini", ini);
    WriteFileBytes(folder.File("x_y.ini"), "fremd");
    const TProcessResult r = folder.Cli({"--ini", ini, "import", Data2010R(), "--version", "2010R"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Contains(ReadFileBytes(ini), "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip="));
    EXPECT_EQ(ReadFileBytes(folder.File("x_y.ini")), "fremd");
    EXPECT_FALSE(Contains(ReadFileBytes(folder.Data() + "/nimbora.ini"), "StatRR_"));
}

// Only the edition's files by their exact names: a part file, a PDF or a second copy in the
// folder never becomes the dataset of a duration. The rest is named on stderr.
TEST(CliFiles, ImportTakesTheEditionsFilesAndNamesWhatItSkips)
{
    const TCliDataFolder folder({kTile});
    const std::string dir = folder.File("quelle");
    fs::create_directories(dir);
    const std::string own = "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip";
    fs::copy_file(Data2010R(own), dir + "/" + own);
    const std::vector<std::string> stray{own + ".partAb12Cd", "StatRR_KOSTRA-DWD-2010R_D0005.pdf",
                                         "StatRR_KOSTRA-DWD-2010R_D0010 (1).csv.zip",
                                         "KOSTRA-DWD-2010R_geog_Bezug.xlsx.partAb12Cd", "README.md"};
    for (const std::string& name : stray)
        WriteFileBytes(dir + "/" + name, "kein Archiv");
    fs::create_directories(dir + "/StatRR_KOSTRA-DWD-2010R_D0015.csv.zip");

    const TProcessResult r = folder.Cli({"import", dir, "--version", "2010R"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, own + "\n");
    for (const std::string& name : stray)
        EXPECT_TRUE(Contains(r.err, "Übersprungen (keine Datei der Version 2010R): " + name)) << r.err;
    EXPECT_EQ(FolderNames(folder.Data()), (std::vector<std::string>{own, "nimbora.ini", "nimbora.lock"}));
    const std::string ini = ReadFileBytes(folder.Data() + "/nimbora.ini");
    EXPECT_TRUE(Contains(ini, own + "="));
    for (const std::string& name : stray)
        EXPECT_FALSE(Contains(ini, name)) << name;

    // A folder without any of them is an error, and nothing is written.
    const TProcessResult none = folder.Cli({"import", folder.File("quelle/StatRR_KOSTRA-DWD-2010R_D0015.csv.zip")});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(Contains(none.err, "liegen keine Dateien der Version 2010R")) << none.err;
}

// The files arrive, but the ini cannot take their registration: exit 2 with the file and the
// cause, once.
TEST(CliFiles, ImportWhoseSaveFailsEndsWithAnError)
{
    const TCliDataFolder folder({kTile});
    const std::string ini = folder.Data() + "/nimbora.ini";
    fs::remove(ini);
    fs::create_directory(ini);
    // The settings come from the template beside the program.
    const TProcessResult save = folder.Cli({"import", Data2010R(), "--version", "2010R"});
    EXPECT_EQ(save.exitCode, 2) << save.err;
    const std::string told = "Die Einstellungen konnten nicht in \"" + ini + "\" gespeichert werden";
    EXPECT_TRUE(
        Contains(save.err, told + " (Die Datei \"" + ini + "\" kann nicht ersetzt werden: ist ein Verzeichnis)"))
        << save.err;
    EXPECT_EQ(SplitString(save.err, told).size(), 2u) << save.err;
    EXPECT_TRUE(fs::is_directory(ini));
}

TEST(CliFiles, LeftoversOfKilledRunsGoAtTheNextWritingRun)
{
    const TCliDataFolder folder({kTile});
    const std::vector<std::string> leftovers{"StatRR_KOSTRA-DWD-2010R_D0060.csv.zip.partAb12Cd",
                                             "nimbora.ini.partQw12er", "chk.tmp"};
    for (const std::string& name : leftovers)
        WriteFileBytes(folder.Data() + "/" + name, "x");
    ASSERT_EQ(folder.Cli({"locations"}).exitCode, 0);
    EXPECT_EQ(FolderNames(folder.Data()).size(), 4u); // a reader leaves them

    folder.Import();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(folder.Data() + "/" + name)) << name;
}

} // namespace
