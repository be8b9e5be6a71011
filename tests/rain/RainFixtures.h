// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Configuration stores and small dataset archives for the rain tests.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/ConfigStore.h"
#include "core/EditionCatalogue.h"
#include "frame/AppPaths.h"
#include "rain/DatasetReader.h"
#include "rain/ParameterCheck.h"
#include "tools/ZipWriter.h"

namespace nimbora::test {

// A store switched to the built-in edition `version` with `files` registered as downloaded.
inline TKConfigData MakeConfig(const std::string& version, const std::vector<std::string>& files)
{
    ResetVersions();
    TKConfigData config;
    config.sUrl = FindVersion(version).sUrl;
    for (const std::string& f : files)
        config.AddNewFile(TKFile{f, 0});
    return config;
}

// The names of the real 2010R files of the shared data folder.
inline std::vector<std::string> Files2010R()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Data2010R()))
        files.push_back(entry.path().filename().string());
    return files;
}

// The durations of the built-in edition `version`.
inline std::span<const std::int32_t> DurationsOf(const std::string& version)
{
    ResetVersions();
    return EditionDurations(FindVersion(version));
}

// A tile's depths for tests that do not look at what the reader had to go without.
inline std::vector<TKOSTRA_Values> ReadDepths(const TKConfigData& config, std::int32_t iTile,
                                              const std::string& sDataDir)
{
    std::vector<TReadWarning> warnings;
    return ReadTileValues(config, iTile, sDataDir, nullptr, warnings);
}

// An archive "<dir>/<name>" holding `text` under the name without ".zip", as the DWD packs them.
inline void WriteDatasetArchive(const std::string& dir, const std::string& name, const std::string& text)
{
    WriteZipArchive(dir + "/" + name, {{name.substr(0, name.find(".zip")) + name.substr(name.find(".zip") + 4), text}});
}

// A fresh data folder and temporary and cache folder (TMPDIR, XDG_CACHE_HOME) for the
// program-wide parameter table and the comparison file, restored when the object goes.
class TIsolatedFolders {
public:
    TIsolatedFolders()
    {
        SetDataDir(DataDir());
        ResetParameterTable();
    }
    ~TIsolatedFolders() { ResetParameterTable(); }
    TIsolatedFolders(const TIsolatedFolders&) = delete;
    TIsolatedFolders& operator=(const TIsolatedFolders&) = delete;

    std::string DataDir() const { return tmp.Path().string() + "/"; }
    std::string TempDir() const { return (tmp.Path() / "temp").string() + "/"; }

    TTempDir tmp;

private:
    static std::string CreatedTempFolder(const TTempDir& dir)
    {
        std::filesystem::create_directories(dir.Path() / "temp" / "nimbora");
        return (dir.Path() / "temp").string();
    }

    TScopedTempFolder FTempFolder{CreatedTempFolder(tmp)};
};

} // namespace nimbora::test
