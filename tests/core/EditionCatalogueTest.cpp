// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/EditionCatalogue.h"

#include "TestSupport.h"
#include "frame/IniFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <tuple>

namespace nimbora {
namespace {

using test::TTempDir;

// Ties every member of a link record so one EXPECT_EQ compares two of them.
auto Fields(const TKOSTRA_LinkData& ld)
{
    return std::tie(ld.sVersNr, ld.sUrl, ld.sFileNums, ld.iFilterDurMax, ld.kvTrans, ld.iFillTile, ld.bWithGrunddaten);
}

// Ties the name and every sheet and cell member of a sheet record.
auto Fields(const TKOSTRA_SheetData& sd)
{
    return std::tie(sd.sVersNr, sd.sWorkSheet, sd.sCol, sd.sRow, sd.sNW_x, sd.sNW_y, sd.sSW_x, sd.sSW_y, sd.sSE_x,
                    sd.sSE_y, sd.sNE_x, sd.sNE_y);
}

// The test checks that the built-in 2020 entry has exactly this URL.
const std::string kUrl2020 =
    "https://opendata.dwd.de/climate_environment/CDC/grids_germany/return_periods/precipitation/KOSTRA/"
    "KOSTRA_DWD_2020/tab/";

// Each test starts and ends with an empty catalogue, as the process does.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { ClearVersions(); }
    void TearDown() override { ClearVersions(); }

    // Writes one ini file in the temporary directory and returns its path.
    std::string WriteIni(const std::string& text)
    {
        const std::string path = dir.File("Nimbora.ini");
        test::WriteFileBytes(path, text);
        return path;
    }

    TTempDir dir;
};

TEST_F(CatalogueTest, BuiltInsComeBackWhenTheIniListsNoVersions)
{
    // Each case lacks a usable versions list, and each must bring back the three built-in
    // editions.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no versions key", "[General]\npath=x\n"},
        {"empty versions value", "[General]\nversions=\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing per case ensures the built-ins come from LoadVersions and not from the case
        // before.
        ClearVersions();
        LoadVersions(WriteIni(c.text));
        EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"2010", "2010R", "2020"}));
    }
    ClearVersions();
    LoadVersions(dir.File("missing.ini"));
    EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"2010", "2010R", "2020"}));
}

TEST_F(CatalogueTest, BuiltInTables)
{
    ResetVersions();
    // Members in order: name, URL, duration width, number of durations, transform, tile width and
    // the Grunddaten flag. A tile width of -1 pads nothing.
    const TKOSTRA_LinkData expected[] = {
        {"2010",
         "https://opendata.dwd.de/climate_environment/CDC/grids_germany/return_periods/precipitation/KOSTRA/"
         "KOSTRA_DWD_2010/asc/",
         "4", 18, ktLambert, -1, true},
        {"2010R",
         "https://opendata.dwd.de/climate_environment/CDC/grids_germany/return_periods/precipitation/KOSTRA/"
         "KOSTRA_DWD_2010R/asc/",
         "4", 18, ktLambert, -1, true},
        {"2020", kUrl2020, "5", 22, ktWGS84, 6, false},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Fields(FindVersion(e.sVersNr)), Fields(e)) << e.sVersNr;

    const TKOSTRA_SheetData sheets[] = {
        {"2010", "sheet3.xml", "B", "C", "G", "H", "I", "J", "K", "L", "M", "N"},
        {"2010R", "sheet3.xml", "B", "C", "G", "H", "I", "J", "K", "L", "M", "N"},
        {"2020", "sheet2.xml", "B", "C", "E", "F", "G", "H", "I", "J", "K", "L"},
    };
    for (const auto& s : sheets)
        EXPECT_EQ(Fields(FindSheetData(s.sVersNr)), Fields(s)) << s.sVersNr;
}

TEST_F(CatalogueTest, SectionWithOnlyUrlAndNameTakesTheTemplateButNoTransform)
{
    // Only url and versnr are given. The other members come from the 2020 template, but the
    // transform reads as ktNone.
    LoadVersions(
        WriteIni("[General]\nversions=2020#Test\n"
                 "[Test]\nurl=https://example.invalid/test/\nversnr=Test\n"));
    ASSERT_EQ(GetVersionNames(), (std::vector<std::string>{"2020", "Test"}));
    const TKOSTRA_LinkData expected{"Test", "https://example.invalid/test/", "5", 22, ktNone, 6, false};
    EXPECT_EQ(Fields(FindVersion("Test")), Fields(expected));
    // Missing sheet keys read as empty texts.
    TKOSTRA_SheetData onlyName;
    onlyName.sVersNr = "Test";
    EXPECT_EQ(Fields(FindSheetData("Test")), Fields(onlyName));
}

TEST_F(CatalogueTest, ValuesThatDoNotConvertReadAsTheTemplate)
{
    LoadVersions(
        WriteIni("[General]\nversions=X\n"
                 "[X]\nversnr=X\nmaxdur=many\nfilltile=\nwithgrund=yes\ntransformmethod=Lambert\n"));
    const TKOSTRA_LinkData ld = FindVersion("X");
    EXPECT_EQ(ld.iFilterDurMax, 22);
    EXPECT_EQ(ld.iFillTile, 6);
    EXPECT_FALSE(ld.bWithGrunddaten);
    EXPECT_EQ(ld.kvTrans, ktNone) << "the transform name is compared exactly";
}

// filenums=2147483647 had every command format each duration 22 times per file with two billion
// digits. Widths beyond what a file name holds and durations beyond the table read as the
// template's values, like numbers that do not convert.
TEST_F(CatalogueTest, NumbersBeyondAFileNameAndTheDurationTableReadAsTheTemplate)
{
    // Each section sets the duration width, the number of durations and the tile width to a test
    // value.
    LoadVersions(
        WriteIni("[General]\nversions=Huge#Low#Wide#Narrow#Odd\n"
                 "[Huge]\nversnr=Huge\nfilenums=2147483647\nmaxdur=2147483647\nfilltile=2147483647\n"
                 "[Low]\nversnr=Low\nfilenums=-1\nmaxdur=0\nfilltile=-2\n"
                 "[Wide]\nversnr=Wide\nfilenums=255\nmaxdur=1\nfilltile=255\n"
                 "[Narrow]\nversnr=Narrow\nfilenums=0\nmaxdur=22\nfilltile=-1\n"
                 "[Odd]\nversnr=Odd\nfilenums=4x\nmaxdur=23\nfilltile=256\n"));
    const struct {
        const char* version;
        const char* fileNums;
        std::int32_t maxDur;
        std::int32_t fillTile;
    } cases[] = {
        {"Huge", "5", 22, 6},    {"Low", "5", 22, 6}, {"Wide", "255", 1, 255},
        {"Narrow", "0", 22, -1}, {"Odd", "5", 22, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const TKOSTRA_LinkData ld = FindVersion(c.version);
        EXPECT_EQ(ld.sFileNums, c.fileNums);
        EXPECT_EQ(ld.iFilterDurMax, c.maxDur);
        EXPECT_EQ(ld.iFillTile, c.fillTile);
    }
    // Width 255: "60" is padded to 255 characters, that is 253 zeros and two digits.
    EXPECT_EQ(FormatDuration("Wide", 60), std::string(253, '0') + "60");
    EXPECT_EQ(FindVersion("Wide").PadTile(45123), std::string(250, '0') + "45123");
    EXPECT_EQ(FormatDuration("Narrow", 60), "60");
    // A record given such a width in memory pads nothing either.
    TKOSTRA_LinkData wide = FindVersion("Wide");
    // A tile width one beyond kMaxNumberWidth, set directly, makes PadTile give the bare digits.
    wide.iFillTile = kMaxNumberWidth + 1;
    EXPECT_EQ(wide.PadTile(7), "7");
}

TEST_F(CatalogueTest, SectionWithoutNameReplacesThe2020Entry)
{
    // The Other section has no versnr; its record replaces the 2020 entry and leaves a list of one
    // name.
    LoadVersions(
        WriteIni("[General]\nversions=2020#Other\n"
                 "[2020]\nversnr=2020\nurl=first\n"
                 "[Other]\nurl=second\n"));
    EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"2020"}));
    EXPECT_EQ(FindVersion("2020").sUrl, "second");
}

TEST_F(CatalogueTest, EmptyNameInTheListGivesAnEmptyEntry)
{
    LoadVersions(
        WriteIni("[General]\nversions=2010##2020\n"
                 "[2010]\nversnr=2010\nurl=u1\n"
                 "[2020]\nversnr=2020\nurl=u2\n"));
    // The double "#" leaves an empty name between the two.
    ASSERT_EQ(GetVersionNames(), (std::vector<std::string>{"2010", "", "2020"}));
    // Unknown names fall back to the last entry, but "" finds its own entry, read as a default
    // record.
    EXPECT_EQ(Fields(FindVersion("")), Fields(TKOSTRA_LinkData{})) << "the empty name matches nothing but itself";
    StoreVersion(NewVersion("", "u3"));
    EXPECT_EQ(FindVersion("").sUrl, "u3");
}

TEST_F(CatalogueTest, LookupsIgnoreCaseAndFallBackToTheLastEntry)
{
    ResetVersions();
    // Name lookups ignore case, and an unknown name gives the last entry.
    EXPECT_EQ(FindVersion("2010r").sVersNr, "2010R");
    EXPECT_EQ(FindVersion("1999").sVersNr, "2020");
    EXPECT_EQ(FindSheetData("2010r").sVersNr, "2010R");
    EXPECT_EQ(FindSheetData("1999").sVersNr, "2020");
    const std::string url2010 = FindVersion("2010").sUrl;
    std::string upper = url2010;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // URL lookups ignore case too; an unknown URL gives the last entry's name.
    EXPECT_EQ(VersionOfUrl(upper), "2010");
    EXPECT_EQ(VersionOfUrl("https://elsewhere.invalid/"), "2020");
    EXPECT_EQ(LastVersionName(), "2020");
    EXPECT_EQ(LastVersionUrl(), kUrl2020);
    EXPECT_EQ(GetVersionTransform("2010R"), ktLambert);
    EXPECT_EQ(GetVersionTransform("2020"), ktWGS84);
}

TEST_F(CatalogueTest, EmptyCatalogueGivesEmptyRecords)
{
    // Every lookup on an empty catalogue gives an empty or default value, and FormatDuration gives
    // the bare digits.
    EXPECT_TRUE(GetVersionNames().empty());
    EXPECT_EQ(Fields(FindVersion("2020")), Fields(TKOSTRA_LinkData{}));
    EXPECT_EQ(Fields(FindVersionByUrl(kUrl2020)), Fields(TKOSTRA_LinkData{}));
    EXPECT_EQ(Fields(FindSheetData("2020")), Fields(TKOSTRA_SheetData{}));
    EXPECT_EQ(VersionOfUrl(kUrl2020), "");
    EXPECT_EQ(LastVersionName(), "");
    EXPECT_EQ(LastVersionUrl(), "");
    EXPECT_FALSE(VersionExists("2020"));
    EXPECT_EQ(GetVersionTransform("2020"), ktNone);
    EXPECT_FALSE(UsesDurationIndex("2020", 0));
    EXPECT_EQ(FormatDuration("2020", 60), "60");
}

TEST_F(CatalogueTest, EntriesDifferingOnlyInCase)
{
    // Storing compares names exactly, so "A" and "a" become two entries.
    StoreVersion(NewVersion("A", "upper"));
    StoreVersion(NewVersion("a", "lower"));
    StoreSheetData(NewSheetData("A"));
    StoreSheetData(NewSheetData("a"));
    ASSERT_EQ(GetVersionNames(), (std::vector<std::string>{"A", "a"})) << "storing compares names exactly";
    // Lookup ignores case and the later entry wins.
    EXPECT_EQ(FindVersion("A").sUrl, "lower") << "the later entry wins";

    DeleteVersion("a");
    EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"A"}));
    // After "a" is deleted the case-blind lookup finds "A"; deleting an unknown name changes
    // nothing.
    EXPECT_EQ(FindSheetData("a").sVersNr, "A");
    DeleteVersion("x");
    EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"A"}));
}

TEST_F(CatalogueTest, DeleteRemovesOnlyTheFirstExactMatch)
{
    ResetVersions();
    StoreVersion(NewVersion("Dup", "one"));
    StoreVersion(NewVersion("Dup2", "two"));
    // Renaming does not check for a clash, so two entries named "Dup" exist.
    RenameVersion("Dup2", "Dup", "two");
    ASSERT_EQ(GetVersionNames(), (std::vector<std::string>{"2010", "2010R", "2020", "Dup", "Dup"}));
    DeleteVersion("Dup");
    EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"2010", "2010R", "2020", "Dup"}));
    // The first "Dup" was deleted, and the one left is the renamed entry.
    EXPECT_EQ(FindVersion("Dup").sUrl, "two");
}

TEST_F(CatalogueTest, IsVersionNameFree)
{
    ResetVersions();
    StoreVersion(NewVersion("abc", "u"));
    // A new name is free when it equals the old one exactly or matches no entry ignoring case. So
    // "abc" to "ABC" is not free, while "abc" to "abc" is.
    const struct {
        const char* oldName;
        const char* newName;
        bool free;
    } cases[] = {
        {"abc", "ABC", false}, {"abc", "abc", true}, {"abc", "new", true},
        {"x", "ABC", false},   {"", "2010r", false}, {"", "2030", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsVersionNameFree(c.oldName, c.newName), c.free) << c.oldName << " -> " << c.newName;
}

TEST_F(CatalogueTest, NewVersionCopiesThe2020Template)
{
    ResetVersions();
    // Changes the catalogue's own 2020 entry so the test can show that NewVersion ignores it.
    StoreVersion(NewVersion("2020", "changed"));
    const TKOSTRA_LinkData ld = NewVersion("Mine", "https://example.invalid/");
    EXPECT_EQ(Fields(ld), Fields(TKOSTRA_LinkData{"Mine", "https://example.invalid/", "5", 22, ktWGS84, 6, false}))
        << "the template is the built-in entry, not the catalogue's";
    EXPECT_EQ(Fields(NewSheetData("Mine")),
              Fields(TKOSTRA_SheetData{"Mine", "sheet2.xml", "B", "C", "E", "F", "G", "H", "I", "J", "K", "L"}));
}

TEST_F(CatalogueTest, StoreOverwritesAndRenameKeepsTheOtherFields)
{
    ResetVersions();
    TKOSTRA_LinkData changed = FindVersion("2010");
    changed.iFilterDurMax = 10;
    // Storing under an existing name overwrites it, and the count stays 3.
    StoreVersion(changed);
    EXPECT_EQ(GetVersionNames().size(), 3u);
    EXPECT_EQ(FindVersion("2010").iFilterDurMax, 10);

    // Renaming changes name and URL but keeps the changed duration count and the transform.
    RenameVersion("2010", "Alt", "https://example.invalid/alt/");
    RenameSheetData("2010", "Alt");
    const TKOSTRA_LinkData renamed = FindVersion("Alt");
    EXPECT_EQ(renamed.sUrl, "https://example.invalid/alt/");
    EXPECT_EQ(renamed.iFilterDurMax, 10);
    EXPECT_EQ(renamed.kvTrans, ktLambert);
    EXPECT_EQ(FindSheetData("Alt").sWorkSheet, "sheet3.xml");
    // Renaming compares exactly, so "2010r" renames nothing.
    RenameVersion("2010r", "x", "y");
    EXPECT_EQ(FindVersion("2010R").sVersNr, "2010R") << "renaming compares exactly";
}

TEST_F(CatalogueTest, PadTile)
{
    ResetVersions();
    // 2020 pads to six digits, and a negative tile keeps its sign ahead of six digits. A number
    // longer than the width, and any edition with width -1, is left as it is.
    const struct {
        const char* version;
        std::int32_t tile;
        const char* text;
    } cases[] = {
        {"2020", 7, "000007"},        {"2010", 7, "7"},        {"2020", 45123, "045123"}, {"2010R", 45123, "45123"},
        {"2020", 1234567, "1234567"}, {"2020", -1, "-000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindVersion(c.version).PadTile(c.tile), c.text) << c.version << " " << c.tile;
    TKOSTRA_LinkData ld;
    // A width below -1 pads nothing either.
    ld.iFillTile = -5;
    EXPECT_EQ(ld.PadTile(42), "42");
}

TEST_F(CatalogueTest, DurationFormatAndIndex)
{
    ResetVersions();
    // The width text "x%n" is no number.
    StoreVersion(TKOSTRA_LinkData{"Odd", "u", "x%n", 3, ktNone, -1, false});
    const struct {
        const char* version;
        const char* format;
        std::int32_t minutes;
        const char* text;
    } cases[] = {
        {"2010R", "%.4d", 1440, "1440"}, {"2010R", "%.4d", 5, "0005"},  {"2010", "%.4d", 10080, "10080"},
        {"2020", "%.5d", 5, "00005"},    {"2020", "%.5d", 60, "00060"}, {"Odd", "%.x%nd", 60, "60"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DurationFormat(c.version), c.format) << c.version;
        EXPECT_EQ(FormatDuration(c.version, c.minutes), c.text) << c.version << " " << c.minutes;
    }

    const struct {
        const char* version;
        int index;
        bool used;
    } indices[] = {{"2010", 17, true}, {"2010", 18, false}, {"2020", 21, true}, {"2020", 22, false}};
    for (const auto& c : indices)
        EXPECT_EQ(UsesDurationIndex(c.version, c.index), c.used) << c.version << " " << c.index;
}

// A damaged catalogue entry asks for more durations than the table holds, or fewer than none.
TEST_F(CatalogueTest, EditionDurationsStayWithinTheTable)
{
    const struct {
        std::int32_t iFilterDurMax;
        std::size_t count;
    } cases[] = {{-5, 0}, {0, 0}, {18, 18}, {22, 22}, {40, 22}};
    for (const auto& c : cases) {
        TKOSTRA_LinkData ld;
        ld.iFilterDurMax = c.iFilterDurMax;
        const auto durations = EditionDurations(ld);
        ASSERT_EQ(durations.size(), c.count) << c.iFilterDurMax;
        if (c.count > 0) {
            EXPECT_EQ(durations.front(), 5);
            // The durations are the first entries of kDurations, from 5 minutes on.
            EXPECT_EQ(durations.back(), kDurations[c.count - 1]);
        }
    }
}

TEST_F(CatalogueTest, ClassFactorTexts)
{
    const auto& list = ClassFactorList();
    ASSERT_EQ(list.size(), 3u);
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(list[i].cf), i) << "list position equals the ordinal";
    EXPECT_EQ(ClassFactorText(cfDWD), "DWD-Vorgabe (genaue Werte)");
    EXPECT_EQ(ClassFactorText(cfDIN1986_100), "DIN 1986-100 (obere Grenzen)");
    EXPECT_EQ(ClassFactorText(cfMinimum), "Minimum (untere Grenzen)");
    // An ordinal outside the list gives an empty text.
    EXPECT_EQ(ClassFactorText(static_cast<TKClassFactor>(7)), "");
}

TEST_F(CatalogueTest, SaveWritesTheListAndOneSectionPerVersion)
{
    ResetVersions();
    // The path key and the stale Gone section must survive the save.
    const std::string path = WriteIni("[General]\npath=keep\n[Gone]\nversnr=Gone\n");
    SaveVersions(path);
    const TVemoMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("General", "versions", ""), "2010#2010R#2020");
    EXPECT_EQ(ini.ReadString("General", "path", ""), "keep");
    EXPECT_EQ(ini.ReadString("Gone", "versnr", ""), "Gone") << "sections of removed versions stay";
    EXPECT_EQ(
        ini.ReadSection("2010R"),
        (std::vector<std::string>{"versnr", "url", "filenums", "maxdur", "filltile", "withgrund", "transformmethod",
                                  "worksheet", "col", "row", "nwx", "nwy", "swx", "swy", "sex", "sey", "nex", "ney"}));
    // The Grunddaten flag is written as 1 or 0 and the transform as a lowercase name, the forms
    // loading accepts.
    EXPECT_EQ(ini.ReadString("2010R", "filltile", ""), "-1");
    EXPECT_EQ(ini.ReadString("2010R", "withgrund", ""), "1");
    EXPECT_EQ(ini.ReadString("2010R", "transformmethod", ""), "lambert");
    EXPECT_EQ(ini.ReadString("2020", "transformmethod", ""), "wgs84");
}

TEST_F(CatalogueTest, SaveAndLoadRoundTripIntoANewFile)
{
    ResetVersions();
    // The record's fields all differ from the 2020 template, so the round trip cannot pass by
    // falling back to it.
    StoreVersion(TKOSTRA_LinkData{"Mine", "https://example.invalid/m/", "4", 12, ktNone, -1, true});
    TKOSTRA_SheetData sheet = NewSheetData("Mine");
    sheet.sNE_y = "Z";
    StoreSheetData(sheet);
    // The records are copied before the save, so the reload is checked against what was stored.
    std::vector<TKOSTRA_LinkData> links;
    for (const auto& name : GetVersionNames())
        links.push_back(FindVersion(name));

    // A file that does not exist yet must receive the sections together with the list naming them.
    const std::string path = dir.File("fresh.ini");
    SaveVersions(path);
    ClearVersions();
    LoadVersions(path);

    ASSERT_EQ(GetVersionNames(), (std::vector<std::string>{"2010", "2010R", "2020", "Mine"}));
    for (const auto& ld : links)
        EXPECT_EQ(Fields(FindVersion(ld.sVersNr)), Fields(ld)) << ld.sVersNr;
    EXPECT_EQ(Fields(FindSheetData("Mine")), Fields(sheet));
    EXPECT_EQ(FindSheetData("2010").sWorkSheet, "sheet3.xml");
}

TEST_F(CatalogueTest, EmptiedCatalogueSavesAnEmptyListAndLoadsTheBuiltIns)
{
    const std::string path = dir.File("empty.ini");
    // The catalogue is empty here, so this writes an empty versions list.
    SaveVersions(path);
    EXPECT_EQ(TVemoMemIniFile(path).ReadString("General", "versions", "x"), "");
    // An empty list loads as the built-ins, so an emptied catalogue does not stay empty.
    LoadVersions(path);
    EXPECT_EQ(GetVersionNames(), (std::vector<std::string>{"2010", "2010R", "2020"}));
}

TEST_F(CatalogueTest, RecordReadAndWriteNeedAnExistingFileAndASection)
{
    TKOSTRA_LinkData ld{"Keep", "u", "4", 1, ktLambert, 2, true};
    const TKOSTRA_LinkData before = ld;
    // A missing file, an empty section name and an empty path each leave the record unchanged.
    ld.ReadFromFile(dir.File("missing.ini"), "2020");
    EXPECT_EQ(Fields(ld), Fields(before));
    const std::string path = WriteIni("[2020]\nversnr=2020\n");
    ld.ReadFromFile(path, "");
    EXPECT_EQ(Fields(ld), Fields(before));
    ld.ReadFromFile("", "2020");
    EXPECT_EQ(Fields(ld), Fields(before));

    TKOSTRA_SheetData sd = NewSheetData("Keep");
    sd.sWorkSheet = "w";
    ReadSheetDataFromFile(sd, dir.File("missing.ini"), "2020");
    EXPECT_EQ(sd.sWorkSheet, "w");

    const std::string missing = dir.File("never.ini");
    // Writing into a file that does not exist creates nothing.
    before.WriteToFile(missing);
    WriteSheetDataToFile(sd, missing);
    EXPECT_FALSE(std::filesystem::exists(missing));

    before.WriteToFile(path);
    WriteSheetDataToFile(sd, path);
    TKOSTRA_LinkData back;
    back.ReadFromFile(path, "Keep");
    EXPECT_EQ(Fields(back), Fields(before));
    TKOSTRA_SheetData sdBack;
    // "keep" finds the section written as "Keep", since section names ignore case.
    ReadSheetDataFromFile(sdBack, path, "keep");
    EXPECT_EQ(Fields(sdBack), Fields(sd)) << "section names ignore case";
}

} // namespace
} // namespace nimbora
