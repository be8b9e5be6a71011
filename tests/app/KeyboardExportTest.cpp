// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a user drives it: started on a real X server (Xvfb) with a data folder that holds
// the 2010R edition downloaded from nginx and one location, it exports a PDF and an XML file by
// keystrokes alone (Ctrl+P or Ctrl+S, the file name typed into the save dialog, Enter) and ends
// with Ctrl+Q; on a German and on an English desktop alike.
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "PdfDepthCheck.h"
#include "SilentServer.h"
#include "WorkflowFixture.h"
#include "XmlWithoutDate.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

class KeyboardExport : public WorkflowTest {
protected:
    // The data folder as a previous run left it: the edition downloaded, `kld` stored.
    void PrepareDataFolder(const TKLocationData& kld)
    {
        auto program = StartAndDownload(kld);
        ASSERT_EQ(program->handlers.FormDestroy(), THandlerResult::Done);
    }
    void PrepareDataFolder()
    {
        TKLocationData kld;
        kld.Init();
        kld.sLocation = "Kachel 49/11";
        kld.SetTiles(11, 49);
        PrepareDataFolder(kld);
    }

    // nimbora-cli on the data folder, under the C locale.
    TProcessResult Cli(const std::vector<std::string>& args) const
    {
        std::vector<std::string> argv{CliExecutable(), "--data-dir", FData.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return TChildProcess(argv, {"LC_ALL=C", "LANG=C"}).Wait();
    }

    // Runs the program under the driver with the given steps; a stand-in for xdg-open records
    // what the program opens instead of starting a viewer. The desktop is German unless `locale`
    // names another.
    TProcessResult Drive(const std::vector<std::string>& steps, const std::string& locale = "de_DE.UTF-8")
    {
        fs::create_directories(FWork.Path() / "bin");
        const std::string opener = FWork.File("bin/xdg-open");
        WriteFileBytes(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + FWork.File("opened.txt") + "\"\n");
        fs::permissions(opener, fs::perms::owner_all);
        std::vector<std::string> argv = {NIMBORA_GUI_DRIVER};
        argv.insert(argv.end(), steps.begin(), steps.end());
        argv.insert(argv.end(), {"--", NIMBORA_PROGRAM, "--data-dir", FData.string()});
        const char* path = std::getenv("PATH");
        std::vector<std::string> env = LocaleEnvironment(locale);
        env.insert(env.end(), {"PATH=" + FWork.File("bin") + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
                               "XDG_CONFIG_HOME=" + FWork.File("config"), "NIMBORA_GUI_TIMEOUT=60"});
        TChildProcess driver(argv, env);
        return driver.Wait();
    }
};

TEST_F(KeyboardExport, PdfAndXmlByKeystrokesAlone)
{
    PrepareDataFolder();
    const std::string pdf = FWork.File("ort.pdf");
    const std::string xml = FWork.File("ort.xml");
    // The save dialog's title is "Speichern unter" in German, "Save As" otherwise; message boxes
    // carry the program's name.
    const TProcessResult run = Drive({"--wait-window", "KOSTRA-DWD Version 2010R",
                                      "--sleep",       "2", //
                                      "--key",         "ctrl+p",
                                      "--wait-window", "Speichern|Save", //
                                      "--type",        pdf,
                                      "--key",         "Return", //
                                      "--wait-window", "^Nimbora$",
                                      "--key",         "Return",                   //
                                      "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key",         "ctrl+s",
                                      "--wait-window", "Speichern|Save", //
                                      "--type",        xml,
                                      "--key",         "Return", //
                                      "--wait-window", "^Nimbora$",
                                      "--key",         "Return",                   //
                                      "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key",         "ctrl+q",
                                      "--expect-exit"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    EXPECT_EQ(SixtyMinuteRowMismatch(pdf, "49011"), "");
    EXPECT_EQ(Trim(ReadFileBytes(FWork.File("opened.txt"))), pdf) << "the PDF was shown";

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(xml.c_str()));
    EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldspalte"), "11");
    EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldzeile"), "49");
}

// The site's values by keystrokes: Ctrl+E opens the results window, Ctrl+C puts its table on the
// clipboard, where another program (xclip) reads the site's rows.
TEST_F(KeyboardExport, ValuesWindowAndItsTableOnTheClipboard)
{
    PrepareDataFolder();
    const std::string copied = FWork.File("clipboard.txt");
    const TProcessResult run = Drive({"--wait-window", "KOSTRA-DWD Version 2010R", "--sleep", "2",    //
                                      "--key", "ctrl+e", "--wait-window", "^Werte: Kachel 49/11",     //
                                      "--key", "ctrl+c", "--clipboard", copied,                       //
                                      "--key", "Escape", "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key", "ctrl+q", "--expect-exit"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = SplitString(ReadFileBytes(copied), "\n");
    ASSERT_GE(lines.size(), 19u) << ReadFileBytes(copied);
    EXPECT_TRUE(StartsWith(lines[0], "D [min]\tT = 1 a\t")) << lines[0];
    // The 60-minute line of the dataset file: 49011;15.7;21.0;24.1;28.0;33.3;38.7;41.8;45.7;51.0
    EXPECT_EQ(lines[7], "60\t15,7\t21,0\t24,1\t28,0\t33,3\t38,7\t41,8\t45,7\t51,0");
}

// The map by keystrokes: Ctrl+K opens it, Ctrl+Shift+S asks for the file, the typed name and
// Enter write the picture: a PNG at least as large as the map window.
TEST_F(KeyboardExport, MapSavedByKeystrokes)
{
    PrepareDataFolder();
    const std::string picture = FWork.File("karte");
    const TProcessResult run = Drive({"--wait-window", "KOSTRA-DWD Version 2010R",
                                      "--sleep",       "2", //
                                      "--key",         "ctrl+k",
                                      "--wait-window", "^Karte: KOSTRA-DWD 2010R", //
                                      "--key",         "ctrl+shift+s",
                                      "--wait-window", "Speichern|Save", //
                                      "--type",        picture,
                                      "--key",         "Return", //
                                      "--wait-window", "^Karte: KOSTRA-DWD 2010R",
                                      "--sleep",       "1", //
                                      "--key",         "Escape",
                                      "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key",         "ctrl+q",
                                      "--expect-exit"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string png = ReadFileBytes(picture + ".png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The header's width and height (big-endian): the window is 720 pixels wide at 96 dpi and
    // as high as the screen lets it be.
    const auto number = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_GE(number(16), 720);
    EXPECT_GE(number(20), 600);
}

// The README's first start as written, by keystrokes: no site stored, the place search opened from
// the location window (Ctrl+F) before any server was asked, a place found and taken, the update
// message, the edition's files downloaded (Ctrl+R) and the site's PDF table (Ctrl+P).
TEST_F(KeyboardExport, TheFirstStartOfTheReadme)
{
    TTempDir search;
    WriteFileBytes(search.File("Muensterbusch.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<searchresults timestamp=\"now\">\n"
                   "  <place place_id=\"1\" osm_type=\"node\" osm_id=\"2\" lat=\"50.46\" lon=\"6.09\" "
                   "display_name=\"Münsterbusch, Stolberg\" class=\"place\" type=\"village\"/>\n"
                   "</searchresults>\n");
    TNginxOptions options;
    options.sSearchDir = search.Path().string();
    const TNginxServer places(options);
    fs::create_directories(FWork.Path() / "config" / "nimbora");
    WriteFileBytes(
        FWork.File("config/nimbora/adressSuche.SOI"),
        "[serverdata]\nserver=127.0.0.1\n[connection]\nprotocol=http\nport=" + std::to_string(places.Port()) + "\n");
    fs::create_directories(FData);
    WriteCatalogueIni(DataFile("nimbora.ini"), ServedUrls(), ServedUrls().s2010R);
    const std::string pdf = FWork.File("erster.pdf");
    const TProcessResult run = Drive({"--wait-window", "neuen Ort hinzufügen",
                                      "--sleep",       "0.5", //
                                      "--key",         "ctrl+f",
                                      "--wait-window", "KOSTRAOSM",
                                      "--sleep",       "0.3", //
                                      "--type",        "Muensterbusch",
                                      "--key",         "Return",
                                      "--sleep",       "2", //
                                      "--key",         "alt+udiaeresis",
                                      "--wait-window", "neuen Ort hinzufügen",
                                      "--sleep",       "0.5", //
                                      "--key",         "alt+udiaeresis",
                                      "--wait-window", "^Nimbora$", // "Es gibt 19 Aktualisierung(en)!"
                                      "--key",         "Return",
                                      "--wait-window", "KOSTRA-DWD Version 2010R",
                                      "--sleep",       "1", //
                                      "--key",         "ctrl+r",
                                      "--wait-window", "^Nimbora$", // the files arrived
                                      "--key",         "Return",
                                      "--wait-window", "KOSTRA-DWD Version 2010R",
                                      "--sleep",       "1", //
                                      "--key",         "ctrl+p",
                                      "--wait-window", "Speichern|Save", //
                                      "--type",        pdf,
                                      "--key",         "Return",    //
                                      "--wait-window", "^Nimbora$", // the 5-minute row is marked missing for this tile
                                      "--key",         "Return",
                                      "--sleep",       "1",
                                      "--wait-window", "^Nimbora$",                // the export's end
                                      "--key",         "Return",                   //
                                      "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key",         "ctrl+q",
                                      "--expect-exit"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(SixtyMinuteRowMismatch(pdf, "61002"), "");
    const std::string ini = ReadFileBytes(DataFile("nimbora.ini"));
    EXPECT_TRUE(Contains(ini, "Münsterbusch, Stolberg") || Contains(ini, "M\xFCnsterbusch, Stolberg")) << ini;
}

// The edition's folder answers the reachability check but not its listing: the window starts
// all the same, lists the stored site, and Ctrl+P gives its PDF with the depths.
TEST_F(KeyboardExport, AListingThatCannotBeReadLeavesThePdfOfTheStoredSite)
{
    TKLocationData tile;
    tile.Init();
    tile.sLocation = "Kachel 49/11";
    tile.SetTiles(11, 49);
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
    WritePreviousRun(FData, {closed + "/2010/", FServer->Url("/failing/"), closed + "/2020/"}, {tile});
    const std::string pdf = FWork.File("kachel.pdf");
    const TProcessResult run = Drive({"--wait-window", "KOSTRA-DWD Version 2010R",
                                      "--sleep",       "2", //
                                      "--key",         "ctrl+p",
                                      "--wait-window", "Speichern|Save", //
                                      "--type",        pdf,
                                      "--key",         "Return", //
                                      "--wait-window", "^Nimbora$",
                                      "--key",         "Return",                   //
                                      "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key",         "ctrl+q",
                                      "--expect-exit"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(SixtyMinuteRowMismatch(pdf, "49011"), "");
}

// A site stored by latitude and longitude, exported on a German and on an English desktop: the
// depths are those nimbora-cli exports under C, the PDF's table takes the desktop's separator, and
// after the session the data folder reads as before.
class KeyboardExportLocale : public KeyboardExport, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeyboardExportLocale, ExportsAndStoredSettingsAreThoseOfTheCLocale)
{
    const std::string locale = GetParam();
    TKLocationData berlin;
    berlin.Init();
    berlin.sLocation = "Berlin";
    berlin.SetLongLat(13.389, 52.517);
    PrepareDataFolder(berlin);
    const std::string pdf = FWork.File("berlin.pdf");
    const std::string xml = FWork.File("berlin.xml");
    const TProcessResult run = Drive({"--wait-window", "KOSTRA-DWD Version 2010R",
                                      "--sleep",       "2", //
                                      "--key",         "ctrl+s",
                                      "--wait-window", "Speichern|Save", //
                                      "--type",        xml,
                                      "--key",         "Return", //
                                      "--wait-window", "^Nimbora$",
                                      "--key",         "Return",                   //
                                      "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key",         "ctrl+p",
                                      "--wait-window", "Speichern|Save", //
                                      "--type",        pdf,
                                      "--key",         "Return", //
                                      "--wait-window", "^Nimbora$",
                                      "--key",         "Return",                   //
                                      "--wait-window", "KOSTRA-DWD Version 2010R", //
                                      "--key",         "ctrl+q",
                                      "--expect-exit"},
                                     locale);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const std::string cliXml = FWork.File("cli.xml");
    const TProcessResult cli = Cli({"export", "--format", "xml", "--location", "Berlin", "--out", cliXml});
    ASSERT_EQ(cli.exitCode, 0) << "every file still registered and read: " << cli.err;
    EXPECT_EQ(XmlWithoutCreationDate(xml), XmlWithoutCreationDate(cliXml));

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(xml.c_str()));
    const pugi::xml_node kostra = doc.child("dwd:dwd").child("KOSTRA");
    const std::string tile = IntToStr(StrToInt(kostra.child_value("Rasterfeldzeile")) * 1000 +
                                      StrToInt(kostra.child_value("Rasterfeldspalte")));
    const TFormatSettings shown = locale == "en_US.UTF-8" ? TFormatSettings::EnglishUS() : TFormatSettings::German();
    EXPECT_EQ(SixtyMinuteRowMismatch(pdf, tile, shown), "");

    const TProcessResult list = Cli({"locations", "--json"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const nlohmann::json site = nlohmann::json::parse(list.out)["locations"][0];
    EXPECT_EQ(site["latitude"].get<double>(), 52.517);
    EXPECT_EQ(site["longitude"].get<double>(), 13.389);
    EXPECT_TRUE(Contains(ReadFileBytes(DataFile("nimbora.ini")), "latitude=52,517"));
}

INSTANTIATE_TEST_SUITE_P(Desktops, KeyboardExportLocale, ::testing::Values("de_DE.UTF-8", "en_US.UTF-8"),
                         [](const auto& info) { return std::string(info.param).substr(0, 5); });

} // namespace
} // namespace nimbora::test
