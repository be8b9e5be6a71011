// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ConfigStore.h"

#include "TestSupport.h"
#include "frame/AppPaths.h"
#include "frame/DateTimeUtils.h"
#include "frame/IniFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <tuple>

namespace nimbora {
namespace {

using test::TTempDir;

// Ties every location member that load and save keep, so one EXPECT_EQ compares two records member
// by member; a member left out of this list goes unchecked by the round-trip tests.
auto Fields(const TKLocationData& l)
{
    return std::tie(l.klp, l.iColTile, l.iRowTile, l.dLong, l.dLat, l.dXCoord, l.dYCoord, l.sLocation, l.sRemark,
                    l.ClassFactorType);
}

// Everything but the name keeps the value a default-constructed record has.
TKLocationData Named(const std::string& name)
{
    TKLocationData kld;
    kld.sLocation = name;
    return kld;
}

// Names are collected in list order, so one comparison checks both the order and the count of the
// locations.
std::vector<std::string> LocationNames(const TKConfigData& config)
{
    std::vector<std::string> names;
    for (const auto& l : config.aLocations)
        names.push_back(l.sLocation);
    return names;
}

// std::map keeps the keys sorted, so an expected map matches whatever order the files were added
// in.
std::map<std::int32_t, std::string> FileKeys(const TKConfigData& config)
{
    std::map<std::int32_t, std::string> keys;
    for (const auto& [key, kf] : config.dcFiles)
        keys[key] = kf.sFileName;
    return keys;
}

// The ini path and the number format are set up per test; the version catalogue, which every test
// shares, is rebuilt in SetUp.
class ConfigTest : public ::testing::Test {
protected:
    // Clearing first drops entries an earlier test stored, so every test starts from exactly the
    // built-in editions.
    void SetUp() override
    {
        ClearVersions();
        ResetVersions();
    }
    // Leaves the shared catalogue empty again, the state the catalogue tests expect at their
    // start.
    void TearDown() override { ClearVersions(); }

    // Overwrites the fixture's one ini file and returns its path, so a load can take the text
    // inline.
    std::string WriteIni(const std::string& text)
    {
        test::WriteFileBytes(ini, text);
        return ini;
    }

    static std::string Url(const std::string& version) { return FindVersion(version).sUrl; }

    // Numbers in the ini follow the process format; the program is made for the German one.
    const TScopedUserFormat german{TFormatSettings::German()};
    // dir must be declared before ini, because members are initialised in declaration order and
    // ini is built from dir.
    TTempDir dir;
    const std::string ini = dir.File("Nimbora.ini");
    // The time carries seconds, so a round trip through the stored text format is checked down to
    // the second.
    const TDateTime dtNoon = EncodeDateTime(2023, 5, 17, 12, 30, 15);
};

// ---- creation and texts ------------------------------------------------------------------------

TEST_F(ConfigTest, CreationNamesTheProgramAndItsVersion)
{
    const TKConfigData config;
    // The product's name, not that of the test program that created the store.
    EXPECT_EQ(config.sProgramName, "Nimbora");
    const int numbers[] = {NIMBORA_VERSION_NUMBERS};
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.2d.%.2d.%.2d.%.2d", numbers[0], numbers[1], numbers[2], numbers[3]);
    EXPECT_EQ(config.sProgramVersion, expected);
    EXPECT_EQ(config.sTimeSpan, "Januar - Dezember");
    // -1 marks that no location is selected.
    EXPECT_EQ(config.iSelectedLocation, -1);
    EXPECT_FALSE(config.HasLocalFiles());
}

TEST_F(ConfigTest, LoadingWithoutPathTakesTheLastVersionAndItsTexts)
{
    TKConfigData config;
    // A missing file still sets the URL and texts of the last catalogue entry, which is "2020"
    // among the built-ins.
    config.LoadFromIni(dir.File("missing.ini"));
    EXPECT_EQ(config.sUrl, Url("2020"));
    EXPECT_EQ(config.sDataSource, "KOSTRA-DWD 2020");
    EXPECT_EQ(config.sDatenbasis, "1951-2020");
    EXPECT_EQ(config.iSelectedLocation, -1);
    EXPECT_TRUE(config.aLocations.empty());
}

// ---- locations ---------------------------------------------------------------------------------

TEST_F(ConfigTest, LocationRecordOperations)
{
    // Each setter switches klp to its own kind of position but leaves the values of the other two
    // kinds in place.
    TKLocationData kld;
    kld.SetTiles(3, 4);
    EXPECT_EQ(kld.klp, klpTile);
    kld.SetCoords(5.5, 6.5);
    EXPECT_EQ(kld.klp, klpCoord);
    kld.SetLongLat(7.5, 50.5);
    EXPECT_EQ(kld.klp, klpLongLat);
    EXPECT_EQ(std::tie(kld.iColTile, kld.iRowTile, kld.dXCoord, kld.dYCoord, kld.dLong, kld.dLat),
              std::make_tuple(3, 4, 5.5, 6.5, 7.5, 50.5))
        << "all three descriptions are kept";
    kld.sRemark = "r";
    kld.ClassFactorType = cfMinimum;
    kld.SetTiles(1, 1);
    // Init restores every member to its default, remark and class factor included, whatever klp
    // was.
    kld.Init();
    EXPECT_EQ(Fields(kld), Fields(TKLocationData{}));
}

TEST_F(ConfigTest, DeleteLocationMovesTheCurrentIndex)
{
    // Each row: how many locations, which is selected, which is deleted, then the expected
    // selection and count. Traces: deleting the selected 1 of 3 selects 0; deleting 1 before a
    // selected 2 shifts it to 1; deleting 2 after a selected 0 leaves 0; removing the only entry
    // gives -1; the indices 5 and -1 delete nothing; deleting the selected last entry 2 selects 0.
    const struct {
        int count, selected, deleted, expectedSelected, expectedCount;
    } cases[] = {
        {3, 1, 1, 0, 2},  {3, 2, 1, 1, 2}, {3, 2, 0, 1, 2},  {3, 0, 2, 0, 2},
        {1, 0, 0, -1, 0}, {2, 1, 5, 1, 2}, {2, 1, -1, 1, 2}, {3, 2, 2, 0, 2},
    };
    for (const auto& c : cases) {
        TKConfigData config;
        for (int i = 0; i < c.count; ++i)
            config.AddLocation(Named("L" + std::to_string(i)));
        config.iSelectedLocation = c.selected;
        config.DeleteLocation(c.deleted);
        // The message names the row by its first three numbers.
        EXPECT_EQ(config.iSelectedLocation, c.expectedSelected) << c.count << "/" << c.selected << "/" << c.deleted;
        EXPECT_EQ(static_cast<int>(config.aLocations.size()), c.expectedCount);
    }
}

TEST_F(ConfigTest, CurrentLocationAccess)
{
    TKConfigData config;
    TKLocationData kld = Named("untouched");
    // With no selection the getter answers false and leaves the record it was given untouched.
    EXPECT_FALSE(config.GetCurrentLocation(kld));
    EXPECT_EQ(kld.sLocation, "untouched");
    // Without a selection the setter adds nothing.
    config.SetCurrentLocation(Named("ignored"));
    EXPECT_TRUE(config.aLocations.empty());
    EXPECT_FALSE(config.HasLocation());
    EXPECT_FALSE(config.RequiresBezugFile());

    config.AddLocation(Named("a"));
    TKLocationData tile = Named("b");
    tile.SetTiles(10, 20);
    config.AddLocation(tile);
    // AddLocation selects the entry it appends.
    EXPECT_EQ(config.iSelectedLocation, 1);
    EXPECT_TRUE(config.HasLocation());
    // A record's default position is the long/lat kind, so "a" needs the Bezug file while the tile
    // "b" does not.
    EXPECT_FALSE(config.RequiresBezugFile()) << "a tile needs no workbook";
    config.iSelectedLocation = 0;
    EXPECT_TRUE(config.RequiresBezugFile());
    config.SetCurrentLocation(Named("a2"));
    ASSERT_TRUE(config.GetCurrentLocation(kld));
    EXPECT_EQ(kld.sLocation, "a2");

    // An index beyond the two entries makes the getter fail and the setter do nothing.
    config.iSelectedLocation = 2;
    EXPECT_FALSE(config.GetCurrentLocation(kld));
    config.SetCurrentLocation(Named("out of range"));
    EXPECT_EQ(LocationNames(config), (std::vector<std::string>{"a2", "b"}));
}

TEST_F(ConfigTest, StaleLocationSectionsAreNotReadBack)
{
    TKConfigData config;
    for (const char* name : {"first", "second", "third"})
        config.AddLocation(Named(name));
    // The first save writes Location0 to Location2; after the delete the second save writes only
    // two sections and loccount=2.
    config.SaveToIni(ini);
    config.DeleteLocation(1);
    config.SaveToIni(ini);

    // The stale third section is still in the file, yet loading stops at the count. The selection
    // was 2 and moved to 1 when entry 1 was deleted.
    EXPECT_TRUE(TVemoMemIniFile(ini).SectionExists("Location2"));
    TKConfigData loaded;
    loaded.LoadFromIni(ini);
    EXPECT_EQ(LocationNames(loaded), (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(loaded.iSelectedLocation, 1);
}

TEST_F(ConfigTest, LoadingRepairsTheCurrentIndexAndSkipsMissingSections)
{
    // Each row: ini text, the names expected after loading, and the repaired selection. An index
    // outside the list becomes 0, or -1 when the list is empty; a missing curlocpick also gives 0.
    // A missing section is skipped without renumbering, so curlocpick=1 then points at "c".
    // Section names match ignoring case, but "Location01", "Location+1" and "Location" do not
    // count, and "Location3" lies beyond loccount=3.
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> names;
        int selected;
    } cases[] = {
        {"index beyond the list",
         "[General]\nloccount=2\ncurlocpick=5\n[Location0]\nlocation=a\n[Location1]\nlocation=b\n",
         {"a", "b"},
         0},
        {"index beyond an empty list", "[General]\nloccount=0\ncurlocpick=5\n", {}, -1},
        {"negative index", "[General]\nloccount=1\ncurlocpick=-3\n[Location0]\nlocation=a\n", {"a"}, 0},
        {"no index", "[General]\nloccount=2\n[Location0]\nlocation=a\n[Location1]\nlocation=b\n", {"a", "b"}, 0},
        {"missing section",
         "[General]\nloccount=3\ncurlocpick=1\n[Location0]\nlocation=a\n[Location2]\nlocation=c\n",
         {"a", "c"},
         1},
        {"sections in another order and case, others named alike",
         "[General]\nloccount=3\n[LOCATION2]\nlocation=c\n[Location01]\nlocation=x\n[Location+1]\nlocation=y\n"
         "[location0]\nlocation=a\n[Location3]\nlocation=d\n[Location]\nlocation=z\n",
         {"a", "c"},
         0},
        // A damaged count must not make the start-up walk two billion section names.
        {"count far beyond the file",
         "[General]\nloccount=2147483647\n[Location0]\nlocation=a\n[Location1]\nlocation=b\n",
         {"a", "b"},
         0},
    };
    for (const auto& c : cases) {
        TKConfigData config;
        config.LoadFromIni(WriteIni(c.text));
        EXPECT_EQ(LocationNames(config), c.names) << c.what;
        EXPECT_EQ(config.iSelectedLocation, c.selected) << c.what;
    }
}

// Each row: the text for locationuserpick and classfactorpick, and the kind and factor expected.
// Only "0" reads as a tile, and "1" and "2" pick the DIN and minimum factors; every other text,
// whether out of range, negative or not a number, gives klpLongLat and cfDWD.
TEST_F(ConfigTest, OrdinalsOutsideTheEnumerationsTakeTheDefaults)
{
    const struct {
        const char* pick;
        const char* factor;
        TKLocationPos klp;
        TKClassFactor cf;
    } cases[] = {
        {"0", "1", klpTile, cfDIN1986_100}, {"1", "2", klpLongLat, cfMinimum}, {"2", "0", klpLongLat, cfDWD},
        {"7", "9", klpLongLat, cfDWD},      {"-1", "-1", klpLongLat, cfDWD},   {"x", "y", klpLongLat, cfDWD},
    };
    for (const auto& c : cases) {
        TKConfigData config;
        // "5600000,5" uses a decimal comma and must read as 5600000.5; the projected values are
        // kept whatever the position kind is.
        config.LoadFromIni(WriteIni(std::string("[General]\nloccount=1\n[Location0]\nlocationuserpick=") + c.pick +
                                    "\nclassfactorpick=" + c.factor + "\nxcoord=3500000\nycoord=5600000,5\n"));
        ASSERT_EQ(config.aLocations.size(), 1u);
        const TKLocationData& kld = config.aLocations[0];
        EXPECT_EQ(kld.klp, c.klp) << c.pick;
        EXPECT_EQ(kld.ClassFactorType, c.cf) << c.factor;
        EXPECT_EQ(kld.dXCoord, 3500000) << "the projected values stay";
        EXPECT_EQ(kld.dYCoord, 5600000.5);
    }
}

TEST_F(ConfigTest, ACoordinateThatIsNoNumberIsToldKeptAndNeverZero)
{
    // "5,,2517" is what earlier builds made of 52.517 under a decimal comma.
    const std::string path = WriteIni(
        "[General]\nloccount=1\n[Location0]\nlocation=Berlin\nlongitude=13,389\n"
        "latitude=5,,2517\nycoord=\ncolumn=x\nrow=12\nxcoord=1.5\n");
    TKConfigData config;
    config.LoadFromIni(path);
    ASSERT_EQ(config.aLocations.size(), 1u);
    const TKLocationData& kld = config.aLocations[0];
    EXPECT_TRUE(std::isnan(kld.dLat)) << "never read as 0";
    EXPECT_EQ(kld.dLong, 13.389);
    EXPECT_EQ(kld.dXCoord, 1.5) << "a point decimal of an earlier build reads";
    EXPECT_EQ(kld.dYCoord, 0) << "an empty value is a missing one";
    // A column that is not a number reads as 0 but adds no load problem; the single problem
    // checked below is the latitude's.
    EXPECT_EQ(kld.iColTile, 0);
    EXPECT_EQ(kld.iRowTile, 12);
    ASSERT_EQ(config.aLoadProblems.size(), 1u);
    // The problem text quotes the raw key=value line and the location's name in double quotes.
    EXPECT_NE(config.aLoadProblems[0].find("latitude=5,,2517"), std::string::npos) << config.aLoadProblems[0];
    EXPECT_NE(config.aLoadProblems[0].find("\"Berlin\""), std::string::npos) << config.aLoadProblems[0];

    // Saved as it came until the user enters the position anew.
    config.SaveToIni(path);
    // The unreadable latitude is written back as its raw text, not as NaN or 0.
    EXPECT_EQ(TVemoMemIniFile(path).ReadString("Location0", "latitude", ""), "5,,2517");
    TKLocationData edited = kld;
    edited.SetLongLat(13.389, 52.517);
    config.SetCurrentLocation(edited);
    config.SaveToIni(path);
    // Once set through SetLongLat, the latitude is written with a decimal comma, and reloading it
    // reports no problem.
    EXPECT_EQ(TVemoMemIniFile(path).ReadString("Location0", "latitude", ""), "52,517");
    TKConfigData reloaded;
    reloaded.LoadFromIni(path);
    EXPECT_TRUE(reloaded.aLoadProblems.empty());
}

// The desktop, a shell and a scheduled job may each run under another locale; a coordinate
// written under one format must not come back as 0 under the other and be saved as 0.
TEST_F(ConfigTest, CoordinatesSurviveAChangeOfTheNumberFormat)
{
    // Each row saves under one number format and loads under the other.
    const struct {
        const char* what;
        TFormatSettings writer;
        TFormatSettings reader;
    } cases[] = {
        {"English to German", TFormatSettings::EnglishUS(), TFormatSettings::German()},
        {"German to English", TFormatSettings::German(), TFormatSettings::EnglishUS()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the file makes each case start from a fresh write.
        std::filesystem::remove(ini);
        {
            const TScopedUserFormat scope(c.writer);
            TKConfigData config;
            TKLocationData a = Named("Berlin");
            // The fractions .5 and .25 would be written differently if the text followed the
            // process format.
            a.SetCoords(392000.5, 5820000.25);
            a.SetLongLat(13.4, 52.52);
            config.AddLocation(a);
            config.SaveToIni(ini);
        }
        const TScopedUserFormat scope(c.reader);
        TKConfigData loaded;
        loaded.LoadFromIni(ini);
        ASSERT_EQ(loaded.aLocations.size(), 1u);
        EXPECT_EQ(loaded.aLocations[0].dLong, 13.4);
        EXPECT_EQ(loaded.aLocations[0].dLat, 52.52);
        EXPECT_EQ(loaded.aLocations[0].dXCoord, 392000.5);
        EXPECT_EQ(loaded.aLocations[0].dYCoord, 5820000.25);
    }
}

// ---- save and load -----------------------------------------------------------------------------

TEST_F(ConfigTest, RoundTripWritesOneFormUnderGermanAndEnglishFormats)
{
    // Both formats expect the same decimal comma text, so what is written does not depend on the
    // process format.
    const struct {
        const char* what;
        TFormatSettings fs;
        const char* longitudeText;
    } formats[] = {
        {"German", TFormatSettings::German(), "7,123456789"},
        {"English", TFormatSettings::EnglishUS(), "7,123456789"},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.what);
        const TScopedUserFormat scope(f.fs);
        std::filesystem::remove(ini);

        TKConfigData config;
        // Sets the URL to the 2020 edition and takes its file section from an ini that was just
        // removed.
        config.ChangeSection(Url("2020"), ini);
        TKLocationData a = Named("Köln-Süd");
        // A negative value and a small fraction check sign and precision in the coordinate text.
        a.SetCoords(-0.25, 1e-5);
        a.SetLongLat(7.123456789, 50.98);
        a.ClassFactorType = cfDIN1986_100;
        a.sRemark = "one line";
        TKLocationData b = Named("Tile");
        b.SetTiles(123, 45);
        b.ClassFactorType = cfMinimum;
        // The empty third line checks that blank lines inside a remark survive.
        b.sRemark = "first\nsecond\n\nfourth";
        config.AddLocation(a);
        config.AddLocation(b);
        config.iSelectedLocation = 0;
        // These three names should take the 60-minute key, the workbook key and the first key for
        // other files.
        config.AddNewFile({"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", dtNoon});
        config.AddNewFile({"KOSTRA-DWD-2020_Kachel.xlsx", EncodeDateTime(2023, 1, 2)});
        config.AddNewFile({"readme.txt", EncodeDateTime(2022, 12, 31, 23, 59, 59)});
        config.SaveToIni(ini);

        const TVemoMemIniFile file(ini);
        EXPECT_EQ(file.ReadString("Location0", "longitude", ""), f.longitudeText);
        // File times are written in StoredFormat, independent of the process format.
        EXPECT_EQ(file.ReadString(Url("2020"), "KOSTRA-DWD-2020_Kachel.xlsx", ""),
                  DateTimeToStr(EncodeDateTime(2023, 1, 2), StoredFormat()));

        TKConfigData loaded;
        loaded.LoadFromIni(ini);
        EXPECT_EQ(loaded.sUrl, config.sUrl);
        EXPECT_EQ(loaded.iSelectedLocation, 0);
        ASSERT_EQ(loaded.aLocations.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_EQ(Fields(loaded.aLocations[i]), Fields(config.aLocations[i])) << i;
        // In memory the other file got key 0; loading numbers other files from -100 downward, so
        // readme.txt comes back at -100. The workbook sits at -99.
        ASSERT_EQ(FileKeys(loaded),
                  (std::map<std::int32_t, std::string>{{-100, "readme.txt"},
                                                       {-99, "KOSTRA-DWD-2020_Kachel.xlsx"},
                                                       {60, "StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip"}}));
        for (const auto& [key, kf] : config.dcFiles) {
            // Translates the in-memory key 0 into the key the loaded copy uses.
            const TKFile& back = loaded.dcFiles.at(key == 0 ? -100 : key);
            EXPECT_FALSE(loaded.HasFileUpdate(kf)) << kf.sFileName;
            // The stored text keeps the time to within 1e-9 days.
            EXPECT_NEAR(back.dtLastModified, kf.dtLastModified, 1e-9);
        }
    }
}

// The whole program state saved back into a file the Windows program wrote: nothing may move.
TEST_F(ConfigTest, GermanWindowsIniSurvivesLoadAndSave)
{
    const std::string url2010R = Url("2010R");
    // CRLF line ends, the versions list and bytes outside ASCII in the name and remark must come
    // back byte for byte.
    const std::string windowsIni =
        "[General]\r\n"
        "versions=2010#2010R#2020\r\n"
        "path=" +
        url2010R +
        "\r\n"
        "loccount=2\r\n"
        "curlocpick=1\r\n"
        "\r\n"
        "[Location0]\r\n"
        "locationuserpick=1\r\ncolumn=0\r\nrow=0\r\nlongitude=6,09\r\nlatitude=50,46\r\n"
        "xcoord=0\r\nycoord=0\r\nlocation=M\xfcnsterbusch S\xfc"
        "d\r\nremark=Stra\xdf"
        "e\r\nclassfactorpick=0\r\n"
        "\r\n"
        "[Location1]\r\n"
        "locationuserpick=0\r\ncolumn=11\r\nrow=49\r\nlongitude=0\r\nlatitude=0\r\n"
        "xcoord=0\r\nycoord=0\r\nlocation=Kachel\r\nremark=\r\nclassfactorpick=1\r\n"
        "\r\n"
        "[" +
        url2010R +
        "]\r\n"
        "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip=12.12.2022 10:37:00\r\n"
        "KOSTRA-DWD-2010R_geog_Bezug.xlsx=01.02.2023\r\n";
    // Each version section as SaveVersions writes it, so that saving changes nothing.
    std::string versions;
    // Builds each section in the key order SaveVersions writes, from the catalogue's own records.
    for (const auto& name : GetVersionNames()) {
        const TKOSTRA_LinkData ld = FindVersion(name);
        const TKOSTRA_SheetData sd = FindSheetData(name);
        versions += "\r\n[" + name + "]\r\nversnr=" + name + "\r\nurl=" + ld.sUrl + "\r\nfilenums=" + ld.sFileNums +
                    "\r\nmaxdur=" + std::to_string(ld.iFilterDurMax) + "\r\nfilltile=" + std::to_string(ld.iFillTile) +
                    "\r\nwithgrund=" + (ld.bWithGrunddaten ? "1" : "0") +
                    "\r\ntransformmethod=" + (ld.kvTrans == ktLambert ? "lambert" : "wgs84") +
                    "\r\nworksheet=" + sd.sWorkSheet + "\r\ncol=" + sd.sCol + "\r\nrow=" + sd.sRow +
                    "\r\nnwx=" + sd.sNW_x + "\r\nnwy=" + sd.sNW_y + "\r\nswx=" + sd.sSW_x + "\r\nswy=" + sd.sSW_y +
                    "\r\nsex=" + sd.sSE_x + "\r\nsey=" + sd.sSE_y + "\r\nnex=" + sd.sNE_x + "\r\nney=" + sd.sNE_y +
                    "\r\n";
    }
    WriteIni(windowsIni + versions);
    // The modification time is taken so the test can show that an unchanged save leaves it as it
    // was.
    const auto stamp = std::filesystem::last_write_time(ini);

    // The catalogue is rebuilt from this file's versions list before the store reads its sections.
    ClearVersions();
    LoadVersions(ini);
    TKConfigData config;
    config.LoadFromIni(ini);
    ASSERT_EQ(config.aLocations.size(), 2u);
    // The non-ASCII bytes of the file must read as the name compared here.
    EXPECT_EQ(config.aLocations[0].sLocation, "Münsterbusch Süd");
    EXPECT_DOUBLE_EQ(config.aLocations[0].dLat, 50.46);
    ASSERT_EQ(config.dcFiles.size(), 2u);

    SaveVersions(ini);
    config.SaveToIni(ini);
    // Saving both parts unchanged must reproduce the file exactly, down to the CRLF line ends and
    // the key order.
    EXPECT_EQ(test::ReadFileBytes(ini), windowsIni + versions);
    EXPECT_EQ(std::filesystem::last_write_time(ini), stamp);

    // Changing one value must rewrite only its own line.
    config.aLocations[0].dLat = 50.5;
    config.SaveToIni(ini);
    std::string expected = windowsIni + versions;
    // 14 is the length of "latitude=50,46"; 50.5 is written with a decimal comma as "50,5".
    expected.replace(expected.find("latitude=50,46"), 14, "latitude=50,5");
    EXPECT_EQ(test::ReadFileBytes(ini), expected);
}

TEST_F(ConfigTest, MultiLineRemarkKeepsItsLinesAndTheOtherKeys)
{
    TKConfigData config;
    TKLocationData kld = Named("x");
    // The remark holds CRLF, a lone CR and text that looks like a key and a section header.
    kld.sRemark = "line one\r\nclassfactorpick=2\r[General]\nloccount=0";
    config.AddLocation(kld);
    config.SaveToIni(ini);

    const TVemoMemIniFile file(ini);
    // A reader of plain ini lines sees only the first line, and the embedded key and header take
    // no effect on the real ones.
    EXPECT_EQ(file.ReadString("Location0", "remark", ""), "line one") << "readers of one line see the first";
    EXPECT_EQ(file.ReadString("Location0", "classfactorpick", ""), "0");
    EXPECT_EQ(file.ReadString("General", "loccount", ""), "1");

    TKConfigData loaded;
    loaded.LoadFromIni(ini);
    ASSERT_EQ(loaded.aLocations.size(), 1u);
    // Both CRLF and a lone CR come back as "\n".
    EXPECT_EQ(loaded.aLocations[0].sRemark, "line one\nclassfactorpick=2\n[General]\nloccount=0");
    // cfDWD is the default factor, so the embedded "classfactorpick=2" did not take effect.
    EXPECT_EQ(loaded.aLocations[0].ClassFactorType, cfDWD);

    // A shorter remark must not pick up the lines the longer one left.
    loaded.aLocations[0].sRemark = "short";
    loaded.SaveToIni(ini);
    TKConfigData again;
    again.LoadFromIni(ini);
    ASSERT_EQ(again.aLocations.size(), 1u);
    EXPECT_EQ(again.aLocations[0].sRemark, "short");
}

TEST_F(ConfigTest, SaveKeepsForeignContentAndWritesTheKeysInOrder)
{
    // The comment, the versions key and the foreign section must all survive the save.
    WriteIni("; comment\n[General]\nversions=2010#2020\n[Other]\nkey=value\n");
    TKConfigData config;
    // An empty URL writes an empty path and no file section.
    config.sUrl = "";
    config.AddLocation(Named("a"));
    config.AddNewFile({"never.txt", dtNoon});
    config.SaveToIni(ini);
    const TVemoMemIniFile file(ini);
    EXPECT_EQ(file.ReadString("General", "versions", ""), "2010#2020");
    EXPECT_EQ(file.ReadString("Other", "key", ""), "value");
    // The default "x" tells an empty value from a missing key.
    EXPECT_EQ(file.ReadString("General", "path", "x"), "");
    EXPECT_EQ(file.ReadSection("Location0"),
              (std::vector<std::string>{"locationuserpick", "column", "row", "longitude", "latitude", "xcoord",
                                        "ycoord", "location", "remark", "classfactorpick"}));
    // The three sections are General, Other and Location0.
    EXPECT_EQ(file.ReadSections().size(), 3u) << "no file section without a URL";
}

TEST_F(ConfigTest, SaveIntoAnUnwritablePlaceRaisesNothingAndAnswersFalse)
{
    TKConfigData config;
    config.AddLocation(Named("a"));
    bool ok = true;
    // The directory under /proc cannot be created; the failure comes back as false, not as an
    // exception.
    EXPECT_NO_THROW(ok = config.SaveToIni("/proc/nimbora-core-test/Nimbora.ini"));
    EXPECT_FALSE(ok);
    EXPECT_NO_THROW(ok = config.SaveToIni(""));
    EXPECT_FALSE(ok);
    // A failed save leaves the store able to save to a valid path.
    EXPECT_TRUE(config.SaveToIni(ini));
}

// ---- known files -------------------------------------------------------------------------------

// Only the edition's files by their exact names take the key of a duration, the workbook or the
// parameter archive; any other name is a file of no known kind.
TEST_F(ConfigTest, AddNewFileKeys)
{
    constexpr std::int32_t kOther = 0; // the first key of a file of no known kind
    // Each row: the edition, the file name and the key expected. 2020 needs five-digit D numbers
    // and 2010R four, so "D0060" under 2020 is of no known kind. The prefix is compared with its
    // case, and so is the extension in "x.XLSX". A 2020 file name under 2010R does not count
    // either.
    const struct {
        const char* version;
        const char* name;
        std::int32_t key;
    } cases[] = {
        {"2020", "StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", 60},
        {"2020", "StatRR_KOSTRA-DWD-2020_D00005_tab.csv.zip", 5},
        {"2020", "StatRR_KOSTRA-DWD-2020_D10080_tab.csv.zip", 10080},
        {"2020", "StatRR_KOSTRA-DWD-2020_D0060_tab.csv.zip", kOther},
        {"2020", "StatRR_KOSTRA_no_duration.zip", kOther},
        {"2020", "statRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", kOther},
        {"2010R", "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip", 60},
        {"2010R", "StatRR_KOSTRA-DWD-2010R_D1440.csv.zip", 1440},
        {"2010R", "StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", kOther},
        {"2020", "KOSTRA_DWD_2020_Kachel.xlsx", kKeyBezugFile},
        {"2020", "Parameter_KOSTRA-DWD-2020.csv.zip", kKeyParamFile},
        {"2020", "Parameter.xlsx", kOther},
        {"2020", "x.XLSX", kOther},
        {"2020", "parameter.csv", kOther},
        // What a download folder may offer beside the files: never in their place.
        {"2010R", "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip.md5", kOther},
        {"2010R", "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip.sha256", kOther},
        {"2010R", "StatRR_KOSTRA-DWD-2010R_D0005.pdf", kOther},
        {"2010R", "KOSTRA-DWD-2010R_geog_Bezug.xlsx.bak", kOther},
        {"2020", "Parameter_KOSTRA-DWD-2020.csv.zip.part1a2b3c", kOther},
    };
    for (const auto& c : cases) {
        // A fresh store per row, so every file lands on the first key of its kind.
        TKConfigData config;
        config.sUrl = Url(c.version);
        config.AddNewFile({c.name, dtNoon});
        EXPECT_EQ(FileKeys(config), (std::map<std::int32_t, std::string>{{c.key, c.name}}))
            << c.version << " " << c.name;
    }
}

// A registration an earlier build made under the loose rule comes back as a file of no known kind.
TEST_F(ConfigTest, ASiblingRegisteredForADurationComesBackAsAnOtherFile)
{
    const std::string url = Url("2010R");
    const std::string when = DateTimeToStr(dtNoon, StoredFormat());
    TKConfigData config;
    // The .md5 name loads as an other file, at -100, while the proper 2010R archive takes its
    // duration key, 10.
    config.LoadFromIni(WriteIni("[General]\npath=" + url + "\n[" + url +
                                "]\nStatRR_KOSTRA-DWD-2010R_D0005.csv.zip.md5=" + when +
                                "\nStatRR_KOSTRA-DWD-2010R_D0010.csv.zip=" + when + "\n"));
    EXPECT_EQ(FileKeys(config),
              (std::map<std::int32_t, std::string>{{-100, "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip.md5"},
                                                   {10, "StatRR_KOSTRA-DWD-2010R_D0010.csv.zip"}}));
}

TEST_F(ConfigTest, SecondWorkbookReplacesTheFirst)
{
    TKConfigData config;
    config.sUrl = Url("2020");
    config.AddNewFile({"KOSTRA_DWD_2020_Kachel.xlsx", dtNoon});
    // Both names count as the workbook, so the second replaces the first under kKeyBezugFile.
    config.AddNewFile({"KOSTRA-DWD-2020_Kachel_neu.xlsx", dtNoon + 1});
    ASSERT_EQ(config.dcFiles.size(), 1u);
    EXPECT_EQ(config.dcFiles.at(kKeyBezugFile).sFileName, "KOSTRA-DWD-2020_Kachel_neu.xlsx");
}

TEST_F(ConfigTest, UnknownFilesNeverTakeTheReservedKeys)
{
    TKConfigData config;
    config.sUrl = Url("2020");
    config.AddNewFile({"KOSTRA-DWD-2020_Kachel.xlsx", dtNoon});
    // Other files count down from 0 and skip the reserved keys -98 and -99. f0 to f97 get 0 to
    // -97, then f98 gets -100 and f100 gets -102.
    for (int i = 0; i < 101; ++i)
        config.AddNewFile({"f" + std::to_string(i), dtNoon});
    // 101 other files plus the workbook.
    ASSERT_EQ(config.dcFiles.size(), 102u);
    EXPECT_EQ(config.dcFiles.at(kKeyBezugFile).sFileName, "KOSTRA-DWD-2020_Kachel.xlsx");
    EXPECT_EQ(config.dcFiles.count(kKeyParamFile), 0u);
    EXPECT_EQ(config.dcFiles.at(0).sFileName, "f0");
    EXPECT_EQ(config.dcFiles.at(-97).sFileName, "f97");
    EXPECT_EQ(config.dcFiles.at(-100).sFileName, "f98");
    EXPECT_EQ(config.dcFiles.at(-102).sFileName, "f100");
}

TEST_F(ConfigTest, FileSectionLines)
{
    const std::string url = Url("2020");
    const std::string good = DateTimeToStr(dtNoon, StoredFormat());
    // "with=equals.txt" splits at its first "=", so its value is no time. Lines whose time is not
    // text, empty or unreadable are dropped, and so is "StatRR_KOSTRA_KOG.zip".
    WriteIni("[General]\npath=" + url + "\n[" + url + "]\n" + "a.txt=" + good +
             "\n"
             "b.txt=" +
             good +
             "\n"
             "StatRR_KOSTRA_KOG.zip=" +
             good +
             "\n"
             "with=equals.txt=" +
             good +
             "\n"
             "StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip=not a date\n"
             "StatRR_KOSTRA-DWD-2020_D00120_tab.csv.zip=\n"
             "StatRR_KOSTRA-DWD-2020_D00030_tab.csv.zip=" +
             good + "\n");
    TKConfigData config;
    config.LoadFromIni(ini);
    EXPECT_EQ(FileKeys(config),
              (std::map<std::int32_t, std::string>{
                  {-101, "b.txt"}, {-100, "a.txt"}, {30, "StatRR_KOSTRA-DWD-2020_D00030_tab.csv.zip"}}));
    EXPECT_NEAR(config.dcFiles.at(30).dtLastModified, dtNoon, 1e-9);
    // A file whose time did not convert is offered again.
    EXPECT_TRUE(config.HasFileUpdate({"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", dtNoon}));
}

TEST_F(ConfigTest, HasFileUpdate)
{
    TKConfigData config;
    config.sUrl = Url("2020");
    config.AddNewFile({"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", dtNoon});
    // TDateTime counts days, so one second is 1/86400.
    const double oneSecond = 1.0 / 86400;
    const struct {
        const char* name;
        TDateTime dt;
        bool update;
    } cases[] = {
        {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", dtNoon, false},
        {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", dtNoon + 5e-11, false},
        {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", dtNoon - 5e-11, false},
        {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", dtNoon + oneSecond, true},
        {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", dtNoon - oneSecond, true},
        {"statrr_kostra-dwd-2020_d00060_tab.csv.zip", dtNoon, true},
        {"StatRR_KOSTRA-DWD-2020_D00120_tab.csv.zip", dtNoon, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(config.HasFileUpdate({c.name, c.dt}), c.update) << c.name << " " << c.dt;
}

TEST_F(ConfigTest, RemoveDeletedFilesKeepsPresentAndUnknownFiles)
{
    TKConfigData config;
    config.sUrl = Url("2020");
    const char* present[] = {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", "KOSTRA-DWD-2020_Kachel.xlsx"};
    for (const char* name : present)
        test::WriteFileBytes(dir.File(name), "x");
    for (const char* name :
         {"StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip", "KOSTRA-DWD-2020_Kachel.xlsx",
          "StatRR_KOSTRA-DWD-2020_D10080_tab.csv.zip", "Parameter_KOSTRA-DWD-2020.csv.zip", "gone.txt"})
        config.AddNewFile({name, dtNoon});

    // The directory path must end in "/". Registered files of a known kind missing from disk are
    // dropped, while "gone.txt" stays because it is of no known kind.
    config.RemoveDeletedFiles(dir.Path().string() + "/");
    EXPECT_EQ(FileKeys(config),
              (std::map<std::int32_t, std::string>{{0, "gone.txt"}, {kKeyBezugFile, present[1]}, {60, present[0]}}));
    EXPECT_TRUE(config.HasLocalFiles());
}

TEST_F(ConfigTest, HasParamFile)
{
    // GetParameterFilePath is taken from the data directory set here.
    SetDataDir(dir.Path().string() + "/");
    EXPECT_EQ(GetParameterFilePath(), dir.File(kParameterFileName));
    // The parameter file counts only when the edition's exact name is registered and the file is
    // on disk. The 2030 name registers as an other file.
    const struct {
        const char* registered; // nullptr: none
        bool onDisk;
        bool expected;
    } cases[] = {
        {"Parameter_KOSTRA-DWD-2020.csv.zip", true, true},
        {"Parameter_KOSTRA-DWD-2020.csv.zip", false, false},
        {"Parameter_KOSTRA-DWD-2030.csv.zip", true, false},
        {nullptr, true, false},
    };
    for (const auto& c : cases) {
        // Each case sets the disk state anew, whatever the case before it left.
        std::filesystem::remove(GetParameterFilePath());
        if (c.onDisk)
            test::WriteFileBytes(GetParameterFilePath(), "zip");
        EXPECT_EQ(ParameterFileExists(), c.onDisk);
        TKConfigData config;
        config.sUrl = Url("2020");
        if (c.registered)
            config.AddNewFile({c.registered, dtNoon});
        EXPECT_EQ(config.HasParamFile(), c.expected) << (c.registered ? c.registered : "none") << " " << c.onDisk;
    }
}

TEST_F(ConfigTest, ChangeSectionSwitchesTextsAndFilesButNotLocations)
{
    const std::string url2010r = Url("2010R");
    const std::string good = DateTimeToStr(dtNoon, StoredFormat());
    // The ini holds a file section for each of two URLs; loading uses the 2020 one because no path
    // key is given.
    WriteIni(
        "[General]\nloccount=1\ncurlocpick=0\n[Location0]\nlocation=a\n"
        "[" +
        Url("2020") + "]\nStatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip=" + good +
        "\n"
        "[" +
        url2010r + "]\nStatRR_KOSTRA-DWD-2010R_D0060.csv.zip=" + good + "\n");
    TKConfigData config;
    config.LoadFromIni(ini);
    EXPECT_EQ(FileKeys(config),
              (std::map<std::int32_t, std::string>{{60, "StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip"}}));

    // Switching reads the other URL's file section and texts, but leaves the locations and the
    // selection as they were.
    config.ChangeSection(url2010r, ini);
    EXPECT_EQ(config.sUrl, url2010r);
    EXPECT_EQ(config.sDataSource, "KOSTRA-DWD 2010R");
    EXPECT_EQ(config.sDatenbasis, "1951-2010R");
    EXPECT_EQ(FileKeys(config), (std::map<std::int32_t, std::string>{{60, "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip"}}));
    EXPECT_EQ(LocationNames(config), (std::vector<std::string>{"a"}));
    EXPECT_EQ(config.iSelectedLocation, 0);

    // A URL without a section leaves no files, and the texts are those of the last catalogue
    // entry.
    config.ChangeSection("https://unknown.invalid/", ini);
    EXPECT_TRUE(config.dcFiles.empty());
    EXPECT_EQ(config.sDataSource, "KOSTRA-DWD 2020") << "an unknown URL names the last version";
}

TEST_F(ConfigTest, ChangeSectionCreatesAMissingIniFile)
{
    TKConfigData config;
    // The ini does not exist yet, and switching the section writes it.
    config.ChangeSection(Url("2010"), ini);
    EXPECT_TRUE(std::filesystem::exists(ini));
}

} // namespace
} // namespace nimbora
