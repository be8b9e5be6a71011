// import: dataset files obtained another way (a copy from a colleague, a download by hand) are
// copied into the data folder and registered as if the updater had fetched them, so that the
// program works with them offline.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <vector>

#include "CliCommand.h"
#include "CliSession.h"
#include "core/KOSTRA_Types.h"
#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"
#include "frame/TBStrings.h"

namespace nimbora::cli {

namespace {

namespace fs = std::filesystem;

// The files the store files under a known key for the edition: the workbook, the parameter
// archive and the dataset archive of a duration. Anything else in the folder is left alone.
bool IsEditionFile(const std::string& sName, const std::string& sVersion)
{
    if (Contains(sName, ".xlsx") || StartsWith(sName, "Parameter"))
        return true;
    if (!StartsWith(sName, "StatRR_KOSTRA"))
        return false;
    return std::any_of(kDurations.begin(), kDurations.end(),
                       [&](std::int32_t d) { return Contains(sName, FormatDuration(sVersion, d)); });
}

TDateTime ModificationTime(const fs::path& path)
{
    const auto sys = std::chrono::file_clock::to_sys(fs::last_write_time(path));
    return UnixToDateTime(std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count());
}

int RunImport(const TCliGlobals& globals, TCliArgs& args)
{
    const std::string sVersion = args.Option("--version");
    const fs::path dir = args.Positional("DIR");
    args.ExpectEnd();
    if (!fs::is_directory(dir))
        throw Exception("Das Verzeichnis \"" + dir.string() + "\" existiert nicht.");

    TCliSession session(globals);
    if (!sVersion.empty())
        session.SelectVersion(sVersion);
    const std::string sEdition = session.CurrentVersion();
    const fs::path dataDir = session.DataDir();

    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && IsEditionFile(entry.path().filename().string(), sEdition))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty())
        throw Exception("In \"" + dir.string() + "\" liegen keine Dateien der Version " + sEdition + ".");

    std::error_code ec;
    const bool bInPlace = fs::equivalent(dir, dataDir, ec);
    for (const fs::path& source : files) {
        const std::string sName = source.filename().string();
        if (!bInPlace) {
            const fs::path target = dataDir / sName;
            fs::copy_file(source, target, fs::copy_options::overwrite_existing);
            // The copy keeps the original's time, which the store records as the file's version.
            fs::last_write_time(target, fs::last_write_time(source));
        }
        session.Config().AddNewFile({sName, ModificationTime(source)});
        std::cout << sName << '\n';
    }
    session.Save();
    return 0;
}

const TCliRegistration kRegistration({"import", "import DIR [--version NAME]", RunImport});

} // namespace

} // namespace nimbora::cli
