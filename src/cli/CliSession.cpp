#include "CliSession.h"

#include <filesystem>

#include "frame/AppPaths.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/StringUtils.h"

namespace nimbora::cli {

TCliSession::TCliSession(const TCliGlobals& globals)
{
    if (!globals.sDataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(globals.sDataDir, ec);
        SetDataDir(WithTrailingSep(std::filesystem::absolute(globals.sDataDir).string()));
    }
    FsDataDir = WithTrailingSep(GetDataDir());

    if (!globals.sIniFile.empty()) {
        FsIniFile = FsIniToRead = globals.sIniFile;
        if (!FileExistsReconnect(FsIniToRead))
            throw Exception("Konfigurationsdatei konnte nicht gefunden werden! (" + FsIniToRead + ")");
    } else {
        // A first run reads the template beside the program; everything is saved to the data folder.
        FsIniFile = FsDataDir + kIniName;
        FsIniToRead = FileExistsReconnect(FsIniFile) ? FsIniFile : ApplGetMainPath() + kIniName + kIniTemplateSuffix;
        if (!FileExistsReconnect(FsIniToRead))
            throw Exception("Konfigurationsdatei konnte nicht gefunden werden!");
    }

    ClearVersions();
    LoadVersions(FsIniToRead);
    FConfig.LoadFromIni(FsIniToRead);
}

void TCliSession::SelectVersion(const std::string& name)
{
    if (!VersionExists(name))
        throw EUsageError("unknown edition \"" + name + "\"; known: " + JoinStrings(GetVersionNames(), ", "));
    FConfig.ChangeSection(FindVersion(name).sUrl, FsIniFile);
    FConfig.RemoveDeletedFiles(FsDataDir);
}

std::string TCliSession::CurrentVersion() const
{
    return VersionOfUrl(FConfig.sUrl);
}

void TCliSession::Save()
{
    SaveVersions(FsIniFile);
    FConfig.SaveToIni(FsIniFile);
}

} // namespace nimbora::cli
