// SPDX-License-Identifier: GPL-3.0-or-later
// import: dataset files obtained another way (a copy from a colleague, a download by hand) are
// copied into the data folder and registered as if the updater had fetched them, so that the
// program works with them offline.
#include <iostream>

#include "CliCommand.h"
#include "CliSession.h"
#include "workflow/UserInterface.h"

namespace nimbora::cli {

namespace {

int RunImport(const TCliGlobals& globals, TCliArgs& args)
{
    const std::string sVersion = args.Option("--version");
    const std::string sDir = args.Positional("DIR");
    args.ExpectEnd();

    TCliSession session(globals, TCliAccess::Writing);
    if (!sVersion.empty())
        session.SelectVersion(sVersion);
    const TImportResult result =
        session.Controller().ImportFiles(sDir, [](const std::string& sName) { std::cout << sName << std::endl; });
    for (const std::string& sName : result.skipped)
        UI().Message("Übersprungen (keine Datei der Version " + session.CurrentVersion() + "): " + sName,
                     TMessageKind::Information);
    return result.bSaved ? 0 : kExitError;
}

const TCliRegistration kRegistration({"import", "import DIR [--version NAME]", RunImport});

} // namespace

} // namespace nimbora::cli
