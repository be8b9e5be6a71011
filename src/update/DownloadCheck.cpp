// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/DownloadCheck.h"

#include <algorithm>
#include <vector>

#include "core/ConfigStore.h"
#include "frame/StringUtils.h"
#include "frame/ZipArchive.h"

namespace nimbora {

namespace {

// Every workbook has this entry, whatever its sheets are named.
constexpr const char* kWorkbookEntry = "xl/workbook.xml";

// Why the archive lacks an entry that `fits`, or empty; `whatIsMissing` names it for the user.
template <typename F>
std::string MissingEntry(const std::string& sReceivedFile, F fits, const std::string& whatIsMissing)
{
    // An archive that passed IsZipFile can still fail to open or list; its EZipError reason is
    // returned as the problem instead of escaping.
    try {
        const TZipArchive archive(sReceivedFile);
        const std::vector<std::string> names = archive.EntryNames();
        return std::any_of(names.begin(), names.end(), fits) ? std::string() : whatIsMissing;
    } catch (const EZipError& e) {
        return e.Reason();
    }
}

} // namespace

std::string DownloadedFileProblem(const std::string& sReceivedFile, const std::string& sFileName,
                                  const std::string& sWorkSheet)
{
    if (EndsWith(sFileName, ".zip")) {
        if (!TZipArchive::IsZipFile(sReceivedFile))
            return "keine gültige ZIP-Datei";
        // The expected entry name is compared exactly with each entry name in the archive.
        const std::string entry = DatasetEntryName(sFileName);
        return MissingEntry(
            sReceivedFile, [&](const std::string& name) { return name == entry; },
            "kein Eintrag \"" + entry + "\" im Archiv");
    }
    if (EndsWith(sFileName, ".xlsx")) {
        const std::string notWorkbook = "keine gültige Excel-Arbeitsmappe";
        if (!TZipArchive::IsZipFile(sReceivedFile))
            return notWorkbook;
        // The workbook entry is checked first, so a ZIP that is no workbook gets the generic
        // message rather than a missing-sheet one.
        if (const std::string problem = MissingEntry(
                sReceivedFile, [](const std::string& name) { return name == kWorkbookEntry; }, notWorkbook);
            !problem.empty())
            return problem;
        // Any entry whose name contains `sWorkSheet` satisfies this check.
        return MissingEntry(
            sReceivedFile, [&](const std::string& name) { return Contains(name, sWorkSheet); },
            "kein Arbeitsblatt \"" + sWorkSheet + "\" in der Arbeitsmappe");
    }
    // Any other name passes unchecked.
    return {};
}

} // namespace nimbora
