// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSession.h"

#include <csignal>

#include "CliUserInterface.h"
#include "frame/Errors.h"
#include "frame/StringUtils.h"

namespace nimbora::cli {

namespace {

TWorkflowOptions Options(const TCliGlobals& globals)
{
    TWorkflowOptions options;
    options.sDataDir = globals.sDataDir;
    options.sIniFile = globals.sIniFile;
    // Every session shares the one stop token, so a signal's request reaches whatever the
    // controller is running.
    options.stop = &CliStop();
    return options;
}

extern "C" void OnStopSignal(int)
{
    // The handler only sets the request; the running work sees it through the token.
    CliStop().Request();
}

} // namespace

TCliSession::TCliSession(const TCliGlobals& globals, TCliAccess access)
    : FController(CliUI(), Options(globals))
{
    // Readers take no lock: listing and exporting work while the program runs.
    FController.Open(access == TCliAccess::Writing);
}

void TCliSession::SelectVersion(const std::string& name)
{
    // Checked first, so an unknown edition is a usage error that lists the known ones.
    if (!TNimboraController::VersionExists(name))
        throw EUsageError("unknown edition \"" + ShortForMessage(name) +
                          "\"; known: " + JoinStrings(GetVersionNames(), ", "));
    FController.SwitchToVersion(name);
}

TStopToken& CliStop()
{
    // A function-local static: the same token for the signal handler and every session.
    static TStopToken stop;
    return stop;
}

void InstallStopSignals()
{
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND makes the handler one-shot: a second Ctrl+C or SIGTERM gets the default action
    // and ends the process at once.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace nimbora::cli
