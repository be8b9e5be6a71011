// SPDX-License-Identifier: GPL-3.0-or-later
// File access against a real nginx: results, failure records and what stays on disk.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>

#include "NginxServer.h"
#include "RawHttpServer.h"
#include "update/WebFile.h"

namespace nimbora {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TNginxOptions;
using test::TNginxServer;
using test::TTempDir;
using test::WriteFileBytes;

TEST(DownloadErrorCode, ClassifiesByTheDigitsInTheMessageThenByTheFile)
{
    struct TCase {
        const char* message;
        const char* file;
        std::uint16_t ds;
    };
    const TCase cases[] = {
        {"HTTP/1.1 404 Not Found", "/d/a.zip", 404},
        {"HTTP/1.1 401 Unauthorized", "", 401},
        {"HTTP/1.1 403 Forbidden", "", 403},
        {"HTTP/1.1 429 Too Many Requests", "", 429},
        {"HTTP/1.1 502 Bad Gateway", "", 502},
        {"HTTP/1.1 500 Internal Server Error", "", 999},
        {"HTTP/1.1 301 Moved Permanently", "", 999},
        // 200 is tested first, also inside other numbers.
        {"transfer closed with 12004 bytes remaining", "", 200},
        {"HTTP/1.1 503 Service Unavailable (404)", "", 404},
        {"Die Datei \"/d/a.zip\" kann nicht erstellt werden: Permission denied", "/d/a.zip", 900},
        {"Die Datei \"/d/404.zip\" kann nicht erstellt werden", "/d/404.zip", 404},
        {"Die Datei \"/d/a.zip\" kann nicht erstellt werden", "/d/b.zip", 999},
        {"Could not connect to server", "", 999},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadErrorCode(c.message, c.file), c.ds) << c.message;
}

// Runs the test with the current directory in a fresh folder.
class TCurrentDir {
public:
    explicit TCurrentDir(const fs::path& dir)
        : FOld(fs::current_path())
    {
        fs::current_path(dir);
    }
    ~TCurrentDir() { fs::current_path(FOld); }

private:
    fs::path FOld;
};

class WebFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        served = std::make_unique<TTempDir>();
        WriteFileBytes(served->File("a.txt"), "alpha");
        fs::create_directories(served->Path() / "sub");
        WriteFileBytes(served->File("sub/b.txt"), "beta");
        WriteFileBytes(served->File("Gie\xC3\x9F"
                                    "en 1.txt"),
                       "umlaut");
        TNginxOptions options;
        options.sDataDir = test::Data2010R();
        options.aliases = {{"/files/", served->Path().string()}};
        options.iSlowRate = 2048;
        server = std::make_unique<TNginxServer>(options);
    }
    static void TearDownTestSuite()
    {
        server.reset();
        served.reset();
    }

    static std::vector<std::string> PartFiles(const fs::path& dir)
    {
        std::vector<std::string> parts;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".part") != std::string::npos)
                parts.push_back(e.path().string());
        return parts;
    }

    static std::unique_ptr<TTempDir> served;
    static std::unique_ptr<TNginxServer> server;
    TTempDir local;
};
std::unique_ptr<TTempDir> WebFileTest::served;
std::unique_ptr<TNginxServer> WebFileTest::server;

TEST_F(WebFileTest, DownloadFileStoresTheWholeBodyAndCreatesMissingFolders)
{
    TWebFileTCP web("", "");
    const std::string target = local.File("x/y/D0005.zip");
    EXPECT_TRUE(web.DownloadFile(server->Url("/data/StatRR_KOSTRA-DWD-2010R_D0005.csv.zip"), target));
    EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(test::Data2010R("StatRR_KOSTRA-DWD-2010R_D0005.csv.zip")));
    EXPECT_TRUE(web.StatusCodes().empty());
    EXPECT_TRUE(PartFiles(local.Path() / "x/y").empty());
}

TEST_F(WebFileTest, TheUrlIsEncodedBeforeTheRequest)
{
    TWebFileTCP web("", "");
    const std::string target = local.File("u.txt");
    EXPECT_TRUE(web.DownloadFile(server->Url("/files/Gie\xC3\x9F"
                                             "en 1.txt"),
                                 target));
    EXPECT_EQ(ReadFileBytes(target), "umlaut");
}

TEST_F(WebFileTest, ANotFoundAnswerGivesOneRecordAndKeepsTheEarlierFile)
{
    TWebFileTCP web("", "");
    const std::string target = local.File("kept.zip");
    WriteFileBytes(target, "earlier copy");
    EXPECT_FALSE(web.DownloadFile(server->Url("/data/missing file.zip"), target));
    ASSERT_EQ(web.StatusCodes().size(), 1u);
    EXPECT_EQ(web.StatusCodes()[0].ds, 404);
    EXPECT_EQ(web.StatusCodes()[0].sURL, server->Url("/data/missing%20file.zip"));
    EXPECT_EQ(web.StatusCodes()[0].sFile, target);
    EXPECT_EQ(web.StatusCodes()[0].sReason, "HTTP 404");
    EXPECT_EQ(ReadFileBytes(target), "earlier copy");
    EXPECT_TRUE(PartFiles(local.Path()).empty());
}

// The check sees the whole body in a file beside the target; what it objects to never replaces
// the target and is the failure's reason.
TEST_F(WebFileTest, AContentCheckDecidesBeforeTheTargetIsReplaced)
{
    TWebFileTCP web("", "");
    const std::string target = local.File("a.txt");
    for (const bool bAccept : {false, true}) {
        WriteFileBytes(target, "earlier copy");
        std::string seen;
        const bool ok = web.DownloadCheckedFile(server->Url("/files/a.txt"), target, [&](const std::string& file) {
            EXPECT_EQ(fs::path(file).parent_path(), local.Path());
            seen = ReadFileBytes(file);
            return bAccept ? std::string() : std::string("kein Alpha");
        });
        EXPECT_EQ(ok, bAccept);
        EXPECT_EQ(seen, "alpha");
        EXPECT_EQ(ReadFileBytes(target), bAccept ? "alpha" : "earlier copy");
        EXPECT_TRUE(PartFiles(local.Path()).empty());
        ASSERT_EQ(web.StatusCodes().size(), bAccept ? 0u : 1u);
        if (!bAccept) {
            EXPECT_EQ(web.StatusCodes()[0].sReason, "kein Alpha");
        }
    }
}

TEST_F(WebFileTest, ATargetThatCannotBeWrittenIsClassifiedByItsName)
{
    // /proc refuses new files even to root.
    struct TCase {
        const char* target;
        std::uint16_t ds;
    };
    const TCase cases[] = {
        {"/proc/nimbora-net/a.zip", 900},
        {"/proc/a.zip", 900},
        {"/proc/nimbora-net/D404.zip", 404},
    };
    for (const auto& c : cases) {
        TWebFileTCP web("", "");
        EXPECT_FALSE(web.DownloadFile(server->Url("/data/README.md"), c.target));
        ASSERT_EQ(web.StatusCodes().size(), 1u) << c.target;
        EXPECT_EQ(web.StatusCodes()[0].ds, c.ds) << c.target;
    }
}

TEST_F(WebFileTest, ATruncatedBodyKeepsTheEarlierFileAndLeavesNoPartialOne)
{
    test::TRawHttpServer raw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly ten b");
    TWebFileTCP web("", "");
    const std::string target = local.File("d.zip");
    WriteFileBytes(target, "earlier copy");
    EXPECT_FALSE(web.DownloadFile(raw.Url("/d.zip"), target));
    ASSERT_EQ(web.StatusCodes().size(), 1u);
    EXPECT_EQ(web.StatusCodes()[0].ds, 999);
    EXPECT_EQ(ReadFileBytes(target), "earlier copy");
    EXPECT_TRUE(PartFiles(local.Path()).empty());
}

TEST_F(WebFileTest, AStalledTransferIsAbandonedAndKeepsTheEarlierFile)
{
    THttpOptions options;
    options.iStallTimeoutSec = 1;
    options.iStallBytesPerSec = 1 << 20; // far above the slow location's rate
    TWebFileTCP web("", "", options);
    std::int64_t lastCount = 0;
    web.SetProgress([&](std::int64_t count, std::int64_t) { lastCount = std::max(lastCount, count); });
    const std::string target = local.File("slow.zip");
    WriteFileBytes(target, "earlier copy");
    EXPECT_FALSE(web.DownloadFile(server->Url("/slow/StatRR_KOSTRA-DWD-2010R_D0005.csv.zip"), target));
    EXPECT_GT(lastCount, 0);
    EXPECT_EQ(ReadFileBytes(target), "earlier copy");
    EXPECT_TRUE(PartFiles(local.Path()).empty());
}

TEST_F(WebFileTest, ProgressReportsTheBytesWithTheAnnouncedLength)
{
    TWebFileTCP web("", "");
    const std::int64_t size = static_cast<std::int64_t>(ReadFileBytes(test::Data2010R("README.md")).size());
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    web.SetProgress([&](std::int64_t count, std::int64_t announced) { seen.emplace_back(count, announced); });
    EXPECT_TRUE(web.DownloadFile(server->Url("/data/README.md"), local.File("r.md")));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(size, size));
}

TEST_F(WebFileTest, RedirectsFailDataOperationsButNotTheReachabilityTest)
{
    TWebFileTCP web("", "");
    const std::string url = server->Url("/redirect/README.md");
    EXPECT_FALSE(web.DownloadExists(url));
    EXPECT_EQ(web.GetDownloadSize(url), 0);
    EXPECT_EQ(web.GetHtml(url), "");
    EXPECT_FALSE(web.DownloadFile(url, local.File("r.md")));
    EXPECT_TRUE(IsUrlReachable(url));
}

TEST_F(WebFileTest, ExistenceAndSize)
{
    TWebFileTCP web("", "");
    EXPECT_TRUE(web.DownloadExists(server->Url("/data/README.md")));
    EXPECT_EQ(web.GetDownloadSize(server->Url("/data/README.md")),
              static_cast<std::int64_t>(ReadFileBytes(test::Data2010R("README.md")).size()));
    EXPECT_FALSE(web.DownloadExists(server->Url("/data/missing.zip")));
    EXPECT_EQ(web.GetDownloadSize(server->Url("/data/missing.zip")), 0);
    // The generated listing announces no length.
    EXPECT_EQ(web.GetDownloadSize(server->Url("/data/")), -1);
    EXPECT_TRUE(web.StatusCodes().empty());
}

TEST_F(WebFileTest, ReachabilityTable)
{
    struct TCase {
        std::string url;
        bool reachable;
    };
    const TCase cases[] = {
        {server->Url("/data/"), true},
        {server->Url("/data/missing.zip"), false},
        {server->Url("/auth/"), false},
        {"http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/", false},
        {server->HttpsUrl("/data/"), false}, // the test CA is not trusted here
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUrlReachable(c.url), c.reachable) << c.url;
    SetProcessCaFile(server->CaFile());
    EXPECT_TRUE(IsUrlReachable(server->HttpsUrl("/data/")));
    SetProcessCaFile({});
}

TEST_F(WebFileTest, GetHtmlReadsThePageAndSwallowsEveryFailure)
{
    TWebFileTCP web("", "");
    EXPECT_NE(web.GetHtml(server->Url("/data/")).find("<a href=\"README.md\">"), std::string::npos);
    EXPECT_EQ(web.GetHtml("http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/"), "");
    EXPECT_EQ(web.GetHtml(server->Url("/data/missing/")), "");
    EXPECT_TRUE(web.StatusCodes().empty());
}

TEST_F(WebFileTest, FailedStringDownloadsAccumulateUntilTheNextFileDownload)
{
    TWebFileTCP web("", "");
    std::string content = "before";
    EXPECT_FALSE(web.DownloadFileToString(server->Url("/data/missing1"), content));
    EXPECT_FALSE(web.DownloadFileToString(server->Url("/data/missing2"), content));
    EXPECT_EQ(content, "before");
    ASSERT_EQ(web.StatusCodes().size(), 2u);
    EXPECT_EQ(web.StatusCodes()[0].ds, 404);
    EXPECT_EQ(web.StatusCodes()[1].sURL, server->Url("/data/missing2"));
    // The record names the text the caller passed in place of a file.
    EXPECT_EQ(web.StatusCodes()[1].sFile, "before");

    EXPECT_TRUE(web.DownloadFileToString(server->Url("/files/a.txt"), content));
    EXPECT_EQ(content, "alpha");
    EXPECT_EQ(web.StatusCodes().size(), 2u);
    EXPECT_TRUE(web.DownloadFile(server->Url("/files/a.txt"), local.File("a.txt")));
    EXPECT_TRUE(web.StatusCodes().empty());
}

TEST_F(WebFileTest, BasicAuthenticationAndCredentialsKeptOutOfRecords)
{
    TWebFileTCP web("kostra", "geheim");
    EXPECT_TRUE(web.DownloadFile(server->Url("/auth/README.md"), local.File("r.md")));

    TWebFileTCP wrong("kostra", "falsch");
    EXPECT_FALSE(wrong.DownloadFile(server->Url("/auth/README.md"), local.File("r.md")));
    ASSERT_EQ(wrong.StatusCodes().size(), 1u);
    EXPECT_EQ(wrong.StatusCodes()[0].ds, 401);

    TWebFileTCP anonymous("", "");
    const std::string inUrl = "http://kostra:geheim@127.0.0.1:" + std::to_string(server->Port()) + "/auth/missing";
    EXPECT_FALSE(anonymous.DownloadFile(inUrl, local.File("m")));
    ASSERT_EQ(anonymous.StatusCodes().size(), 1u);
    EXPECT_EQ(anonymous.StatusCodes()[0].sURL.find("geheim"), std::string::npos);
}

TEST_F(WebFileTest, FileListFetchesIntoFoldersBelowTheCurrentDirectory)
{
    const TCurrentDir cwd(local.Path());
    TWebFileTCP web("", "");
    EXPECT_TRUE(web.DownloadFileList({"a.txt", "sub/", "b.txt"}, server->Url("/files/")));
    EXPECT_EQ(ReadFileBytes(local.File("a.txt")), "alpha");
    EXPECT_EQ(ReadFileBytes(local.File("sub/b.txt")), "beta");
}

TEST_F(WebFileTest, FileListFailures)
{
    struct TCase {
        const char* name;
        std::vector<std::string> entries;
        std::vector<std::string> created; // below the current directory
        std::size_t records;
    };
    const TCase cases[] = {
        // A failed file only spoils the result.
        {"missing file", {"missing.txt", "a.txt"}, {"a.txt"}, 1},
        // A folder that cannot be created stops the run.
        {"blocked folder", {"blocker/", "a.txt"}, {}, 0},
        // Entries may not leave the current directory.
        {"parent folder", {"../", "a.txt"}, {}, 0},
        {"parent inside", {"sub/../../", "a.txt"}, {}, 0},
        {"absolute folder", {"/tmp/", "a.txt"}, {}, 0},
        {"parent file", {"../a.txt", "a.txt"}, {"a.txt"}, 1},
    };
    for (const auto& c : cases) {
        TTempDir root;
        fs::create_directories(root.Path() / "cwd");
        WriteFileBytes(root.File("cwd/blocker"), "a file where a folder should be");
        const TCurrentDir cwd(root.Path() / "cwd");
        TWebFileTCP web("", "");
        EXPECT_FALSE(web.DownloadFileList(c.entries, server->Url("/files/"))) << c.name;
        EXPECT_EQ(web.StatusCodes().size(), c.records) << c.name;
        std::vector<std::string> created;
        for (const auto& e : fs::recursive_directory_iterator(root.Path()))
            if (e.is_regular_file() && e.path().filename() != "blocker")
                created.push_back(fs::relative(e.path(), root.Path() / "cwd").string());
        EXPECT_EQ(created, c.created) << c.name;
    }
}

} // namespace
} // namespace nimbora
