// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserInterface.h"

#include <algorithm>
#include <iostream>

#include "frame/FileNames.h"
#include "frame/StringUtils.h"

namespace nimbora {

namespace {

constexpr const char* kOverwriteQuestion =
    "Es existiert bereits eine Datei mit diesem Namen!\r\nSoll die alte Datei überschrieben werden?";

// Used until a front end installs its own: tells on stderr and never says yes.
class TStderrUserInterface final : public IUserInterface {
public:
    // The message kind is ignored; every message goes to stderr.
    void Message(const std::string& text, TMessageKind) override { std::cerr << text << '\n'; }
    bool Question(const std::string& text) override
    {
        std::cerr << text << " (Nein)\n";
        return false;
    }
    std::optional<std::string> SaveFileName(const std::string&, const std::string&) override { return std::nullopt; }
    void OpenFile(const std::string&) override {}
};

// gCurrent starts at the static fallback, so UI() has an object to return before any front end
// installs one.
TStderrUserInterface gFallback;
IUserInterface* gCurrent = &gFallback;

} // namespace

IUserInterface& UI()
{
    return *gCurrent;
}

// Guards nest. Each keeps the interface it replaced and puts it back when destroyed, so they must
// end in reverse order of creation.
TScopedUserInterface::TScopedUserInterface(IUserInterface& ui)
    : FPrevious(gCurrent)
{
    gCurrent = &ui;
}

TScopedUserInterface::~TScopedUserInterface()
{
    gCurrent = FPrevious;
}

std::optional<std::string> AskSaveTarget(IUserInterface& ui, const std::string& filter, const std::string& extension,
                                         const std::string& sProposed)
{
    return AskSaveTarget(ui, filter, std::vector<std::string>{extension}, sProposed);
}

std::optional<std::string> AskSaveTarget(IUserInterface& ui, const std::string& filter,
                                         const std::vector<std::string>& extensions, const std::string& sProposed)
{
    // Loops until the user cancels or accepts a name.
    for (;;) {
        std::optional<std::string> chosen = ui.SaveFileName(filter, sProposed);
        if (!chosen)
            return std::nullopt;
        // The first extension is appended only when the name ends with none of them, compared
        // case-sensitively: "plan" with {".png", ".jpg"} becomes "plan.png".
        if (std::none_of(extensions.begin(), extensions.end(),
                         [&](const std::string& extension) { return EndsWith(*chosen, extension); }))
            *chosen += extensions.front();
        // The overwrite question is asked only for a taken name. No reopens the dialog on the
        // original `sProposed`, not on the name just chosen.
        if (!NameTaken(*chosen) || ui.Question(kOverwriteQuestion))
            return chosen;
    }
}

} // namespace nimbora
