// updates: the dataset files the edition's server folder offers that are new or newer here.
// update: downloads them into the data folder and registers each that arrived.
#include <iostream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CliCommand.h"
#include "CliSession.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/UserInterface.h"
#include "update/Updater.h"

namespace nimbora::cli {

namespace {

// The program's update check: the server must answer before its listing is read, and files
// gone from the data folder are forgotten first so that they are offered again.
std::vector<TKFile> FindEditionUpdates(TCliSession& session, TKOSTRA_Updater& updater)
{
    TKConfigData& config = session.Config();
    if (!updater.IsOnline(config.sUrl))
        throw Exception("Der Server antwortet nicht: " + HideCredentials(config.sUrl));
    config.RemoveDeletedFiles(session.DataDir());
    std::vector<TKFile> found;
    updater.FindUpdates(config, found);
    return found;
}

void SelectRequestedVersion(TCliSession& session, TCliArgs& args)
{
    const std::string version = args.Option("--version");
    if (!version.empty())
        session.SelectVersion(version);
}

std::string ListedTime(TDateTime dt)
{
    return dt == 0 ? std::string() : FormatDateTime("yyyy-mm-dd hh:nn", dt);
}

int RunUpdates(const TCliGlobals& globals, TCliArgs& args)
{
    const bool bJson = args.Flag("--json");
    TCliSession session(globals);
    SelectRequestedVersion(session, args);
    args.ExpectEnd();
    TKOSTRA_Updater updater;
    const std::vector<TKFile> found = FindEditionUpdates(session, updater);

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

std::string FailureReason(const std::string& sFile, const TKOSTRA_Updater& updater)
{
    if (!IsPlainFileName(sFile))
        return "kein einfacher Dateiname, nicht geschrieben";
    std::string reason;
    for (const TDownloadError& e : updater.DownloadErrors()) {
        if (!reason.empty())
            reason += "; ";
        reason += e.ds == 900   ? "Datei nicht schreibbar"
                  : e.ds == 999 ? "Übertragungsfehler"
                                : "HTTP " + std::to_string(e.ds);
        reason += " (" + e.sURL + ")";
    }
    return reason.empty() ? "unbekannter Fehler" : reason;
}

int RunUpdate(const TCliGlobals& globals, TCliArgs& args)
{
    TCliSession session(globals);
    SelectRequestedVersion(session, args);
    args.ExpectEnd();
    TKOSTRA_Updater updater;
    const bool bTerminal = isatty(STDERR_FILENO) == 1;
    bool bBarOpen = false;
    updater.SetDownloadWorker([&bBarOpen](const THttpClient& sender, TWorkMode mode, std::int64_t iCount) {
        if (mode != TWorkMode::wmRead || sender.ContentLength() <= 0)
            return;
        UI().Progress(iCount, sender.ContentLength());
        bBarOpen = iCount < sender.ContentLength();
    });
    const std::vector<TKFile> found = FindEditionUpdates(session, updater);

    std::vector<std::pair<std::string, std::string>> failures;
    std::size_t i = 0;
    for (const TKFile& kf : found) {
        ++i;
        std::cerr << '[' << i << '/' << found.size() << "] beziehe " << kf.sFileName << "...\n";
        const bool ok = updater.UpdateFile(session.Config(), session.DataDir(), kf.sFileName);
        if (bBarOpen && bTerminal)
            std::cerr << '\n';
        bBarOpen = false;
        if (ok)
            session.Config().AddNewFile(kf);
        else
            failures.emplace_back(kf.sFileName, FailureReason(kf.sFileName, updater));
    }
    session.Save();

    std::cout << found.size() - failures.size() << " von " << found.size() << " Datei(en) heruntergeladen.\n";
    for (const auto& [name, reason] : failures)
        std::cout << "fehlgeschlagen: " << name << ": " << reason << '\n';
    return failures.empty() ? 0 : 3;
}

const TCliRegistration kUpdates({"updates", "updates [--version NAME] [--json]", RunUpdates});
const TCliRegistration kUpdate({"update", "update [--version NAME]", RunUpdate});

} // namespace

} // namespace nimbora::cli
