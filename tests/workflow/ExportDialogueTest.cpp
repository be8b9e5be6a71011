// SPDX-License-Identifier: GPL-3.0-or-later
// The window's export: the depths read first, then the save dialog and the overwrite question,
// then the file written and its outcome told in the order the user reads it: what the file goes
// without, the file shown, the parameter check's differences, the end.
#include <algorithm>
#include <filesystem>

#include "WorkflowFixture.h"
#include "frame/StringUtils.h"

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFinished = "Der Export der Daten wurde beendet!";
constexpr const char* kOverwrite =
    "Es existiert bereits eine Datei mit diesem Namen!\r\nSoll die alte Datei überschrieben werden?";

// The events of the dialogue and the outcome, without progress, status and the like.
std::vector<std::string> Dialogue(const TRecordingView& view)
{
    std::vector<std::string> kept;
    for (const std::string& e : view.events)
        if (StartsWith(e, "SaveFileName") || StartsWith(e, "Question") || StartsWith(e, "ShowExportWarnings") ||
            StartsWith(e, "OpenFile") || StartsWith(e, "Message"))
            kept.push_back(e.substr(0, e.find(':')));
    return kept;
}

class ExportDialogue : public WorkflowTest {
protected:
    // The window's program on the downloaded 2010R edition with `kld` as its location.
    TProgram& Program(const TKLocationData& kld)
    {
        FProgram = StartAndDownload(kld);
        FProgram->view.events.clear();
        FProgram->view.messages.clear();
        return *FProgram;
    }
    std::unique_ptr<TProgram> FProgram;
};

// A site outside the raster: the warning comes before the file is shown and before the end.
TEST_F(ExportDialogue, WhatTheFileGoesWithoutIsToldBeforeTheFileAndTheEnd)
{
    TKLocationData outside = Muensterbusch();
    outside.SetLongLat(30, 10);
    TProgram& program = Program(outside);
    program.view.saveNames = {FWork.File("aussen")};
    ASSERT_EQ(program.handlers.AcExportPDFExecute(), THandlerResult::Done);
    EXPECT_EQ(Dialogue(program.view),
              (std::vector<std::string>{"SaveFileName", "ShowExportWarnings", "OpenFile", "Message"}));
    EXPECT_EQ(program.view.openedFiles, std::vector<std::string>{FWork.File("aussen.pdf")});
    EXPECT_EQ(program.view.messages.back(), kFinished);
    ASSERT_FALSE(program.view.exportWarnings.empty());
    EXPECT_TRUE(Contains(program.view.exportWarnings[0], "liegt in keiner Kachel"));
}

// What the user answers, and what is written then.
TEST_F(ExportDialogue, TheDialogAndTheOverwriteQuestionDecideTheFile)
{
    const struct {
        const char* what;
        std::vector<std::optional<std::string>> names; // relative to the work folder
        std::deque<bool> answers;
        std::vector<std::string> dialogue;
        const char* written; // nullptr: nothing written
        const char* message;
    } cases[] = {
        {"a new name gets the extension", {"bericht"}, {}, {"SaveFileName", "Message"}, "bericht.xml", kFinished},
        {"the extension is compared exactly",
         {"bericht.XML"},
         {},
         {"SaveFileName", "Message"},
         "bericht.XML.xml",
         kFinished},
        {"Yes replaces the file", {"alt.xml"}, {true}, {"SaveFileName", "Question", "Message"}, "alt.xml", kFinished},
        {"No asks again",
         {"alt.xml", "neu.xml"},
         {false},
         {"SaveFileName", "Question", "SaveFileName", "Message"},
         "neu.xml",
         kFinished},
        {"No then cancel",
         {"alt.xml", std::nullopt},
         {false},
         {"SaveFileName", "Question", "SaveFileName", "Message"},
         nullptr,
         "Der Export wurde abgebrochen!"},
    };
    TKLocationData tile = Muensterbusch();
    tile.SetTiles(11, 49);
    TProgram& program = Program(tile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"bericht.xml", "bericht.XML.xml", "neu.xml"})
            fs::remove(FWork.File(name));
        WriteFileBytes(FWork.File("alt.xml"), "old");
        program.view.events.clear();
        program.view.messages.clear();
        program.view.saveNames.clear();
        for (const auto& name : c.names)
            program.view.saveNames.push_back(name ? std::optional<std::string>(FWork.File(*name)) : std::nullopt);
        program.view.answers = c.answers;
        program.view.questions.clear();
        ASSERT_EQ(program.handlers.AcExportXMLExecute(), THandlerResult::Done);
        EXPECT_EQ(Dialogue(program.view), c.dialogue);
        EXPECT_EQ(program.view.messages, std::vector<std::string>{c.message});
        if (!c.answers.empty()) {
            EXPECT_EQ(program.view.questions.front(), kOverwrite);
        }
        if (c.written != nullptr) {
            EXPECT_TRUE(StartsWith(ReadFileBytes(FWork.File(c.written)), "<?xml")) << c.written;
        }
        if (c.written == nullptr || std::string_view(c.written) != "alt.xml") {
            EXPECT_EQ(ReadFileBytes(FWork.File("alt.xml")), "old");
        }
    }
}

// The save dialog opens on the site's name (made a file name) in the data folder, then in the folder
// the last export went into, also after a new start; a folder that is gone is not proposed.
TEST_F(ExportDialogue, TheSaveDialogProposesTheSiteNameInTheFolderOfTheLastExport)
{
    TKLocationData kld = Muensterbusch();
    kld.sLocation = "Stolberg/Rhld. Münsterbusch";
    TProgram& program = Program(kld);
    TRecordingView& view = program.view;
    const std::string data = (FData / "").string();
    const fs::path reports = FWork.Path() / "Berichte";
    fs::create_directories(reports);
    view.saveNames = {(reports / "erster").string(), std::nullopt};
    ASSERT_EQ(program.handlers.AcExportXMLExecute(), THandlerResult::Done);
    ASSERT_EQ(program.handlers.AcExportPDFExecute(), THandlerResult::Done);
    EXPECT_EQ(view.saveProposals, (std::vector<std::string>{data + "Stolberg-Rhld. Münsterbusch.xml",
                                                            (reports / "Stolberg-Rhld. Münsterbusch.pdf").string()}));

    // A new start on the values the window kept.
    const std::map<std::string, std::string> kept = view.stored;
    ASSERT_EQ(program.handlers.FormDestroy(), THandlerResult::Done);
    FProgram.reset();
    for (const bool bFolderGone : {false, true}) {
        SCOPED_TRACE(bFolderGone ? "folder gone" : "folder kept");
        if (bFolderGone)
            fs::remove_all(reports);
        auto again = Start(kept);
        ASSERT_TRUE(again->handlers.FormCreate());
        ASSERT_EQ(again->handlers.DeferredStart(), THandlerResult::Done);
        ASSERT_EQ(again->handlers.AcExportXMLExecute(), THandlerResult::Done);
        ASSERT_EQ(again->view.saveProposals.size(), 1u);
        EXPECT_EQ(again->view.saveProposals[0],
                  (bFolderGone ? data : (reports / "").string()) + "Stolberg-Rhld. Münsterbusch.xml");
        ASSERT_EQ(again->handlers.FormDestroy(), THandlerResult::Done);
    }
}

} // namespace
} // namespace nimbora::test
