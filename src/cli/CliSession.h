#pragma once
// The program's state as a command sees it: the data folder, the ini file chosen by the program's
// start-up rules, the edition catalogue and the configuration store loaded from it.
#include <string>

#include "CliCommand.h"
#include "core/ConfigStore.h"

namespace nimbora::cli {

class TCliSession {
public:
    // Raises nimbora::Exception when no ini file can be found.
    explicit TCliSession(const TCliGlobals& globals);

    // The data folder, with a trailing separator.
    const std::string& DataDir() const { return FsDataDir; }
    // The ini file that was read (the data folder's, --ini, or the template beside the program).
    const std::string& IniToRead() const { return FsIniToRead; }
    // The ini file that is written: --ini, else the one in the data folder.
    const std::string& IniFile() const { return FsIniFile; }
    TKConfigData& Config() { return FConfig; }
    const TKConfigData& Config() const { return FConfig; }

    // Switches the store to an edition of the catalogue (its URL and the files registered
    // there), as choosing it in the program's version list does; no network is asked. Raises
    // EUsageError for a name the catalogue does not hold.
    void SelectVersion(const std::string& name);
    // The edition the store is on (the ini's "path").
    std::string CurrentVersion() const;
    // Writes the catalogue and the store into IniFile.
    void Save();

private:
    std::string FsDataDir;
    std::string FsIniFile;
    std::string FsIniToRead;
    TKConfigData FConfig;
};

// The ini file's name, and that of its template beside the executable.
inline constexpr const char* kIniName = "nimbora.ini";
inline constexpr const char* kIniTemplateSuffix = ".default";

} // namespace nimbora::cli
