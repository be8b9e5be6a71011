// SPDX-License-Identifier: GPL-3.0-or-later
// A stop request ends a long run as stopped, not failed: the file in flight is not left half
// written, the file it would have replaced stays, and the window comes back.
#include <chrono>
#include <filesystem>
#include <thread>

#include "SilentServer.h"
#include "WorkflowFixture.h"
#include "core/EditionCatalogue.h"
#include "frame/StringUtils.h"
#include "workflow/StartupPaths.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr const char* kWorkbook = "KOSTRA-DWD-2010R_geog_Bezug.xlsx";

void ExpectStoppedCleanly(const TRecordingView& view)
{
    EXPECT_EQ(view.statusTexts.back(), "Abgebrochen.");
    EXPECT_TRUE(view.messages.empty()) << JoinStrings(view.messages, "\n");
    EXPECT_EQ(view.progressStarts, view.progressEnds);
    EXPECT_TRUE(view.bWindowEnabled);
}

TEST_F(WorkflowTest, StopDuringADownloadKeepsThePreviousFile)
{
    // The edition is served slowly, and an old copy of its first file is registered here.
    WriteTemplate({FServer->Url("/kostra-2010/"), FServer->Url("/slow/"), FServer->Url("/kostra-2020/")});
    auto program = Start();
    TRecordingView& view = program->view;
    ASSERT_TRUE(program->handlers.FormCreate());
    view.editedLocations.push_back(Muensterbusch());
    ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done);
    WriteFileBytes(DataFile(kWorkbook), "die alte Fassung");
    program->controller.Config().AddNewFile({kWorkbook, 40000});
    program->controller.CheckForUpdates();
    ASSERT_EQ(view.updateList.size(), 19u);

    view.messages.clear();
    view.onProgressPosition = [&](std::int64_t) { program->controller.RequestStop(); };
    const auto start = TClock::now();
    EXPECT_EQ(program->handlers.AcUpdateExecute(), THandlerResult::Stopped);
    EXPECT_LT(TClock::now() - start, std::chrono::seconds(5));
    ExpectStoppedCleanly(view);
    EXPECT_EQ(ReadFileBytes(DataFile(kWorkbook)), "die alte Fassung");
    EXPECT_TRUE(PartFiles().empty());
    EXPECT_EQ(program->controller.Config().dcFiles.at(-99).dtLastModified, 40000);
    EXPECT_EQ(view.updateList.size(), 19u) << "nothing arrived, everything is still offered";
    EXPECT_TRUE(view.actions.bUpdate);
}

TEST_F(WorkflowTest, StopDuringAnExportKeepsThePreviousFile)
{
    auto program = StartAndDownload(Muensterbusch());
    TRecordingView& view = program->view;
    WriteFileBytes(FWork.File("ort.xml"), "die alte Fassung");
    view.saveNames = {FWork.File("ort.xml")};
    view.answers = {true};
    view.onProgressPosition = [&](std::int64_t) {
        if (view.statusTexts.back() == "Exportiere Daten...")
            program->controller.RequestStop();
    };
    EXPECT_EQ(program->handlers.AcExportXMLExecute(), THandlerResult::Stopped);
    ExpectStoppedCleanly(view);
    EXPECT_EQ(ReadFileBytes(FWork.File("ort.xml")), "die alte Fassung");
    EXPECT_EQ(view.saveNames.size(), 1u) << "no file was asked for";
    for (const auto& e : fs::directory_iterator(FWork.Path()))
        EXPECT_FALSE(Contains(e.path().filename().string(), ".part")) << e.path();

    // Stopped while the workbook loads: the next export loads it again.
    view.onProgressPosition = [&](std::int64_t) {
        if (view.statusTexts.back() == "Ermittle Koordinaten...")
            program->controller.RequestStop();
    };
    ASSERT_EQ(program->handlers.cbVersionChange(0), THandlerResult::Done); // forgets the workbook read
    EXPECT_EQ(program->handlers.AcExportPDFExecute(), THandlerResult::Stopped);
    EXPECT_FALSE(program->controller.CoordDataLoaded());
    view.onProgressPosition = nullptr;
    view.saveNames = {FWork.File("ort.xml")};
    view.answers = {true};
    EXPECT_EQ(program->handlers.AcExportXMLExecute(), THandlerResult::Done);
    EXPECT_TRUE(StartsWith(ReadFileBytes(FWork.File("ort.xml")), "<?xml"));
}

// A stop from another thread (a Cancel button) ends a wait for a server that never answers.
// Esc while the start waits for silent servers skips the servers, not the start: the edition with
// files in the data folder is listed, the stored site selected, the update check left out, and
// the status bar said what the start waited for.
TEST_F(WorkflowTest, StopWhileTheStartWaitsSkipsTheServersNotTheStart)
{
    const TSilentServer silent;
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
    const struct {
        const char* name;
        TEditionUrls urls;
        const char* wait;
    } cases[] = {
        {"the editions' servers",
         {silent.Url("/2010/"), silent.Url("/2010R/"), silent.Url("/2020/")},
         "Warte auf die Server der Versionen ... (Esc: ohne sie weiter)"},
        {"the edition's listing",
         {closed + "/2010/", silent.Url("/2010R/"), closed + "/2020/"},
         "Warte auf die Dateiliste des Servers ... (Esc: ohne sie weiter)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(FData);
        WritePreviousRun(FData, c.urls, {Muensterbusch()});
        TWorkflowOptions options = Options();
        options.http.iStallTimeoutSec = 60;
        TProgram program(options);
        ASSERT_TRUE(program.handlers.FormCreate());
        const auto start = TClock::now();
        std::thread cancel([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            program.controller.RequestStop();
        });
        const THandlerResult result = program.handlers.DeferredStart();
        cancel.join();
        EXPECT_EQ(result, THandlerResult::Done);
        EXPECT_LT(TClock::now() - start, std::chrono::seconds(5)) << "one Esc, no second wait";
        const TRecordingView& view = program.view;
        EXPECT_EQ(view.StatusCount(c.wait), 1);
        EXPECT_EQ(view.statusTexts.back(), "Abgebrochen.");
        EXPECT_EQ(view.versionList, std::vector<std::string>{"2010R"});
        EXPECT_EQ(view.locationList, std::vector<std::string>{"Münsterbusch"});
        ASSERT_FALSE(view.log.empty());
        EXPECT_EQ(view.log.front(),
                  (TMemoLine{"Der Server wurde nicht gefragt (mit Esc übersprungen).", TLogColor::Yellow}));
        EXPECT_EQ(view.actions, (TActionStates{true, true, true, true, false}));
        EXPECT_TRUE(view.messages.empty()) << view.messages.front();
    }
}

} // namespace
} // namespace nimbora::test
