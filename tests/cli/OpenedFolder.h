// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A controller on a test's data folder, as the window has it, without nimbora-cli in between.
#include <string>

#include "CliDataFolder.h"
#include "workflow/WindowlessView.h"
#include "workflow/WorkflowController.h"

namespace nimbora::test {

// A controller on the data folder, as the window has it, on edition `version`.
class TOpenedFolder {
public:
    TOpenedFolder(const TCliDataFolder& folder, const std::string& version)
        : FView()
        , FController(FView, Options(folder))
    {
        FController.Open(false);
        FController.SwitchToVersion(version);
    }
    TNimboraController& Controller() { return FController; }

private:
    static TWorkflowOptions Options(const TCliDataFolder& folder)
    {
        TWorkflowOptions options;
        options.sDataDir = folder.Data();
        return options;
    }
    // Before the controller, which keeps a reference to it.
    TWindowlessView FView;
    TNimboraController FController;
};

} // namespace nimbora::test
