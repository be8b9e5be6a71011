// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserInterface.h"

#include <iostream>

namespace nimbora {

namespace {

// Used until a front end installs its own: tells on stderr and never says yes.
class TStderrUserInterface final : public IUserInterface {
public:
    void Message(const std::string& text, TMessageKind) override { std::cerr << text << '\n'; }
    bool Question(const std::string& text) override
    {
        std::cerr << text << " (Nein)\n";
        return false;
    }
    std::optional<std::string> SaveFileName(const std::string&, const std::string&) override { return std::nullopt; }
    void OpenFile(const std::string&) override {}
};

TStderrUserInterface gFallback;
IUserInterface* gCurrent = &gFallback;

} // namespace

IUserInterface& UI()
{
    return *gCurrent;
}

TScopedUserInterface::TScopedUserInterface(IUserInterface& ui)
    : FPrevious(gCurrent)
{
    gCurrent = &ui;
}

TScopedUserInterface::~TScopedUserInterface()
{
    gCurrent = FPrevious;
}

} // namespace nimbora
