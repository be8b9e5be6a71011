// SPDX-License-Identifier: GPL-3.0-or-later
#include "Updater.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <unordered_set>

#include "core/EditionCatalogue.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "frame/Progress.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "update/DownloadCheck.h"
#include "update/Pcre2Regex.h"

namespace nimbora {

namespace {

const TPcre2Regex& FileNamePattern()
{
    static const TPcre2Regex re(R"re( href="(?'filename'[^"]+)")re");
    return re;
}

const TPcre2Regex& DatePattern()
{
    static const TPcre2Regex re(R"re((?'date'\d+-[A-Za-z]+-\d+\s+\d+:\d+))re");
    return re;
}

// Longer lines are no entry of a real listing, and the patterns would take long on them.
constexpr std::size_t kMaxListingLine = 4096;
// How many skipped entries a notice names one by one.
constexpr std::size_t kMaxNamedSkips = 10;
// How much of a server's text a notice shows.
constexpr std::size_t kMaxShownText = 80;

// A server's text as a notice shows it: one line, without control characters, shortened.
std::string Shown(const std::string& text)
{
    std::string shown = PrintableText(text);
    if (shown.size() <= kMaxShownText)
        return shown;
    std::size_t cut = kMaxShownText;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80)
        --cut;
    return shown.substr(0, cut) + "…";
}

// Whether the name can be a key of the ini file's list of known files: a key holds no "=", does
// not start like a comment and keeps no outer blanks, and no control character may break its line.
bool IsIniKeyName(const std::string& name)
{
    return name.find('=') == std::string::npos && !StartsWith(name, ";") && Trim(name) == name &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The German settings made lenient: 24-hour clock, two-digit years within 50 years. Not the
// user's: a listing must give the same dates whatever the locale of the session reading it.
TFormatSettings LenientFormat()
{
    TFormatSettings fs = StoredFormat();
    fs.TwoDigitYearCenturyWindow = 50;
    fs.TimeAMString.clear();
    fs.TimePMString.clear();
    fs.ShortTimeFormat = "hh:nn";
    fs.LongTimeFormat = "hh:nn:ss";
    return fs;
}

} // namespace

TDateTime ListingDateTime(const std::string& sDate)
{
    TFormatSettings english = TFormatSettings::EnglishUS();
    english.DateSeparator = "-";
    english.ShortDateFormat = "dd-mmm-yyyy";
    english.ShortTimeFormat = "hh:nn";
    if (const auto dt = TryStrToDateTime(sDate, english))
        return *dt;

    const TFormatSettings lenient = LenientFormat();
    if (const auto dt = TryStrToDateTime(sDate, lenient))
        return *dt;
    TDateTime result = 0;
    TFormatSettings iso = lenient;
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = "-";
    if (const auto dt = TryStrToDateTime(sDate, iso))
        result = *dt;
    TFormatSettings months = lenient;
    months.ShortDateFormat = "dd-mmm-yyyy";
    months.DateSeparator = "-";
    months.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (const auto dt = TryStrToDateTime(sDate, months))
        return *dt;
    // A server that writes German month names ("12-Dez-2022"), read so whatever the user's locale.
    months.ShortMonthNames = lenient.ShortMonthNames;
    if (const auto dt = TryStrToDateTime(sDate, months))
        return *dt;
    return result;
}

TKOSTRA_Updater::TKOSTRA_Updater(THttpOptions options)
    : FOptions(options)
    , FCon(std::make_unique<TWebFileTCP>("", "", std::move(options)))
{
}

void TKOSTRA_Updater::SetProgress(TProgressFunc progress)
{
    FProgress = progress;
    FCon->SetProgress(std::move(progress));
}

std::vector<std::string> TKOSTRA_Updater::ReadFileList(const std::string& sUrl, std::vector<TKFile>& list)
{
    if (sUrl.empty())
        return {};
    std::string page;
    try {
        page = FCon->GetPage(sUrl);
    } catch (const EHttpError& e) {
        throw Exception("Die Dateiliste von " + HideCredentials(sUrl) + " kann nicht gelesen werden: " + e.Cause());
    }
    std::vector<std::string> skipped = ParseFileListing(page, list);
    // An edition has some 25 files; tens of thousands would fill the data folder and the ini.
    if (list.size() > kMaxListingEntries) {
        const std::size_t count = list.size();
        list.clear();
        throw Exception("Die Dateiliste von " + HideCredentials(sUrl) + " nennt " + IntToStr(count) +
                        " Dateien, mehr als eine Version haben kann (höchstens " + IntToStr(kMaxListingEntries) +
                        "). Es wird nichts heruntergeladen.");
    }
    return skipped;
}

std::string SkippedEntriesText(const std::string& sUrl, const std::vector<std::string>& skipped)
{
    if (skipped.empty())
        return {};
    std::string text =
        "Übersprungene Einträge der Dateiliste von " + HideCredentials(sUrl) + " (" + IntToStr(skipped.size()) + "):";
    for (std::size_t i = 0; i < skipped.size() && i < kMaxNamedSkips; ++i)
        text += "\n  " + skipped[i];
    if (skipped.size() > kMaxNamedSkips)
        text += "\n  und " + IntToStr(skipped.size() - kMaxNamedSkips) + " weitere";
    return text;
}

std::vector<std::string> ParseFileListing(const std::string& page, std::vector<TKFile>& list)
{
    std::vector<std::string> skipped;
    std::unordered_set<std::string> listed;
    for (const std::string& line : SplitLines(page)) {
        if (!Contains(line, "<a href=") || Contains(line, "../"))
            continue;
        if (line.size() > kMaxListingLine) {
            skipped.push_back("Zeile länger als 4 KB: " + Shown(line));
            continue;
        }
        const std::optional<std::string> name = FileNamePattern().FirstMatchGroup(line, "filename");
        if (!name) {
            skipped.push_back("kein Dateiname in Anführungszeichen: " + Shown(line));
            continue;
        }
        const std::optional<std::string> date = DatePattern().FirstMatchGroup(line, "date");
        if (!date) {
            skipped.push_back("kein Datum: " + Shown(*name));
            continue;
        }
        if (!IsIniKeyName(*name)) {
            skipped.push_back("kein möglicher Name in der Ini-Datei: \"" + Shown(*name) + "\"");
            continue;
        }
        // A name listed again is the same file: it is fetched once.
        if (listed.insert(*name).second)
            list.push_back(TKFile{*name, ListingDateTime(*date)});
    }
    return skipped;
}

std::vector<std::string> TKOSTRA_Updater::FindUpdates(const TKConfigData& config, std::vector<TKFile>& retList)
{
    if (!FbOn)
        return {};
    retList.clear();
    std::vector<std::string> skipped = ReadFileList(config.sUrl, retList);
    std::erase_if(retList,
                  [&config](const TKFile& kf) { return !config.HasFileUpdate(kf) || Contains(kf.sFileName, "_KOG."); });
    return skipped;
}

TFileDownload TKOSTRA_Updater::UpdateFile(const TKConfigData& config, const std::string& sPath,
                                          const std::string& sFile)
{
    if (!IsPlainFileName(sFile))
        return {false, "kein einfacher Dateiname, nicht geschrieben"};
    if (!FbOn)
        return {false, "Internetfunktionen sind deaktiviert"};
    if (config.sUrl.empty())
        return {false, "keine Adresse der Version"};
    const std::string sWorkSheet = FindSheetData(VersionOfUrl(config.sUrl)).sWorkSheet;
    if (FCon->DownloadCheckedFile(
            config.sUrl + sFile, WithTrailingSep(sPath) + sFile,
            [&](const std::string& sReceived) { return DownloadedFileProblem(sReceived, sFile, sWorkSheet); }))
        return {true, {}};
    std::string reason;
    for (const TDownloadError& e : FCon->StatusCodes()) {
        if (!reason.empty())
            reason += "; ";
        reason += e.sReason + " (" + e.sURL + ")";
    }
    return {false, reason.empty() ? "unbekannter Fehler" : reason};
}

bool TKOSTRA_Updater::IsOnline(const std::string& sUrl) const
{
    return FbOn && IsUrlReachable(sUrl, FOptions, FProgress);
}

std::vector<bool> TKOSTRA_Updater::AreOnline(const std::vector<std::string>& urls) const
{
    std::vector<bool> online(urls.size(), false);
    if (!FbOn || urls.empty())
        return online;

    // Set when the caller gives up; each check's own progress then ends its request.
    std::atomic<bool> bAbandon{false};
    const TProgressFunc abandoned = [&bAbandon](std::int64_t, std::int64_t) {
        if (bAbandon.load())
            throw EStopped();
    };
    std::vector<std::future<bool>> checks;
    // Every check must have ended before this frame goes, whichever way it is left: the futures
    // wait for their threads as they are destroyed, and the flag makes that quick.
    struct TAbandonOnExit {
        std::atomic<bool>& flag;
        ~TAbandonOnExit() { flag.store(true); }
    } const abandonOnExit{bAbandon};
    for (const std::string& url : urls) {
        checks.push_back(std::async(std::launch::async, [this, url, &abandoned] {
            try {
                return IsUrlReachable(url, FOptions, abandoned);
            } catch (const EStopped&) {
                return false;
            }
        }));
    }

    const auto interval = std::chrono::milliseconds(std::max(1L, FOptions.iHeartbeatMs));
    for (std::size_t i = 0; i < checks.size(); ++i) {
        while (checks[i].wait_for(interval) != std::future_status::ready)
            if (FProgress)
                FProgress(0, -1);
        online[i] = checks[i].get();
    }
    return online;
}

} // namespace nimbora
