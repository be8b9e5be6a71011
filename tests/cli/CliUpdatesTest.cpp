// SPDX-License-Identifier: GPL-3.0-or-later
// updates and update of nimbora-cli against nginx serving an edition folder.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "CliDataFolder.h"
#include "NginxServer.h"
#include "RawHttpServer.h"

namespace nimbora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::TNginxOptions;
using test::TNginxServer;
using test::TProcessResult;
using test::TTempDir;

// Serves a writable copy of the test edition through nginx and maps "/odd/" to an empty folder
// that single tests fill with their own files.
class CliUpdatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a folder of our own: a copied folder would keep the test data's mode, which
        // is read-only in some checkouts, and nobody but root could copy files into it.
        fs::create_directories(served.Path() / "edition");
        fs::copy(test::Data2010R(), served.Path() / "edition", fs::copy_options::recursive);
        fs::create_directories(served.Path() / "odd");
        TNginxOptions options;
        options.sDataDir = (served.Path() / "edition").string();
        options.aliases = {{"/odd/", (served.Path() / "odd").string()}};
        // The server starts only after both served folders exist.
        server = std::make_unique<TNginxServer>(options);
    }

    TProcessResult Cli(const std::string& url, const std::vector<std::string>& args)
    {
        // The ini is written only when it is absent. Later calls keep the first URL and whatever
        // the earlier runs stored in the ini.
        WriteIniOnce(url);
        std::vector<std::string> argv{test::CliExecutable(), "--ini", work.File("n.ini"), "--data-dir",
                                      work.File("data")};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::RunProcess(argv);
    }

    void WriteIniOnce(const std::string& url)
    {
        if (!fs::exists(work.File("n.ini")))
            test::UseEditionAt(work.File("n.ini"), url);
    }

    // Parses stdout as a JSON array and collects each entry's "name" in order.
    static std::vector<std::string> ListedNames(const TProcessResult& r)
    {
        std::vector<std::string> names;
        for (const auto& e : json::parse(r.out))
            names.push_back(e["name"]);
        return names;
    }

    TTempDir served;
    TTempDir work;
    std::unique_ptr<TNginxServer> server;
};

TEST_F(CliUpdatesTest, UpdatesListsTheEditionThenNothingAfterUpdateThenTheChangedFile)
{
    const std::string url = server->Url("/data/");
    const TProcessResult listed = Cli(url, {"updates", "--json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::vector<std::string> expected;
    for (const auto& e : fs::directory_iterator(served.Path() / "edition"))
        expected.push_back(e.path().filename().string());
    // Sorted by name, so the listing must also come in name order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListedNames(listed), expected); // 18 archives, the workbook and the README

    const TProcessResult update = Cli(url, {"update"});
    ASSERT_EQ(update.exitCode, 0) << update.out << update.err;
    // All 20 files of the edition, counted in the line below, must arrive as byte-for-byte copies.
    EXPECT_NE(update.out.find("20 von 20"), std::string::npos) << update.out;
    for (const std::string& name : expected)
        EXPECT_EQ(test::ReadFileBytes(work.File("data/" + name)),
                  test::ReadFileBytes((served.Path() / "edition" / name).string()))
            << name;

    const TProcessResult again = Cli(url, {"updates", "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(ListedNames(again).empty()) << again.out;

    const fs::path changed = served.Path() / "edition" / "StatRR_KOSTRA-DWD-2010R_D0120.csv.zip";
    // Moving the served file's time back 48 hours changes what the listing reports for it. It then
    // becomes the only line of output, and its first tab-separated field is its name.
    fs::last_write_time(changed, fs::last_write_time(changed) - std::chrono::hours(48));
    const TProcessResult once = Cli(url, {"updates"});
    ASSERT_EQ(once.exitCode, 0) << once.err;
    EXPECT_EQ(once.out.substr(0, once.out.find('\t')), "StatRR_KOSTRA-DWD-2010R_D0120.csv.zip");
    EXPECT_EQ(std::count(once.out.begin(), once.out.end(), '\n'), 1);
}

// Files a download folder offers beside the edition's (checksums, a PDF, a backup of the
// workbook) arrive as plain files and never take the registration of the file they belong to.
TEST_F(CliUpdatesTest, SiblingFilesArriveButNeverTakeARegistration)
{
    const fs::path edition = served.Path() / "edition";
    const std::string archive = "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip";
    // Four extra files are written into the served edition: two checksum files, a PDF and a
    // workbook backup.
    for (const std::string& sibling :
         {archive + ".md5", archive + ".sha256", std::string("StatRR_KOSTRA-DWD-2010R_D0005.pdf"),
          std::string("KOSTRA-DWD-2010R_geog_Bezug.xlsx.bak")})
        test::WriteFileBytes((edition / sibling).string(), "0123456789abcdef  " + sibling + "\n");
    const std::string url = server->Url("/data/");
    const TProcessResult update = Cli(url, {"update"});
    ASSERT_EQ(update.exitCode, 0) << update.out << update.err;
    // The 20 edition files plus the 4 siblings give 24.
    EXPECT_NE(update.out.find("24 von 24"), std::string::npos) << update.out;

    // Every duration and the workbook are the real files: the point's tile is found and read.
    const TProcessResult exported =
        Cli(url, {"export", "--format", "xml", "--lat", "52.517", "--lon", "13.389", "--out", work.File("berlin.xml")});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.err.find("Warnung"), std::string::npos) << exported.err;

    const TProcessResult again = Cli(url, {"updates", "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(ListedNames(again).empty()) << "the siblings are known too: " << again.out;
}

TEST_F(CliUpdatesTest, UpdateSummarisesWhatFailedAndWhy)
{
    // The index page lists four links: ok.txt exists, gone.zip does not, sub/x.zip has a path, and
    // portal.csv.zip holds HTML under a zip name.
    test::WriteFileBytes((served.Path() / "odd/ok.txt").string(), "fine");
    // What a captive portal answers for every file.
    test::WriteFileBytes((served.Path() / "odd/portal.csv.zip").string(), "<html>Bitte anmelden</html>");
    test::WriteFileBytes((served.Path() / "odd/index.html").string(),
                         "<pre><a href=\"ok.txt\">ok</a> 12-Dec-2022 10:37 4\n"
                         "<a href=\"gone.zip\">gone</a> 12-Dec-2022 10:37 4\n"
                         "<a href=\"sub/x.zip\">x</a> 12-Dec-2022 10:37 4\n"
                         "<a href=\"portal.csv.zip\">p</a> 12-Dec-2022 10:37 4\n");
    fs::create_directories(work.File("data"));
    // The good local copy of portal.csv.zip must survive the failed download.
    test::WriteFileBytes(work.File("data/portal.csv.zip"), "the good archive");
    const TProcessResult r = Cli(server->Url("/odd/"), {"update"});
    // Exit code 3 means the run finished but some files failed; only ok.txt of the 4 arrives. Each
    // failure is reported with its reason.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.out.find("1 von 4"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fehlgeschlagen: gone.zip: HTTP 404"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fehlgeschlagen: sub/x.zip: kein einfacher Dateiname"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fehlgeschlagen: portal.csv.zip: keine gültige ZIP-Datei"), std::string::npos) << r.out;
    EXPECT_EQ(test::ReadFileBytes(work.File("data/ok.txt")), "fine");
    EXPECT_EQ(test::ReadFileBytes(work.File("data/portal.csv.zip")), "the good archive");
    // The link with a path must never create a subfolder.
    EXPECT_FALSE(fs::exists(work.File("data/sub")));
}

// The server answers the reachability check, then fails the listing: an error, not "0 von 0".
TEST_F(CliUpdatesTest, AListingThatFailsAfterTheServerAnsweredIsAnError)
{
    // HEAD requests get 200 with an empty body, and every other request gets 500.
    test::TRawHttpOptions options;
    options.headResponse = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    const test::TRawHttpServer failing("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", options);
    // Both commands must exit with 2, report the HTTP 500, and print no " von " summary.
    for (const char* command : {"updates", "update"}) {
        const TProcessResult r = Cli(failing.Url("/edition/"), {command});
        EXPECT_EQ(r.exitCode, 2) << command << ": " << r.out << r.err;
        EXPECT_NE(r.err.find("kann nicht gelesen werden: HTTP 500"), std::string::npos) << command << ": " << r.err;
        EXPECT_EQ(r.out.find(" von "), std::string::npos) << command << ": " << r.out;
    }
}

TEST_F(CliUpdatesTest, AServerThatDoesNotAnswerIsAnError)
{
    // Nginx has no route for "/missing/", so both exit code 2 and "Der Server antwortet nicht" on
    // stderr are expected.
    const TProcessResult r = Cli(server->Url("/missing/"), {"updates"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Der Server antwortet nicht"), std::string::npos) << r.err;
}

} // namespace
} // namespace nimbora
