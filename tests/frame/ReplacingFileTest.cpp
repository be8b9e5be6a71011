// SPDX-License-Identifier: GPL-3.0-or-later
// Part files that killed writers left beside a target disappear with the next write of that
// target; nothing else in the folder does, and a part file still being written stays. A copy is
// whole or absent; a pipe, device or folder at the name is never replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "frame/Errors.h"
#include "frame/ReplacingFile.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder)
{
    const std::vector<std::string> names = FolderNames(folder);
    return {names.begin(), names.end()};
}

TEST(ReplacingFile, TheNextWriteRemovesOnlyAbandonedPartsOfItsTarget)
{
    TTempDir dir;
    const std::string target = dir.File("t.xml");
    WriteFileBytes(target, "old");
    // Left by killed writers of t.xml: removed.
    for (const char* name : {"t.xml.partAb12Cd", "t.xml.part000000"})
        WriteFileBytes(dir.File(name), "cut off");
    // Not part files of t.xml, or not plain files: kept.
    const std::set<std::string> kept = {"t.xml.partAb12C",  "t.xml.partAb12Cde", "t.xml.part_b12Cd",
                                        "u.xml.partAb12Cd", "xt.xml.partAb12Cd", "t.xml.partAb12Cd.pdf"};
    for (const std::string& name : kept)
        WriteFileBytes(dir.File(name), "keep");
    fs::create_directory(dir.File("t.xml.partFolder"));
    fs::create_symlink(target, dir.File("t.xml.partLinkXY"));

    TReplacingFile writing(target); // a writer of t.xml still at work
    std::set<std::string> expected = kept;
    expected.insert({"t.xml", "t.xml.partFolder", "t.xml.partLinkXY"});
    std::set<std::string> now = Names(dir.Path());
    std::string live;
    for (const std::string& name : now)
        if (!expected.count(name))
            live = name;
    ASSERT_EQ(live.size(), std::string("t.xml.part").size() + 6) << "the writer's own part file";
    expected.insert(live);
    EXPECT_EQ(now, expected);

    ReplaceFileContent(target, "new"); // a second writer: the first one's part file stays
    EXPECT_EQ(Names(dir.Path()), expected);
    writing.Write("newer");
    writing.Commit();
    expected.erase(live);
    EXPECT_EQ(Names(dir.Path()), expected);
    EXPECT_EQ(ReadFileBytes(target), "newer");
}

// Lets writes fail once a file reaches 4 KB while it lives, as a full disk does (for root too).
class TSmallFileLimit {
public:
    TSmallFileLimit()
        : FOldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit small = FOld;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TSmallFileLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TSmallFileLimit(const TSmallFileLimit&) = delete;
    TSmallFileLimit& operator=(const TSmallFileLimit&) = delete;

private:
    void (*FOldHandler)(int);
    rlimit FOld{};
};

TEST(ReplacingFile, CopyKeepsTheTimeAndAFailedCopyTheOldFile)
{
    TTempDir dir;
    const std::string source = dir.File("quelle.zip");
    const std::string target = dir.File("ziel.zip");
    WriteFileBytes(source, std::string(64 * 1024, 'n'));
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(source, old);
    WriteFileBytes(target, "alt");

    {
        const TSmallFileLimit full;
        try {
            CopyFileReplacing(source, target);
            FAIL() << "the copy must fail";
        } catch (const EFileError& e) {
            EXPECT_TRUE(Contains(e.what(), target)) << e.what();
            EXPECT_TRUE(Contains(e.what(), SystemErrorText(EFBIG))) << e.what();
        }
    }
    EXPECT_EQ(ReadFileBytes(target), "alt");
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"quelle.zip", "ziel.zip"}));

    CopyFileReplacing(source, target);
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(source));
    EXPECT_EQ(fs::last_write_time(target), old);
}

// A rename puts a file in the place of whatever stands at the name: a pipe or a folder (and a
// device, reached through a link) must stay what they are.
TEST(ReplacingFile, RefusesToReplaceWhatIsNoFile)
{
    TTempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    fs::create_directory(dir.File("ordner"));
    fs::create_symlink(dir.File("pipe"), dir.File("link-auf-pipe"));
    const struct {
        std::string name;
        std::string kind;
    } cases[] = {{"pipe", "ist eine benannte Pipe"},
                 {"ordner", "ist ein Verzeichnis"},
                 {"link-auf-pipe", "ist eine benannte Pipe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ReplaceFileContent(dir.File(c.name), "neu");
            ADD_FAILURE() << "written";
        } catch (const EFileError& e) {
            EXPECT_TRUE(Contains(e.what(), c.kind)) << e.what();
        }
    }
    EXPECT_TRUE(fs::is_fifo(dir.File("pipe")));
    EXPECT_TRUE(fs::is_directory(dir.File("ordner")));
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"link-auf-pipe", "ordner", "pipe"}));
}

// At the start of a writing run the whole data folder is swept, also of part files of targets that
// are never written again.
TEST(ReplacingFile, ASweepRemovesTheAbandonedPartsOfEveryTarget)
{
    TTempDir dir;
    for (const char* name : {"nimbora.ini", "nimbora.ini.partAb12Cd", "a.zip.partZZ99zz", "README.md",
                             "nimbora.ini.partial", ".partAb12Cd"})
        WriteFileBytes(dir.File(name), "x");
    fs::create_directory(dir.File("ordner.partAb12Cd"));
    TReplacingFile writing(dir.File("b.zip")); // still at work: its part file stays
    RemoveLeftoverPartFiles(dir.Path().string(), "nimbora.ini");
    EXPECT_TRUE(fs::exists(dir.File("a.zip.partZZ99zz")));
    EXPECT_FALSE(fs::exists(dir.File("nimbora.ini.partAb12Cd")));
    RemoveLeftoverPartFiles(dir.Path().string());
    const std::vector<std::string> names = FolderNames(dir.Path());
    EXPECT_EQ(names.size(), 6u);
    for (const char* name : {".partAb12Cd", "README.md", "nimbora.ini", "nimbora.ini.partial", "ordner.partAb12Cd"})
        EXPECT_TRUE(fs::exists(dir.File(name))) << name;
    EXPECT_TRUE(
        std::any_of(names.begin(), names.end(), [](const std::string& n) { return StartsWith(n, "b.zip.part"); }));
}

TEST(SystemErrorText, NamesTheCauseInTheUsersWords)
{
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {ENOSPC, "kein Speicherplatz"},  {EDQUOT, "Speicherkontingent erschöpft"},
        {EACCES, "keine Berechtigung"},  {EROFS, "schreibgeschütztes Dateisystem"},
        {EISDIR, "ist ein Verzeichnis"}, {EIO, "Ein-/Ausgabefehler des Datenträgers"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemErrorText(c.err), c.text) << c.err;
    // The rest keeps the C library's text.
    EXPECT_EQ(SystemErrorText(EPROTO), std::strerror(EPROTO));
}

} // namespace
} // namespace nimbora::test
