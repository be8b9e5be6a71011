#include "Updater.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

#include "frame/Progress.h"

#include "frame/FileNames.h"
#include "frame/StringUtils.h"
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

// The user's settings made lenient: 24-hour clock, two-digit years within 50 years.
TFormatSettings LenientFormat()
{
    TFormatSettings fs = ProcessFormat();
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

    const TFormatSettings user = LenientFormat();
    if (const auto dt = TryStrToDateTime(sDate, user))
        return *dt;
    TDateTime result = 0;
    TFormatSettings iso = user;
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = "-";
    if (const auto dt = TryStrToDateTime(sDate, iso))
        result = *dt;
    TFormatSettings months = user;
    months.ShortDateFormat = "dd-mmm-yyyy";
    months.DateSeparator = "-";
    months.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (const auto dt = TryStrToDateTime(sDate, months))
        result = *dt;
    return result;
}

TKOSTRA_Updater::TKOSTRA_Updater(THttpOptions options)
    : FOptions(options)
    , FCon(std::make_unique<TWebFileTCP>("", "", std::move(options)))
{
}

void TKOSTRA_Updater::SetHeartbeat(THttpClient::THeartbeat heartbeat)
{
    FHeartbeat = heartbeat;
    FCon->SetHeartbeat(std::move(heartbeat));
}

void TKOSTRA_Updater::ReadFileList(const std::string& sUrl, std::vector<TKFile>& list)
{
    if (sUrl.empty())
        return;
    ParseFileListing(FCon->GetHtml(sUrl), list);
}

void ParseFileListing(const std::string& page, std::vector<TKFile>& list)
{
    for (const std::string& line : SplitLines(page)) {
        if (!Contains(line, "<a href=") || Contains(line, "../"))
            continue;
        TKFile kf;
        kf.sFileName = FileNamePattern().FirstMatchGroup(line, "filename");
        kf.dtLastModified = ListingDateTime(DatePattern().FirstMatchGroup(line, "date"));
        list.push_back(std::move(kf));
    }
}

void TKOSTRA_Updater::FindUpdates(const TKConfigData& config, std::vector<TKFile>& retList)
{
    if (!FbOn)
        return;
    retList.clear();
    ReadFileList(config.sUrl, retList);
    std::erase_if(retList,
                  [&config](const TKFile& kf) { return !config.HasFileUpdate(kf) || Contains(kf.sFileName, "_KOG."); });
}

bool TKOSTRA_Updater::UpdateFile(const TKConfigData& config, const std::string& sPath, const std::string& sFile)
{
    if (!FbOn || config.sUrl.empty() || !IsPlainFileName(sFile))
        return false;
    return FCon->DownloadFile(config.sUrl + sFile, WithTrailingSep(sPath) + sFile);
}

bool TKOSTRA_Updater::IsOnline(const std::string& sUrl) const
{
    return FbOn && IsUrlReachable(sUrl, FOptions, FHeartbeat);
}

std::vector<bool> TKOSTRA_Updater::AreOnline(const std::vector<std::string>& urls) const
{
    std::vector<bool> online(urls.size(), false);
    if (!FbOn || urls.empty())
        return online;

    // Set when the caller gives up; each check's own heartbeat then ends its request.
    std::atomic<bool> bAbandon{false};
    const THttpClient::THeartbeat abandoned = [&bAbandon] {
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
            if (FHeartbeat)
                FHeartbeat();
        online[i] = checks[i].get();
    }
    return online;
}

} // namespace nimbora
