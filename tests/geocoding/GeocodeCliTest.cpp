// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NginxServer.h"
#include "RequestLog.h"
#include "TestSupport.h"
#include "frame/StringUtils.h"

namespace nimbora {
namespace {

using test::RunProcess;

// Builds one search result with lat and lon as attributes and again as "lon,lat" in the KML point.
// An empty lon gives a place without a usable position.
std::string Place(const std::string& displayName, const std::string& lon, const std::string& lat)
{
    return "<place place_id=\"7\" osm_type=\"node\" osm_id=\"8\" lat=\"" + lat + "\" lon=\"" + lon +
           "\" display_name=\"" + displayName +
           "\" class=\"railway\" type=\"station\">"
           "<geokml><Point><coordinates>" +
           lon + "," + lat +
           "</coordinates></Point></geokml>"
           "<city>Gießen</city></place>\n";
}

class GeocodeCliTest : public ::testing::Test {
protected:
    // Starts a local nginx that serves files from FSearch. It then writes a settings file that
    // points at that server over plain http on its port.
    void SetUp() override
    {
        test::TNginxOptions options;
        options.sSearchDir = FSearch.Path().string();
        FServer = std::make_unique<test::TNginxServer>(options);
        FsConfig = FConfigDir.File("nominatim.SOI");
        test::WriteFileBytes(FsConfig, "[serverdata]\nserver=127.0.0.1\n[connection]\nprotocol=http\nport=" +
                                           std::to_string(FServer->Port()) + "\n");

        // Twelve places: the station, one without a longitude, and "Treffer 2" to "Treffer 11".
        // Each Treffer place's lon and lat are "8." and "50." followed by its index.
        std::string places = Place("Gießen, Bahnhof", "8.6629", "50.5794") + Place("Ohne Position", "", "50.1");
        for (int i = 2; i < 12; ++i)
            places += Place("Treffer " + std::to_string(i), "8." + std::to_string(i), "50." + std::to_string(i));
        // The file name is the query percent-encoded as UTF-8 with the space as "+". This matches
        // the request path the CLI sends.
        test::WriteFileBytes(FSearch.File("Gie%C3%9Fen+Bahnhof.xml"),
                             "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<searchresults querystring=\"Gießen "
                             "Bahnhof\">\n" +
                                 places + "</searchresults>\n");
    }

    test::TProcessResult Geocode(std::vector<std::string> args) const
    {
        // Prepends the CLI executable and the "geocode" subcommand, so tests pass only the
        // arguments after them.
        args.insert(args.begin(), {test::CliExecutable(), "geocode"});
        return RunProcess(args);
    }

    test::TTempDir FSearch;
    test::TTempDir FConfigDir;
    std::unique_ptr<test::TNginxServer> FServer;
    std::string FsConfig;
};

TEST_F(GeocodeCliTest, ListsTheFirstTenResults)
{
    const auto r = Geocode({"Gießen Bahnhof", "--config", FsConfig});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = SplitLines(r.out);
    // Twelve places are served but only the first ten are printed. Index 9 is "Treffer 9", since
    // indexes 0 and 1 are the two named places.
    ASSERT_EQ(lines.size(), 10u) << r.out;
    EXPECT_EQ(lines[0], "Gießen, Bahnhof\t8.6629\t50.5794");
    // Fields are tab-separated, and a place without a position prints "-" for both coordinates.
    EXPECT_EQ(lines[1], "Ohne Position\t-\t-");
    EXPECT_EQ(lines[9], "Treffer 9\t8.9\t50.9");

    // Checks only that a logged request starts with the encoded query followed by format=xml.
    const auto requests = test::LoggedRequests(*FServer);
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const std::string& line) {
        return StartsWith(line, "GET /search?q=Gie%C3%9Fen+Bahnhof&format=xml&");
    }));
}

TEST_F(GeocodeCliTest, JsonOutput)
{
    const auto r = Geocode({"--json", "Gießen Bahnhof", "--config", FsConfig});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto list = nlohmann::json::parse(r.out);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0]["displayName"], "Gießen, Bahnhof");
    EXPECT_DOUBLE_EQ(list[0]["lon"].get<double>(), 8.6629);
    EXPECT_DOUBLE_EQ(list[0]["lat"].get<double>(), 50.5794);
    // In JSON a missing position is null rather than "-".
    EXPECT_TRUE(list[1]["lon"].is_null());
    EXPECT_TRUE(list[1]["lat"].is_null());
}

TEST_F(GeocodeCliTest, FailuresAndWrongUse)
{
    // No results file exists for "Nirgendwo", so the search fails. The CLI exits with code 2,
    // prints nothing on stdout, and writes an error containing "TGeoCoding-1: " to stderr.
    const auto missing = Geocode({"Nirgendwo", "--config", FsConfig});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.empty());
    EXPECT_NE(missing.err.find("TGeoCoding-1: "), std::string::npos) << missing.err;

    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{}, 1},
        {{"Berlin", "--config"}, 1},
        {{"Berlin", "--config", FConfigDir.File("nominatim.ini")}, 1},
        {{"Berlin", "--config", FConfigDir.File("fehlt.SOI")}, 2},
        {{"Berlin", "Bonn", "--config", FsConfig}, 1},
    };
    // Exit code 1 covers no query, --config without a value, an .ini file and two queries; the
    // .ini file does not exist either. A missing .SOI file gives 2. In no case is anything printed
    // on stdout.
    for (const auto& c : cases) {
        const auto r = Geocode(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << JoinStrings(c.args, " ") << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << JoinStrings(c.args, " ");
    }
}

// Without --config the settings come from the user's settings folder, then from
// "../share/nimbora/" of an installed program, then from "Gemeinsame Dateien" beside it: the
// first that holds adressSuche.SOI. The others name a server that cannot be reached.
TEST_F(GeocodeCliTest, TheFirstSettingsFileFoundIsUsed)
{
    namespace fs = std::filesystem;
    const test::TTempDir root;
    const fs::path bin = root.Path() / "usr" / "bin";
    fs::create_directories(bin);
    // The CLI is copied into root/usr/bin, so "../share/nimbora" and "Gemeinsame Dateien" beside
    // it resolve inside the temporary root.
    fs::copy_file(test::CliExecutable(), bin / "nimbora-cli");
    const std::string good = test::ReadFileBytes(FsConfig);
    // Settings whose port has no server behind it. Every folder except the first gets these.
    const std::string unreachable = "[serverdata]\nserver=127.0.0.1\n[connection]\nprotocol=http\nport=9\n";
    const fs::path user = root.Path() / "config" / "nimbora";
    const fs::path share = root.Path() / "usr" / "share" / "nimbora";
    const fs::path beside = bin / "Gemeinsame Dateien";
    const struct {
        const char* what;
        std::vector<fs::path> folders; // the first gets the working settings
    } cases[] = {
        {"beside the program only", {beside}},
        {"the installed program's share folder first", {share, beside}},
        {"the user's settings folder first", {user, share, beside}},
    };
    for (const auto& c : cases) {
        // Each case starts without any of the three folders, so only the files written for that
        // case exist.
        for (const fs::path& folder : {user, share, beside})
            fs::remove_all(folder);
        for (std::size_t i = 0; i < c.folders.size(); ++i) {
            fs::create_directories(c.folders[i]);
            test::WriteFileBytes((c.folders[i] / "adressSuche.SOI").string(), i == 0 ? good : unreachable);
        }
        // XDG_CONFIG_HOME points at root/config, which makes root/config/nimbora the user's
        // settings folder.
        const test::TProcessResult r =
            test::TChildProcess({(bin / "nimbora-cli").string(), "geocode", "Gießen Bahnhof"},
                                {"XDG_CONFIG_HOME=" + (root.Path() / "config").string()})
                .Wait();
        EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.err;
        // Only the local server returns this line, so it proves that the first folder in the
        // search order, the one holding working settings, was used.
        EXPECT_TRUE(StartsWith(r.out, "Gießen, Bahnhof\t8.6629\t50.5794")) << c.what << "\n" << r.out;
    }
}

} // namespace
} // namespace nimbora
