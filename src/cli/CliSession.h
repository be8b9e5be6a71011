// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's state as a command sees it: the workflow controller opened on the data folder and
// the ini file chosen by the program's start-up rules, with the edition catalogue and the store
// loaded from it. A command that writes into the data folder or the ini holds the data folder's
// lock while it runs.
#include <string>

#include "CliCommand.h"
#include "frame/Progress.h"
#include "workflow/WorkflowController.h"

namespace nimbora::cli {

enum class TCliAccess { Reading, Writing };

class TCliSession {
public:
    // Raises nimbora::Exception when no ini file can be found, EDataFolderInUse (workflow) when a
    // writing command finds the data folder held by another Nimbora instance.
    TCliSession(const TCliGlobals& globals, TCliAccess access);

    TNimboraController& Controller() { return FController; }
    // The data folder, with a trailing separator.
    const std::string& DataDir() const { return FController.WriteDir(); }
    // The ini file that is written: --ini, else the one in the data folder.
    const std::string& IniFile() const { return FController.IniFile(); }
    TKConfigData& Config() { return FController.Config(); }
    const TKConfigData& Config() const { return FController.Config(); }

    // Switches the store to an edition of the catalogue, as choosing it in the program's version
    // list does; no network is asked. Raises EUsageError for a name the catalogue does not hold.
    void SelectVersion(const std::string& name);
    // The edition the store is on (the ini's "path").
    std::string CurrentVersion() const { return FController.CurrentVersionName(); }
    // Writes the catalogue and the store into IniFile; false (the user has been told why) when
    // they could not be saved.
    bool Save() { return FController.Save(); }

private:
    TNimboraController FController;
};

// The stop request of the process: Ctrl+C (SIGINT) and SIGTERM set it.
TStopToken& CliStop();
// Installs the handlers that set CliStop. A second signal of the same kind ends the process at
// once, as if no handler were installed.
void InstallStopSignals();

} // namespace nimbora::cli
