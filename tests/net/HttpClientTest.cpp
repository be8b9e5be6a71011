// SPDX-License-Identifier: GPL-3.0-or-later
// The libcurl wrapper against a real nginx: error texts, lengths, authentication, TLS.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "NginxServer.h"
#include "RawHttpServer.h"
#include "SilentServer.h"
#include "frame/Progress.h"
#include "net/HttpClient.h"

namespace nimbora {
namespace {

using test::TNginxOptions;
using test::TNginxServer;

TEST(UrlEncode, EncodesPathAndQueryAsUtf8AndKeepsTheRest)
{
    struct TCase {
        const char* in;
        const char* out;
    };
    const TCase cases[] = {
        {"https://opendata.dwd.de/a/b/c.zip", "https://opendata.dwd.de/a/b/c.zip"},
        {"http://h:8080/a b/c.zip", "http://h:8080/a%20b/c.zip"},
        {"http://h/Gie\xC3\x9F"
         "en.txt",
         "http://h/Gie%C3%9Fen.txt"},
        {"http://h/x?q=a b&c=d/e", "http://h/x?q=a%20b&c=d/e"},
        // Encoded octets stay; a lone "%" does not.
        {"http://h/a%20b%2Fc.zip", "http://h/a%20b%2Fc.zip"},
        {"http://h/50%.zip?p=100%", "http://h/50%25.zip?p=100%25"},
        {"http://h/a+b.zip?q=a+b", "http://h/a%2Bb.zip?q=a+b"},
        {"http://h/<a>[1]*{|}^`\\\".zip", "http://h/%3Ca%3E%5B1%5D%2A%7B%7C%7D%5E%60%5C%22.zip"},
        {"http://h/x#frag ment", "http://h/x#frag ment"},
        {"http://user:pw@h:1/x y", "http://user:pw@h:1/x%20y"},
        {"http://h", "http://h"},
        {"relative/p q", "relative/p%20q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncode(c.in), c.out) << c.in;
}

TEST(HideCredentials, RemovesUserInfoFromEveryUrl)
{
    EXPECT_EQ(HideCredentials("https://user:secret@host:443/path@x"), "https://host:443/path@x");
    EXPECT_EQ(HideCredentials("a http://u:p@h/ and ftp://q@r"), "a http://h/ and ftp://r");
    EXPECT_EQ(HideCredentials("http://host/x"), "http://host/x");
    EXPECT_EQ(HideCredentials("no url"), "no url");
}

class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        TNginxOptions options;
        options.sDataDir = test::Data2010R();
        server = std::make_unique<TNginxServer>(options);
    }
    static void TearDownTestSuite()
    {
        SetProcessCaFile({});
        server.reset();
    }
    void TearDown() override { SetProcessCaFile({}); }

    static std::string ErrorOf(THttpClient& client, const std::string& url, long* status = nullptr,
                               std::string* cause = nullptr)
    {
        try {
            client.GetString(url);
        } catch (const EHttpError& e) {
            if (status)
                *status = e.StatusCode();
            if (cause)
                *cause = e.Cause();
            return e.what();
        }
        return "no error";
    }

    static std::unique_ptr<TNginxServer> server;
};
std::unique_ptr<TNginxServer> HttpClientTest::server;

TEST_F(HttpClientTest, ErrorStatusRaisesWithItsStatusLine)
{
    THttpClient client;
    struct TCase {
        const char* path;
        const char* message;
        long status;
    };
    const TCase cases[] = {
        {"/data/missing.zip", "HTTP/1.1 404 Not Found", 404},
        {"/redirect/README.md", "HTTP/1.1 301 Moved Permanently", 301},
        {"/auth/README.md", "HTTP/1.1 401 Unauthorized", 401},
    };
    for (const auto& c : cases) {
        long status = 0;
        std::string cause;
        EXPECT_EQ(ErrorOf(client, server->Url(c.path), &status, &cause), c.message) << c.path;
        EXPECT_EQ(status, c.status) << c.path;
        EXPECT_EQ(cause, "HTTP " + std::to_string(c.status)) << c.path;
    }
}

TEST_F(HttpClientTest, FollowsRedirectsOnlyWhenAsked)
{
    THttpOptions options;
    options.bFollowRedirects = true;
    THttpClient client(options);
    EXPECT_EQ(client.GetString(server->Url("/redirect/README.md")), test::ReadFileBytes(test::Data2010R("README.md")));
    EXPECT_EQ(client.StatusLine(), "HTTP/1.1 200 OK");
}

TEST_F(HttpClientTest, HeadReportsTheAnnouncedLength)
{
    THttpClient client;
    EXPECT_EQ(client.Head(server->Url("/data/README.md")),
              static_cast<std::int64_t>(test::ReadFileBytes(test::Data2010R("README.md")).size()));
    // A generated listing announces no length.
    EXPECT_EQ(client.Head(server->Url("/data/")), -1);
}

TEST_F(HttpClientTest, ProgressSeesTheAnnouncedLengthAndEndsAtTheWholeBody)
{
    const auto size =
        static_cast<std::int64_t>(test::ReadFileBytes(test::Data2010R("StatRR_KOSTRA-DWD-2010R_D0005.csv.zip")).size());
    THttpClient client;
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    client.SetProgress([&](std::int64_t done, std::int64_t announced) { calls.emplace_back(done, announced); });
    std::int64_t received = 0;
    client.Get(server->Url("/data/StatRR_KOSTRA-DWD-2010R_D0005.csv.zip"),
               [&](std::string_view chunk) { received += static_cast<std::int64_t>(chunk.size()); });
    EXPECT_EQ(received, size);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(size, size));
    EXPECT_EQ(client.ContentLength(), size);
}

TEST_F(HttpClientTest, AnErrorRaisedByTheSinkReachesTheCallerUnchanged)
{
    THttpClient client;
    EXPECT_THROW(client.Get(server->Url("/data/README.md"), [](std::string_view) { throw EFileError("disk full"); }),
                 EFileError);
}

// A server that takes the connection and never answers: the request waits for it, and the progress
// keeps beating meanwhile, with nothing received and no length. It runs on time and ends the
// request when it raises; without one, the stall time-out does.
TEST(HttpClientSilentServer, ProgressKeepsBeatingAndItsErrorEndsTheRequestAtOnce)
{
    using TClock = std::chrono::steady_clock;
    const test::TSilentServer silent;
    for (const bool bHead : {false, true}) {
        THttpOptions options;
        options.iStallTimeoutSec = 60;
        THttpClient client(options);
        std::vector<TClock::time_point> beats;
        const auto start = TClock::now();
        client.SetProgress([&](std::int64_t iReceived, std::int64_t iAnnounced) {
            EXPECT_EQ(iReceived, 0);
            EXPECT_EQ(iAnnounced, -1);
            beats.push_back(TClock::now());
            if (beats.back() - start > std::chrono::milliseconds(500))
                throw EStopped();
        });
        EXPECT_THROW(bHead ? (void)client.Head(silent.Url("/")) : (void)client.GetString(silent.Url("/")), EStopped);
        EXPECT_LT(TClock::now() - start, std::chrono::seconds(5)) << bHead;
        ASSERT_GE(beats.size(), 3u) << bHead;
        auto longest = beats.front() - start;
        for (std::size_t i = 1; i < beats.size(); ++i)
            longest = std::max(longest, beats[i] - beats[i - 1]);
        EXPECT_LT(longest, std::chrono::seconds(1)) << bHead;
    }
}

TEST(HttpClientSilentServer, StallTimeOutEndsTheRequest)
{
    const test::TSilentServer silent;
    THttpOptions options;
    options.iStallTimeoutSec = 1;
    THttpClient client(options);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.Head(silent.Url("/")), EHttpError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Hostile servers against lowered limits: each ends the request in about its limit, with a
// message that names the limit. A download (Get into a sink) knows no answer limits; the stall
// rule that ends a crawling one is the update tests' concern.
TEST(HttpClientLimits, EachLimitEndsTheRequestAndNamesItsCause)
{
    using namespace std::chrono_literals;
    const std::string big(3000, 'x');
    const test::TRawHttpServer drip(test::OkResponse(big), {"", 20ms});
    const test::TRawHttpServer large(test::OkResponse(big));
    const test::TRawHttpServer unannounced("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big);
    THttpOptions options;
    options.iAnswerTimeoutMs = 300;
    options.iMaxAnswerBytes = 1000;
    const std::string kTime = "keine vollständige Antwort innerhalb von 300 ms (Zeitlimit)";
    const std::string kSize = "Antwort größer als 1000 Bytes (Größenlimit)";
    struct TCase {
        const char* name;
        std::string url;
        enum { String, Head, Download } how;
        std::string message; // empty: no error
    };
    const TCase cases[] = {
        {"answer dripping", drip.Url("/"), TCase::String, kTime},
        {"head dripping", drip.Url("/"), TCase::Head, kTime},
        {"answer announced too large", large.Url("/"), TCase::String, kSize},
        {"answer too large without length", unannounced.Url("/"), TCase::String, kSize},
        {"download larger than an answer", unannounced.Url("/"), TCase::Download, ""},
    };
    for (const auto& c : cases) {
        THttpClient client(options);
        std::string received;
        std::string message;
        const auto start = std::chrono::steady_clock::now();
        try {
            switch (c.how) {
            case TCase::String: received = client.GetString(c.url); break;
            case TCase::Head: client.Head(c.url); break;
            case TCase::Download: client.Get(c.url, [&](std::string_view chunk) { received.append(chunk); }); break;
            }
        } catch (const EHttpError& e) {
            message = e.what();
            EXPECT_EQ(e.Cause(), message) << c.name;
        }
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.name;
        if (c.message.empty()) {
            EXPECT_EQ(received, big) << c.name;
        }
    }
}

TEST_F(HttpClientTest, BasicAuthenticationIsSentWithoutAChallenge)
{
    THttpOptions options;
    options.sUserName = "kostra";
    options.sPassword = "geheim";
    THttpClient client(options);
    EXPECT_EQ(client.GetString(server->Url("/auth/README.md")), test::ReadFileBytes(test::Data2010R("README.md")));

    options.sPassword = "falsch";
    client.SetOptions(options);
    const std::string message = ErrorOf(client, server->Url("/auth/README.md"));
    EXPECT_EQ(message, "HTTP/1.1 401 Unauthorized");
}

TEST_F(HttpClientTest, CredentialsInTheUrlNeverReachTheMessage)
{
    THttpClient client;
    const int port = server->Port();
    const std::string message =
        ErrorOf(client, "http://kostra:geheim@127.0.0.1:" + std::to_string(port) + "/auth/missing");
    EXPECT_EQ(message.find("geheim"), std::string::npos) << message;
}

TEST_F(HttpClientTest, TlsVerifiesAgainstTheConfiguredCa)
{
    THttpClient client;
    // The test CA is unknown to the system store.
    EXPECT_NE(ErrorOf(client, server->HttpsUrl("/data/README.md"))
                  .find("Das Zertifikat des Servers kann nicht bestätigt werden (libcurl 60)"),
              std::string::npos);
    SetProcessCaFile(server->CaFile());
    EXPECT_EQ(client.GetString(server->HttpsUrl("/data/README.md")), test::ReadFileBytes(test::Data2010R("README.md")));
    // The certificate is made out to localhost and 127.0.0.1; nginx answers on 127.0.0.2 too,
    // with the same trusted certificate, so only the name check can refuse it.
    const std::string wrongName = "https://127.0.0.2:" + std::to_string(server->TlsPort()) + "/data/README.md";
    const std::string message = ErrorOf(client, wrongName);
    EXPECT_NE(message.find("Das Zertifikat des Servers kann nicht bestätigt werden"), std::string::npos) << message;
}

TEST_F(HttpClientTest, ResponseCharsetIsTakenFromTheContentType)
{
    test::TTempDir dir;
    test::WriteFileBytes(dir.File("index.html"), "<html></html>");
    TNginxOptions options;
    options.aliases = {{"/page/", dir.Path().string()}};
    TNginxServer pages(options);
    THttpClient client;
    client.GetString(pages.Url("/page/"));
    EXPECT_EQ(client.ResponseCharset(), "utf-8");
    client.GetString(server->Url("/data/"));
    EXPECT_EQ(client.ResponseCharset(), "");
}

TEST(HttpClientTls, OldProtocolVersionsAreRefused)
{
    for (const char* protocols : {"TLSv1.1", "TLSv1"}) {
        TNginxOptions options;
        options.sDataDir = test::Data2010R();
        options.sTlsProtocols = protocols;
        TNginxServer server(options);
        SetProcessCaFile(server.CaFile());
        THttpClient client;
        EXPECT_THROW(client.GetString(server.HttpsUrl("/data/README.md")), EHttpError) << protocols;
        EXPECT_EQ(client.GetString(server.Url("/data/README.md")).size(),
                  test::ReadFileBytes(test::Data2010R("README.md")).size());
        SetProcessCaFile({});
    }
}

TEST(HttpClientTls, TlsThirteenMinimumStillConnectsToAModernServer)
{
    TNginxOptions options;
    options.sDataDir = test::Data2010R();
    options.sTlsProtocols = "TLSv1.3";
    TNginxServer server(options);
    SetProcessCaFile(server.CaFile());
    THttpOptions http;
    http.tlsMinimum = TTlsMinimum::Tls13;
    THttpClient client(http);
    EXPECT_FALSE(client.GetString(server.HttpsUrl("/data/README.md")).empty());
    SetProcessCaFile({});
}

// A test process that dies (crash, time-out kill) must not leave its nginx listening behind.
TEST(NginxHarness, NginxEndsWithTheProcessThatStartedIt)
{
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0); // nginx must not hold the pipe open
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        try {
            const TNginxServer server(TNginxOptions{});
            const std::string line = std::to_string(server.Port()) + "\n" + server.CaFile();
            if (write(fds[1], line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
                close(fds[1]);
                pause();
            }
        } catch (...) {
        }
        _exit(1);
    }
    close(fds[1]);
    std::string line;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        line.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const auto newline = line.find('\n');
    ASSERT_NE(newline, std::string::npos) << line;
    const std::string url = "http://127.0.0.1:" + line.substr(0, newline) + "/data/";

    const auto answers = [&url] {
        try {
            THttpClient().Head(url);
            return true;
        } catch (const EHttpError&) {
            return false;
        }
    };
    bool bAnswers = true;
    for (int i = 0; i < 200 && bAnswers; ++i) {
        bAnswers = answers();
        if (bAnswers)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(line.substr(newline + 1)).parent_path(), ec);
    EXPECT_FALSE(bAnswers) << url;
}

} // namespace
} // namespace nimbora
