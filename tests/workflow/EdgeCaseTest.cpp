// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's edge cases: start-up that must end the program, the stored edition, servers
// that cannot be reached or never answer, a download run with a failure, the tile workbook read
// anew after a download, locations given as tiles, and the location list.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include <pugixml.hpp>

#include "SilentServer.h"
#include "WorkflowFixture.h"
#include "core/EditionCatalogue.h"
#include "frame/AppPaths.h"
#include "frame/StringUtils.h"
#include "workflow/DataFolderLock.h"
#include "workflow/StartupPaths.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

std::string ClosedUrl(const std::string& path)
{
    return "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + path;
}

// With the program in prefix/bin, IniTemplatePath uses the template in prefix/share/nimbora while
// only that copy exists, and prefers the copy beside the program once both exist.
TEST(StartupPaths, TemplateBesideTheProgramElseInTheSharedFolderOfAnInstallation)
{
    TTempDir prefix;
    const fs::path bin = prefix.Path() / "bin";
    const fs::path share = prefix.Path() / "share" / "nimbora";
    fs::create_directories(bin);
    fs::create_directories(share);
    // SetApplMainPath changes process-wide state, so the test sets it back to empty at the end;
    // otherwise later tests would look for templates under this prefix.
    SetApplMainPath(bin.string());
    WriteFileBytes((share / "nimbora.ini.default").string(), "[General]\n");
    EXPECT_EQ(IniTemplatePath(), (share / "nimbora.ini.default").string());
    WriteFileBytes((bin / "nimbora.ini.default").string(), "[General]\n");
    EXPECT_EQ(IniTemplatePath(), (bin / "nimbora.ini.default").string());
    // There is no nimbora.ini under prefix/data, so GetIniToRead falls back to the template, and
    // that is the copy beside the program.
    EXPECT_EQ(GetIniToRead((prefix.Path() / "data" / "nimbora.ini").string()), (bin / "nimbora.ini.default").string());
    SetApplMainPath("");
}

// Covers both ways FormCreate can end the program: no template and no ini, or a data folder held
// by another instance. Neither may leave a nimbora.ini behind.
TEST_F(WorkflowTest, StartUpThatEndsTheProgramChangesNothing)
{
    // No template and no ini.
    fs::remove(FProgramDir.File("nimbora.ini.default"));
    {
        auto program = Start();
        // FormCreate returns false and shows exactly one message, the one saying the configuration
        // file was not found.
        EXPECT_FALSE(program->handlers.FormCreate());
        EXPECT_EQ(program->view.messages,
                  std::vector<std::string>{"Konfigurationsdatei konnte nicht gefunden werden!"});
    }
    // Another instance holds the data folder.
    WriteTemplate(ServedUrls());
    fs::create_directories(FData);
    // This lock reports Held, meaning it has the folder; the program started next finds the folder
    // taken and must fail without writing anything.
    const TDataFolderLock other(FData.string());
    ASSERT_EQ(other.State(), TDataFolderLock::TState::Held);
    auto program = Start();
    EXPECT_FALSE(program->handlers.FormCreate());
    ASSERT_EQ(program->view.messages.size(), 1u);
    EXPECT_TRUE(Contains(program->view.messages[0], "wird von einer anderen Nimbora-Instanz verwendet"));
    // The failed start must not have copied the template into the data folder.
    EXPECT_FALSE(fs::exists(DataFile("nimbora.ini")));
}

// Offline with local files of 2010R only, the version list holds one entry.
TEST_F(WorkflowTest, StoredEditionByNameThenByPosition)
{
    // All three editions point at closed ports, so every server check fails and only the local
    // 2010R files make an edition listable.
    const TEditionUrls offline{ClosedUrl("/2010/"), ClosedUrl("/2010R/"), ClosedUrl("/2020/")};
    WritePreviousRun(FData, offline, {Muensterbusch()});
    // Each case gives the stored values, the expected list index (-1 means nothing is selected),
    // the caption, and the URL the controller ends up using.
    const struct {
        std::map<std::string, std::string> stored;
        int index;
        std::string caption;
        std::string url;
    } cases[] = {
        {{}, 0, "KOSTRA-DWD Version 2010R", offline.s2010R},
        {{{"curversion", "2"}}, -1, "KOSTRA-DWD Version ", offline.s2020},
        {{{"curversion", "2"}, {"curversionname", "2010R"}}, 0, "KOSTRA-DWD Version 2010R", offline.s2010R},
        {{{"curversion", "0"}, {"curversionname", "2020"}}, 0, "KOSTRA-DWD Version 2010R", offline.s2010R},
    };
    // Traced outcomes: with nothing stored, 2010R is selected. curversion 2 alone selects nothing
    // and leaves the 2020 URL. Adding curversionname 2010R selects 2010R. curversion 0 with name
    // 2020 also ends on 2010R.
    for (const auto& c : cases) {
        auto program = Start(c.stored);
        TRecordingView& view = program->view;
        ASSERT_TRUE(program->handlers.FormCreate());
        ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done) << JoinStrings(view.messages, "\n");
        EXPECT_EQ(view.versionList, std::vector<std::string>{"2010R"});
        EXPECT_EQ(view.versionIndex, c.index);
        EXPECT_EQ(view.caption, c.caption);
        // The version note says "Version <keine>." exactly in the case where no list entry is
        // selected.
        EXPECT_EQ(Contains(view.versionNote, "Version <keine>."), c.index < 0);
        EXPECT_EQ(program->controller.Config().sUrl, c.url);
        // The offline server check always writes the no-server line first in the log, whatever
        // edition is stored.
        EXPECT_EQ(view.log.at(0).sText, "Es konnte kein Server gefunden werden!");
        // The PDF export is enabled only when an edition is selected.
        EXPECT_EQ(view.actions.bExportPDF, c.index == 0) << "exports need a selected edition";
        ASSERT_EQ(program->handlers.FormDestroy(), THandlerResult::Done);
        // Back to 2010R for the next case.
        program.reset();
        auto again = Start();
        ASSERT_TRUE(again->handlers.FormCreate());
        again->controller.SwitchToVersion("2010R");
        again->controller.Save();
    }
}

// Two ways to end up with no internet: an edition URL on a closed port, or a live server with
// updater stored as 0. Either way the version list is empty, updating is off and FServer gets no
// request.
TEST_F(WorkflowTest, UnreachableServerOrUpdaterSwitchedOff)
{
    const struct {
        std::string sUrl;
        std::map<std::string, std::string> stored;
        std::string logLine;
    } cases[] = {
        {ClosedUrl("/2010R/"), {}, "Es konnte kein Server gefunden werden!"},
        {FServer->Url("/data/"), {{"updater", "0"}}, "Internetfunktionen sind deaktiviert!"},
    };
    for (const auto& c : cases) {
        // The data folder is cleared for each case, so no local files or stored ini from the
        // previous case can fill the version list.
        fs::remove_all(FData);
        WriteTemplate({ClosedUrl("/2010/"), c.sUrl, ClosedUrl("/2020/")});
        // FServer's request count is taken before start-up; with the updater off, the count must
        // stay the same.
        const std::size_t requests = FServer->Requests().size();
        auto program = Start(c.stored);
        ASSERT_TRUE(program->handlers.FormCreate());
        ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done);
        EXPECT_TRUE(program->view.versionList.empty()) << "no local files, no server";
        EXPECT_EQ(program->view.log.at(0).sText, c.logLine);
        EXPECT_FALSE(program->view.actions.bUpdate);
        EXPECT_EQ(FServer->Requests().size(), requests);
    }
}

// A server that answers the reachability check but not the listing: whichever way the check
// runs, the window goes on with what it has. The failure is one line of the log, the lists are
// filled and the actions follow the real state, and the stored site exports with its depths.
TEST_F(WorkflowTest, AListingThatCannotBeReadLeavesTheWindowRight)
{
    // The expected log shows this path answering its listing with HTTP 500, while the reachability
    // check still succeeds.
    const std::string failing = FServer->Url("/failing/");
    TKLocationData tile;
    tile.Init();
    tile.sLocation = "Kachel 49/11";
    tile.SetTiles(11, 49);
    // A stored site given by tile 49/11, and an edition whose listing fails.
    WritePreviousRun(FData, {ClosedUrl("/2010/"), failing, ClosedUrl("/2020/")}, {tile});
    auto program = Start();
    TRecordingView& view = program->view;
    ASSERT_TRUE(program->handlers.FormCreate());
    // Checks the whole window after each of the three ways the server check can run. It clears the
    // messages at the end, so each later check starts from an empty message list.
    const auto expectWindowRight = [&](const char* way) {
        SCOPED_TRACE(way);
        EXPECT_EQ(view.log,
                  (std::vector<TMemoLine>{
                      {"Der Server wurde gefunden!", TLogColor::Green},
                      {"Die Dateiliste von " + failing + " kann nicht gelesen werden: HTTP 500", TLogColor::Red},
                      {"Kachel: (49 | 11)", TLogColor::Black}}));
        EXPECT_EQ(view.locationList, std::vector<std::string>{"Kachel 49/11"});
        EXPECT_EQ(view.versionList, std::vector<std::string>{"2010R"});
        EXPECT_TRUE(view.updateList.empty());
        // The same action states as after a complete download in the end-to-end test, so the
        // failed listing switches off nothing the local files support.
        EXPECT_EQ(view.actions, (TActionStates{true, true, true, true, false}));
        EXPECT_TRUE(view.messages.empty()) << view.messages.front();
        view.messages.clear();
    };
    ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done);
    expectWindowRight("deferred start");
    ASSERT_EQ(program->handlers.cbVersionChange(0), THandlerResult::Done);
    expectWindowRight("version change");
    // Switching the updater off and then on runs the check again through the configuration dialog;
    // only the state after switching it on is checked.
    view.versionConfig = [](const std::string&, bool& bActive) { bActive = false; };
    ASSERT_EQ(program->handlers.acVersConfigExecute(), THandlerResult::Done);
    view.versionConfig = [](const std::string&, bool& bActive) { bActive = true; };
    ASSERT_EQ(program->handlers.acVersConfigExecute(), THandlerResult::Done);
    expectWindowRight("version configuration");

    // The export's save dialog takes its file name from saveNames; the tile site must export
    // without warnings even though the listing failed.
    view.saveNames = {FWork.File("kachel.xml")};
    ASSERT_EQ(program->handlers.AcExportXMLExecute(), THandlerResult::Done);
    EXPECT_TRUE(view.exportWarnings.empty()) << view.exportWarnings.front();
    EXPECT_TRUE(fs::exists(FWork.File("kachel.xml")));
}

// Leaving the version configuration without a change changes nothing; an edition deleted there
// is never used again: the store switches to the edition the list selects.
TEST_F(WorkflowTest, VersionConfigurationChangesOnlyWhatTheUserChanged)
{
    // Starts with served editions and a stored site, and records the log and FServer's request
    // count for comparison after the dialog.
    WritePreviousRun(FData, ServedUrls(), {Muensterbusch()});
    auto program = Start();
    TRecordingView& view = program->view;
    ASSERT_TRUE(program->handlers.FormCreate());
    ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done);
    const std::vector<TMemoLine> log = view.log;
    const std::size_t requests = FServer->Requests().size();
    // The dialog callback changes neither the ini nor the updater flag, so no server may be asked
    // and the update list must not be shown again.
    view.versionConfig = [](const std::string&, bool&) {};
    view.events.clear();
    ASSERT_EQ(program->handlers.acVersConfigExecute(), THandlerResult::Done);
    EXPECT_EQ(view.log, log) << "Esc without a change";
    EXPECT_EQ(FServer->Requests().size(), requests) << "no server asked";
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "ShowUpdateList"), 0);

    const std::string url2010R = program->controller.Config().sUrl;
    // This time the dialog deletes 2010R from the catalogue and saves the versions to the ini path
    // it is given.
    view.versionConfig = [](const std::string& sIni, bool&) {
        DeleteVersion("2010R");
        SaveVersions(sIni);
    };
    ASSERT_EQ(program->handlers.acVersConfigExecute(), THandlerResult::Done);
    // The controller must move to another edition still in the catalogue. None of those has local
    // files or answers, so the list is empty and both exports are disabled.
    EXPECT_NE(program->controller.Config().sUrl, url2010R) << "the store left the deleted edition";
    EXPECT_TRUE(CatalogueHasUrl(program->controller.Config().sUrl));
    EXPECT_EQ(view.versionList, std::vector<std::string>{}) << "no other edition has files or answers";
    EXPECT_FALSE(view.actions.bExportPDF);
    EXPECT_FALSE(view.actions.bExportXML);
}

// A position in no tile of the edition is told when the site is added or edited, not only by
// its export; a site in a tile, or one given by its tile, is not.
TEST_F(WorkflowTest, ASiteOutsideTheRasterIsToldWhenItIsAddedOrEdited)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    TKLocationData outside = Muensterbusch();
    outside.sLocation = "Afrika";
    // These coordinates lie, by the expected warning, in no tile of 2010R, so the site has no
    // depths.
    outside.SetLongLat(30, 10);
    TKLocationData tile = Muensterbusch();
    tile.sLocation = "Kachel";
    // A site given by tile 0/0, which the edition marks missing, must still draw no message when
    // added.
    tile.SetTiles(0, 0);
    const std::string warning =
        "Der Ort \"Afrika\" liegt in keiner Kachel der Version 2010R: für ihn gibt es keine "
        "Niederschlagshöhen. Bitte die Koordinaten prüfen.";
    // Each case says whether it is added or edited, the record the dialog returns, and the
    // messages expected; adding and editing must warn alike.
    const struct {
        const char* what;
        bool bAdd;
        TKLocationData kld;
        std::vector<std::string> messages;
    } cases[] = {
        {"added outside", true, outside, {warning}},
        {"edited into a tile", false, Muensterbusch(), {}},
        {"edited outside", false, outside, {warning}},
        {"added by its tile", true, tile, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.messages.clear();
        // editedLocations supplies what the location dialog returns for this case.
        view.editedLocations = {c.kld};
        ASSERT_EQ(c.bAdd ? program->handlers.AcAddLocationExecute() : program->handlers.AcOptionsExecute(),
                  THandlerResult::Done);
        EXPECT_EQ(view.messages, c.messages);
        // Whether warned or not, the site is kept and becomes the selected list entry.
        EXPECT_EQ(view.locationList.at(static_cast<std::size_t>(view.locationIndex)), c.kld.sLocation);
        EXPECT_EQ(view.progressStarts, view.progressEnds);
    }
}

// Four editions whose server accepts and never answers cost one time-out together, and the
// window's messages are processed all the while.
TEST_F(WorkflowTest, SilentServersCostOneTimeOutAndTheWindowKeepsTurning)
{
    const TSilentServer silent;
    // Four editions (2010, 2010R, 2020 and Eigene) use the silent server, while Zuletzt is on a
    // closed port.
    WriteTemplate({silent.Url("/2010/"), silent.Url("/2010R/"), silent.Url("/2020/")},
                  {{"Eigene", silent.Url("/eigene/")}, {"Zuletzt", ClosedUrl("/zuletzt/")}});
    auto program = Start();
    ASSERT_TRUE(program->handlers.FormCreate());
    const auto start = TClock::now();
    ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done);
    const auto end = TClock::now();
    // One after the other they would take four stall time-outs of 2 s.
    EXPECT_LT(end - start, std::chrono::seconds(6));
    EXPECT_TRUE(program->view.versionList.empty());
    // No gap of 1 s or more between processed window messages, so the checks do not block the
    // window while they wait.
    EXPECT_LT(program->view.LongestProcessGap(start, end), std::chrono::seconds(1));
}

TEST_F(WorkflowTest, ADownloadRunThatLosesOneOfThreeFiles)
{
    // The listing offers three archives, but only the first and third are copied to the served
    // folder, so the second answers HTTP 404.
    const std::vector<std::string> names{"StatRR_KOSTRA-DWD-2010R_D0005.csv.zip",
                                         "StatRR_KOSTRA-DWD-2010R_D0010.csv.zip",
                                         "StatRR_KOSTRA-DWD-2010R_D0015.csv.zip"};
    std::string listing = "<pre>";
    for (const std::string& name : names)
        listing += "<a href=\"" + name + "\">" + name + "</a> 12-Dec-2022 10:37 4\n";
    WriteFileBytes((FServed.Path() / "odd/index.html").string(), listing);
    fs::copy_file(Data2010R(names[0]), FServed.Path() / "odd" / names[0]);
    fs::copy_file(Data2010R(names[2]), FServed.Path() / "odd" / names[2]);
    WriteTemplate({ClosedUrl("/2010/"), FServer->Url("/odd/"), ClosedUrl("/2020/")});

    auto program = Start();
    TRecordingView& view = program->view;
    ASSERT_TRUE(program->handlers.FormCreate());
    // Queued as the dialog's answer, because a start with no stored location asks for one before
    // anything else.
    view.editedLocations.push_back(Muensterbusch());
    ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done);
    ASSERT_EQ(view.updateList, names);
    view.messages.clear();
    ASSERT_EQ(program->handlers.AcUpdateExecute(), THandlerResult::Done);
    ASSERT_EQ(view.messages.size(), 1u);
    // One summary: the count downloaded, the count missing, and the first failure's reason,
    // followed by a line for each failed file.
    EXPECT_TRUE(StartsWith(view.messages[0],
                           "2 von 3 Dateien wurden heruntergeladen. Nicht heruntergeladen: 1, die "
                           "erste wegen: HTTP 404"))
        << view.messages[0];
    EXPECT_TRUE(Contains(view.messages[0], "\r\n" + names[1] + ": HTTP 404")) << view.messages[0];
    // The failed file stays offered; the log says what is true.
    EXPECT_EQ(view.updateList, std::vector<std::string>{names[1]});
    EXPECT_EQ(view.log.at(1).sText, "Es sind DWD-Aktualisierungsdaten verfügbar!");
    EXPECT_TRUE(view.actions.bUpdate);
    EXPECT_EQ(program->controller.Config().dcFiles.size(), 2u);
    EXPECT_TRUE(view.bWindowEnabled);
    EXPECT_EQ(view.progressStarts, view.progressEnds);

    // A fresh check keeps offering only the missing archive; the two downloaded ones are not
    // offered again.
    program->controller.CheckForUpdates();
    EXPECT_EQ(view.updateList, std::vector<std::string>{names[1]});
}

// A listing that names the program's own files never has them downloaded, and the part files a
// killed run left in the data folder go at the start of the next download run.
TEST_F(WorkflowTest, OwnFilesAreNeverDownloadedAndLeftoversGo)
{
    const std::string archive = "StatRR_KOSTRA-DWD-2010R_D0005.csv.zip";
    // Names the program writes itself, including an upper-case variant and a part-file name; none
    // of them may be downloaded, even when the listing offers them.
    const std::vector<std::string> own{"nimbora.ini",       "NIMBORA.INI",  "nimbora.ini.default",  "chk.tmp",
                                       "KOSTRA_hN_cmp.txt", "nimbora.lock", archive + ".partAb12Cd"};
    std::string listing = "<pre>";
    for (const std::string& name : own) {
        listing += "<a href=\"" + name + "\">x</a> 12-Dec-2022 10:37 4\n";
        // Each served copy holds ini text with a path line, so a downloaded copy could be told
        // apart from the program's own files by its contents.
        WriteFileBytes((FServed.Path() / "odd" / name).string(), "[General]\npath=http://attacker/\n");
    }
    listing += "<a href=\"" + archive + "\">x</a> 12-Dec-2022 10:37 4\n";
    WriteFileBytes((FServed.Path() / "odd/index.html").string(), listing);
    fs::copy_file(Data2010R(archive), FServed.Path() / "odd" / archive);
    WriteTemplate({ClosedUrl("/2010/"), FServer->Url("/odd/"), ClosedUrl("/2020/")});
    fs::create_directories(FData);
    // Leftovers are expected to be removed at the start of the download run. Names that only
    // contain .part in another form are the user's files and must stay untouched.
    const std::vector<std::string> leftovers{archive + ".partQw3rTy", "nimbora.ini.part0a1B2c"};
    const std::vector<std::string> kept{"Notiz.part1", "Bericht.partial", "Plan.part2.pdf"};
    for (const std::string& name : leftovers)
        WriteFileBytes(DataFile(name), "half");
    for (const std::string& name : kept)
        WriteFileBytes(DataFile(name), "the user's");

    auto program = Start();
    TRecordingView& view = program->view;
    ASSERT_TRUE(program->handlers.FormCreate());
    view.editedLocations.push_back(Muensterbusch());
    ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done);
    EXPECT_EQ(view.updateList, std::vector<std::string>{archive});
    // The program reports the skipped names in one message containing "selbst schreibt", and every
    // own name must appear in it.
    const auto notice = std::find_if(view.messages.begin(), view.messages.end(),
                                     [](const std::string& m) { return Contains(m, "selbst schreibt"); });
    ASSERT_NE(notice, view.messages.end());
    for (const std::string& name : own)
        EXPECT_TRUE(Contains(*notice, name)) << *notice;

    ASSERT_EQ(program->handlers.AcUpdateExecute(), THandlerResult::Done);
    ASSERT_TRUE(program->controller.Save());
    // The real archive is downloaded and matches the served file byte for byte.
    EXPECT_EQ(ReadFileBytes(DataFile(archive)), ReadFileBytes(Data2010R(archive)));
    for (const std::string& name : own)
        EXPECT_FALSE(fs::exists(DataFile(name)) && Contains(ReadFileBytes(DataFile(name)), "attacker")) << name;
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(DataFile(name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(ReadFileBytes(DataFile(name)), "the user's") << name;
}

TEST_F(WorkflowTest, ANewWorkbookIsReadByTheNextExport)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    // Three save names for the three exports that follow.
    view.saveNames = {FWork.File("a.xml"), FWork.File("b.xml"), FWork.File("c.xml")};
    ASSERT_EQ(program->handlers.AcExportXMLExecute(), THandlerResult::Done);
    ASSERT_EQ(program->handlers.AcExportXMLExecute(), THandlerResult::Done);
    // The workbook is opened once and then kept for the second export.
    EXPECT_EQ(view.StatusCount("Öffne Koordinatendatei..."), 1);

    const fs::path workbook = ServedFile("KOSTRA-DWD-2010R_geog_Bezug.xlsx");
    // Moving the served workbook 48 hours later makes it newer than the local copy, so the version
    // change offers it as the only update.
    fs::last_write_time(workbook, fs::last_write_time(workbook) + std::chrono::hours(48));
    ASSERT_EQ(program->handlers.cbVersionChange(0), THandlerResult::Done);
    ASSERT_EQ(view.updateList, std::vector<std::string>{"KOSTRA-DWD-2010R_geog_Bezug.xlsx"});
    ASSERT_EQ(program->handlers.AcUpdateExecute(), THandlerResult::Done);
    // Downloading the new workbook drops the loaded coordinate data, so the next export opens it
    // again and the status count becomes 2.
    EXPECT_FALSE(program->controller.CoordDataLoaded());
    ASSERT_EQ(program->handlers.AcExportXMLExecute(), THandlerResult::Done);
    EXPECT_EQ(view.StatusCount("Öffne Koordinatendatei..."), 2);
    EXPECT_TRUE(fs::exists(FWork.File("c.xml")));
}

TEST_F(WorkflowTest, ATileLocationExportsWithoutTheWorkbook)
{
    TKLocationData tile;
    tile.Init();
    tile.sLocation = "Kachel";
    tile.SetTiles(11, 49);
    auto program = StartAndDownload(tile);
    TRecordingView& view = program->view;
    // The log gives the row first: column 11, row 49 shows as (49 | 11).
    EXPECT_EQ(view.log.at(2).sText, "Kachel: (49 | 11)") << "the row first";
    view.saveNames = {FWork.File("k.xml")};
    ASSERT_EQ(program->handlers.AcExportXMLExecute(), THandlerResult::Done);
    // A site given by tile needs no coordinate lookup, so the workbook is never opened or loaded.
    EXPECT_EQ(view.StatusCount("Öffne Koordinatendatei..."), 0);
    EXPECT_FALSE(program->controller.CoordDataLoaded());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(FWork.File("k.xml").c_str()));
    // The XML column field holds 11, the column given by SetTiles.
    EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldspalte"), "11");
    EXPECT_TRUE(view.exportWarnings.empty());

    // A tile the edition marks missing: written all the same, and the result says why.
    TKLocationData missing = tile;
    // Tile 0/0 is marked missing by the edition; the file is still written and the result carries
    // 18 warnings.
    missing.SetTiles(0, 0);
    const TExportResult result =
        program->controller.ExportLocation(missing, {TExportFormat::Xml, FWork.File("null.xml"), false, false});
    EXPECT_TRUE(fs::exists(FWork.File("null.xml")));
    ASSERT_EQ(result.warnings.size(), 18u);
    // The first warning names the local D0005 archive and the missing tile.
    EXPECT_EQ(result.warnings[0].Text(),
              DataFile("StatRR_KOSTRA-DWD-2010R_D0005.csv.zip") + ": die Kachel 0 ist als fehlend markiert");
}

// The version configuration dialog switches the updater; switching it on checks at once, and
// the version list keeps the edition it showed. The store stays on its edition.
TEST_F(WorkflowTest, VersionConfigurationSwitchesTheUpdater)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    const std::string url = program->controller.Config().sUrl;
    // The dialog callback switches the updater off; the edition stays listed and selected for its
    // local files.
    view.versionConfig = [](const std::string&, bool& bActive) { bActive = false; };
    ASSERT_EQ(program->handlers.acVersConfigExecute(), THandlerResult::Done);
    // The handler ends by updating the action states, which is the last recorded event.
    EXPECT_EQ(view.events.back(), "EnableActions");
    EXPECT_EQ(view.versionList, std::vector<std::string>{"2010R"}) << "listed for its local files";
    EXPECT_EQ(view.versionIndex, 0);
    EXPECT_EQ(view.log.at(0).sText, "Internetfunktionen sind deaktiviert!");
    EXPECT_FALSE(program->controller.Updater().Active());

    const fs::path changed = ServedFile("StatRR_KOSTRA-DWD-2010R_D0060.csv.zip");
    // Moving the served D0060 archive 48 hours later makes it the single update found when the
    // updater comes back on.
    fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::hours(48));
    view.versionConfig = [](const std::string&, bool& bActive) { bActive = true; };
    view.messages.clear();
    ASSERT_EQ(program->handlers.acVersConfigExecute(), THandlerResult::Done);
    EXPECT_EQ(view.log.at(0).sText, "Der Server wurde gefunden!");
    EXPECT_EQ(view.updateList, std::vector<std::string>{"StatRR_KOSTRA-DWD-2010R_D0060.csv.zip"});
    EXPECT_EQ(view.messages, std::vector<std::string>{"Es gibt 1 Aktualisierung(en)!"});
    // The check triggered by switching the updater on leaves the store on its edition.
    EXPECT_EQ(program->controller.Config().sUrl, url);

    ASSERT_EQ(program->handlers.FormDestroy(), THandlerResult::Done);
    // FormDestroy stores the updater as on.
    EXPECT_EQ(view.stored.at("updater"), "1");
}

TEST_F(WorkflowTest, LocationListSelectEditAndRemove)
{
    // Every edition is offline, so only the stored locations and local files shape the window.
    const TEditionUrls offline{ClosedUrl("/2010/"), ClosedUrl("/2010R/"), ClosedUrl("/2020/")};
    TKLocationData a = Muensterbusch();
    a.sLocation = "Doppelt";
    // b has a's name but tile 124/83 instead of coordinates, so two entries share the name
    // Doppelt.
    TKLocationData b = a;
    b.SetTiles(124, 83);
    TKLocationData c = Muensterbusch();
    WritePreviousRun(FData, offline, {a, b, c});
    auto program = Start();
    TRecordingView& view = program->view;
    TNimboraHandlers& handlers = program->handlers;
    ASSERT_TRUE(handlers.FormCreate());
    ASSERT_EQ(handlers.DeferredStart(), THandlerResult::Done);
    EXPECT_EQ(view.locationList, (std::vector<std::string>{"Doppelt", "Doppelt", "Münsterbusch"}));
    EXPECT_EQ(view.locationIndex, 2) << "the last one added is current";

    // Two locations of one name: choosing either selects the first.
    ASSERT_EQ(handlers.cbLocationsChange(1), THandlerResult::Done);
    EXPECT_EQ(view.locationIndex, 0);
    EXPECT_EQ(view.log.at(1).sText, "Breitengrad/Längengrad: (50,46 | 6,09)");

    // Editing hands the dialog the names the location may not take, and keeps its answer.
    TKLocationData edited = a;
    edited.SetTiles(124, 83);
    view.editedLocations.push_back(edited);
    ASSERT_EQ(handlers.AcOptionsExecute(), THandlerResult::Done);
    EXPECT_EQ(view.log.at(1).sText, "Kachel: (83 | 124)");

    // Removing asks first; No and Esc keep the location, Yes removes it.
    view.confirmAnswers = {false};
    ASSERT_EQ(handlers.AcRemoveLocationExecute(), THandlerResult::Done);
    ASSERT_EQ(handlers.AcRemoveLocationExecute(), THandlerResult::Done);
    EXPECT_EQ(view.locationList.size(), 3u);
    view.confirmAnswers = {true};
    ASSERT_EQ(handlers.AcRemoveLocationExecute(), THandlerResult::Done);
    // Yes removes the current entry, which leaves one Doppelt; three confirmations are recorded,
    // each with the same question.
    EXPECT_EQ(view.locationList, (std::vector<std::string>{"Doppelt", "Münsterbusch"}));
    EXPECT_EQ(view.confirmations.size(), 3u);
    EXPECT_EQ(view.confirmations[0], "Soll der aktuelle Ort wirklich entfernt werden?");

    // A cancelled add-location dialog adds nothing.
    ASSERT_EQ(handlers.AcAddLocationExecute(), THandlerResult::Done);
    EXPECT_EQ(view.locationList.size(), 2u);
}

} // namespace
} // namespace nimbora::test
