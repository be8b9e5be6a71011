// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "DatasetFixture.h"
#include "TestSupport.h"
#include "core/EditionCatalogue.h"
#include "export/ExportDriver.h"
#include "export/PdfExport.h"
#include "export/XmlExport.h"
#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/ZipArchive.h"
#include "rain/ParameterCheck.h"

namespace nimbora::test {
namespace {

// Runs an XML export of the store's current location into `file` and parses the result.
pugi::xml_document ExportAndParse(const TKConfigData& config, const std::string& dataDir, const std::string& file,
                                  const TKCoordData& coord = TKCoordData())
{
    // ReadDepths must run before WriteTo. The EXPECT records a failed read, but the export still
    // runs, so later checks show what is missing.
    TKOSTRA_ExportXML exporter(config, coord);
    EXPECT_TRUE(exporter.ReadDepths(dataDir));
    exporter.WriteTo(file, true);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(file.c_str());
    // The document is returned even when parsing fails. pugixml then yields null nodes, whose
    // child_value is "" and which the later assertions catch.
    EXPECT_TRUE(parsed) << parsed.description();
    return doc;
}

// Names of all child nodes in document order. With pugixml a text child has an empty name, so
// mixed content shows up as "" entries.
std::vector<std::string> ChildNames(pugi::xml_node node)
{
    std::vector<std::string> names;
    for (pugi::xml_node child : node.children())
        names.emplace_back(child.name());
    return names;
}

pugi::xml_node DatenD(const pugi::xml_document& doc, int minutes)
{
    // Finds the first D under Daten whose dauer matches the minutes as text, so 60 matches "60".
    // If there is none, the result is a null node with no children.
    return doc.child("dwd:dwd").child("Daten").find_child_by_attribute("D", "dauer", std::to_string(minutes).c_str());
}

pugi::xml_node GrunddatenT(const pugi::xml_document& doc, const char* a)
{
    // Finds the T under Grunddaten whose return-period attribute a equals the given text.
    return doc.child("dwd:dwd").child("Grunddaten").find_child_by_attribute("T", "a", a);
}

// The nine depths of the tile's line in a real dataset archive.
std::vector<std::string> RealDepths(const std::string& archive, const std::string& tileText)
{
    const TZipArchive zip(archive);
    // The entry inside each archive is named like the archive without ".zip", so
    // "..._D0060.csv.zip" holds "..._D0060.csv".
    const std::string entry = ReplaceAll(std::filesystem::path(archive).filename().string(), ".zip", "");
    for (const std::string& line : SplitLines(zip.ReadEntry(entry)))
        if (StartsWith(line, tileText + ";")) {
            std::vector<std::string> fields = SplitString(line, ";");
            // Drops the tile field, leaving the depth columns. A tile with no line gives an empty
            // vector, which the callers' size check turns into a failure.
            fields.erase(fields.begin());
            return fields;
        }
    return {};
}

TKConfigData RealConfig(const TTempDir& tmp, const TKLocationData& kld)
{
    // Clears any edition state left by earlier tests before the version is looked up.
    ResetVersions();
    TKConfigData config;
    // The ini file goes into the test's temp directory, so no configuration outside it is touched.
    config.ChangeSection(FindVersion("2010R").sUrl, tmp.File("nimbora.ini"));
    for (const auto& entry : std::filesystem::directory_iterator(Data2010R()))
        config.AddNewFile({entry.path().filename().string(), 45000.0});
    config.AddLocation(kld);
    return config;
}

// Every depth under "Daten" and "Grunddaten" is the one of the tile's line in its duration file.
void ExpectRealDepths(const pugi::xml_document& doc, const std::string& tileText)
{
    // The 2010R edition has 18 durations, each with nine return periods.
    for (int i = 0; i < 18; ++i) {
        const int minutes = kDurations[static_cast<std::size_t>(i)];
        // The duration is written as four digits, so 60 becomes "D0060".
        const std::string archive = Data2010R("StatRR_KOSTRA-DWD-2010R_D" + FormatIntDigits(minutes, 4) + ".csv.zip");
        const std::vector<std::string> depths = RealDepths(archive, tileText);
        ASSERT_EQ(depths.size(), 9u) << archive;
        const pugi::xml_node d = DatenD(doc, minutes);
        ASSERT_EQ(ChildNames(d), std::vector<std::string>(9, "T")) << minutes;
        std::size_t k = 0;
        for (pugi::xml_node t : d.children("T")) {
            SCOPED_TRACE(std::to_string(minutes) + " min, k " + std::to_string(k));
            // The k-th T must carry the k-th return period, which checks the order of the elements
            // and not only their set.
            EXPECT_EQ(PointNumber(t.attribute("a").value()), kReturnPeriods[k]);
            // Values are compared as numbers, so "15.70" in the CSV and "15.7" in the XML agree.
            EXPECT_EQ(PointNumber(t.child_value("hN")), PointNumber(depths[k]));
            // The base data hold the same depth nested the other way round: return period T first,
            // then duration D.
            const pugi::xml_node g = GrunddatenT(doc, FormatPointDecimal(kReturnPeriods[k]).c_str())
                                         .find_child_by_attribute("D", "dauer", std::to_string(minutes).c_str());
            EXPECT_EQ(PointNumber(g.child_value("hN")), PointNumber(depths[k]));
            ++k;
        }
    }
}

TEST(ExportXmlRealData, Tile11Row49HasTheDepthsOfItsLineInEveryDurationFile)
{
    TTempDir tmp;
    const TKConfigData config = RealConfig(tmp, TileLocation(11, 49));
    const pugi::xml_document doc = ExportAndParse(config, Data2010R() + "/", tmp.File("k.xml"));
    const pugi::xml_node kostra = doc.child("dwd:dwd").child("KOSTRA");
    EXPECT_STREQ(kostra.child_value("Rasterfeldspalte"), "11");
    EXPECT_STREQ(kostra.child_value("Rasterfeldzeile"), "49");
    EXPECT_STREQ(kostra.child_value("KOSTRA-Datenquelle"), "KOSTRA-DWD 2010R");
    EXPECT_STREQ(kostra.child_value("KOSTRA-Datenbasis"), "1951-2010R");
    EXPECT_EQ(ChildNames(doc.child("dwd:dwd").child("Daten")), std::vector<std::string>(18, "D"));
    // The tile text is the row followed by the column padded to three digits: row 49, column 11
    // gives "49011".
    ExpectRealDepths(doc, "49011");
    // 60 min, T = 1: 15.7 mm, rain yield 15.7 x 166.67 / 60 = 43.6 l/(s ha).
    EXPECT_STREQ(DatenD(doc, 60).child("T").child_value("RN"), "43.6");
}

TEST(ExportXmlRealData, LatitudeLongitudeIsFoundInTheWorkbook)
{
    TTempDir tmp;
    TKLocationData kld;
    kld.SetLongLat(6.09, 50.46);
    const TKConfigData config = RealConfig(tmp, kld);
    TKCoordData coord;
    // Loads the tile coordinates from the edition's workbook. With them, the point at longitude
    // 6.09 and latitude 50.46 resolves to column 2, row 61, that is, tile "61002".
    ASSERT_TRUE(coord.LoadTileCoords(Data2010R("KOSTRA-DWD-2010R_geog_Bezug.xlsx"), FindSheetData("2010R")));
    const pugi::xml_document doc = ExportAndParse(config, Data2010R() + "/", tmp.File("k.xml"), coord);
    const pugi::xml_node kostra = doc.child("dwd:dwd").child("KOSTRA");
    EXPECT_STREQ(kostra.child_value("Rasterfeldspalte"), "2");
    EXPECT_STREQ(kostra.child_value("Rasterfeldzeile"), "61");
    // The tile lies at the border; its lines hold the missing marker in every duration file.
    ASSERT_EQ(RealDepths(Data2010R("StatRR_KOSTRA-DWD-2010R_D0060.csv.zip"), "61002").front(), "-99.9");
    EXPECT_EQ(ChildNames(doc.child("dwd:dwd").child("Daten")), std::vector<std::string>(18, "D"));
    // Missing depths leave each duration element in place, but without children.
    for (pugi::xml_node d : doc.child("dwd:dwd").child("Daten").children())
        EXPECT_FALSE(d.first_child()) << d.attribute("dauer").value();
}

class ExportXmlTest : public ::testing::Test {
protected:
    // Tile 45123: column 123, row 45. 13.7 mm for 60 min and 5 years.
    static constexpr const char* kLine60 = "45123;10.0;11;12;13.7;15.2;16;17;18;19";

    // A 2010R dataset directory in which each test writes only the duration files it needs.
    TDatasetFixture FData{"2010R"};
};

TEST_F(ExportXmlTest, DocumentHasTheExchangeLayoutInLatin1)
{
    // Only the 60-minute file exists, so every other duration has no data.
    FData.WriteDuration(60, {kLine60});
    TKLocationData kld = TileLocation(123, 45);
    // The name and remark mix characters inside and outside Latin-1, including one beyond the
    // basic multilingual plane, to test the encoding.
    kld.sLocation = "Köln – Süd €";
    kld.sRemark = "Bach ≥ 2 m \U0001F327";
    const std::string file = FData.Temp().File("k.xml");
    // Timestamps taken before and after the export bracket Erstellungsdatum. The fixed-width,
    // zero-padded format makes string order the same as time order.
    const std::string before = FormatDateTime("yyyy-mm-ddThh:nn:ss", NowUtc(), StoredFormat());
    const pugi::xml_document doc = ExportAndParse(FData.Config(kld), FData.Dir(), file);

    const std::string bytes = ReadFileBytes(file);
    EXPECT_TRUE(StartsWith(bytes, "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"yes\"?>")) << bytes;
    // Latin-1 letters are single bytes; what Latin-1 lacks is a character reference, not a '?'.
    EXPECT_TRUE(Contains(bytes,
                         "K\xF6ln &#8211; S\xFC"
                         "d &#8364;"));
    EXPECT_TRUE(Contains(bytes, "Bach &#8805; 2 m &#127783;"));
    EXPECT_FALSE(Contains(bytes, "\xC3\xB6"));

    const pugi::xml_node root = doc.child("dwd:dwd");
    EXPECT_STREQ(root.attribute("xmlns:dwd").value(), "https://www.dwd.de");
    EXPECT_EQ(ChildNames(doc), std::vector<std::string>{"dwd:dwd"});
    // The root's children must appear in exactly this order.
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Programm", "KOSTRA", "Daten", "Grunddaten"}));
    EXPECT_EQ(ChildNames(root.child("Programm")),
              (std::vector<std::string>{"Programmname", "Programmversion", "Erstellungsdatum"}));
    EXPECT_EQ(ChildNames(root.child("KOSTRA")),
              (std::vector<std::string>{"KOSTRA-Datenquelle", "KOSTRA-Datenbasis", "Bemerkung", "Zeitspanne",
                                        "Rasterfeldspalte", "Rasterfeldzeile", "Klassenfaktor", "Ortsname"}));
    EXPECT_STREQ(root.child("Programm").child_value("Programmname"), "Nimbora");
    EXPECT_STREQ(root.child("Programm").child_value("Programmversion"), "1.0.0.1");
    const std::string created = root.child("Programm").child_value("Erstellungsdatum");
    // The timestamp carries milliseconds and a Z suffix; only its first 19 characters, up to the
    // seconds, are compared with the bounds.
    EXPECT_TRUE(std::regex_match(created, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"))) << created;
    const std::string after = FormatDateTime("yyyy-mm-ddThh:nn:ss", NowUtc(), StoredFormat());
    EXPECT_LE(before, created.substr(0, 19));
    EXPECT_GE(after, created.substr(0, 19));

    const pugi::xml_node kostra = root.child("KOSTRA");
    // Read back through pugixml, the Latin-1 bytes and character references give the original text
    // again.
    EXPECT_STREQ(kostra.child_value("Ortsname"), "Köln – Süd €");
    // The source note is appended to the remark in parentheses.
    EXPECT_STREQ(kostra.child_value("Bemerkung"), "Bach ≥ 2 m \U0001F327 (Quelle: Deutscher Wetterdienst)");
    EXPECT_STREQ(kostra.child_value("Rasterfeldspalte"), "123");
    EXPECT_STREQ(kostra.child_value("Rasterfeldzeile"), "45");
    EXPECT_STREQ(kostra.child_value("Klassenfaktor"), "DWD-Vorgabe (genaue Werte)");

    const pugi::xml_node t1 = DatenD(doc, 60).child("T");
    EXPECT_STREQ(t1.attribute("a").value(), "1");
    EXPECT_EQ(ChildNames(t1), (std::vector<std::string>{"hN", "RN"}));
    // The first depth, 10.0, is written as "10" under a=1. The fifth, 15.2, is written under a=10.
    EXPECT_STREQ(t1.child_value("hN"), "10");
    EXPECT_STREQ(DatenD(doc, 60).find_child_by_attribute("T", "a", "10").child_value("hN"), "15.2");
    EXPECT_STREQ(DatenD(doc, 60).attribute("einheit").value(), "min");
    // The base data for T = 100 carry a lower bound, the depth and an upper bound under D.
    const pugi::xml_node g = GrunddatenT(doc, "100").child("D");
    EXPECT_EQ(ChildNames(g), (std::vector<std::string>{"ug", "hN", "og"}));
    EXPECT_STREQ(g.attribute("dauer").value(), "60");
    EXPECT_STREQ(g.attribute("einheit").value(), "min");
}

TEST_F(ExportXmlTest, WithoutRemarkTheSourceStandsAlone)
{
    FData.WriteDuration(60, {kLine60});
    TKLocationData kld = TileLocation(123, 45);
    // Ortsname is still written, though empty, when the location name is cleared.
    kld.sLocation.clear();
    const pugi::xml_document doc = ExportAndParse(FData.Config(kld), FData.Dir(), FData.Temp().File("k.xml"));
    const pugi::xml_node kostra = doc.child("dwd:dwd").child("KOSTRA");
    EXPECT_STREQ(kostra.child_value("Bemerkung"), "Quelle: Deutscher Wetterdienst");
    EXPECT_TRUE(kostra.child("Ortsname"));
    EXPECT_STREQ(kostra.child_value("Ortsname"), "");
}

TEST_F(ExportXmlTest, ClassFactorSetsThePrintedDepthButNotTheBaseData)
{
    FData.WriteDuration(60, {kLine60});
    struct TCase {
        TKClassFactor cf;
        const char* text;
        const char* hN;
        const char* RN;
    };
    const TCase cases[] = {
        {cfDWD, "DWD-Vorgabe (genaue Werte)", "13.7", "38.1"},
        {cfDIN1986_100, "DIN 1986-100 (obere Grenzen)", "14", "38.9"},
        {cfMinimum, "Minimum (untere Grenzen)", "13", "36.1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        const pugi::xml_document doc =
            ExportAndParse(FData.Config(TileLocation(123, 45, c.cf)), FData.Dir(), FData.Temp().File("k.xml"));
        EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Klassenfaktor"), c.text);
        const pugi::xml_node t = DatenD(doc, 60).find_child_by_attribute("T", "a", "5");
        EXPECT_STREQ(t.child_value("hN"), c.hN);
        EXPECT_STREQ(t.child_value("RN"), c.RN);
        const pugi::xml_node g = GrunddatenT(doc, "5").find_child_by_attribute("D", "dauer", "60");
        // The base data stay the same for every factor: bounds 13 and 14 around the depth 13.7.
        EXPECT_STREQ(g.child_value("ug"), "13");
        EXPECT_STREQ(g.child_value("hN"), "13.7");
        EXPECT_STREQ(g.child_value("og"), "14");
    }
}

TEST_F(ExportXmlTest, LocationOutsideTheRasterStillWritesEveryElementEmpty)
{
    FData.WriteDuration(60, {kLine60});
    TKLocationData kld;
    // A point far outside the raster gives column -1 and row 0.
    kld.SetLongLat(30.0, 10.0);
    const pugi::xml_document doc = ExportAndParse(FData.Config(kld), FData.Dir(), FData.Temp().File("k.xml"));
    const pugi::xml_node root = doc.child("dwd:dwd");
    EXPECT_STREQ(root.child("KOSTRA").child_value("Rasterfeldspalte"), "-1");
    EXPECT_STREQ(root.child("KOSTRA").child_value("Rasterfeldzeile"), "0");
    // All 18 duration elements and all 9 period elements are still written, each without children.
    EXPECT_EQ(ChildNames(root.child("Daten")), std::vector<std::string>(18, "D"));
    for (pugi::xml_node d : root.child("Daten").children())
        EXPECT_FALSE(d.first_child()) << d.attribute("dauer").value();
    EXPECT_EQ(ChildNames(root.child("Grunddaten")), std::vector<std::string>(9, "T"));
    std::vector<std::string> periods;
    for (pugi::xml_node t : root.child("Grunddaten").children()) {
        EXPECT_FALSE(t.first_child());
        periods.emplace_back(t.attribute("a").value());
    }
    // Return periods 1 to 100 appear in ascending order, written as integers.
    EXPECT_EQ(periods, (std::vector<std::string>{"1", "2", "3", "5", "10", "20", "30", "50", "100"}));
}

TEST_F(ExportXmlTest, MissingDurationFileGivesAnEmptyDurationAndNoBaseData)
{
    // Only files for 5 and 60 minutes exist; 10 minutes and the other durations have none.
    FData.WriteDuration(5, {"45123;1;2;3;4;5;6;7;8;9"});
    FData.WriteDuration(60, {kLine60});
    const pugi::xml_document doc =
        ExportAndParse(FData.Config(TileLocation(123, 45)), FData.Dir(), FData.Temp().File("k.xml"));
    EXPECT_EQ(ChildNames(DatenD(doc, 5)).size(), 9u);
    // A duration without a file keeps its D element but has no T children.
    EXPECT_FALSE(DatenD(doc, 10).first_child());
    EXPECT_EQ(ChildNames(DatenD(doc, 60)).size(), 9u);
    std::vector<std::string> durations;
    // The base data list only the durations that have data, in ascending order.
    for (pugi::xml_node d : GrunddatenT(doc, "1").children())
        durations.emplace_back(d.attribute("dauer").value());
    EXPECT_EQ(durations, (std::vector<std::string>{"5", "60"}));
}

// Characters XML 1.0 does not allow, typed into a name or a remark (or read from an ini file),
// become U+FFFD; the document stays well-formed for any reader.
TEST_F(ExportXmlTest, CharactersXmlDoesNotAllowBecomeTheReplacementCharacter)
{
    FData.WriteDuration(60, {kLine60});
    TKLocationData kld = TileLocation(123, 45);
    // The explicit length 12 keeps the NUL and everything after it. The literal is split after
    // \x01 because a hex escape would otherwise take the following B as a further hex digit.
    kld.sLocation = std::string(
        "Ort\0A\x01"
        "B\x1B[2J\x7F",
        12);
    // The remark mixes CR LF, a tab, a vertical tab, two three-byte sequences the test expects to
    // be replaced, and one sequence that is already the replacement character.
    kld.sRemark = "Zeile 1\r\nZeile\t2\x0B \xEF\xBF\xBE\xEF\xBF\xBF Ende \xEF\xBF\xBD";
    const std::string file = FData.Temp().File("k.xml");
    const pugi::xml_document doc = ExportAndParse(FData.Config(kld), FData.Dir(), file);

    const std::string bytes = ReadFileBytes(file);
    // Raw bytes below 0x20 may only be tab, LF or CR.
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 0x20 || c == '\t' || c == '\n' || c == '\r') << static_cast<int>(u);
    }
    // Character references are as strict as raw characters; every one here names an allowed one.
    const std::regex reference("&#(x?)([0-9A-Fa-f]+);");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), reference); it != std::sregex_iterator(); ++it) {
        // Group 1 is the optional x of a hex reference, so "&#x1F327;" is read in base 16 and
        // "&#8364;" in base 10.
        const unsigned long cp = std::stoul((*it)[2].str(), nullptr, (*it)[1].length() > 0 ? 16 : 10);
        EXPECT_TRUE(cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp != 0xFFFE && cp != 0xFFFF)) << it->str();
    }
    const pugi::xml_node kostra = doc.child("dwd:dwd").child("KOSTRA");
    // NUL, 0x01 and ESC each become U+FFFD. DEL (0x7F) is allowed in XML 1.0 and stays as it is.
    EXPECT_STREQ(kostra.child_value("Ortsname"), "Ort\uFFFDA\uFFFDB\uFFFD[2J\x7F");
    EXPECT_STREQ(kostra.child_value("Bemerkung"),
                 "Zeile 1\nZeile\t2\uFFFD \uFFFD\uFFFD Ende \uFFFD (Quelle: Deutscher Wetterdienst)");
    // The Daten sibling, with all 18 durations, shows that the document goes on past the cleaned
    // text.
    EXPECT_EQ(ChildNames(kostra.next_sibling("Daten")).size(), 18u);
}

TEST(ExportXml2020, EditionWithoutBaseDataWritesAnEmptyGrunddatenElement)
{
    // The 2020 edition has 22 durations and no base data.
    TDatasetFixture data("2020");
    // The tile text has six digits here, "045123". The nine depths come first, 40 to 120, and the
    // nine values after them are not checked in this test.
    data.WriteDuration(10080, {"045123;40;50;60;70;80;90;100;110;120;1;2;3;4;5;6;7;8;9"});
    const pugi::xml_document doc =
        ExportAndParse(data.Config(TileLocation(123, 45)), data.Dir(), data.Temp().File("k.xml"));
    const pugi::xml_node root = doc.child("dwd:dwd");
    // All 22 D elements are written, though only the 10080-minute file exists.
    EXPECT_EQ(ChildNames(root.child("Daten")).size(), 22u);
    EXPECT_STREQ(DatenD(doc, 10080).find_child_by_attribute("T", "a", "100").child_value("hN"), "120");
    // 120 mm over a week: 120 x 166.67 / 10080 = 1.98 -> 2.0, written as 2.
    EXPECT_STREQ(DatenD(doc, 10080).find_child_by_attribute("T", "a", "100").child_value("RN"), "2");
    EXPECT_TRUE(root.child("Grunddaten"));
    // The Grunddaten element is written but stays empty.
    EXPECT_FALSE(root.child("Grunddaten").first_child());
}

// ---- the parameter cross-check of the 2020 edition --------------------------------------------

class ExportComparisonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the parameter table so the tests see only the file written here; TearDown clears
        // it again for the tests that follow.
        ResetParameterTable();
        // The comparison file must resolve into the temp folder set by FTempFolder, which is
        // checked before anything is written.
        ASSERT_EQ(ComparisonFilePath(), FTemp.File("nimbora/KOSTRA_hN_cmp.txt"));
        // Both tiles share this tuple. Depths computed from it for 60 minutes agree with it by
        // construction.
        const TParamTuple p{10, 3, 0.1, 0.1, 0.7};
        std::string agreeing = "045123";
        std::string off = "045124";
        for (std::size_t k = 0; k < kReturnPeriods.size(); ++k) {
            const double d = CalcHNFromTuple(p, 60, kReturnPeriods[k]);
            agreeing += ";" + FormatPointDecimal(d);
            // Tile 45124 differs by 1 mm at k = 4, the fifth return period; every other depth
            // agrees.
            off += ";" + FormatPointDecimal(k == 4 ? d + 1 : d);
        }
        FData.WriteDuration(60, {agreeing, off});
        // The parameter lines use decimal commas and write the tile without the leading zero of
        // the depth lines.
        FData.WriteParameters({"45123;10;3;0,1;0,1;0,7", "45124;10;3;0,1;0,1;0,7"});
    }
    void TearDown() override { ResetParameterTable(); }

    TDatasetFixture FData{"2020"};
    TTempDir FTemp;
    // FTempFolder is built from FTemp, so it must be declared after FTemp. It is then destroyed
    // first, while the directory still exists.
    TScopedTempFolder FTempFolder{FTemp.Path().string()};
};

TEST_F(ExportComparisonTest, DifferingTileWritesAndNamesTheComparisonFile)
{
    const TKConfigData config = FData.Config(TileLocation(124, 45));
    // The parameter file written in SetUp must be found, so that the depths can be checked against
    // it.
    ASSERT_TRUE(config.HasParamFile());
    const TKCoordData coord;
    TKOSTRA_ExportXML exporter(config, coord);
    ASSERT_TRUE(exporter.ReadDepths(FData.Dir()));
    // WriteTo reports the path of the comparison file it wrote in sComparisonFile.
    EXPECT_EQ(exporter.WriteTo(FData.Temp().File("k.xml"), false).sComparisonFile, ComparisonFilePath());
    const std::vector<std::string> lines = SplitLines(ReadFileBytes(ComparisonFilePath()));
    // The file names the differing tile and holds exactly one Katalog line.
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Kachel: 45124") != lines.end());
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return StartsWith(l, "Katalog: "); }), 1);
}

TEST_F(ExportComparisonTest, AgreeingTileWritesNoComparisonFile)
{
    const TKConfigData config = FData.Config(TileLocation(123, 45));
    ASSERT_TRUE(config.HasParamFile());
    const TKCoordData coord;
    TKOSTRA_ExportXML exporter(config, coord);
    ASSERT_TRUE(exporter.ReadDepths(FData.Dir()));
    // When every depth agrees with the parameters, the name is empty and no file is created.
    EXPECT_EQ(exporter.WriteTo(FData.Temp().File("k.xml"), false).sComparisonFile, "");
    EXPECT_FALSE(std::filesystem::exists(ComparisonFilePath()));
}

} // namespace
} // namespace nimbora::test
