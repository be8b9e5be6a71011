// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "frame/AppPaths.h"
#include "frame/TextEncoding.h"
#include "geocoding/GeocodingConfig.h"

namespace nimbora {
namespace {

using test::TTempDir;

// The default parameters joined with "&", appended after the query text.
const std::string kDefaultTail = "&format=xml&polygon_kml=1&addressdetails=1&limit=9999";

class GeocodingConfigTest : public ::testing::Test {
protected:
    // The configuration of `ini` (empty: no file at all) as the geocoder reads it.
    TGeoCodingConfig Load(const std::string& ini) const
    {
        // The text is written as CP1252, not UTF-8.
        if (!ini.empty())
            test::WriteFileBytes(FDir.File("adressSuche.SOI"), Utf8ToCp1252(ini));
        // The config takes a base name and a folder ending in "/", and reads "<base>.SOI" from
        // that folder.
        return TGeoCodingConfig("adressSuche", Folder());
    }
    std::string Folder() const { return FDir.Path().string() + "/"; }

    TTempDir FDir;
};

TEST_F(GeocodingConfigTest, WithoutFileTheSearchGoesToThePublicServer)
{
    const TGeoCodingConfig config = Load("");
    // Defaults: https to the public Nominatim server on port 443, with the default parameters.
    EXPECT_EQ(config.CreateQuery("Berlin"), "https://nominatim.openstreetmap.org:443/search?q=Berlin" + kDefaultTail);
    EXPECT_TRUE(config.IsProtocol(ptHttps));
    EXPECT_FALSE(config.IsProtocol(ptHttp));
    EXPECT_TRUE(config.bRedirect);
    EXPECT_EQ(config.sUserAgent, "Ombrilo");
    EXPECT_EQ(config.iSSLID, 5);
}

struct TQueryCase {
    const char* name;
    const char* ini;
    const char* url; // CreateQuery("Berlin")
};

class GeocodingConfigQueryTest : public GeocodingConfigTest, public ::testing::WithParamInterface<TQueryCase> {};

TEST_P(GeocodingConfigQueryTest, BuildsTheRequestUrlAsConfigured)
{
    EXPECT_EQ(Load(GetParam().ini).CreateQuery("Berlin"), GetParam().url);
}

// paramcount decides how many paramN keys are read. A param1 beyond a count of 1 is ignored, a
// missing param1 within a count of 3 yields an empty part ("&&"), and a count of 0 or below falls
// back to the defaults. Port 0x1F90 is read as 8080, while a port that is no number keeps 443. The
// protocol goes into the URL as written, upper case included.
const TQueryCase kQueryCases[] = {
    {"OwnParametersReplaceTheDefaults", "[parameters]\nparamcount=2\nparam0=format=xml\nparam1=limit=5\n",
     "https://nominatim.openstreetmap.org:443/search?q=Berlin&format=xml&limit=5"},
    {"ExtraParameterKeysAreIgnored", "[parameters]\nparamcount=1\nparam0=format=xml\nparam1=limit=5\n",
     "https://nominatim.openstreetmap.org:443/search?q=Berlin&format=xml"},
    {"MissingParameterKeysAreEmpty", "[parameters]\nparamcount=3\nparam0=format=xml\nparam2=limit=5\n",
     "https://nominatim.openstreetmap.org:443/search?q=Berlin&format=xml&&limit=5"},
    {"CountZeroTakesTheDefaults", "[parameters]\nparamcount=0\nparam0=format=json\n",
     "https://nominatim.openstreetmap.org:443/search?q=Berlin&format=xml&polygon_kml=1&addressdetails=1&limit=9999"},
    {"NegativeCountTakesTheDefaults", "[parameters]\nparamcount=-2\nparam0=format=json\n",
     "https://nominatim.openstreetmap.org:443/search?q=Berlin&format=xml&polygon_kml=1&addressdetails=1&limit=9999"},
    {"EmptyDelimiterJoinsWithoutSeparator",
     "[request]\ndelimiter=\n[parameters]\nparamcount=2\nparam0=format=xml\nparam1=limit=5\n",
     "https://nominatim.openstreetmap.org:443/search?q=Berlinformat=xmllimit=5"},
    {"PlainHttpWithItsPortInTheUrl", "[connection]\nprotocol=http\nport=80\n",
     "http://nominatim.openstreetmap.org:80/search?q=Berlin&format=xml&polygon_kml=1&addressdetails=1&limit=9999"},
    {"UpperCaseSchemeGoesInUnchanged", "[connection]\nprotocol=HTTPS\n",
     "HTTPS://nominatim.openstreetmap.org:443/search?q=Berlin&format=xml&polygon_kml=1&addressdetails=1&limit=9999"},
    {"OwnServerQueryAndHexPort",
     "[serverdata]\nserver=geo.example.invalid\n[request]\nquerytype=/suche?text=\ndelimiter=;\n"
     "[parameters]\nparamcount=1\nparam0=format=xml\n[connection]\nport=0x1F90\n",
     "https://geo.example.invalid:8080/suche?text=Berlin;format=xml"},
    {"PortThatIsNoNumberKeepsTheDefault", "[connection]\nport=achtzig\n",
     "https://nominatim.openstreetmap.org:443/search?q=Berlin&format=xml&polygon_kml=1&addressdetails=1&limit=9999"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GeocodingConfigQueryTest, ::testing::ValuesIn(kQueryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeocodingConfigTest, ProtocolIsComparedExactly)
{
    const struct {
        const char* protocol;
        bool bHttp;
        bool bHttps;
    } cases[] = {{"http", true, false},
                 {"https", false, true},
                 {"HTTPS", false, false},
                 {"Http", false, false},
                 {"ftp", false, false}};
    for (const auto& c : cases) {
        const TGeoCodingConfig config = Load(std::string("[connection]\nprotocol=") + c.protocol + "\n");
        EXPECT_EQ(config.IsProtocol(ptHttp), c.bHttp) << c.protocol;
        EXPECT_EQ(config.IsProtocol(ptHttps), c.bHttps) << c.protocol;
    }
}

TEST_F(GeocodingConfigTest, ConnectionTakesRedirectRuleAndHeaders)
{
    const TGeoCodingConfig config =
        Load("[connection]\nredirect=0\nuseragent=Prüfprogramm\nreferer=https://example.invalid/\n");
    // redirect=0 turns off following redirects. The user agent and referer pass into the client
    // options as configured.
    const auto client = config.CreateConnection();
    EXPECT_FALSE(client->Options().bFollowRedirects);
    EXPECT_EQ(client->Options().sUserAgent, "Prüfprogramm");
    EXPECT_EQ(client->Options().sReferer, "https://example.invalid/");

    EXPECT_TRUE(Load("[connection]\nredirect=1\n").CreateConnection()->Options().bFollowRedirects);
}

TEST_F(GeocodingConfigTest, SslValueOnlySelectsAmongSafeTlsVersions)
{
    const struct {
        int iSSLID;
        TTlsMinimum expected;
    } cases[] = {{0, TTlsMinimum::Tls12}, {2, TTlsMinimum::Tls12},  {3, TTlsMinimum::Tls12}, {4, TTlsMinimum::Tls12},
                 {5, TTlsMinimum::Tls12}, {-1, TTlsMinimum::Tls12}, {6, TTlsMinimum::Tls13}, {99, TTlsMinimum::Tls13}};
    for (const auto& c : cases) {
        const TGeoCodingConfig config = Load("[connection]\nssl=" + std::to_string(c.iSSLID) + "\n");
        EXPECT_EQ(config.iSSLID, c.iSSLID);
        EXPECT_EQ(config.CreateConnection()->Options().tlsMinimum, c.expected) << c.iSSLID;
    }
}

TEST(GeocodingConfigFolderTest, SharedFilesFolderBesideTheProgramAsItIs)
{
    // The default folder is "Gemeinsame Dateien/" under the program's main path, spelled with its
    // capitals and space.
    EXPECT_EQ(TGeoCodingConfig::DefaultFolder(), ApplGetMainPath() + "Gemeinsame Dateien/");
}

TEST_F(GeocodingConfigTest, FolderWithUpperCaseLettersIsFound)
{
    const std::filesystem::path folder = FDir.Path() / "Gemeinsame Dateien";
    std::filesystem::create_directory(folder);
    test::WriteFileBytes((folder / "adressSuche.SOI").string(), "[serverdata]\nserver=geo.Example.invalid\n");
    // The folder is passed directly, and the server value keeps its mixed case.
    const TGeoCodingConfig config("adressSuche", folder.string() + "/");
    EXPECT_EQ(config.sServer, "geo.Example.invalid");
}

TEST_F(GeocodingConfigTest, SaveWritesEveryFieldBack)
{
    // The file starts with a comment line, which must still be there after Save.
    TGeoCodingConfig config = Load("; Nominatim im eigenen Netz\n[serverdata]\nserver=alt.example.invalid\n");
    config.sServer = "geo.example.invalid";
    config.sDelimiter = ";";
    config.params = {"format=xml", "countrycodes=de"};
    config.sProtocol = "http";
    config.iPort = 8080;
    config.iSSLID = 6;
    config.bRedirect = false;
    config.sUserAgent = "Prüfprogramm";
    config.Save();

    // A fresh read of the saved file must show every changed field. The query type keeps its
    // default "/search?q=", and the parameters are now joined with ";".
    const TGeoCodingConfig reread("adressSuche", Folder());
    EXPECT_EQ(reread.CreateQuery("Berlin"),
              "http://geo.example.invalid:8080/search?q=Berlin;format=xml;countrycodes=de");
    EXPECT_EQ(reread.iSSLID, 6);
    EXPECT_FALSE(reread.bRedirect);
    EXPECT_EQ(reread.sUserAgent, "Prüfprogramm");
    // The referer was not changed, so the reread value must equal whatever the first load gave.
    EXPECT_EQ(reread.sReferer, config.sReferer);
    EXPECT_NE(test::ReadFileBytes(FDir.File("adressSuche.SOI")).find("; Nominatim im eigenen Netz"), std::string::npos);
}

TEST_F(GeocodingConfigTest, SaveWithoutFileRaisesAndWritesNothing)
{
    // No file was loaded, so Save raises an Exception naming adressSuche.SOI, and the folder must
    // still lack that file.
    const TGeoCodingConfig config = Load("");
    try {
        config.Save();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("adressSuche.SOI"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(FDir.File("adressSuche.SOI")));
}

} // namespace
} // namespace nimbora
