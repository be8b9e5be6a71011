// SPDX-License-Identifier: GPL-3.0-or-later
// The updater against nginx serving a copy of the real 2010R edition folder and odd listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "NginxServer.h"
#include "RawHttpServer.h"
#include "SilentServer.h"
#include "core/EditionCatalogue.h"
#include "frame/Errors.h"
#include "frame/Progress.h"
#include "frame/StringUtils.h"
#include "update/Updater.h"

namespace nimbora {
namespace {

namespace fs = std::filesystem;
using test::FolderNames;
using test::ReadFileBytes;
using test::TNginxOptions;
using test::TNginxServer;
using test::TTempDir;
using test::WriteFileBytes;

std::vector<std::string> Names(const std::vector<TKFile>& files)
{
    std::vector<std::string> names;
    for (const TKFile& f : files)
        names.push_back(f.sFileName);
    return names;
}

// The listing's time of a file: its modification time in UTC, whole minutes.
TDateTime ListedTime(const fs::path& file)
{
    const auto mtime = fs::file_time_type::clock::to_sys(fs::last_write_time(file));
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(mtime.time_since_epoch()).count();
    return UnixToDateTime(secs - secs % 60);
}

// Serves a copy of the real edition folder (the checked-in one is never touched) under /data/.
class UpdaterEditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(test::Data2010R(), served.Path(), fs::copy_options::recursive);
        TNginxOptions options;
        options.sDataDir = served.Path().string();
        server = std::make_unique<TNginxServer>(options);
        ResetVersions();
        RenameVersion("2010R", "2010R", server->Url("/data/"));
        config.sUrl = server->Url("/data/");
    }
    void TearDown() override { ResetVersions(); }

    TTempDir served;
    TTempDir local;
    std::unique_ptr<TNginxServer> server;
    TKConfigData config;
};

TEST_F(UpdaterEditionTest, ListsEveryFileOnceAndNothingAfterTheDownload)
{
    TKOSTRA_Updater updater;
    std::vector<TKFile> found;
    updater.FindUpdates(config, found);
    // The 18 dataset archives, the workbook and the README, in the listing's order.
    // nginx lists by name, bytewise, as FolderNames sorts.
    EXPECT_EQ(Names(found), FolderNames(served.Path()));
    EXPECT_EQ(std::count_if(found.begin(), found.end(),
                            [](const TKFile& f) {
                                return StartsWith(f.sFileName, "StatRR_") && EndsWith(f.sFileName, ".csv.zip");
                            }),
              18);
    // The listing's date and time and the file's seconds reach the same minute by different
    // arithmetic; at some times of day the two doubles differ in the last bits.
    for (const TKFile& f : found)
        EXPECT_NEAR(f.dtLastModified, ListedTime(served.Path() / f.sFileName), 1e-9) << f.sFileName;

    for (const TKFile& f : found) {
        ASSERT_TRUE(updater.UpdateFile(config, local.Path().string(), f.sFileName).bArrived) << f.sFileName;
        config.AddNewFile(f);
        EXPECT_EQ(ReadFileBytes(local.File(f.sFileName)), ReadFileBytes((served.Path() / f.sFileName).string()));
    }
    std::vector<TKFile> again{TKFile{"stale entry", 1}};
    updater.FindUpdates(config, again);
    EXPECT_TRUE(again.empty()) << JoinStrings(Names(again), ", ");

    // A file changed on the server is offered again, and only that one.
    const fs::path changed = served.Path() / "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip";
    fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::hours(25));
    updater.FindUpdates(config, again);
    EXPECT_EQ(Names(again), std::vector<std::string>{"StatRR_KOSTRA-DWD-2010R_D0060.csv.zip"});
}

TEST_F(UpdaterEditionTest, ADownloadThatFailsHalfWayKeepsTheEarlierCopy)
{
    TKOSTRA_Updater updater;
    const std::string name = "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip";
    ASSERT_TRUE(updater.UpdateFile(config, local.Path().string(), name).bArrived);
    const std::string earlier = ReadFileBytes(local.File(name));

    // The server now sends only the first bytes of a longer body.
    test::TRawHttpServer broken("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nPK\x03\x04 cut short");
    TKConfigData brokenConfig;
    brokenConfig.sUrl = broken.Url("/");
    std::int64_t progressCalls = 0;
    updater.SetProgress([&](std::int64_t iReceived, std::int64_t) { progressCalls += iReceived > 0 ? 1 : 0; });
    EXPECT_FALSE(updater.UpdateFile(brokenConfig, local.Path().string(), name).bArrived);
    EXPECT_GT(progressCalls, 0);
    EXPECT_EQ(ReadFileBytes(local.File(name)), earlier);
    EXPECT_EQ(FolderNames(local.Path()), std::vector<std::string>{name});
}

TEST_F(UpdaterEditionTest, AKnownFileIsListedOnlyWhenItsTimeDiffers)
{
    TKOSTRA_Updater updater;
    std::vector<TKFile> found;
    updater.FindUpdates(config, found);
    ASSERT_GE(found.size(), 3u);
    config.AddNewFile(found[0]);
    config.AddNewFile(TKFile{found[2].sFileName, found[2].dtLastModified + 1.0 / 86400});
    std::vector<TKFile> again;
    updater.FindUpdates(config, again);
    EXPECT_EQ(again.size(), found.size() - 1);
    EXPECT_EQ(again.front().sFileName, found[1].sFileName);
    EXPECT_EQ(again[1].sFileName, found[2].sFileName);
}

TEST_F(UpdaterEditionTest, AnInactiveUpdaterNeverGoesOnline)
{
    TKOSTRA_Updater updater;
    updater.SetActive(false);
    const std::size_t requests = server->Requests().size();
    std::vector<TKFile> list{TKFile{"kept", 1}};
    updater.FindUpdates(config, list);
    EXPECT_EQ(Names(list), std::vector<std::string>{"kept"});
    EXPECT_FALSE(updater.IsOnline(config.sUrl));
    EXPECT_FALSE(updater.UpdateFile(config, local.Path().string(), "README.md").bArrived);
    EXPECT_EQ(server->Requests().size(), requests);
    updater.SetActive(true);
    EXPECT_TRUE(updater.IsOnline(config.sUrl));
}

TEST_F(UpdaterEditionTest, OnlyPlainFileNamesAreEverWritten)
{
    TKOSTRA_Updater updater;
    const std::size_t requests = server->Requests().size();
    for (const char* name : {"", ".", "..", "../README.md", "sub/README.md", "/etc/passwd", "a\\b", "sub/"})
        EXPECT_FALSE(updater.UpdateFile(config, local.File("inner"), name).bArrived) << name;
    TKConfigData noUrl;
    EXPECT_FALSE(updater.UpdateFile(noUrl, local.Path().string(), "README.md").bArrived);
    EXPECT_EQ(server->Requests().size(), requests);
    EXPECT_TRUE(fs::is_empty(local.Path()));
}

// What a captive portal, a broken server or a crawling one sends in place of a file: nothing but
// what the file's name promises replaces the good copy, and the failure says why.
TEST(UpdaterHostileDownloads, OnlyWhatTheNamePromisesReplacesTheGoodCopy)
{
    using namespace std::chrono_literals;
    using test::OkResponse;
    const std::string zipName = "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip";
    const std::string xlsxName = "KOSTRA-DWD-2010R_geog_Bezug.xlsx";
    const std::string archive = ReadFileBytes(test::Data2010R(zipName));
    const std::string page = "<html><body>Bitte melden Sie sich an.</body></html>";
    const std::string closeHead = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    struct TCase {
        const char* name;
        std::string file;
        std::string response;
        test::TRawHttpOptions raw;
        std::string reason; // how the failure's reason starts; empty: the file arrives
    };
    const TCase cases[] = {
        {"login page for an archive", zipName, OkResponse(page), {}, "keine gültige ZIP-Datei"},
        {"empty body", zipName, OkResponse(""), {}, "keine gültige ZIP-Datei"},
        {"archive cut short, no length",
         zipName,
         closeHead + archive.substr(0, archive.size() / 2),
         {},
         "keine gültige ZIP-Datei"},
        {"another duration's archive",
         zipName,
         OkResponse(ReadFileBytes(test::Data2010R("StatRR_KOSTRA-DWD-2010R_D0010.csv.zip"))),
         {},
         "kein Eintrag \"StatRR_KOSTRA-DWD-2010R_D0005.csv\" im Archiv"},
        {"login page for the workbook", xlsxName, OkResponse(page), {}, "keine gültige Excel-Arbeitsmappe"},
        {"an archive for the workbook", xlsxName, OkResponse(archive), {}, "keine gültige Excel-Arbeitsmappe"},
        {"server error", zipName, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", {}, "HTTP 500"},
        {"crawling server", zipName, OkResponse(archive), {"", 20ms}, "Übertragung zu langsam"},
        {"the README takes what comes", "README.md", OkResponse(page), {}, ""},
    };
    THttpOptions options;
    options.iStallTimeoutSec = 1;
    for (const auto& c : cases) {
        const test::TRawHttpServer server(c.response, c.raw);
        TTempDir local;
        const std::string earlier = ReadFileBytes(test::Data2010R(c.file));
        WriteFileBytes(local.File(c.file), earlier);
        TKConfigData config;
        config.sUrl = server.Url("/");
        TKOSTRA_Updater updater(options);
        const TFileDownload download = updater.UpdateFile(config, local.Path().string(), c.file);
        EXPECT_EQ(download.bArrived, c.reason.empty()) << c.name;
        EXPECT_TRUE(ReadFileBytes(local.File(c.file)) == (c.reason.empty() ? page : earlier)) << c.name;
        EXPECT_EQ(FolderNames(local.Path()), std::vector<std::string>{c.file}) << c.name;
        EXPECT_TRUE(StartsWith(download.sReason, c.reason)) << c.name << ": " << download.sReason;
    }
}

TEST(UpdaterOnline, AnswersWhetherTheServerAnswers)
{
    TNginxServer server(TNginxOptions{});
    TKOSTRA_Updater updater;
    EXPECT_TRUE(updater.IsOnline(server.Url("/redirect/")));
    EXPECT_FALSE(updater.IsOnline(server.Url("/missing/")));
    EXPECT_FALSE(updater.IsOnline("http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort()) + "/"));
}

// Servers that never answer cost one stall time-out together, not one each, and the answers
// come back in the order of the URLs.
TEST(UpdaterOnline, AreOnlineAsksEveryServerAtOnce)
{
    TNginxServer server(TNginxOptions{});
    const test::TSilentServer silent;
    THttpOptions options;
    options.iStallTimeoutSec = 2;
    TKOSTRA_Updater updater(options);
    int beats = 0;
    updater.SetProgress([&beats](std::int64_t, std::int64_t) { ++beats; });
    const std::vector<std::string> urls{silent.Url("/a/"),       server.Url("/redirect/"), silent.Url("/b/"),
                                        server.Url("/missing/"), silent.Url("/c/"),        silent.Url("/d/")};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(updater.AreOnline(urls), (std::vector<bool>{false, true, false, false, false, false}));
    // Four silent servers asked one after the other would take 8 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_GE(beats, 5) << "the calling thread's progress beats while it waits";

    updater.SetActive(false);
    EXPECT_EQ(updater.AreOnline(urls), std::vector<bool>(urls.size(), false));
}

TEST(UpdaterOnline, AProgressThatRaisesAbandonsTheChecks)
{
    const test::TSilentServer silent;
    THttpOptions options;
    options.iStallTimeoutSec = 60;
    TKOSTRA_Updater updater(options);
    const auto start = std::chrono::steady_clock::now();
    updater.SetProgress([&](std::int64_t, std::int64_t) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300))
            throw EStopped();
    });
    EXPECT_THROW(updater.AreOnline({silent.Url("/a/"), silent.Url("/b/"), silent.Url("/c/")}), EStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Listings no autoindex writes, served as fixed pages.
class UpdaterListingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pages = std::make_unique<TTempDir>();
        TNginxOptions options;
        options.aliases = {{"/odd/", pages->Path().string()}};
        server = std::make_unique<TNginxServer>(options);
    }
    static void TearDownTestSuite()
    {
        server.reset();
        pages.reset();
    }

    // Serves `page` and reads it with an empty store.
    // The entries found; `notice` takes the one notice of the skipped lines ("" when none).
    std::vector<TKFile> Find(const std::string& page, std::string* notice = nullptr)
    {
        const std::string folder = "p" + std::to_string(++counter);
        fs::create_directories(pages->Path() / folder);
        WriteFileBytes(pages->File(folder + "/index.html"), page);
        TKConfigData config;
        config.sUrl = server->Url("/odd/" + folder + "/");
        std::vector<TKFile> found;
        const std::vector<std::string> skipped = TKOSTRA_Updater().FindUpdates(config, found);
        if (notice != nullptr)
            *notice = SkippedEntriesText(config.sUrl, skipped);
        return found;
    }

    static std::unique_ptr<TTempDir> pages;
    static std::unique_ptr<TNginxServer> server;
    static inline int counter = 0;
};
std::unique_ptr<TTempDir> UpdaterListingTest::pages;
std::unique_ptr<TNginxServer> UpdaterListingTest::server;

TEST_F(UpdaterListingTest, OddLinesThatStillList)
{
    const std::string head = "<html><body><pre>\r\n";
    struct TCase {
        const char* name;
        std::string page;
        std::vector<std::string> listed;
    };
    const TCase cases[] = {
        {"parent link with a date",
         "<a href=\"../\">../</a> 12-Dec-2022 10:37 -\n<a href=\"a.zip\">a</a> 12-Dec-2022 10:37 1\n",
         {"a.zip"}},
        {"two links on a line", "<a href=\"a.zip\">a</a> <a href=\"b.zip\">b</a> 12-Dec-2022 10:37 1\n", {"a.zip"}},
        {"_KOG. never, _kog. yes",
         "<a href=\"x_KOG.zip\">x</a> 12-Dec-2022 10:37 1\n<a href=\"y_kog.zip\">y</a> 12-Dec-2022 10:37 1\n",
         {"y_kog.zip"}},
        {"folder link", "<a href=\"sub/\">sub/</a> 12-Dec-2022 10:37 -\n", {"sub/"}},
        {"names stay as written, the first of a name counts",
         "<a href=\"a%20b.zip\">a b</a> 12-Dec-2022 10:37 1\n<a href=\"a%20b.zip\">a</a> 1-Jan-2023 0:00 1\n",
         {"a%20b.zip"}},
        {"other lines are skipped",
         "<A HREF=\"up.zip\">x</A>\n<h1>Index</h1>\r\n<a name=\"x\">\r<a href=\"c.zip\">c</a> 01-Feb-2021 01:02 3\r\n",
         {"c.zip"}},
        {"empty page", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(Find(head + c.page)), c.listed) << c.name;
}

TEST_F(UpdaterListingTest, DatesConvertWithTheirFallbacks)
{
    const std::vector<TKFile> found = Find(
        "<a href=\"a\">a</a> 12-dec-2022 10:37 1\n"
        "<a href=\"b\">b</a> 12-Dec-2022 10:37 1\n"
        "<a href=\"c\">c</a> 31-Foo-2022 10:37 1\n"
        "<a href=\"d\">d</a> 1-Jan-2023 0:05 1\n");
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].dtLastModified, EncodeDateTime(2022, 12, 12, 10, 37));
    EXPECT_EQ(found[1].dtLastModified, EncodeDateTime(2022, 12, 12, 10, 37));
    EXPECT_EQ(found[2].dtLastModified, 0);
    EXPECT_EQ(found[3].dtLastModified, EncodeDateTime(2023, 1, 1, 0, 5));
}

// One odd line must not stop every update: it is skipped, and one notice names it and why.
TEST_F(UpdaterListingTest, LinesThatGiveNoEntryAreSkippedWithANotice)
{
    const std::string good = "<a href=\"good.zip\">good.zip</a> 12-Dec-2022 10:37 1\n";
    const auto link = [](const std::string& name) { return "<a href=\"" + name + "\">x</a> 12-Dec-2022 10:37 1\n"; };
    struct TCase {
        const char* name;
        std::string line;
        std::string notice;
    };
    const TCase cases[] = {
        {"no date", "<a href=\"a.zip\">a.zip</a>   1234\n", "kein Datum: a.zip"},
        {"ISO date", "<a href=\"a.zip\">a</a> 2022-12-12 10:37 1\n", "kein Datum: a.zip"},
        {"empty name", link(""), "kein Dateiname in Anführungszeichen"},
        {"unquoted link", "<a href=a.zip>a</a> 12-Dec-2022 10:37 1\n", "kein Dateiname in Anführungszeichen"},
        {"line break in the name", link("a\nb.zip"), "kein Dateiname in Anführungszeichen: <a href=\"a"},
        {"equals sign", link("a=b.zip"), "kein möglicher Name in der Ini-Datei: \"a=b.zip\""},
        {"comment start", link(";a.zip"), "kein möglicher Name in der Ini-Datei: \";a.zip\""},
        {"outer blank", link(" a.zip"), "kein möglicher Name in der Ini-Datei: \" a.zip\""},
        {"terminal control", link("a\x1b[2J.zip"), "kein möglicher Name in der Ini-Datei: \"a [2J.zip\""},
        {"line over 4 KB", link(std::string(5000, 'x') + ".zip"), "Zeile länger als 4 KB: <a href=\"xxx"},
    };
    for (const auto& c : cases) {
        std::string notice;
        EXPECT_EQ(Names(Find(c.line + good, &notice)), std::vector<std::string>{"good.zip"}) << c.name;
        EXPECT_NE(notice.find(c.notice), std::string::npos) << c.name << ": " << notice;
        EXPECT_LT(notice.size(), 400u) << c.name;
    }

    // Many odd lines: one notice that names the first ten.
    std::string page;
    for (int i = 0; i < 12; ++i)
        page += link("bad=" + std::to_string(i));
    std::string notice;
    EXPECT_EQ(Names(Find(page + good, &notice)), std::vector<std::string>{"good.zip"});
    EXPECT_NE(notice.find("bad=9"), std::string::npos) << notice;
    EXPECT_EQ(notice.find("bad=10"), std::string::npos) << notice;
    EXPECT_NE(notice.find("und 2 weitere"), std::string::npos) << notice;
}

// No edition has nearly as many files as a listing may name: a folder of tens of thousands would
// fill the data folder and the ini, so it is refused before anything is fetched. A name listed
// more than once is one file.
TEST_F(UpdaterListingTest, ListingsAreBoundedAndEachNameCountsOnce)
{
    const auto page = [](int names, int times) {
        std::string text;
        for (int t = 0; t < times; ++t)
            for (int i = 0; i < names; ++i)
                text += "<a href=\"f" + std::to_string(i) + ".zip\">f</a>   13-Dec-2026 14:53   12345\n";
        return text;
    };
    const std::vector<TKFile> found = Find(page(static_cast<int>(kMaxListingEntries), 1));
    ASSERT_EQ(found.size(), kMaxListingEntries) << "as many as the limit";
    EXPECT_EQ(found.back().sFileName, "f999.zip");
    EXPECT_EQ(Find(page(1, 2000)).size(), 1u) << "one name listed 2,000 times";
    EXPECT_EQ(Find(page(3, 400)).size(), 3u);
    try {
        Find(page(20000, 1));
        ADD_FAILURE() << "a listing of 20,000 names was taken";
    } catch (const Exception& e) {
        EXPECT_TRUE(Contains(e.what(), " nennt 20000 Dateien, mehr als eine Version haben kann (höchstens 1000)"))
            << e.what();
    }
}

// A listing that does not arrive whole is an error that names its cause, never an empty list
// that reads as "no updates".
TEST(UpdaterListingFailures, AListingThatCannotBeReadIsAnErrorNamingTheCause)
{
    using namespace std::chrono_literals;
    const std::string listing = "<a href=\"a.zip\">a.zip</a> 12-Dec-2022 10:37 1\n";
    struct TCase {
        const char* name;
        std::string response;
        test::TRawHttpOptions raw;
        std::string cause;
    };
    const TCase cases[] = {
        {"server error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", {}, "HTTP 500"},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", {}, "HTTP 404"},
        {"redirect",
         "HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere/\r\nContent-Length: 0\r\n\r\n",
         {},
         "HTTP 301"},
        {"cut short",
         "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + listing,
         {},
         "Die Übertragung brach vor dem Ende ab"},
        {"dripping", test::OkResponse(listing), {"", 20ms}, "keine vollständige Antwort innerhalb von 300 ms"},
        {"too large", test::OkResponse(listing + std::string(2000, ' ')), {}, "Antwort größer als 1000 Bytes"},
    };
    THttpOptions options;
    options.iAnswerTimeoutMs = 300;
    options.iMaxAnswerBytes = 1000;
    for (const auto& c : cases) {
        const test::TRawHttpServer server(c.response, c.raw);
        TKConfigData config;
        config.sUrl = server.Url("/");
        std::vector<TKFile> found{TKFile{"old", 1}};
        try {
            TKOSTRA_Updater(options).FindUpdates(config, found);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Exception& e) {
            const std::string expected = "Die Dateiliste von " + config.sUrl + " kann nicht gelesen werden: " + c.cause;
            EXPECT_TRUE(StartsWith(e.what(), expected)) << c.name << ": " << e.what();
        }
        EXPECT_TRUE(found.empty()) << c.name;
    }
}

TEST(ListingDateTime, ReadsTheSameWhateverTheUsersFormat)
{
    TFormatSettings germanMonths = TFormatSettings::German();
    germanMonths.ShortDateFormat = "dd-mmm-yyyy";
    germanMonths.DateSeparator = "-";
    struct TCase {
        const char* text;
        TDateTime expected;
    };
    const TCase cases[] = {
        {"12-Dec-2022 10:37", EncodeDateTime(2022, 12, 12, 10, 37)},
        {"12-dec-2022 10:37", EncodeDateTime(2022, 12, 12, 10, 37)},
        {"12-Dez-2022 10:37", EncodeDateTime(2022, 12, 12, 10, 37)}, // German month names
        {"12-Mrz-2022 10:37", EncodeDateTime(2022, 3, 12, 10, 37)},
        {"2022-12-12 10:37", EncodeDateTime(2022, 12, 12, 10, 37)},
        {"12-Foo-2022 10:37", 0},
    };
    for (const TFormatSettings& user : {TFormatSettings::German(), TFormatSettings::EnglishUS(), germanMonths}) {
        const TScopedUserFormat scope(user);
        for (const auto& c : cases)
            EXPECT_EQ(ListingDateTime(c.text), c.expected) << c.text << " under " << user.ShortDateFormat;
    }
}

} // namespace
} // namespace nimbora
