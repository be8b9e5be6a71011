// SPDX-License-Identifier: GPL-3.0-or-later
// export: the program's PDF or XML export of one location (a stored one or one given on the
// command line), or of every stored location into a folder.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <vector>

#include "CliCommand.h"
#include "CliLocation.h"
#include "CliSession.h"
#include "CliUserInterface.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"

namespace nimbora::cli {

namespace {

namespace fs = std::filesystem;

TExportFormat ParseFormat(const std::string& s)
{
    if (s == "pdf")
        return TExportFormat::Pdf;
    if (s == "xml")
        return TExportFormat::Xml;
    throw EUsageError("--format needs pdf or xml");
}

std::string FormatExtension(TExportFormat format)
{
    return format == TExportFormat::Pdf ? ".pdf" : ".xml";
}

TKClassFactor ParseClassFactor(const std::string& s)
{
    if (s == "dwd")
        return cfDWD;
    if (s == "din")
        return cfDIN1986_100;
    if (s == "min")
        return cfMinimum;
    throw EUsageError("--class-factor needs dwd, din or min");
}

// A location name as a file name: no folder parts, no characters that common file systems
// refuse, no names that mean a folder or a device, and not longer than a file system takes.
std::string SafeFileName(const std::string& sName)
{
    std::string s;
    for (const char c : SanitizeUtf8(sName)) {
        const auto u = static_cast<unsigned char>(c);
        s += (u < 32 || Contains("/\\:*?\"<>|", std::string_view(&c, 1))) ? '_' : c;
    }
    s = Trim(s);
    while (!s.empty() && (s.back() == '.' || s.back() == ' '))
        s.pop_back();
    constexpr std::size_t kMaxBytes = 200;
    if (s.size() > kMaxBytes) {
        std::size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        s.resize(cut);
    }
    if (s.empty() || s.find_first_not_of('.') == std::string::npos)
        s = "Ort";
    // The files travel to Windows machines, where these names mean devices.
    if (IsReservedDeviceName(s.substr(0, s.find('.'))))
        s.insert(s.begin(), '_');
    return s;
}

// One file per location; names that clean to the same text (compared as a case-insensitive
// file system would) get " (2)", " (3)", ...
std::vector<std::string> UniqueFileNames(const std::vector<TKLocationData>& locations)
{
    std::set<std::string> used;
    std::vector<std::string> names;
    for (const TKLocationData& kld : locations) {
        const std::string base = SafeFileName(kld.sLocation);
        std::string name = base;
        for (int n = 2; used.count(AnsiLowerCase(name)) != 0; ++n)
            name = base + " (" + IntToStr(n) + ")";
        used.insert(AnsiLowerCase(name));
        names.push_back(name);
    }
    return names;
}

// The file the export writes for the name the user gave: the driver appends the extension the
// same way.
std::string TargetFile(const std::string& sOut, TExportFormat format)
{
    const std::string ext = FormatExtension(format);
    return EndsWith(sOut, ext) ? sOut : sOut + ext;
}

struct TExportOptions {
    TExportFormat format = TExportFormat::Xml;
    TLocationOptions location;
    std::string sOut, sOutDir, sClassFactor;
    bool bForce = false;
    bool bAll = false;
    bool bUncertainty = false;
};

TExportRequest Request(const TExportOptions& o, const std::string& sTarget)
{
    return {o.format, sTarget, o.bForce, o.bUncertainty};
}

// As the program shows an export's outcome: what the file goes without ("Warnung:" lines), the
// PDF and the parameter check's differences named on stdout where the program opens them, and
// that the export has ended.
void TellResult(const TExportResult& result, TExportFormat format)
{
    if (!result.warnings.empty())
        CliUI().ShowExportWarnings(result.warnings);
    // A site of a batch that was left out.
    if (result.sFile.empty())
        return;
    if (format == TExportFormat::Pdf)
        CliUI().OpenFile(result.sFile);
    if (!result.sComparisonFile.empty())
        CliUI().OpenFile(result.sComparisonFile);
    CliUI().Message("Der Export der Daten wurde beendet!", TMessageKind::Information);
}

TExportOptions ParseOptions(TCliArgs& args)
{
    TExportOptions o;
    const std::string sFormat = args.Option("--format");
    o.sOut = args.Option("--out");
    o.sOutDir = args.Option("--out-dir");
    o.location = TLocationOptions::Take(args);
    o.sClassFactor = args.Option("--class-factor");
    o.bForce = args.Flag("--force");
    o.bAll = args.Flag("--all-locations");
    o.bUncertainty = args.Flag("--uncertainty");
    args.ExpectEnd();

    if (sFormat.empty())
        throw EUsageError("export needs --format pdf|xml");
    o.format = ParseFormat(sFormat);
    if (o.bUncertainty && o.format != TExportFormat::Pdf)
        throw EUsageError("--uncertainty goes with --format pdf");
    if (o.bAll) {
        if (o.sOutDir.empty() || !o.sOut.empty() || o.location.Choices() != 0 || !o.sClassFactor.empty())
            throw EUsageError("export --all-locations takes --out-dir DIR and no single location");
    } else {
        if (o.sOut.empty() || !o.sOutDir.empty())
            throw EUsageError("export needs --out FILE (or --all-locations --out-dir DIR)");
        o.location.CheckSingle("export");
    }
    return o;
}

void RefuseExisting(const std::vector<std::string>& targets)
{
    std::string existing;
    for (const std::string& t : targets)
        if (NameTaken(t))
            existing += "\n  " + t;
    if (!existing.empty())
        throw Exception("Die Datei existiert bereits (--force überschreibt sie):" + existing);
}

int RunExport(const TCliGlobals& globals, TCliArgs& args)
{
    const TExportOptions o = ParseOptions(args);
    TCliSession session(globals, TCliAccess::Reading);
    if (!o.location.sVersion.empty())
        session.SelectVersion(o.location.sVersion);
    const TKConfigData& config = session.Config();

    if (!o.bAll) {
        TKLocationData kld = ChooseLocation(o.location, config);
        if (!o.sClassFactor.empty())
            kld.ClassFactorType = ParseClassFactor(o.sClassFactor);
        const std::string sTarget = TargetFile(o.sOut, o.format);
        RefuseNonFileTarget("--out", sTarget);
        if (!o.bForce)
            RefuseExisting({sTarget});
        WarnWithoutTileGrid({kld}, session);
        TellResult(session.Controller().ExportLocation(kld, Request(o, sTarget)), o.format);
        return 0;
    }

    if (config.aLocations.empty())
        throw Exception("Es sind keine Orte gespeichert.");
    if (const std::string kind = NotAFolderText(o.sOutDir); !kind.empty())
        throw Exception("--out-dir \"" + o.sOutDir + "\" " + kind + ".");
    const std::vector<TKLocationData> locations = config.aLocations;
    const std::vector<std::string> names = UniqueFileNames(locations);
    std::vector<std::string> targets;
    for (const std::string& name : names) {
        targets.push_back((fs::path(o.sOutDir) / (name + FormatExtension(o.format))).string());
        RefuseNonFileTarget("--out-dir", targets.back());
    }
    if (!o.bForce)
        RefuseExisting(targets);
    fs::create_directories(o.sOutDir);
    WarnWithoutTileGrid(locations, session);
    std::vector<TExportRequest> requests;
    for (const std::string& target : targets)
        requests.push_back(Request(o, target));
    session.Controller().ExportLocations(
        locations, requests,
        [&](std::size_t i) { std::cerr << ShortForMessage(locations[i].sLocation) << " -> " << targets[i] << '\n'; },
        [&](std::size_t, const TExportResult& result) { TellResult(result, o.format); });
    return 0;
}

const TCliRegistration kRegistration(
    {"export",
     "export --format pdf|xml (--out FILE [--version NAME] [--location NAME | --tile COL,ROW | --lat LAT --lon LON]"
     " [--class-factor dwd|din|min] | --all-locations --out-dir DIR [--version NAME]) [--force] [--uncertainty]",
     RunExport});

} // namespace

} // namespace nimbora::cli
