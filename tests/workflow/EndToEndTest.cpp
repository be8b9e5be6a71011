// SPDX-License-Identifier: GPL-3.0-or-later
// The whole life of the program without its window: a first start on the template, the update
// check and the download of the 2010R edition from nginx, an XML and a PDF export of a
// latitude/longitude location, shutdown, and a second start that finds everything as it was left.
#include <filesystem>

#include <pugixml.hpp>

#include "WorkflowFixture.h"
#include "core/EditionCatalogue.h"
#include "frame/IniFile.h"
#include "frame/StringUtils.h"
#include "frame/ValueStore.h"
#include "workflow/DataFolderLock.h"
#include "workflow/StoredSettings.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

// A first start: the log also says how the first datasets come.
const std::vector<TMemoLine> kLogUpdatesAvailable{
    {"Der Server wurde gefunden!", TLogColor::Green},
    {"Es sind DWD-Aktualisierungsdaten verfügbar!", TLogColor::Red},
    {"Für die Version 2010R liegen noch keine Datensätze im Datenordner: \"Daten aktualisieren\" (Strg+R) lädt sie "
     "herunter.",
     TLogColor::Red},
    {"Breitengrad/Längengrad: (50,46 | 6,09)", TLogColor::Black}};
const std::vector<TMemoLine> kLogUpToDate{{"Der Server wurde gefunden!", TLogColor::Green},
                                          {"Alle DWD-Daten sind aktuell!", TLogColor::Green},
                                          {"Breitengrad/Längengrad: (50,46 | 6,09)", TLogColor::Black}};

std::size_t IndexOfEvent(const std::vector<std::string>& events, const std::string& prefix)
{
    for (std::size_t i = 0; i < events.size(); ++i)
        if (StartsWith(events[i], prefix))
            return i;
    return events.size();
}

std::string InitMainWindowKey(TSelfReg& reg)
{
    InitSelfReg("Nimbora", "", &reg);
    return MainWindowKey(reg);
}

// The value store in `file` as the program opens it, and the main window's values in it.
struct TValueStore {
    explicit TValueStore(const std::string& file)
        : reg(file)
        , settings(InitMainWindowKey(reg), &reg)
    {
    }
    TSelfReg reg;
    TStoredSettings settings;
};

TEST_F(WorkflowTest, FirstStartDownloadExportAndASecondStartThatFindsEverything)
{
    // The per-user values live in a value store file of the test's own.
    const std::string regFile = FWork.File("nimbora.reg");
    {
        TValueStore store(regFile);
        auto program = Start();
        TRecordingView& view = program->view;
        view.settings = &store.settings;
        TNimboraHandlers& handlers = program->handlers;

        // Start-up: the template's settings are copied into the data folder at once.
        ASSERT_TRUE(handlers.FormCreate()) << JoinStrings(view.messages, "\n");
        EXPECT_TRUE(fs::exists(DataFile("nimbora.ini")));
        EXPECT_EQ(TDataFolderLock(FData.string()).State(), TDataFolderLock::TState::Busy);

        // Deferred start: with no location the user is asked for one before anything else.
        view.editedLocations.push_back(Muensterbusch());
        ASSERT_EQ(handlers.DeferredStart(), THandlerResult::Done) << JoinStrings(view.messages, "\n");
        EXPECT_LT(IndexOfEvent(view.events, "EditLocation:neuen Ort hinzufügen"),
                  IndexOfEvent(view.events, "ShowVersionList"));
        EXPECT_EQ(view.versionList, std::vector<std::string>{"2010R"}) << "the others are not reachable";
        EXPECT_EQ(view.versionIndex, 0);
        EXPECT_EQ(view.caption, "KOSTRA-DWD Version 2010R");
        EXPECT_TRUE(Contains(view.versionNote, "(KOSTRA-DWD), Version 2010R.\r\n\r\nzur ingenieurtechnischen"));
        EXPECT_EQ(view.messages, std::vector<std::string>{"Es gibt 19 Aktualisierung(en)!"});
        EXPECT_EQ(view.updateList, Edition2010RFiles());
        EXPECT_EQ(view.locationList, std::vector<std::string>{"Münsterbusch"});
        EXPECT_EQ(view.locationIndex, 0);
        EXPECT_EQ(view.log, kLogUpdatesAvailable);
        EXPECT_EQ(view.actions, (TActionStates{false, false, true, true, true})) << "no local files yet";

        // The download run.
        view.messages.clear();
        ASSERT_EQ(handlers.AcUpdateExecute(), THandlerResult::Done);
        EXPECT_EQ(view.messages, std::vector<std::string>{"Die Dateien wurden erfolgreich heruntergeladen!"});
        for (const std::string& name : Edition2010RFiles())
            EXPECT_EQ(ReadFileBytes(DataFile(name)), ReadFileBytes(ServedFile(name).string())) << name;
        EXPECT_EQ(view.stepCounter, "19/19");
        EXPECT_TRUE(view.updateList.empty());
        EXPECT_EQ(view.log, kLogUpToDate);
        EXPECT_EQ(view.actions, (TActionStates{true, true, true, true, false}));
        EXPECT_EQ(view.progressStarts, view.progressEnds);
        EXPECT_TRUE(view.bWindowEnabled);

        // Both exports; the workbook is read once for both.
        view.messages.clear();
        view.saveNames = {FWork.File("ort.xml"), FWork.File("ort.pdf")};
        ASSERT_EQ(handlers.AcExportXMLExecute(), THandlerResult::Done) << JoinStrings(view.messages, "\n");
        ASSERT_EQ(handlers.AcExportPDFExecute(), THandlerResult::Done) << JoinStrings(view.messages, "\n");
        EXPECT_EQ(view.messages, (std::vector<std::string>{"Der Export der Daten wurde beendet!",
                                                           "Der Export der Daten wurde beendet!"}));
        EXPECT_EQ(view.StatusCount("Öffne Koordinatendatei..."), 1);
        EXPECT_GE(view.StatusCount("Exportiere Daten..."), 2);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(FWork.File("ort.xml").c_str()));
        EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldspalte"), "2");
        EXPECT_STREQ(doc.child("dwd:dwd").child("KOSTRA").child_value("Rasterfeldzeile"), "61");
        EXPECT_TRUE(StartsWith(ReadFileBytes(FWork.File("ort.pdf")), "%PDF-"));
        EXPECT_EQ(view.openedFiles, std::vector<std::string>{FWork.File("ort.pdf")});
        EXPECT_EQ(view.progressStarts, view.progressEnds);
        EXPECT_TRUE(view.bWindowEnabled);
        EXPECT_EQ(view.actions, (TActionStates{true, true, true, true, false}));

        ASSERT_EQ(handlers.FormDestroy(), THandlerResult::Done);
        EXPECT_TRUE(DoneSelfReg(&store.reg));
    }
    {
        // In the main window's key, with the types the registry has.
        TSelfReg reg(regFile);
        ASSERT_TRUE(reg.SetCurrent("\\Software\\Vemo\\Nimbora\\Nimbora", false));
        EXPECT_EQ(reg.GetKeyTyp("curversion"), rdInteger);
        EXPECT_EQ(reg.GetKey("curversion", -1), 0);
        EXPECT_EQ(reg.GetKey("curversionname", ""), "2010R");
        EXPECT_EQ(reg.GetKeyTyp("updater"), rdInteger);
        EXPECT_TRUE(reg.GetKey("updater", false));
    }
    EXPECT_EQ(TDataFolderLock(FData.string()).State(), TDataFolderLock::TState::Held) << "released at the end";
    const std::size_t requestsBefore = FServer->Requests().size();

    // The second start finds the location, the files and the edition as they were left.
    TValueStore store(regFile);
    auto program = Start();
    TRecordingView& view = program->view;
    view.settings = &store.settings;
    ASSERT_TRUE(program->handlers.FormCreate());
    ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done) << JoinStrings(view.messages, "\n");
    EXPECT_EQ(IndexOfEvent(view.events, "EditLocation"), view.events.size());
    EXPECT_EQ(view.versionList, std::vector<std::string>{"2010R"});
    EXPECT_EQ(view.versionIndex, 0);
    EXPECT_TRUE(view.messages.empty()) << JoinStrings(view.messages, "\n");
    EXPECT_TRUE(view.updateList.empty());
    EXPECT_EQ(view.log, kLogUpToDate);
    EXPECT_EQ(view.actions, (TActionStates{true, true, true, true, false}));
    EXPECT_EQ(program->controller.Config().dcFiles.size(), 19u);
    // Nothing downloaded again: the listing and the reachability checks only.
    for (std::size_t i = requestsBefore; i < FServer->Requests().size(); ++i)
        EXPECT_FALSE(Contains(FServer->Requests()[i], ".zip")) << FServer->Requests()[i];
}

} // namespace
} // namespace nimbora::test
