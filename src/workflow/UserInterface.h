// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The only way code below the GUI reaches the user. The GUI, the command-line tool and the
// tests each install their own implementation; without one, messages go to stderr and every
// question is answered with its safe default (No, cancel).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbora {

enum class TMessageKind { Information, Warning, Error };

class IUserInterface {
public:
    virtual ~IUserInterface() = default;
    // A message box with an OK button.
    virtual void Message(const std::string& text, TMessageKind kind) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Question(const std::string& text) = 0;
    // A save-file dialog with a filter such as "PDF-Datei|*.pdf", opened on `sProposed` (a
    // folder and a file name the user may take or change; empty: the current folder); nullopt
    // when cancelled.
    virtual std::optional<std::string> SaveFileName(const std::string& filter, const std::string& sProposed) = 0;
    // Shows a file (a PDF, a text file) in the user's viewer.
    virtual void OpenFile(const std::string& path) = 0;
};

// The save dialog for a file with `extension` (".pdf"), opened on `sProposed`: the extension is
// added when the chosen name lacks it (case-sensitive: "bericht.PDF" becomes "bericht.PDF.pdf"),
// and a name that is taken is asked about ("Soll die alte Datei überschrieben werden?"), No
// opening the dialog again. nullopt when the user cancelled.
std::optional<std::string> AskSaveTarget(IUserInterface& ui, const std::string& filter, const std::string& extension,
                                         const std::string& sProposed);
// The same for a file that may have any of `extensions` (".png", ".jpg"): the first is added when
// the chosen name ends with none of them.
std::optional<std::string> AskSaveTarget(IUserInterface& ui, const std::string& filter,
                                         const std::vector<std::string>& extensions, const std::string& sProposed);

// The process-wide user interface; never null (a stderr fallback when none was installed).
IUserInterface& UI();

// Installs `ui` for the lifetime of the guard and restores the previous one afterwards.
class TScopedUserInterface {
public:
    explicit TScopedUserInterface(IUserInterface& ui);
    ~TScopedUserInterface();
    TScopedUserInterface(const TScopedUserInterface&) = delete;
    TScopedUserInterface& operator=(const TScopedUserInterface&) = delete;

private:
    IUserInterface* FPrevious;
};

} // namespace nimbora
