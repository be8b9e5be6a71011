#include "Updater.h"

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
    : FCon(std::make_unique<TWebFileTCP>("", "", std::move(options)))
{
}

void TKOSTRA_Updater::ReadFileList(const std::string& sUrl, std::vector<TKFile>& list)
{
    if (sUrl.empty())
        return;
    const std::string page = FCon->GetHtml(sUrl);
    if (page.empty())
        return;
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
    return FbOn && IsUrlReachable(sUrl);
}

} // namespace nimbora
