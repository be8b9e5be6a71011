// SPDX-License-Identifier: GPL-3.0-or-later
// nimbora-cli on a data folder that is a small tmpfs filling up, or read-only, and on a system
// without the PDF's font: every failure ends with a message naming the file, a non-zero exit, and
// every earlier file as it was. The tmpfs is mounted in a mount namespace of the test's own
// (unshare), so no test needs the machine's root.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "CliDataFolder.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kPage = 4096;

// Copies `source` onto a tmpfs of `pages` pages at `mount`, runs the command there (read-only when
// asked) and copies what the tmpfs holds afterwards into `back`. The result is the command's.
const char* const kRunOnTmpfs = R"(set -e
source=$1 mount=$2 back=$3 pages=$4 readonly=$5; shift 5
mount -t tmpfs -o size=$((pages * 4))k tmpfs "$mount"
cp -a "$source/." "$mount/"
[ "$readonly" = 0 ] || mount -o remount,ro "$mount"
set +e
"$@"
rc=$?
cp -a "$mount/." "$back/"
exit $rc
)";

std::uintmax_t Pages(const fs::path& folder)
{
    std::uintmax_t pages = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            pages += (e.file_size() + kPage - 1) / kPage;
    return pages;
}

std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file())
            contents[e.path().filename().string()] = ReadFileBytes(e.path().string());
    return contents;
}

class CliDiskFault : public ::testing::Test {
protected:
    // Root needs no user namespace for a mount of its own, and gets none inside a chroot.
    static std::string Namespaces() { return RunningAsRoot() ? "-m" : "-rm"; }

    void SetUp() override
    {
        fs::create_directories(FMount);
        fs::create_directories(FBack);
        const TProcessResult probe = RunProcess({"/usr/bin/unshare", Namespaces(), "/bin/sh", "-c",
                                                 "mount -t tmpfs -o size=4k tmpfs \"$1\"", "sh", FMount});
        if (probe.exitCode != 0)
            GTEST_SKIP() << "no mount namespace here: " << probe.err;
    }

    // Runs nimbora-cli with `args` on a copy of `data` on a tmpfs with `iFreePages` pages free
    // (after the copy), `{data}` in args standing for the data folder there. Afterwards the test
    // compares Back() with what it had.
    TProcessResult RunOnTmpfs(const fs::path& data, std::uintmax_t iFreePages, bool bReadOnly,
                              const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"/usr/bin/unshare",
                                      Namespaces(),
                                      "/bin/sh",
                                      "-c",
                                      kRunOnTmpfs,
                                      "sh",
                                      data.string(),
                                      FMount,
                                      FBack,
                                      std::to_string(Pages(data) + iFreePages),
                                      bReadOnly ? "1" : "0",
                                      CliExecutable(),
                                      "--data-dir",
                                      FMount};
        for (const std::string& a : args)
            argv.push_back(ReplaceAll(a, "{data}", FMount));
        return RunProcess(argv);
    }

    const std::string& Back() const { return FBack; }

    TTempDir FDir;
    std::string FMount = FDir.File("mnt");
    std::string FBack = FDir.File("back");
};

// The message names the file and the cause, every earlier file of the data folder is as it was, and nothing
// half-written is left.
void ExpectRefusedAndUnchanged(const TProcessResult& r, const std::string& file, const std::string& cause,
                               const std::map<std::string, std::string>& before, const std::string& back)
{
    EXPECT_NE(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, file)) << r.err;
    EXPECT_TRUE(Contains(r.err, cause)) << r.err;
    const std::map<std::string, std::string> after = Contents(back);
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        EXPECT_TRUE(now != after.end() && now->second == bytes) << name;
    }
    for (const auto& [name, bytes] : after)
        EXPECT_FALSE(Contains(name, ".part")) << name;
}

TEST_F(CliDiskFault, UpdateOntoAFullDiskKeepsTheEarlierFiles)
{
    const TServed2010R server;
    TCliDataFolder folder({LocationSection(0, 0, 11, 49, "0", "0", "Kachel")});
    UseEditionAt(folder.Ini(), server.Url());
    WriteFileBytes(folder.Data() + "/KOSTRA-DWD-2010R_geog_Bezug.xlsx", "die alte Fassung");
    const auto before = Contents(folder.Data());

    const TProcessResult r = RunOnTmpfs(folder.Data(), 1, false, {"update"});
    ExpectRefusedAndUnchanged(r, "StatRR_KOSTRA-DWD-2010R_D", "kein Speicherplatz", before, Back());
}

TEST_F(CliDiskFault, ImportWhoseIniNoLongerFitsKeepsTheEarlierIni)
{
    // The archive fits exactly, the ini saved with it no longer does.
    TTempDir edition;
    const std::string archive = "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip";
    fs::copy_file(Data2010R(archive), edition.File(archive));
    TCliDataFolder folder({LocationSection(0, 0, 11, 49, "0", "0", "Kachel")});
    const auto before = Contents(folder.Data());

    const TProcessResult r = RunOnTmpfs(folder.Data(), Pages(edition.Path()), false,
                                        {"import", edition.Path().string(), "--version", "2010R"});
    EXPECT_NE(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, "nimbora.ini")) << r.err;
    EXPECT_TRUE(Contains(r.err, "kein Speicherplatz")) << r.err;
    EXPECT_EQ(Contents(Back())["nimbora.ini"], before.at("nimbora.ini"));
}

TEST_F(CliDiskFault, ExportOntoAFullDiskKeepsTheEarlierFile)
{
    TCliDataFolder folder({LocationSection(0, 0, 11, 49, "0", "0", "Kachel")});
    folder.Import();
    WriteFileBytes(folder.Data() + "/k.xml", "die alte Fassung");
    const auto before = Contents(folder.Data());

    const TProcessResult r =
        RunOnTmpfs(folder.Data(), 0, false, {"export", "--format", "xml", "--out", "{data}/k.xml", "--force"});
    ExpectRefusedAndUnchanged(r, "k.xml", "kein Speicherplatz", before, Back());
}

TEST_F(CliDiskFault, ImportIntoAReadOnlyDataFolderChangesNothing)
{
    TCliDataFolder folder({LocationSection(0, 0, 11, 49, "0", "0", "Kachel")});
    const auto before = Contents(folder.Data());

    const TProcessResult r = RunOnTmpfs(folder.Data(), 0, true, {"import", Data2010R(), "--version", "2010R"});
    ExpectRefusedAndUnchanged(r, FMount, "schreibgeschütztes Dateisystem", before, Back());
}

TEST_F(CliDiskFault, APdfExportWithoutItsFontNamesTheFontAndKeepsTheEarlierFile)
{
    TCliDataFolder folder({LocationSection(0, 0, 11, 49, "0", "0", "Kachel")});
    folder.Import();
    const std::string pdf = folder.File("k.pdf");
    WriteFileBytes(pdf, "die alte Fassung");

    // An empty folder over the font's stands for a system without fonts-dejavu-core.
    const TProcessResult r =
        RunProcess({"/usr/bin/unshare", Namespaces(), "/bin/sh", "-c",
                    "mount -t tmpfs tmpfs /usr/share/fonts/truetype/dejavu && exec \"$@\"", "sh", CliExecutable(),
                    "--data-dir", folder.Data(), "export", "--format", "pdf", "--out", pdf, "--force"});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) << r.err;
    EXPECT_TRUE(Contains(r.err, "fonts-dejavu-core")) << r.err;
    EXPECT_EQ(ReadFileBytes(pdf), "die alte Fassung");
    for (const auto& e : fs::directory_iterator(fs::path(pdf).parent_path()))
        EXPECT_FALSE(Contains(e.path().filename().string(), ".part")) << e.path();
}

} // namespace
} // namespace nimbora::test
