// SPDX-License-Identifier: GPL-3.0-or-later
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "NginxServer.h"
#include "RawHttpServer.h"
#include "RequestLog.h"
#include "TestSupport.h"
#include "frame/FormatSettings.h"
#include "frame/StringUtils.h"
#include "geocoding/Geocoding.h"
#include "net/HttpClient.h"

namespace nimbora {
namespace {

using test::TTempDir;

const std::string kIndexError = "Nominatim-Fehler: angegebener Index nicht in XML";
const std::string kNodeError = "Nominatim-Fehler: angegebene Knoten nicht in XML";

// An answer in the shape of Nominatim's XML output (format=xml, addressdetails=1, polygon_kml=1).
std::string SearchResults(const std::string& places)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
           "<searchresults timestamp=\"Sun, 13 Dec 26 15:00:00 +00:00\" "
           "attribution=\"Data © OpenStreetMap contributors, ODbL 1.0. http://osm.org/copyright\" "
           "querystring=\"Gießen Bahnhof\" exclude_place_ids=\"1,2,3\">\n" +
           places + "</searchresults>\n";
}

std::string Place(const std::string& displayName, const std::string& lon, const std::string& lat,
                  const std::string& geokml = "")
{
    return "  <place place_id=\"1\" osm_type=\"node\" osm_id=\"2\" place_rank=\"30\" address_rank=\"30\" "
           "boundingbox=\"50.5,50.6,8.6,8.7\" lat=\"" +
           lat + "\" lon=\"" + lon + "\" display_name=\"" + displayName +
           "\" class=\"railway\" type=\"station\" importance=\"0.5\">\n" + geokml +
           "    <city>Gießen</city><state>Hessen</state><country>Deutschland</country>"
           "<country_code>de</country_code>\n  </place>\n";
}

std::string GeoKml(const std::string& inner)
{
    return "    <geokml>" + inner + "</geokml>\n";
}

// A loopback port that nothing listens on.
int ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

TCADVec3 Utm(double lat, double lon, TUTMDatum datum, std::string* zone = nullptr)
{
    TCADVec3 pt;
    std::string z;
    TryLatLongToUTM(lat, lon, datum, z, pt.X, pt.Y);
    if (zone)
        *zone = z;
    return pt;
}

class GeocodingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FSearch = std::make_unique<TTempDir>();
        FData = std::make_unique<TTempDir>();
        test::TNginxOptions options;
        options.sSearchDir = FSearch->Path().string();
        options.sDataDir = FData->Path().string();
        FServer = std::make_unique<test::TNginxServer>(options);
        SetProcessCaFile(FServer->CaFile());
    }
    static void TearDownTestSuite()
    {
        SetProcessCaFile("");
        FServer.reset();
        FData.reset();
        FSearch.reset();
    }

    // The answer nginx serves for the search text as sent (still percent-encoded).
    static void Answer(const std::string& sentText, const std::string& body)
    {
        test::WriteFileBytes(FSearch->File(sentText + ".xml"), body);
    }

    // A geocoder whose configuration file names the test server; `connection` and `request` are
    // further keys of those sections.
    std::unique_ptr<TGeoCoding> Geocoder(const std::string& protocol = "http", const std::string& connection = "",
                                         const std::string& request = "")
    {
        const bool bHttps = protocol == "https";
        const int port = bHttps ? FServer->TlsPort() : FServer->Port();
        return GeocoderAt(protocol, bHttps ? "localhost" : "127.0.0.1", port, connection, request);
    }
    std::unique_ptr<TGeoCoding> GeocoderAt(const std::string& protocol, const std::string& host, int port,
                                           const std::string& connection = "", const std::string& request = "",
                                           const THttpOptions& limits = {})
    {
        test::WriteFileBytes(FConfig.File("adressSuche.SOI"), "[serverdata]\nserver=" + host + "\n[request]\n" +
                                                                  request + "[connection]\nprotocol=" + protocol +
                                                                  "\nport=" + std::to_string(port) + "\n" + connection);
        return std::make_unique<TGeoCoding>(
            std::make_unique<TGeoCodingConfig>("adressSuche", FConfig.Path().string() + "/"), limits);
    }
    static std::size_t SearchRequests(const std::string& sentText)
    {
        const auto requests = test::LoggedRequests(*FServer);
        return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [&](const std::string& r) {
            return StartsWith(r, "GET /search?q=" + sentText + "&");
        }));
    }

    static std::unique_ptr<TTempDir> FSearch;
    static std::unique_ptr<TTempDir> FData;
    static std::unique_ptr<test::TNginxServer> FServer;
    TTempDir FConfig;
};

std::unique_ptr<TTempDir> GeocodingTest::FSearch;
std::unique_ptr<TTempDir> GeocodingTest::FData;
std::unique_ptr<test::TNginxServer> GeocodingTest::FServer;

TEST_F(GeocodingTest, SendsTheTextEncodedAndReadsTheResults)
{
    Answer("Gie%C3%9Fen+Bahnhof", SearchResults(Place("Gießen, Bahnhof", "8.6629", "50.5794") +
                                                Place("Bahnhof Gießen Oswaldsgarten", "8.67", "50.58") +
                                                Place("Łódź Fabryczna", "19.4676", "51.7698")));
    for (const std::string protocol : {"http", "https"}) {
        const auto geo = Geocoder(protocol);
        EXPECT_EQ(geo->ResultCount(), 0);
        ASSERT_TRUE(geo->Retrieve("Gießen Bahnhof", WGS84)) << protocol;
        EXPECT_EQ(geo->LastFailure(), "") << protocol;
        EXPECT_EQ(geo->ResultCount(), 3);
        EXPECT_EQ(geo->getDisplayName(0), "Gießen, Bahnhof");
        EXPECT_EQ(geo->getDisplayName(2), "Łódź Fabryczna");
    }
    const auto requests = test::LoggedRequests(*FServer);
    EXPECT_NE(std::find(requests.begin(), requests.end(),
                        "GET /search?q=Gie%C3%9Fen+Bahnhof&format=xml&polygon_kml=1&addressdetails=1&limit=9999 "
                        "HTTP/1.1"),
              requests.end());
}

TEST_F(GeocodingTest, NoResultBeforeTheFirstSearch)
{
    const auto geo = Geocoder();
    EXPECT_EQ(geo->ResultCount(), 0);
    try {
        geo->getDisplayName(0);
        ADD_FAILURE() << "no exception";
    } catch (const ENominatimException& e) {
        EXPECT_EQ(e.what(), kIndexError);
        EXPECT_EQ(e.ErrorCode(), 0);
    }
}

TEST_F(GeocodingTest, LonLatReadUnderGermanAndEnglishFormats)
{
    Answer("Berlin", SearchResults(Place("Berlin", "13.38", "52.51") + Place("Leer", "", "52.51") +
                                   Place("Kaputt", "13.38", "Nord") + Place("Genau", "13.3888599", "52.5170365")));
    const auto geo = Geocoder();
    ASSERT_TRUE(geo->Retrieve("Berlin", WGS84));
    for (const auto& fs : {TFormatSettings::German(), TFormatSettings::EnglishUS()}) {
        const TScopedUserFormat scoped(fs);
        double dLon = -1;
        double dLat = -1;
        EXPECT_TRUE(geo->osm_lonlat(dLon, dLat, 0)) << fs.DecimalSeparator;
        EXPECT_DOUBLE_EQ(dLon, 13.38);
        EXPECT_DOUBLE_EQ(dLat, 52.51);

        dLat = -1;
        EXPECT_FALSE(geo->osm_lonlat(dLon, dLat, 1));
        EXPECT_EQ(dLat, -1) << "latitude written although the longitude was empty";

        EXPECT_FALSE(geo->osm_lonlat(dLon, dLat, 2));

        EXPECT_TRUE(geo->osm_lonlat(dLon, dLat, 3));
        EXPECT_DOUBLE_EQ(dLon, 13.3888599);
        EXPECT_DOUBLE_EQ(dLat, 52.5170365);
    }
    double dLon = 0;
    double dLat = 0;
    EXPECT_THROW(geo->osm_lonlat(dLon, dLat, 4), ENominatimException);
    EXPECT_THROW(geo->osm_lonlat(dLon, dLat, -1), ENominatimException);
}

TEST_F(GeocodingTest, FailedRequestIsShownAndKeepsThePreviousAnswer)
{
    Answer("Marburg", SearchResults(Place("Marburg", "8.77", "50.81") + Place("Marburg Süd", "8.76", "50.79")));
    // (protocol, host, port, requests expected for a 404, message prefix)
    const struct {
        const char* protocol;
        bool bReachable;
        std::size_t attempts;
        const char* prefix;
    } cases[] = {
        {"https", true, 2, "TGeoCoding.Retrieve: "},
        {"http", true, 1, "TGeoCoding-1: "},
        {"https", false, 0, "TGeoCoding.Retrieve: "},
        {"http", false, 0, "TGeoCoding-1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + (c.bReachable ? " 404" : " unreachable"));
        const auto geo = c.bReachable ? Geocoder(c.protocol) : GeocoderAt(c.protocol, "127.0.0.1", ClosedPort());
        if (c.bReachable) {
            ASSERT_TRUE(geo->Retrieve("Marburg", WGS84));
        }
        const int count = geo->ResultCount();

        const std::size_t before = SearchRequests("Nirgendwo");
        EXPECT_FALSE(geo->Retrieve("Nirgendwo", WGS84));
        EXPECT_EQ(SearchRequests("Nirgendwo") - before, c.attempts);
        EXPECT_TRUE(StartsWith(geo->LastFailure(), c.prefix)) << geo->LastFailure();
        if (c.bReachable) {
            EXPECT_NE(geo->LastFailure().find("404"), std::string::npos) << geo->LastFailure();
        }

        EXPECT_EQ(geo->ResultCount(), count);
        if (c.bReachable) {
            EXPECT_EQ(geo->getDisplayName(1), "Marburg Süd");
        }
    }
}

// Hostile servers: one that drips its answer or sends more than any search gives is left with a
// message naming the limit; a display name reaches the user without control characters.
TEST_F(GeocodingTest, HostileAnswersAreEndedOrCleaned)
{
    using namespace std::chrono_literals;
    const std::string answer = SearchResults(Place("Gießen&#27;[2J&#155;31m Bahnhof", "8.66", "50.58"));
    THttpOptions limits;
    limits.iAnswerTimeoutMs = 300;
    limits.iMaxAnswerBytes = 4000;
    const struct {
        const char* name;
        std::string response;
        test::TRawHttpOptions raw;
        const char* cause; // nullptr: the answer is read
    } cases[] = {
        {"dripping", test::OkResponse(answer), {"", 20ms}, "innerhalb von 300 ms (Zeitlimit)"},
        {"too large", test::OkResponse(answer + std::string(5000, ' ')), {}, "größer als 4000 Bytes (Größenlimit)"},
        {"control characters", test::OkResponse(answer), {}, nullptr},
    };
    for (const auto& c : cases) {
        const test::TRawHttpServer server(c.response, c.raw);
        const auto geo = GeocoderAt("http", "127.0.0.1", server.Port(), "", "", limits);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(geo->Retrieve("Gießen", WGS84), c.cause == nullptr) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << c.name;
        if (c.cause) {
            EXPECT_NE(geo->LastFailure().find(c.cause), std::string::npos) << geo->LastFailure();
        } else {
            EXPECT_EQ(geo->getDisplayName(0), "Gießen [2J 31m Bahnhof");
        }
    }
}

TEST_F(GeocodingTest, RedirectsAreFollowedOnlyWhenConfigured)
{
    test::WriteFileBytes(FData->File("umgeleitet.xml"), SearchResults(Place("Umgeleitet", "9.0", "50.0")));
    for (const bool bRedirect : {true, false}) {
        const auto geo = Geocoder("http", std::string("redirect=") + (bRedirect ? "1" : "0") + "\n",
                                  "querytype=/redirect/umgeleitet.xml?q=\n");
        EXPECT_EQ(geo->Retrieve("Umweg", WGS84), bRedirect);
        EXPECT_EQ(geo->ResultCount(), bRedirect ? 1 : 0);
        EXPECT_EQ(geo->LastFailure().empty(), bRedirect);
    }
}

TEST_F(GeocodingTest, UnreadableAnswerRaisesAndKeepsThePreviousAnswer)
{
    Answer("Kassel", SearchResults(Place("Kassel", "9.49", "51.31")));
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"Leer", ""},
        {"Html", "<!DOCTYPE html><html><body><p>Fehler<br></body></html>"},
        {"Abgeschnitten", SearchResults(Place("Kassel", "9.49", "51.31")).substr(0, 200)},
        {"NurText", "Service temporarily unavailable"},
    };
    const auto geo = Geocoder();
    ASSERT_TRUE(geo->Retrieve("Kassel", WGS84));
    for (const auto& c : cases) {
        Answer(c.name, c.body);
        EXPECT_THROW(geo->Retrieve(c.name, WGS84), Exception) << c.name;
        EXPECT_EQ(geo->ResultCount(), 1) << c.name;
        EXPECT_EQ(geo->getDisplayName(0), "Kassel") << c.name;
    }
}

TEST_F(GeocodingTest, AnswerEncodingIsTakenFromTheDocument)
{
    Answer("Latin",
           "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<searchresults>"
           "<place display_name=\"Gie\xDF"
           "en, Stra\xDF"
           "e\" lon=\"8.66\" lat=\"50.58\"/></searchresults>");
    const auto geo = Geocoder();
    ASSERT_TRUE(geo->Retrieve("Latin", WGS84));
    EXPECT_EQ(geo->getDisplayName(0), "Gießen, Straße");
}

TEST_F(GeocodingTest, CredentialsInTheServerNameAreNeverShown)
{
    for (const int port : {FServer->Port(), ClosedPort()}) {
        const auto geo = GeocoderAt("http", "nutzer:geheim@127.0.0.1", port);
        EXPECT_FALSE(geo->Retrieve("Nirgendwo", WGS84));
        ASSERT_FALSE(geo->LastFailure().empty());
        EXPECT_EQ(geo->LastFailure().find("geheim"), std::string::npos) << geo->LastFailure();
    }
}

TEST_F(GeocodingTest, ThousandsOfResults)
{
    std::string places;
    const int n = 5000;
    for (int i = 0; i < n; ++i)
        places += Place("Ort " + std::to_string(i), "8." + std::to_string(i), "50." + std::to_string(i));
    Answer("Hauptstrasse", SearchResults(places));
    const auto geo = Geocoder();
    ASSERT_TRUE(geo->Retrieve("Hauptstrasse", WGS84));
    ASSERT_EQ(geo->ResultCount(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(geo->getDisplayName(i), "Ort " + std::to_string(i));
    double dLon = 0;
    double dLat = 0;
    EXPECT_TRUE(geo->osm_lonlat(dLon, dLat, n - 1));
    EXPECT_DOUBLE_EQ(dLon, 8.4999);
    EXPECT_DOUBLE_EQ(dLat, 50.4999);
}

class GeocodingGeometryTest : public GeocodingTest {
protected:
    void SetUp() override
    {
        Answer("Geometrie",
               SearchResults(
                   // 0: Nominatim's node: the point of the outline is not used, the place's position is.
                   Place("Punkt", "13.38", "52.51", GeoKml("<Point><coordinates>10,50</coordinates></Point>")) +
                   // 1: a way, four tuples across the border of zones 32 and 33.
                   Place("Linie", "11.8", "50.2",
                         GeoKml("<LineString><coordinates>11.5,50.0,0 11.8,50.2 11.9,50.1 12.1,50.3"
                                "</coordinates></LineString>")) +
                   // 2: an area.
                   Place("Fläche", "8.66", "50.58",
                         GeoKml("<Polygon><outerBoundaryIs><LinearRing><coordinates>8.6,50.5 8.7,50.5 8.7,50.6 "
                                "8.6,50.5</coordinates></LinearRing></outerBoundaryIs></Polygon>")) +
                   // 3: an empty outline, 4: none at all.
                   Place("Leer", "9.0", "50.0", GeoKml("")) + Place("Ohne", "9.0", "50.0") +
                   // 5: a line without a single coordinate pair.
                   Place("Keine Paare", "9.0", "50.0",
                         GeoKml("<LineString><coordinates>9.0 50.0</coordinates></LineString>")) +
                   // 6: coordinates beside the point.
                   Place("Direkt", "9.0", "50.0",
                         GeoKml("<coordinates>1,2</coordinates><Point><coordinates>7.5,51.5</coordinates></Point>"))));
        FGeo = Geocoder();
        ASSERT_TRUE(FGeo->Retrieve("Geometrie", FDatum));
    }

    TUTMDatum FDatum = WGS84;
    std::unique_ptr<TGeoCoding> FGeo;
};

TEST_F(GeocodingGeometryTest, PointResultUsesThePlacePosition)
{
    std::string expectedZone;
    const TCADVec3 expected = Utm(52.51, 13.38, WGS84, &expectedZone);
    std::string zone;
    double e = 0;
    double n = 0;
    TCADVec3Array polygon{{1, 2, 3}, {4, 5, 6}};
    ASSERT_TRUE(FGeo->osm_ex(zone, e, n, polygon, 0));
    EXPECT_EQ(zone, "33U");
    EXPECT_EQ(zone, expectedZone);
    ASSERT_EQ(polygon.size(), 1u);
    EXPECT_DOUBLE_EQ(polygon[0].X, expected.X);
    EXPECT_DOUBLE_EQ(polygon[0].Y, expected.Y);
    EXPECT_EQ(polygon[0].Z, 0);
    EXPECT_DOUBLE_EQ(e, expected.X);
    EXPECT_DOUBLE_EQ(n, expected.Y);

    std::string zone2;
    double e2 = 0;
    double n2 = 0;
    ASSERT_TRUE(FGeo->osm(zone2, e2, n2, 0));
    EXPECT_EQ(zone2, zone);
    EXPECT_DOUBLE_EQ(e2, e);
    EXPECT_DOUBLE_EQ(n2, n);
}

TEST_F(GeocodingGeometryTest, LineStringGivesEveryTupleAndTheBoxCentre)
{
    const double tuples[4][2] = {{11.5, 50.0}, {11.8, 50.2}, {11.9, 50.1}, {12.1, 50.3}};
    std::string zone;
    double e = 0;
    double n = 0;
    TCADVec3Array polygon;
    ASSERT_TRUE(FGeo->osm_ex(zone, e, n, polygon, 1));
    ASSERT_EQ(polygon.size(), 4u);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        const TCADVec3 pt = Utm(tuples[i][1], tuples[i][0], WGS84);
        EXPECT_DOUBLE_EQ(polygon[i].X, pt.X) << i;
        EXPECT_DOUBLE_EQ(polygon[i].Y, pt.Y) << i;
        minX = std::min(minX, pt.X);
        minY = std::min(minY, pt.Y);
        maxX = std::max(maxX, pt.X);
        maxY = std::max(maxY, pt.Y);
    }
    EXPECT_EQ(zone, "33U") << "the zone of the last point";
    EXPECT_DOUBLE_EQ(e, (minX + maxX) / 2);
    EXPECT_DOUBLE_EQ(n, (minY + maxY) / 2);
}

TEST_F(GeocodingGeometryTest, AConversionThatFailsGivesFalseAndKeepsTheMidpoint)
{
    // A datum outside the table makes every step of the conversion fail.
    ASSERT_TRUE(FGeo->Retrieve("Geometrie", static_cast<TUTMDatum>(99)));
    std::string zone;
    double e = 7;
    double n = 8;
    TCADVec3Array polygon;
    EXPECT_FALSE(FGeo->osm_ex(zone, e, n, polygon, 1));
    EXPECT_EQ(polygon.size(), 4u);
    EXPECT_EQ(e, 7);
    EXPECT_EQ(n, 8);
}

TEST_F(GeocodingGeometryTest, AreaUsesThePlacePosition)
{
    std::string zone;
    double e = 0;
    double n = 0;
    TCADVec3Array polygon;
    ASSERT_TRUE(FGeo->osm_ex(zone, e, n, polygon, 2));
    ASSERT_EQ(polygon.size(), 1u);
    EXPECT_DOUBLE_EQ(e, Utm(50.58, 8.66, WGS84).X);
    EXPECT_EQ(zone, "32U");
}

TEST_F(GeocodingGeometryTest, CoordinatesBesideThePointTakeThePoint)
{
    std::string zone;
    double e = 0;
    double n = 0;
    TCADVec3Array polygon;
    ASSERT_TRUE(FGeo->osm_ex(zone, e, n, polygon, 6));
    ASSERT_EQ(polygon.size(), 1u);
    EXPECT_DOUBLE_EQ(e, Utm(51.5, 7.5, WGS84).X);
    EXPECT_DOUBLE_EQ(n, Utm(51.5, 7.5, WGS84).Y);
}

TEST_F(GeocodingGeometryTest, MissingGeometryAndIndexRaiseAndOsmSaysFalse)
{
    const struct {
        int index;
        const std::string& message;
    } cases[] = {{3, kNodeError}, {4, kNodeError}, {-1, kIndexError}, {7, kIndexError}};
    for (const auto& c : cases) {
        std::string zone = "unverändert";
        double e = 1;
        double n = 2;
        TCADVec3Array polygon{{1, 2, 3}};
        try {
            FGeo->osm_ex(zone, e, n, polygon, c.index);
            ADD_FAILURE() << c.index << ": no exception";
        } catch (const ENominatimException& ex) {
            EXPECT_EQ(ex.what(), c.message) << c.index;
        }
        EXPECT_TRUE(polygon.empty()) << c.index;
        EXPECT_FALSE(FGeo->osm(zone, e, n, c.index)) << c.index;
        EXPECT_EQ(e, 1);
        EXPECT_EQ(n, 2);
    }
    EXPECT_THROW(FGeo->getDisplayName(7), ENominatimException);
}

TEST_F(GeocodingGeometryTest, LineWithoutPairsIsNoPosition)
{
    std::string zone;
    double e = 1;
    double n = 2;
    TCADVec3Array polygon;
    EXPECT_FALSE(FGeo->osm_ex(zone, e, n, polygon, 5));
    EXPECT_TRUE(polygon.empty());
    EXPECT_EQ(e, 1);
    EXPECT_EQ(n, 2);
}

TEST_F(GeocodingGeometryTest, ProjectionUsesTheDatumOfTheLastSearch)
{
    // A failed search still sets the datum for the answer that stays.
    EXPECT_FALSE(FGeo->Retrieve("Nirgendwo", Bessel1841));
    std::string zone;
    double e = 0;
    double n = 0;
    ASSERT_TRUE(FGeo->osm(zone, e, n, 0));
    const TCADVec3 bessel = Utm(52.51, 13.38, Bessel1841);
    EXPECT_DOUBLE_EQ(e, bessel.X);
    EXPECT_DOUBLE_EQ(n, bessel.Y);
    EXPECT_NE(e, Utm(52.51, 13.38, WGS84).X);
}

TEST(GeocodingBoxTest, BoundingBoxAndMidpoint)
{
    TCADVec3 lu{-1, -1, -1};
    TCADVec3 ro{-2, -2, -2};
    EXPECT_FALSE(TGeoCoding::osm_boundingbox({}, lu, ro));
    EXPECT_EQ(lu.X, -1);
    EXPECT_EQ(ro.X, -2);
    TCADVec3 mid{7, 8, 9};
    EXPECT_FALSE(TGeoCoding::osm_midpoint(TCADVec3Array{}, mid));

    const TCADVec3Array single{{500000, 5600000, 3}};
    EXPECT_FALSE(TGeoCoding::osm_boundingbox(single, lu, ro));
    for (const auto& corner : {lu, ro}) {
        EXPECT_EQ(corner.X, 500000);
        EXPECT_EQ(corner.Y, 5600000);
        EXPECT_EQ(corner.Z, 3);
    }
    ASSERT_TRUE(TGeoCoding::osm_midpoint(single, mid));
    EXPECT_EQ(mid.X, 500000);
    EXPECT_EQ(mid.Y, 5600000);
    EXPECT_EQ(mid.Z, 3);

    const TCADVec3Array several{{10, 40, 5}, {30, 20, 6}, {20, 60, 7}, {-10, 30, 8}};
    ASSERT_TRUE(TGeoCoding::osm_boundingbox(several, lu, ro));
    EXPECT_EQ(lu.X, -10);
    EXPECT_EQ(lu.Y, 20);
    EXPECT_EQ(ro.X, 30);
    EXPECT_EQ(ro.Y, 60);
    EXPECT_EQ(lu.Z, 5) << "the corners keep the first point's Z";
    mid = {0, 0, 99};
    ASSERT_TRUE(TGeoCoding::osm_midpoint(several, mid));
    EXPECT_EQ(mid.X, 10);
    EXPECT_EQ(mid.Y, 40);
    EXPECT_EQ(mid.Z, 99) << "the corner form leaves Z alone";
}

TEST(GeocodingBoxTest, NearlyEqualValuesLeaveTheCorner)
{
    const double x = 1e6;
    const double nearX = x * (1 - 1e-13);
    TCADVec3 lu;
    TCADVec3 ro;
    ASSERT_TRUE(TGeoCoding::osm_boundingbox({{x, 0, 0}, {nearX, 1, 0}}, lu, ro));
    EXPECT_EQ(lu.X, x);
    ASSERT_TRUE(TGeoCoding::osm_boundingbox({{x, 0, 0}, {x * (1 - 1e-9), 1, 0}}, lu, ro));
    EXPECT_EQ(lu.X, x * (1 - 1e-9));
}

} // namespace
} // namespace nimbora
