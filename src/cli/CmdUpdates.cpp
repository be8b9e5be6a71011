// SPDX-License-Identifier: GPL-3.0-or-later
// updates: the dataset files the edition's server folder offers that are new or newer here.
// update: downloads them into the data folder and registers each that arrived.
#include <iostream>

#include <nlohmann/json.hpp>

#include "CliCommand.h"
#include "CliSession.h"
#include "frame/Errors.h"
#include "frame/Progress.h"

namespace nimbora::cli {

namespace {

// The program's update check: the server must answer before its listing is read, and files
// gone from the data folder are forgotten first so that they are offered again.
const std::vector<TKFile>& FindEditionUpdates(TCliSession& session)
{
    TNimboraController& controller = session.Controller();
    controller.SearchUpdates();
    if (!controller.Connected())
        throw Exception("Der Server antwortet nicht: " + HideCredentials(session.Config().sUrl));
    return controller.Updates();
}

void SelectRequestedVersion(TCliSession& session, TCliArgs& args)
{
    const std::string version = args.Option("--version");
    if (!version.empty())
        session.SelectVersion(version);
}

std::string ListedTime(TDateTime dt)
{
    return dt == 0 ? std::string() : FormatDateTime("yyyy-mm-dd hh:nn", dt, StoredFormat());
}

int RunUpdates(const TCliGlobals& globals, TCliArgs& args)
{
    const bool bJson = args.Flag("--json");
    TCliSession session(globals, TCliAccess::Reading);
    SelectRequestedVersion(session, args);
    args.ExpectEnd();
    const std::vector<TKFile>& found = FindEditionUpdates(session);

    if (!bJson) {
        for (const TKFile& kf : found)
            std::cout << kf.sFileName << '\t' << ListedTime(kf.dtLastModified) << '\n';
        return 0;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const TKFile& kf : found)
        list.push_back({{"name", kf.sFileName}, {"lastModified", ListedTime(kf.dtLastModified)}});
    std::cout << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

int RunUpdate(const TCliGlobals& globals, TCliArgs& args)
{
    TCliSession session(globals, TCliAccess::Writing);
    SelectRequestedVersion(session, args);
    args.ExpectEnd();
    const std::size_t total = FindEditionUpdates(session).size();

    TDownloadResult result;
    try {
        result = session.Controller().DownloadUpdates();
    } catch (const EStopped&) {
        // The files that arrived before the stop are complete: they stay registered.
        session.Save();
        throw;
    }
    const bool bSaved = session.Save();

    std::cout << result.arrived.size() << " von " << total << " Datei(en) heruntergeladen.\n";
    for (const TDownloadFailure& failure : result.failed)
        std::cout << "fehlgeschlagen: " << failure.sFileName << ": " << failure.sReason << '\n';
    if (!bSaved)
        return kExitError;
    return result.failed.empty() ? 0 : kExitDownloadsFailed;
}

const TCliRegistration kUpdates({"updates", "updates [--version NAME] [--json]", RunUpdates});
const TCliRegistration kUpdate({"update", "update [--version NAME]", RunUpdate});

} // namespace

} // namespace nimbora::cli
