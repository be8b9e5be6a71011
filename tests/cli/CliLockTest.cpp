// SPDX-License-Identifier: GPL-3.0-or-later
// One writer at a time in a data folder: while a program instance holds it, the writing commands
// of nimbora-cli change nothing and say why; the reading commands work. A program that ended, or
// was killed, leaves the folder free.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "TestSupport.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder holding data/nimbora.ini with one tile location and no
// imported files.
class CliLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(FData);
        WriteFileBytes((FData / "nimbora.ini").string(),
                       "[General]\r\nloccount=1\r\ncurlocpick=0\r\n\r\n[Location0]\r\nlocationuserpick=0\r\n"
                       "column=11\r\nrow=49\r\nlocation=Kachel\r\n");
    }

    // Passes only --data-dir, so every command works on the ini inside FData, which is the file
    // the tests compare.
    TProcessResult Cli(const std::vector<std::string>& args) const
    {
        std::vector<std::string> argv{CliExecutable(), "--data-dir", FData.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv);
    }

    // Starts the program on the folder and waits for it to report "ready", so the test goes on
    // only once the folder is held.
    std::unique_ptr<TChildProcess> StartInstance() const
    {
        auto instance = std::make_unique<TChildProcess>(std::vector<std::string>{NIMBORA_INSTANCE, FData.string()});
        EXPECT_TRUE(instance->WaitFor("ready", false, 20));
        return instance;
    }

    TTempDir FDir;
    // FDir is declared before FData, so it is constructed first and FDir.Path() is valid here.
    fs::path FData = FDir.Path() / "data";
};

// While the instance runs, import and update must exit with 4 and give the reason. The folder's
// listing and the ini bytes must stay unchanged.
TEST_F(CliLockTest, WritersAreRefusedWhileTheProgramRunsAndReadersAreNot)
{
    auto instance = StartInstance();
    const std::string ini = ReadFileBytes((FData / "nimbora.ini").string());
    const std::vector<std::string> before = FolderNames(FData);

    for (const std::vector<std::string>& writer :
         {std::vector<std::string>{"import", Data2010R(), "--version", "2010R"}, {"update", "--version", "2010R"}}) {
        const TProcessResult r = Cli(writer);
        EXPECT_EQ(r.exitCode, 4) << writer[0] << ": " << r.err;
        EXPECT_NE(r.err.find("wird von einer anderen Nimbora-Instanz verwendet"), std::string::npos) << r.err;
    }
    EXPECT_EQ(FolderNames(FData), before);
    EXPECT_EQ(ReadFileBytes((FData / "nimbora.ini").string()), ini);

    // Reading commands exit with 0 despite the held folder.
    for (const std::vector<std::string>& reader : {std::vector<std::string>{"locations"}, {"versions"}}) {
        const TProcessResult r = Cli(reader);
        EXPECT_EQ(r.exitCode, 0) << reader[0] << ": " << r.err;
    }

    // The instance ends by itself with exit code 0. Afterwards the same import succeeds, and the
    // workbook appearing proves that it wrote.
    const TProcessResult ended = instance->Wait();
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    const TProcessResult r = Cli({"import", Data2010R(), "--version", "2010R"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(FData / "KOSTRA-DWD-2010R_geog_Bezug.xlsx"));
}

TEST_F(CliLockTest, AKilledProgramLeavesTheFolderFree)
{
    auto instance = StartInstance();
    EXPECT_EQ(Cli({"import", Data2010R(), "--version", "2010R"}).exitCode, 4);
    // SIGKILL gives the instance no chance to clean up, yet the next import must succeed.
    instance->Signal(SIGKILL);
    instance->Wait();
    const TProcessResult r = Cli({"import", Data2010R(), "--version", "2010R"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(CliLockTest, ASecondProgramInstanceDoesNotStart)
{
    auto first = StartInstance();
    // A second instance on the same folder must exit with 1 and give the same reason as the
    // refused writers.
    TChildProcess second({NIMBORA_INSTANCE, FData.string()});
    const TProcessResult r = second.Wait();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("wird von einer anderen Nimbora-Instanz verwendet"), std::string::npos) << r.err;
}

// Anything at the lock file's name that cannot be locked refuses every writer, with the reason;
// readers work on.
TEST_F(CliLockTest, ALockFileThatCannotBeLockedRefusesWriters)
{
    // Each case plants something other than a plain file at the lock file's path.
    const fs::path lock = FData / "nimbora.lock";
    const struct {
        const char* what;
        std::function<void()> plant;
        const char* reason;
    } cases[] = {
        {"a folder", [&] { fs::create_directory(lock); }, "(ein Ordner)"},
        {"a link to a file",
         [&] {
             WriteFileBytes(FDir.File("elsewhere"), "");
             fs::create_symlink(FDir.File("elsewhere"), lock);
         },
         "(ein symbolischer Link)"},
        {"a dangling link", [&] { fs::create_symlink(FDir.File("nowhere"), lock); }, "(ein symbolischer Link)"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, "(keine gewöhnliche Datei)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case planted, including the link target "elsewhere", so each
        // case starts from an empty path.
        fs::remove_all(lock);
        fs::remove(FDir.File("elsewhere"));
        c.plant();
        const std::string ini = ReadFileBytes((FData / "nimbora.ini").string());
        const TProcessResult r = Cli({"import", Data2010R(), "--version", "2010R"});
        EXPECT_EQ(r.exitCode, 4) << r.err;
        // The message must name the full lock path followed by the case's reason in parentheses.
        EXPECT_NE(r.err.find("Die Sperrdatei \"" + lock.string() + "\" kann nicht benutzt werden " + c.reason),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(ReadFileBytes((FData / "nimbora.ini").string()), ini);
        // The missing workbook proves that the refused import wrote nothing into the folder.
        EXPECT_FALSE(fs::exists(FData / "KOSTRA-DWD-2010R_geog_Bezug.xlsx"));
        EXPECT_EQ(Cli({"locations"}).exitCode, 0);
    }
}

} // namespace
} // namespace nimbora::test
