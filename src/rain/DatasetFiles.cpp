// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/DatasetFiles.h"

#include <algorithm>
#include <vector>

#include "frame/FileNames.h"
#include "frame/ZipArchive.h"
#include "rain/DatasetLines.h"

namespace nimbora::dataset {

// A duration with no registered file, or one whose registered name fails IsPlainFileName, gives a
// NoFile warning with an empty path. Otherwise the path is `dir` followed by the name, so `dir`
// must already end in a separator.
std::variant<TDatasetFile, TReadWarning> DatasetFileOf(const TKConfigData& config, std::int32_t iDuration,
                                                       const std::string& dir)
{
    const auto file = config.dcFiles.find(iDuration);
    if (file == config.dcFiles.end())
        return TReadWarning{TReadProblem::NoFile, iDuration, {}, "keine Datei registriert"};
    const std::string& name = file->second.sFileName;
    if (!IsPlainFileName(name))
        return TReadWarning{TReadProblem::NoFile, iDuration, name,
                            "der registrierte Name ist kein Dateiname im Datenordner"};
    return TDatasetFile{dir + name, name};
}

std::optional<TReadWarning> ReadDatasetText(const TDatasetFile& file, std::int32_t iDuration, std::string& text)
{
    // Every warning from here on carries the archive's path, unlike the warnings DatasetFileOf
    // gives.
    const auto problem = [&](TReadProblem kind, std::string reason) {
        return TReadWarning{kind, iDuration, file.sPath, std::move(reason)};
    };
    if (!FileExistsReconnect(file.sPath))
        return problem(TReadProblem::NoFile, "die Datei fehlt im Datenordner");
    if (!TZipArchive::IsZipFile(file.sPath))
        return problem(TReadProblem::Unreadable, "keine gültige ZIP-Datei");
    try {
        // Opened with the kMaxDatasetTextSize limit, so no entry is inflated beyond it.
        const TZipArchive zip(file.sPath, kMaxDatasetTextSize);
        const std::string entryName = DatasetEntryName(file.sName);
        const std::vector<std::string> names = zip.EntryNames();
        // The entry is matched by exact name, and its position in EntryNames is the index
        // ReadEntry takes.
        const auto entry = std::find(names.begin(), names.end(), entryName);
        if (entry == names.end())
            return problem(TReadProblem::Unreadable, "kein Eintrag \"" + entryName + "\" im Archiv");
        zip.ReadEntry(static_cast<std::size_t>(entry - names.begin()), text);
        // UTF-16 text is narrowed to one byte per code unit, and units outside ASCII become '?'.
        if (IsUtf16(text))
            text = NarrowUtf16(text);
        return std::nullopt;
    } catch (const EZipError& e) {
        // Archive errors raised while opening or reading become Unreadable warnings carrying the
        // error's reason.
        return problem(TReadProblem::Unreadable, e.Reason());
    }
}

} // namespace nimbora::dataset
