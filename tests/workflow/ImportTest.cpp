// SPDX-License-Identifier: GPL-3.0-or-later
// A first start without a network: the log says what is missing and how to get it, and the
// window's import takes the edition's files from a folder the user picks.
#include <filesystem>

#include "SilentServer.h"
#include "WorkflowFixture.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

// The red log line a start without datasets is expected to show; once an import succeeds it must
// be gone from the log.
const TMemoLine kNoDatasets{"Keine Datensätze: Im Datenordner liegen keine, und kein Server ist erreichbar.",
                            TLogColor::Red};
// The black line that follows it in the log, with the two ways to get data; it must vanish
// together with the red line.
const TMemoLine kHowTo{
    "Abhilfe: Datei > Datensätze importieren... (anderswo geladene Dateien), oder mit "
    "Internetverbindung neu starten und Daten aktualisieren.",
    TLogColor::Black};

TEST_F(WorkflowTest, AnOfflineFirstStartSaysWhatIsMissingAndTheImportFillsTheWindow)
{
    // The template's three edition URLs all point at a loopback port the test takes as closed, so
    // every server request fails and the start runs as if there were no network.
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
    WriteTemplate({closed + "/2010/", closed + "/2010R/", closed + "/2020/"});
    auto program = Start();
    TRecordingView& view = program->view;
    ASSERT_TRUE(program->handlers.FormCreate());
    // Scripted answer to the first-location dialog; EditLocation also records whether it was
    // offered a connection.
    view.editedLocations.push_back(Muensterbusch());
    ASSERT_EQ(program->handlers.DeferredStart(), THandlerResult::Done);
    // The location dialog comes before any server request, so at that point the connection is
    // still assumed.
    EXPECT_EQ(view.placeSearchOffered, std::vector<bool>{true})
        << "the first location's place search is offered before any server is asked";
    EXPECT_TRUE(view.versionList.empty());
    ASSERT_GE(view.log.size(), 3u);
    // The first three log lines, in this order: no server found, no datasets, and how to get them.
    EXPECT_EQ(
        std::vector<TMemoLine>(view.log.begin(), view.log.begin() + 3),
        (std::vector<TMemoLine>{{"Es konnte kein Server gefunden werden!", TLogColor::Red}, kNoDatasets, kHowTo}));
    // Without a dataset the PDF export stays disabled.
    EXPECT_FALSE(view.actions.bExportPDF);

    // Cancelled: nothing is asked further or told.
    ASSERT_EQ(program->handlers.AcImportExecute(), THandlerResult::Done);
    // No importSource is set, so AskImportSource returns nothing, which counts as a cancel: the
    // handler still reports Done and no message appears.
    EXPECT_TRUE(view.messages.empty());

    // With no edition listed the user picks one; a folder without its files is refused.
    TTempDir empty;
    // A value the callback can never pass, so the later check tells a call with an empty edition
    // apart from no call.
    std::string asked = "<nicht gefragt>";
    std::vector<std::string> offered;
    // Records what the dialog was offered and answers with the empty folder for edition 2010R.
    view.importSource = [&](const std::vector<std::string>& editions, const std::string& sEdition) {
        asked = sEdition;
        offered = editions;
        return std::optional<TImportSource>(TImportSource{empty.Path().string(), "2010R"});
    };
    // Failed, because the chosen folder holds none of the edition's files.
    EXPECT_EQ(program->handlers.AcImportExecute(), THandlerResult::Failed);
    // No edition was listed, so the dialog gets no preselected edition.
    EXPECT_EQ(asked, "");
    // The editions offered are the template's three, in the template's order.
    EXPECT_EQ(offered, (std::vector<std::string>{"2010", "2010R", "2020"}));
    ASSERT_EQ(view.messages.size(), 1u);
    // The message starts with the handler's name and names the folder and the edition.
    EXPECT_TRUE(StartsWith(view.messages[0], "TNimbora.AcImportExecute: In \"" + empty.Path().string() +
                                                 "\" liegen keine Dateien der Version 2010R."))
        << view.messages[0];
    // Cleared so that the next size check counts only the next import's message.
    view.messages.clear();

    // The edition's files, a stranger among them.
    TTempDir folder;
    // Every file of edition 2010R, plus one file of no edition that the import must skip.
    for (const std::string& name : Edition2010RFiles())
        fs::copy_file(ServedFile(name), folder.Path() / name);
    WriteFileBytes(folder.File("liesmich.txt"), "von einem Kollegen");
    view.importSource = [&](const std::vector<std::string>&, const std::string&) {
        return std::optional<TImportSource>(TImportSource{folder.Path().string(), "2010R"});
    };
    ASSERT_EQ(program->handlers.AcImportExecute(), THandlerResult::Done);
    ASSERT_EQ(view.messages.size(), 1u);
    // The count equals the edition's file count, so the extra file is not counted; it is named in
    // the skipped list at the end.
    EXPECT_TRUE(StartsWith(view.messages[0], IntToStr(Edition2010RFiles().size()) +
                                                 " Datei(en) der Version 2010R wurden importiert:\r\n"))
        << view.messages[0];
    EXPECT_TRUE(EndsWith(view.messages[0], "\r\n\r\nÜbersprungen (keine Dateien dieser Version):\r\nliesmich.txt"))
        << view.messages[0];
    // After the import the version list holds only the imported edition, and it is selected.
    EXPECT_EQ(view.versionList, std::vector<std::string>{"2010R"});
    EXPECT_EQ(view.versionIndex, 0);
    EXPECT_EQ(view.actions, (TActionStates{true, true, true, true, false}));
    // Both guidance lines have left the log.
    EXPECT_EQ(std::find(view.log.begin(), view.log.end(), kNoDatasets), view.log.end());
    EXPECT_EQ(std::find(view.log.begin(), view.log.end(), kHowTo), view.log.end());

    // An XML export to the scripted file name shows that the imported data can be used.
    view.saveNames.push_back(FWork.File("importiert.xml"));
    ASSERT_EQ(program->handlers.AcExportXMLExecute(), THandlerResult::Done);
    EXPECT_TRUE(fs::exists(FWork.File("importiert.xml")));
}

} // namespace
} // namespace nimbora::test
