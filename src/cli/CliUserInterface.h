#pragma once
// How nimbora-cli talks to the user: messages on stderr, questions answered by the command's
// options (never interactively, so scripts cannot hang), a progress bar when stderr is a
// terminal, and the file names of a download run as lines on stderr. It is the workflow
// controller's view: the lists, the log and the window's other elements have no place on a
// command line and are not shown, the dialogs are never offered (they answer Cancel), and the
// tool keeps no stored settings (they read as their defaults).
#include <optional>
#include <string>

#include "workflow/WorkflowView.h"

namespace nimbora::cli {

class TCliUserInterface final : public IWorkflowView {
public:
    TCliUserInterface();

    void Message(const std::string& text, TMessageKind kind) override;
    bool Question(const std::string& text) override;
    // Hands out the name set with SetSaveName once; a second dialog counts as cancelled.
    std::optional<std::string> SaveFileName(const std::string& filter) override;
    void Progress(std::int64_t iCur, std::int64_t iTotal) override;
    // Prints the path on stdout: the user opens the file.
    void OpenFile(const std::string& path) override;

    void ShowVersionList(const std::vector<std::string>&) override {}
    void ShowVersionSelection(int) override {}
    void ShowLocationList(const std::vector<std::string>&) override {}
    void ShowLocationSelection(int) override {}
    void ShowUpdateList(const std::vector<std::string>&) override {}
    void ShowLog(const std::vector<TMemoLine>&) override {}
    void ShowVersionNote(const std::string&) override {}
    void ShowCaption(const std::string&) override {}
    // A text that widens its panel names the file a download run fetches: "[3/19] beziehe ...".
    void ShowStatusText(const std::string& text, bool bWidenToText) override;
    void ShowStepCounter(const std::string& text) override { FsStep = text; }
    void ProgressStart(std::int64_t iMax) override;
    void ProgressPosition(std::int64_t iPosition) override;
    void ProgressEnd() override;
    void EnableActions(const TActionStates&) override {}
    void EnableWindow(bool) override {}
    void RepaintWindow() override {}
    void ProcessMessages() override {}
    bool Confirm(const std::string& text) override { return Question(text); }
    std::optional<TKLocationData> EditLocation(const TKLocationData&, const std::vector<std::string>&,
                                               const std::string&, bool, bool) override
    {
        return std::nullopt;
    }
    void EditVersionConfig(const std::string&, bool&, const std::string&) override {}
    std::int32_t ReadStoredInteger(const std::string&, std::int32_t def) override { return def; }
    bool ReadStoredBool(const std::string&, bool def) override { return def; }
    std::string ReadStoredText(const std::string&, const std::string& def) override { return def; }
    void WriteStoredInteger(const std::string&, std::int32_t) override {}
    void WriteStoredBool(const std::string&, bool) override {}
    void WriteStoredText(const std::string&, const std::string&) override {}

    void SetAnswer(bool bYes) { FbAnswer = bYes; }
    void SetSaveName(std::string name) { FsSaveName = std::move(name); }

private:
    void DrawBar(std::int64_t iPosition);
    void EndBarLine();

    bool FbAnswer = false;
    bool FbTerminal;
    std::optional<std::string> FsSaveName;
    std::string FsStep;
    std::int64_t FiMax = 0;
    int FiLastPercent = -1;
    bool FbBarOnLine = false;
};

// The process's CLI user interface (installed by main).
TCliUserInterface& CliUI();

} // namespace nimbora::cli
