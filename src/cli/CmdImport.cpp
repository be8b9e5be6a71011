// import: dataset files obtained another way (a copy from a colleague, a download by hand) are
// copied into the data folder and registered as if the updater had fetched them, so that the
// program works with them offline.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "CliCommand.h"
#include "CliSession.h"
#include "core/EditionCatalogue.h"
#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"
#include "frame/Progress.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"

namespace nimbora::cli {

namespace {

namespace fs = std::filesystem;

// The edition a DWD file name or download folder carries ("KOSTRA-DWD-2010R_...",
// "KOSTRA_DWD_2020_...", ".../KOSTRA_DWD_2010R/asc/"), in lower case; empty when it carries none.
std::string EditionInName(const std::string& sName)
{
    const std::string lower = AnsiLowerCase(sName);
    for (const std::string_view marker : {"kostra-dwd-", "kostra_dwd_"}) {
        const std::size_t at = lower.find(marker);
        if (at == std::string::npos)
            continue;
        const std::size_t from = at + marker.size();
        return lower.substr(from, lower.find_first_of("_./", from) - from);
    }
    return {};
}

// The files the store files under a known key for the edition: the workbook, the parameter
// archive and the dataset archive of a duration. Anything else in the folder is left alone, and
// so are the files of other editions: their names match the same keys (the workbook, the
// parameter archive, "0060" in "D00060"), and registering one would make this edition read
// another edition's tiles or depths.
// `sEdition` is the edition as its files name it (see ImportedEdition).
bool IsEditionFile(const std::string& sName, const std::string& sVersion, const std::string& sEdition)
{
    if (const std::string named = EditionInName(sName); !named.empty() && named != sEdition)
        return false;
    if (Contains(sName, ".xlsx") || StartsWith(sName, "Parameter"))
        return true;
    if (!StartsWith(sName, "StatRR_KOSTRA"))
        return false;
    return std::any_of(kDurations.begin(), kDurations.end(),
                       [&](std::int32_t d) { return Contains(sName, FormatDuration(sVersion, d)); });
}

// The files of a DWD download folder name the edition of that folder, which a user-defined
// edition of the catalogue may call by a name of its own.
std::string ImportedEdition(const std::string& sUrl, const std::string& sVersion)
{
    const std::string fromUrl = EditionInName(sUrl);
    return fromUrl.empty() ? AnsiLowerCase(sVersion) : fromUrl;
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

    TCliSession session(globals, TCliAccess::Writing);
    if (!sVersion.empty())
        session.SelectVersion(sVersion);
    const std::string sEdition = session.CurrentVersion();
    const fs::path dataDir = session.DataDir();
    const std::string sNamedEdition = ImportedEdition(session.Config().sUrl, sEdition);

    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file() && IsEditionFile(entry.path().filename().string(), sEdition, sNamedEdition))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty())
        throw Exception("In \"" + dir.string() + "\" liegen keine Dateien der Version " + sEdition + ".");

    std::error_code ec;
    const bool bInPlace = fs::equivalent(dir, dataDir, ec);
    for (const fs::path& source : files) {
        // A stop between two files keeps what was copied, registered.
        if (CliStop().Requested()) {
            session.Save();
            throw EStopped();
        }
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
    return session.Save() ? 0 : kExitError;
}

const TCliRegistration kRegistration({"import", "import DIR [--version NAME]", RunImport});

} // namespace

} // namespace nimbora::cli
