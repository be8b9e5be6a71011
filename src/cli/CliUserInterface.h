#pragma once
// How nimbora-cli talks to the user: messages on stderr, questions answered by the command's
// options (never interactively, so scripts cannot hang), a progress bar when stderr is a terminal.
#include <optional>
#include <string>

#include "frame/UserInterface.h"

namespace nimbora::cli {

class TCliUserInterface final : public IUserInterface {
public:
    TCliUserInterface();

    void Message(const std::string& text, TMessageKind kind) override;
    bool Question(const std::string& text) override;
    // Hands out the name set with SetSaveName once; a second dialog counts as cancelled.
    std::optional<std::string> SaveFileName(const std::string& filter) override;
    void Progress(std::int64_t iCur, std::int64_t iTotal) override;
    // Prints the path on stdout: the user opens the file.
    void OpenFile(const std::string& path) override;

    void SetAnswer(bool bYes) { FbAnswer = bYes; }
    void SetSaveName(std::string name) { FsSaveName = std::move(name); }
    void SetQuiet(bool bQuiet) { FbQuiet = bQuiet; }

private:
    bool FbAnswer = false;
    bool FbQuiet = false;
    bool FbTerminal;
    int FiLastPercent = -1;
    std::optional<std::string> FsSaveName;
};

// The process's CLI user interface (installed by main).
TCliUserInterface& CliUI();

} // namespace nimbora::cli
