// SPDX-License-Identifier: GPL-3.0-or-later
// import, tile and export of nimbora-cli, run as the user runs them.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "CliDataFolder.h"
#include "TestSupport.h"
#include "XmlWithoutDate.h"
#include "frame/StringUtils.h"
#include "tools/KostraGen.h"

using namespace nimbora;
using namespace nimbora::test;
namespace fs = std::filesystem;

namespace {

// A data folder with an ini holding the locations, on the 2010R edition once the real files are
// imported.
class CliExportTest : public ::testing::Test {
protected:
    // Forwards to the folder's own runner, so each test passes only the subcommand and its
    // options. The result carries the exit code, stdout and stderr that the assertions read.
    TProcessResult Cli(const std::vector<std::string>& args) const { return FFolder.Cli(args); }
    // The fixture does not import on construction, because the two import tests run `import`
    // themselves and check what it prints. Every other test calls this first so that the 2010R
    // files and their ini section exist.
    void Import2010R() const { FFolder.Import(); }

    // A second argument of 0 names a tile by column 11 and row 49; the ini edit in the last test
    // shows it written as locationuserpick=0, column, row. Münsterbusch is given by longitude and
    // latitude with decimal commas instead. The last four names hold a colon, a slash, a
    // parent-folder name and "con", which the batch export must turn into file names.
    TCliDataFolder FFolder{{
        LocationSection(0, 0, 11, 49, "0", "0", "Kachel 11/49"),
        LocationSection(1, 1, 0, 0, "6,09", "50,46", "M\xfcnsterbusch"),
        LocationSection(2, 0, 11, 49, "0", "0", "A:B"),
        LocationSection(3, 0, 11, 49, "0", "0", "a/b"),
        LocationSection(4, 0, 11, 49, "0", "0", ".."),
        LocationSection(5, 0, 11, 49, "0", "0", "con"),
    }};
    // Outputs and hand-built download folders go here, apart from the data folder that the program
    // reads and rewrites.
    TTempDir FDir;
    // This is the data folder that holds nimbora.ini and the copies made by import; the tests
    // build file paths from it.
    std::string FData = FFolder.Data();
};

// The `Daten` element whose attribute `dauer` is "60" holds the 60-minute depths. If the path does
// not exist, pugixml hands back empty nodes whose values read as "", so a wrong document fails the
// comparison instead of crashing.
pugi::xml_node Daten60(const pugi::xml_document& doc)
{
    return doc.child("dwd:dwd").child("Daten").find_child_by_attribute("D", "dauer", "60");
}

TEST_F(CliExportTest, ImportCopiesAndRegistersTheEditionFilesWithTheirTimes)
{
    // This imports straight from the real edition folder, as a user points the program at a
    // download.
    const TProcessResult r = Cli({"import", Data2010R(), "--version", "2010R"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Stdout lists each copied file on a line of its own, and the checks below take that list as
    // the set of imported files.
    const std::vector<std::string> listed = SplitLines(r.out);
    EXPECT_EQ(listed.size(), 19u); // 18 durations and the workbook, not the README
    EXPECT_TRUE(std::find(listed.begin(), listed.end(), "README.md") == listed.end());
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(FData + "/" + name));
        // Each copy must keep its source's modification time, not the moment of copying.
        EXPECT_EQ(fs::last_write_time(FData + "/" + name), fs::last_write_time(Data2010R(name)));
    }
    const std::string ini = ReadFileBytes(FData + "/nimbora.ini");
    // The ini gains a section for the edition and one `name=` entry per registered file.
    EXPECT_TRUE(Contains(ini, "[" + k2010RPath + "]"));
    EXPECT_TRUE(Contains(ini, "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip="));
    // The locations survive the rewrite of the ini.
    EXPECT_TRUE(Contains(ini, "location=M\xfcnsterbusch"));
}

TEST_F(CliExportTest, ImportLeavesTheFilesOfOtherEditionsAlone)
{
    // One download folder for all editions: every file of another edition would take the key of
    // a 2010R file (its duration digits, the workbook, the parameter archive).
    const std::string mixed = FDir.File("mixed");
    // The two real 2010R files are copied in. The five files of other editions hold only "x",
    // since the program must neither copy them nor register them.
    fs::create_directories(mixed);
    const std::vector<std::string> own{"KOSTRA-DWD-2010R_geog_Bezug.xlsx", "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip"};
    for (const std::string& name : own)
        fs::copy_file(Data2010R(name), mixed + "/" + name);
    const std::vector<std::string> others{
        "StatRR_KOSTRA-DWD-2010_D0060.csv.zip", "StatRR_KOSTRA-DWD-2020_D00060_tab.csv.zip",
        "KOSTRA-DWD-2020_geog_Bezug.xlsx", "KOSTRA_DWD_2020_Kachel.xlsx", "Parameter_KOSTRA-DWD-2020.csv.zip"};
    for (const std::string& name : others)
        WriteFileBytes(mixed + "/" + name, "x");

    const TProcessResult r = Cli({"import", mixed, "--version", "2010R"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Stdout must be exactly the two own files, in the vector's order, which is also byte-wise
    // ascending.
    EXPECT_EQ(SplitLines(r.out), own);
    const std::string ini = ReadFileBytes(FData + "/nimbora.ini");
    for (const std::string& name : own)
        EXPECT_TRUE(Contains(ini, name + "=")) << name;
    // No name of another edition may appear anywhere in the ini, not only as a key.
    for (const std::string& name : others)
        EXPECT_FALSE(Contains(ini, name)) << name;
}

TEST_F(CliExportTest, TileOfAPointOrOutsideTheRaster)
{
    Import2010R();
    struct TCase {
        std::vector<std::string> args;
        std::string out;
    };
    // The three cases give one point in three spellings: a decimal point, a decimal comma, and
    // --x/--y with x as longitude. All three must answer column 2 and row 61, and the index is 61
    // * 1000 + 2 = 61002.
    const TCase cases[] = {
        {{"--lat", "50.46", "--lon", "6.09"}, "Spalte 2, Zeile 61, Kachel 61002, INDEX_RC 61002\n"},
        {{"--lat", "50,46", "--lon", "6,09"}, "Spalte 2, Zeile 61, Kachel 61002, INDEX_RC 61002\n"},
        {{"--x", "6.09", "--y", "50.46"}, "Spalte 2, Zeile 61, Kachel 61002, INDEX_RC 61002\n"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args{"tile", "--version", "2010R"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TProcessResult r = Cli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << JoinStrings(c.args, " ");
    }
    // Outside the raster: no answer on stdout, the reason on stderr, exit code 5 as an export's.
    const TProcessResult outside = Cli({"tile", "--version", "2010R", "--lat", "10", "--lon", "6.09"});
    // A point outside the raster shares exit code 5 with an export that lacks depths, so scripts
    // read both the same way.
    EXPECT_EQ(outside.exitCode, 5);
    EXPECT_EQ(outside.out, "");
    EXPECT_EQ(outside.err, "Warnung: Der Punkt liegt außerhalb des Rasters der Version 2010R.\n");
    // Each wrong call must exit with 1: latitude without longitude, a point given both as lat/lon
    // and as x/y, no --version, and a latitude that is not a number.
    for (const std::vector<std::string>& wrong : std::vector<std::vector<std::string>>{
             {"tile", "--version", "2010R", "--lat", "50.46"},
             {"tile", "--version", "2010R", "--lat", "50.46", "--lon", "6.09", "--x", "1", "--y", "2"},
             {"tile", "--lat", "50.46", "--lon", "6.09"},
             {"tile", "--version", "2010R", "--lat", "fifty", "--lon", "6.09"}})
        EXPECT_EQ(Cli(wrong).exitCode, 1) << JoinStrings(wrong, " ");
}

TEST_F(CliExportTest, XmlOfTile11Row49HasTheRealDepths)
{
    Import2010R();
    const std::string out = FDir.File("k.xml");
    // --tile takes "column,row", so "11,49" is column 11, row 49, and index 49 * 1000 + 11 =
    // 49011.
    const TProcessResult r = Cli({"export", "--format", "xml", "--tile", "11,49", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(out.c_str()));
    EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldspalte"), "11");
    EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldzeile"), "49");
    // 49011;15.7;21.0;24.1;28.0;33.3;38.7;41.8;45.7;51.0 in the 60-minute file
    std::vector<std::string> depths;
    // The hN values are collected in the order of the T children, which is the order of the return
    // periods in the file line.
    for (pugi::xml_node t : Daten60(doc).children("T"))
        depths.emplace_back(t.child_value("hN"));
    // The XML drops a trailing ".0": 21.0, 28.0 and 51.0 are written as "21", "28" and "51".
    EXPECT_EQ(depths, (std::vector<std::string>{"15.7", "21", "24.1", "28", "33.3", "38.7", "41.8", "45.7", "51"}));
}

TEST_F(CliExportTest, ClassFactorAndStoredLocationByName)
{
    Import2010R();
    const std::string out = FDir.File("k.xml");
    TProcessResult r =
        Cli({"export", "--format", "xml", "--location", "Kachel 11/49", "--class-factor", "min", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(out.c_str()));
    // With --class-factor min, the first 60-minute depth reads 15 instead of the file's 15.7.
    EXPECT_STREQ(Daten60(doc).child("T").child_value("hN"), "15");
    EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Ortsname"), "Kachel 11/49");

    // A stored name that matches no location is exit 2, and no file may appear.
    r = Cli({"export", "--format", "xml", "--location", "Nirgendwo", "--out", FDir.File("n.xml")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(fs::exists(FDir.File("n.xml")));
}

TEST_F(CliExportTest, PdfOfTile11Row49)
{
    Import2010R();
    // The upper-case ".PDF" does not count as the extension, so the program appends ".pdf" and the
    // file is "bericht.PDF.pdf".
    const std::string out = FDir.File("bericht.PDF");
    const TProcessResult r = Cli({"export", "--format", "pdf", "--tile", "11,49", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The extension test is case-sensitive, as in the program.
    ASSERT_TRUE(fs::exists(out + ".pdf"));
    EXPECT_TRUE(StartsWith(ReadFileBytes(out + ".pdf"), "%PDF-"));
    // pdftotext writes the layout text as UTF-8 to stdout ("-"), so the assertions can search the
    // printed depths.
    const TProcessResult text = RunProcess({"/usr/bin/pdftotext", "-layout", "-enc", "UTF-8", out + ".pdf", "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_TRUE(Contains(text.out, "60 min")) << text.out;
    // The PDF prints depths with a decimal comma and keeps the trailing zero, unlike the XML:
    // "15,7" and "51,0".
    EXPECT_TRUE(Contains(text.out, "15,7")) << text.out;
    EXPECT_TRUE(Contains(text.out, "51,0")) << text.out;
}

TEST_F(CliExportTest, TileThatNoTileNumberHoldsIsRefused)
{
    Import2010R();
    // 1011,48 and -989,50 would both be read as tile 49011, the depths of column 11, row 49.
    for (const std::string& tile : std::vector<std::string>{"1011,48", "-989,50", "11,-1", "11,2147483"}) {
        const std::string out = FDir.File(tile + ".xml");
        const TProcessResult r = Cli({"export", "--format", "xml", "--tile", tile, "--out", out});
        // A refused tile is a usage error (exit 1), and no file may be left behind.
        EXPECT_EQ(r.exitCode, 1) << tile;
        EXPECT_FALSE(fs::exists(out)) << tile;
    }
    // The edge of the numbering is a tile, outside Germany: written, with its depths missing.
    EXPECT_EQ(Cli({"export", "--format", "xml", "--tile", "999,0", "--out", FDir.File("edge.xml")}).exitCode, 5);
}

TEST_F(CliExportTest, ExistingFileIsReplacedOnlyWithForce)
{
    Import2010R();
    const std::string out = FDir.File("k.xml");
    // "old" is a marker: if it survives, the refused export did not touch the file.
    WriteFileBytes(out, "old");
    TProcessResult r = Cli({"export", "--format", "xml", "--tile", "11,49", "--out", out});
    EXPECT_NE(r.exitCode, 0);
    // The refusal has to tell the user which option overrides it.
    EXPECT_TRUE(Contains(r.err, "--force")) << r.err;
    EXPECT_EQ(ReadFileBytes(out), "old");

    r = Cli({"export", "--format", "xml", "--tile", "11,49", "--out", out, "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only with --force is the file replaced, and the new content begins with an XML declaration.
    EXPECT_TRUE(StartsWith(ReadFileBytes(out), "<?xml"));
}

TEST_F(CliExportTest, AllLocationsWriteOneSafelyNamedFileEach)
{
    Import2010R();
    const std::string dir = FDir.File("out");
    // Münsterbusch's tile 61002 is marked missing in the 2010R files: every file is written, and
    // exit code 5 says that depths are missing.
    TProcessResult r = Cli({"export", "--format", "xml", "--all-locations", "--out-dir", dir});
    ASSERT_EQ(r.exitCode, 5) << r.err;
    // The expected names show the rules. ":" and "/" become "_". "a_b" counts as taken by "A_B",
    // which differs only in case, so it gets " (2)". ".." becomes "Ort". "con" gets a leading
    // underscore.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Kachel 11_49.xml", "Kachel 11/49"},
        {"Münsterbusch.xml", "Münsterbusch"},
        {"A_B.xml", "A:B"},
        {"a_b (2).xml", "a/b"},
        {"Ort.xml", ".."},
        {"_con.xml", "con"},
    };
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir))
        written.push_back(entry.path().filename().string());
    // No file beyond the six expected ones may be written.
    EXPECT_EQ(written.size(), expected.size());
    for (const auto& [file, name] : expected) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((dir + "/" + file).c_str())) << file;
        // The file name is sanitised, but Ortsname keeps the name exactly as stored.
        EXPECT_EQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Ortsname"), name);
    }
    pugi::xml_document lookedUp;
    // Münsterbusch is stored by coordinates, so its column 2 and row 61 come from the lookup in
    // the workbook.
    ASSERT_TRUE(lookedUp.load_file((dir + "/Münsterbusch.xml").c_str()));
    EXPECT_STREQ(lookedUp.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldspalte"), "2");
    EXPECT_STREQ(lookedUp.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldzeile"), "61");

    // One file is overwritten with a marker. A batch without --force must then fail and leave it,
    // and with --force it must rewrite it and end with 5 again.
    WriteFileBytes(dir + "/Ort.xml", "old");
    r = Cli({"export", "--format", "xml", "--all-locations", "--out-dir", dir});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(ReadFileBytes(dir + "/Ort.xml"), "old");
    r = Cli({"export", "--format", "xml", "--all-locations", "--out-dir", dir, "--force"});
    EXPECT_EQ(r.exitCode, 5) << r.err;
    EXPECT_TRUE(StartsWith(ReadFileBytes(dir + "/Ort.xml"), "<?xml"));
}

// The batch reads the archives once for all locations; every file holds what exporting its
// location alone writes, the time of writing aside.
TEST_F(CliExportTest, AllLocationsWriteWhatEachExportAloneWrites)
{
    Import2010R();
    const std::string dir = FDir.File("out");
    // Münsterbusch's tile 61002 is marked missing in the 2010R files: every file is written, and
    // exit code 5 says that depths are missing.
    TProcessResult r = Cli({"export", "--format", "xml", "--all-locations", "--out-dir", dir});
    ASSERT_EQ(r.exitCode, 5) << r.err;
    for (const auto& [name, file] : std::vector<std::pair<std::string, std::string>>{
             {"Kachel 11/49", "Kachel 11_49.xml"}, {"Münsterbusch", "Münsterbusch.xml"}}) {
        SCOPED_TRACE(name);
        const std::string alone = FDir.File("alone.xml");
        // --force is needed because alone.xml is reused for the second location.
        r = Cli({"export", "--format", "xml", "--location", name, "--out", alone, "--force"});
        // Münsterbusch's own export lacks depths too, so it ends with 5, as the batch does.
        ASSERT_EQ(r.exitCode, name == "Münsterbusch" ? 5 : 0) << r.err;
        // The creation date is removed from both sides, since the two runs happen at different
        // times.
        const std::string batch = XmlWithoutCreationDate(dir + "/" + file);
        // This guards against a false pass: two empty strings from unreadable files would also
        // compare equal.
        EXPECT_NE(batch.find("Rasterfeldspalte"), std::string::npos);
        EXPECT_EQ(batch, XmlWithoutCreationDate(alone));
    }
}

TEST_F(CliExportTest, ComparisonFileIsNamedOnlyWhenTheDepthsDiffer)
{
    TTempDir tmp;
    // The comparison file goes there: a folder of this test's own keeps it apart from the files
    // of tests running in parallel.
    const test::TScopedTempFolder scopedTmp(tmp.Path().string());
    TTempDir edition;
    const TKostraGenEdition gen = GenerateEdition({edition.Path().string(), 12, 7});
    // At least one tile must be listed in aOffValues, because the first of them is exported below
    // to produce the comparison file.
    ASSERT_FALSE(gen.aOffValues.empty());
    TProcessResult r = Cli({"import", edition.Path().string(), "--version", "2020"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const std::int32_t off = gen.aOffValues.front().iTile;
    // The agreeing tile is the first valid tile that is not in aOffValues; the assertion after it
    // requires that one exists.
    const auto agreeing = std::find_if(gen.aValidTiles.begin(), gen.aValidTiles.end(), [&](std::int32_t t) {
        return std::none_of(gen.aOffValues.begin(), gen.aOffValues.end(),
                            [&](const TKostraGenOffValue& o) { return o.iTile == t; });
    });
    ASSERT_NE(agreeing, gen.aValidTiles.end());

    // This turns an index back into "column,row": 49011 becomes "11,49".
    const auto tileArg = [](std::int32_t t) { return std::to_string(t % 1000) + "," + std::to_string(t / 1000); };
    r = Cli({"export", "--format", "xml", "--version", "2020", "--tile", tileArg(off), "--out", FDir.File("off.xml")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // For a tile whose depths differ, stdout is the path of the comparison file in the nimbora
    // subfolder of the temporary folder set above.
    EXPECT_EQ(Trim(r.out), tmp.File("nimbora/KOSTRA_hN_cmp.txt"));
    EXPECT_TRUE(Contains(ReadFileBytes(Trim(r.out)), "Kachel: " + std::to_string(off)));

    r = Cli(
        {"export", "--format", "xml", "--version", "2020", "--tile", tileArg(*agreeing), "--out", FDir.File("ok.xml")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A tile whose depths agree writes no comparison file and prints nothing.
    EXPECT_EQ(r.out, "");
}

// The comparison file lies in each user's own cache folder: another user's copy in the shared
// temporary folder neither stops an export nor turns its success into a failure.
TEST_F(CliExportTest, EachUserGetsAComparisonFileOfHisOwn)
{
    // Running as a second user needs root to switch users and setpriv to do it.
    if (!RunningAsRoot() || !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "a second user needs root and setpriv";
    TTempDir edition;
    const TKostraGenEdition gen = GenerateEdition({edition.Path().string(), 12, 7});
    ASSERT_EQ(Cli({"import", edition.Path().string(), "--version", "2020"}).exitCode, 0);
    const std::int32_t off = gen.aOffValues.front().iTile;
    const std::string tile = std::to_string(off % 1000) + "," + std::to_string(off / 1000);

    // The second user (nobody) reads the data folder; the shared folder is sticky as /tmp is.
    TTempDir shared;
    const std::string sharedTmp = shared.File("tmp");
    fs::create_directories(sharedTmp);
    // All permissions plus the sticky bit let every user create files here, but only the owner can
    // remove or rename them.
    fs::permissions(sharedTmp, fs::perms::all | fs::perms::sticky_bit);
    const fs::perms readable = fs::perms::group_read | fs::perms::others_read;
    const fs::perms enterable = readable | fs::perms::group_exec | fs::perms::others_exec;
    // Group and others may enter the data folder, its parent and the shared folder, and read each
    // imported file, so that nobody can read the edition that root imported.
    for (const fs::path& folder : {fs::path(FData).parent_path(), fs::path(FData), shared.Path()})
        fs::permissions(folder, enterable, fs::perm_options::add);
    for (const fs::directory_entry& e : fs::directory_iterator(FData))
        fs::permissions(e.path(), readable, fs::perm_options::add);
    // root runs the program directly. nobody runs it through setpriv with uid and gid 65534 and no
    // supplementary groups.
    const struct {
        const char* who;
        std::vector<std::string> prefix; // how the program is started for the user
    } users[] = {{"root", {}}, {"nobody", {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}}};
    // A copy of root's, left where the program put it before: in the shared folder.
    WriteFileBytes(sharedTmp + "/KOSTRA_hN_cmp.txt", "a file of another user");
    for (const auto& u : users) {
        SCOPED_TRACE(u.who);
        const std::string home = shared.File(std::string("home-") + u.who);
        fs::create_directories(home);
        const std::string out = home + "/off.xml";
        if (!u.prefix.empty()) {
            // nobody must own its home, or it could not create .cache there.
            ASSERT_EQ(RunProcess({"/bin/chown", "65534:65534", home}).exitCode, 0);
        }
        std::vector<std::string> argv = u.prefix;
        argv.insert(argv.end(), {CliExecutable(), "--data-dir", FData, "export", "--format", "xml", "--version", "2020",
                                 "--tile", tile, "--out", out});
        // XDG_CACHE_HOME and XDG_CONFIG_HOME are set empty, which the XDG base-directory rules
        // treat as unset. The cache therefore falls back to HOME/.cache, and TMPDIR points every
        // run at the shared folder.
        const TProcessResult r =
            TChildProcess(argv, {"HOME=" + home, "TMPDIR=" + sharedTmp, "XDG_CACHE_HOME=", "XDG_CONFIG_HOME="}).Wait();
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Each user's comparison file lands in its own cache folder, not in the shared temporary
        // folder.
        EXPECT_EQ(Trim(r.out), home + "/.cache/nimbora/KOSTRA_hN_cmp.txt");
        EXPECT_TRUE(
            Contains(ReadFileBytes(home + "/.cache/nimbora/KOSTRA_hN_cmp.txt"), "Kachel: " + std::to_string(off)));
        EXPECT_TRUE(fs::exists(out));
    }
    // Neither run may overwrite another user's file in the shared folder.
    EXPECT_EQ(ReadFileBytes(sharedTmp + "/KOSTRA_hN_cmp.txt"), "a file of another user");
}

// What an export goes without is told on stderr, one line per file, and by exit code 5; the file
// is still written.
TEST_F(CliExportTest, ExportTellsWhatItWentWithout)
{
    Import2010R();
    // Tile 0 lies outside Germany: every duration file marks it missing.
    const std::string out = FDir.File("null.xml");
    // "0,0" is index 0 * 1000 + 0 = 0.
    TProcessResult r = Cli({"export", "--format", "xml", "--tile", "0,0", "--out", out});
    ASSERT_EQ(r.exitCode, 5) << r.err;
    EXPECT_TRUE(fs::exists(out));
    std::vector<std::string> warnings;
    // Only the lines prefixed "Warnung: " count, so any other stderr output does not change the
    // tally.
    for (const std::string& line : SplitLines(r.err))
        if (StartsWith(line, "Warnung: "))
            warnings.push_back(line);
    // There is one warning per duration file: import registered 18 of them, and the workbook is
    // not among these.
    ASSERT_EQ(warnings.size(), 18u) << r.err;
    // The first warning is for the 5-minute file (D0005); it names the file by its full path in
    // the data folder and the missing tile.
    EXPECT_EQ(warnings[0], "Warnung: " + FData +
                               "/StatRR_KOSTRA-DWD-2010R_D0005.csv.zip: die Kachel 0 ist als "
                               "fehlend markiert");

    // For a point in no tile, the file is still written, exit is 5, and the warning names the
    // workbook as the coordinate file.
    r = Cli({"export", "--format", "xml", "--lat", "10", "--lon", "6.09", "--out", FDir.File("south.xml")});
    ASSERT_EQ(r.exitCode, 5) << r.err;
    EXPECT_TRUE(fs::exists(FDir.File("south.xml")));
    EXPECT_TRUE(Contains(r.err, "Warnung: " + FData +
                                    "/KOSTRA-DWD-2010R_geog_Bezug.xlsx: Der Ort (Länge 6.09, "
                                    "Breite 10) liegt in keiner Kachel der Koordinatendatei."))
        << r.err;

    // A tile with all its depths must end with 0 and print no warning.
    r = Cli({"export", "--format", "xml", "--tile", "11,49", "--out", FDir.File("k.xml")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(Contains(r.err, "Warnung")) << r.err;
}

// A stored tile whose column lies outside 0..999 named another tile's depths under its own label.
TEST_F(CliExportTest, StoredTileOutsideTheNumberingIsRefused)
{
    const std::string iniPath = FData + "/nimbora.ini";
    const std::string ini = ReadFileBytes(iniPath);
    // The ini uses CRLF line ends. Location0's column 11, row 49 becomes column 1020, row 5, and 5
    // * 1000 + 1020 = 6020 is the index of column 20, row 6.
    const std::string changed = ReplaceAll(ini, "[Location0]\r\nlocationuserpick=0\r\ncolumn=11\r\nrow=49\r\n",
                                           "[Location0]\r\nlocationuserpick=0\r\ncolumn=1020\r\nrow=5\r\n");
    // If the replacement matched nothing, the test would pass without testing anything.
    ASSERT_NE(changed, ini);
    WriteFileBytes(iniPath, changed);
    // The import runs after the edit, and it keeps the stored locations when it rewrites the ini.
    Import2010R();
    const std::string out = FDir.File("k.xml");
    const TProcessResult r = Cli({"export", "--format", "xml", "--location", "Kachel 11/49", "--out", out});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(Contains(r.err, "Spalte 1020 und Zeile 5")) << r.err;
    EXPECT_FALSE(fs::exists(out));

    // A batch leaves that site out, says so and writes the others.
    const std::string dir = FDir.File("alle");
    // The batch keeps going: it warns about the bad site, writes the others, and ends with 5.
    const TProcessResult batch = Cli({"export", "--format", "xml", "--all-locations", "--out-dir", dir});
    EXPECT_EQ(batch.exitCode, 5) << batch.err;
    EXPECT_TRUE(Contains(batch.err,
                         "Warnung: Der Ort \"Kachel 11/49\" wird übersprungen: Die Kachel in Spalte 1020 "
                         "und Zeile 5 gibt es nicht"))
        << batch.err;
    EXPECT_FALSE(fs::exists(dir + "/Kachel 11_49.xml"));
    EXPECT_TRUE(fs::exists(dir + "/Münsterbusch.xml"));
    // Either name is accepted for the "con" location.
    EXPECT_TRUE(fs::exists(dir + "/con.xml") || fs::exists(dir + "/_con.xml"));
}

} // namespace
