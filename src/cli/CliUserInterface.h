// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How nimbora-cli talks to the user: messages on stderr, questions answered No and shown so
// (never interactively, so scripts cannot hang; what a command may do, its options say), a
// progress bar when stderr is a terminal, and the file names of a download run as lines on
// stderr. It is the workflow controller's view; what a window shows besides has no place on a
// command line.
#include <optional>
#include <string>

#include "workflow/WindowlessView.h"

namespace nimbora::cli {

class TCliUserInterface final : public TWindowlessView {
public:
    TCliUserInterface();

    void Message(const std::string& text, TMessageKind kind) override;
    bool Question(const std::string& text) override;
    // Prints the path on stdout: the user opens the file.
    void OpenFile(const std::string& path) override;

    // A text that widens its panel names the file a download run fetches: "[3/19] beziehe ...".
    void ShowStatusText(const std::string& text, bool bWidenToText) override;
    void ShowStepCounter(const std::string& text) override { FsStep = text; }
    void ProgressStart(std::int64_t iMax) override;
    void ProgressPosition(std::int64_t iPosition) override;
    void ProgressEnd() override;
    // One "Warnung: " line each; remembered for the exit code.
    void ShowExportWarnings(const std::vector<TReadWarning>& warnings) override;
    bool WarningsShown() const { return FbWarningsShown; }

private:
    void DrawBar(std::int64_t iPosition);
    void EndBarLine();

    bool FbTerminal;
    std::string FsStep;
    std::int64_t FiMax = 0;
    int FiLastPercent = -1;
    bool FbBarOnLine = false;
    bool FbWarningsShown = false;
};

// The process's CLI user interface (installed by main).
TCliUserInterface& CliUI();

} // namespace nimbora::cli
