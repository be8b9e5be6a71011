// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/StartupPaths.h"

#include <filesystem>

#include "frame/AppPaths.h"
#include "frame/FileNames.h"

namespace nimbora {

std::string ChooseDataDir(const std::string& sOverride)
{
    if (!sOverride.empty()) {
        // The error_code overloads do not throw, so a path that cannot be made absolute or created
        // is still set as the data folder.
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::absolute(ToPath(sOverride), ec);
        std::filesystem::create_directories(dir, ec);
        SetDataDir(WithTrailingSep(FromPath(dir)));
    }
    // Both branches return GetDataDir, which after an override is the folder just set.
    return WithTrailingSep(GetDataDir());
}

std::string IniTemplatePath()
{
    const std::string name = std::string(kIniName) + kIniTemplateSuffix;
    const std::string beside = ApplGetMainPath() + name;
    // The installed path is tried only when nothing lies beside the executable; when neither
    // exists, the path beside it is returned.
    if (FileExistsReconnect(beside))
        return beside;
    const std::string installed = ApplGetSharePath() + name;
    return FileExistsReconnect(installed) ? installed : beside;
}

std::string GetIniToRead(const std::string& sIni)
{
    return FileExistsReconnect(sIni) ? sIni : IniTemplatePath();
}

} // namespace nimbora
