// export: the program's PDF or XML export of one location (a stored one or one given on the
// command line), or of every stored location into a folder.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "CliCommand.h"
#include "CliSession.h"
#include "CliTileGrid.h"
#include "CliUserInterface.h"
#include "core/EditionCatalogue.h"
#include "export/ExportDriver.h"
#include "export/PdfExport.h"
#include "export/XmlExport.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"

namespace nimbora::cli {

namespace {

namespace fs = std::filesystem;

enum class TFormat { Pdf, Xml };

TFormat ParseFormat(const std::string& s)
{
    if (s == "pdf")
        return TFormat::Pdf;
    if (s == "xml")
        return TFormat::Xml;
    throw EUsageError("--format needs pdf or xml");
}

std::unique_ptr<TKOSTRA_ExportBase> CreateExport(TFormat format, const TKConfigData& config, const TKCoordData& coord)
{
    if (format == TFormat::Pdf)
        return std::make_unique<TKOSTRA_ExportPDF>(config, coord);
    return std::make_unique<TKOSTRA_ExportXML>(config, coord);
}

std::string FormatExtension(TFormat format)
{
    return format == TFormat::Pdf ? ".pdf" : ".xml";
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

// "COL,ROW". The tile number is column + 1000 x row, so a column outside 0 to 999 or a negative
// row would name another tile (1011,48 is 11,49) and its depths would be printed for this one.
void ParseTile(const std::string& s, TKLocationData& kld)
{
    constexpr std::int32_t kMaxRow = (std::numeric_limits<std::int32_t>::max() - 999) / 1000;
    const std::vector<std::string> parts = SplitString(s, ",");
    const auto col = parts.size() == 2 ? TryStrToInt(parts[0]) : std::nullopt;
    const auto row = parts.size() == 2 ? TryStrToInt(parts[1]) : std::nullopt;
    if (!col || !row || *col < 0 || *col > 999 || *row < 0 || *row > kMaxRow)
        throw EUsageError("--tile needs COL,ROW with COL from 0 to 999 and ROW from 0 to " + std::to_string(kMaxRow) +
                          ", not \"" + s + "\"");
    kld.SetTiles(*col, *row);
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
            name = base + " (" + std::to_string(n) + ")";
        used.insert(AnsiLowerCase(name));
        names.push_back(name);
    }
    return names;
}

// The store as the export sees it: `kld` is the one and current location. The session's own
// store stays as it is, so an ad-hoc export changes nothing in the ini file.
TKConfigData StoreFor(const TKConfigData& config, const TKLocationData& kld)
{
    TKConfigData copy = config;
    copy.aLocations = {kld};
    copy.iSelectedLocation = 0;
    return copy;
}

// The file the export writes for the name the user gave: the driver appends the extension the
// same way.
std::string TargetFile(const std::string& sOut, TFormat format)
{
    const std::string ext = FormatExtension(format);
    return EndsWith(sOut, ext) ? sOut : sOut + ext;
}

void RunOne(TFormat format, const TKConfigData& config, const TKCoordData& coord, const TCliSession& session,
            const std::string& sTarget, bool bForce)
{
    const std::unique_ptr<TKOSTRA_ExportBase> exporter = CreateExport(format, config, coord);
    exporter->OnExport([](std::int64_t iCur, std::int64_t iTotal) { CliUI().Progress(iCur, iTotal); });
    CliUI().SetSaveName(sTarget);
    CliUI().SetAnswer(bForce);
    exporter->ExportDaten(session.DataDir());
    for (const TReadWarning& w : exporter->Warnings())
        CliUI().Message("Warnung: " + w.Text(), TMessageKind::Warning);
}

struct TExportOptions {
    TFormat format = TFormat::Xml;
    std::string sOut, sOutDir, sVersion, sLocation, sTile, sLat, sLon, sClassFactor;
    bool bForce = false;
    bool bAll = false;
};

TExportOptions ParseOptions(TCliArgs& args)
{
    TExportOptions o;
    const std::string sFormat = args.Option("--format");
    o.sOut = args.Option("--out");
    o.sOutDir = args.Option("--out-dir");
    o.sVersion = args.Option("--version");
    o.sLocation = args.Option("--location");
    o.sTile = args.Option("--tile");
    o.sLat = args.Option("--lat");
    o.sLon = args.Option("--lon");
    o.sClassFactor = args.Option("--class-factor");
    o.bForce = args.Flag("--force");
    o.bAll = args.Flag("--all-locations");
    args.ExpectEnd();

    if (sFormat.empty())
        throw EUsageError("export needs --format pdf|xml");
    o.format = ParseFormat(sFormat);
    const int nChoices =
        (!o.sLocation.empty() ? 1 : 0) + (!o.sTile.empty() ? 1 : 0) + (!o.sLat.empty() || !o.sLon.empty() ? 1 : 0);
    if (o.bAll) {
        if (o.sOutDir.empty() || !o.sOut.empty() || nChoices != 0 || !o.sClassFactor.empty())
            throw EUsageError("export --all-locations takes --out-dir DIR and no single location");
    } else {
        if (o.sOut.empty() || !o.sOutDir.empty())
            throw EUsageError("export needs --out FILE (or --all-locations --out-dir DIR)");
        if (nChoices > 1)
            throw EUsageError("export takes one of --location, --tile and --lat/--lon");
        if (o.sLat.empty() != o.sLon.empty())
            throw EUsageError("--lat and --lon go together");
    }
    return o;
}

// The location to export: a stored one (the current one unless named) or one given ad hoc.
TKLocationData ChooseLocation(const TExportOptions& o, const TKConfigData& config)
{
    TKLocationData kld;
    if (!o.sTile.empty()) {
        ParseTile(o.sTile, kld);
    } else if (!o.sLat.empty()) {
        kld.SetLongLat(ParseCliNumber(o.sLon, "--lon"), ParseCliNumber(o.sLat, "--lat"));
    } else if (!o.sLocation.empty()) {
        const auto it = std::find_if(config.aLocations.begin(), config.aLocations.end(),
                                     [&](const TKLocationData& l) { return l.sLocation == o.sLocation; });
        if (it == config.aLocations.end())
            throw Exception("Der Ort \"" + o.sLocation + "\" ist nicht gespeichert.");
        kld = *it;
    } else if (!config.GetCurrentLocation(kld)) {
        throw Exception("Es ist kein aktueller Ort gespeichert.");
    }
    if (!o.sClassFactor.empty())
        kld.ClassFactorType = ParseClassFactor(o.sClassFactor);
    return kld;
}

void RefuseExisting(const std::vector<std::string>& targets)
{
    std::string existing;
    for (const std::string& t : targets)
        if (fs::exists(t))
            existing += "\n  " + t;
    if (!existing.empty())
        throw Exception("Die Datei existiert bereits (--force überschreibt sie):" + existing);
}

// A location given as a tile needs no workbook; any other is searched in it.
void PrepareTileGrid(const std::vector<TKLocationData>& locations, const TCliSession& session, TKCoordData& coord)
{
    const bool bNeeded =
        std::any_of(locations.begin(), locations.end(), [](const TKLocationData& l) { return l.klp != klpTile; });
    if (bNeeded && !LoadTileGrid(session, coord))
        std::cerr << "Für diese Version ist keine Koordinatendatei registriert; ein Ort mit Koordinaten liegt "
                     "daher in keiner Kachel.\n";
}

int RunExport(const TCliGlobals& globals, TCliArgs& args)
{
    const TExportOptions o = ParseOptions(args);
    TCliSession session(globals);
    if (!o.sVersion.empty())
        session.SelectVersion(o.sVersion);
    const TKConfigData& config = session.Config();

    TKCoordData coord;
    coord.OnLoadCoords([](std::int64_t iCur, std::int64_t iTotal) { CliUI().Progress(iCur, iTotal); });
    coord.OnGetTile([](std::int64_t iCur, std::int64_t iTotal) { CliUI().Progress(iCur, iTotal); });

    if (!o.bAll) {
        const TKLocationData kld = ChooseLocation(o, config);
        const std::string sTarget = TargetFile(o.sOut, o.format);
        if (!o.bForce)
            RefuseExisting({sTarget});
        PrepareTileGrid({kld}, session, coord);
        RunOne(o.format, StoreFor(config, kld), coord, session, sTarget, o.bForce);
        return 0;
    }

    if (config.aLocations.empty())
        throw Exception("Es sind keine Orte gespeichert.");
    fs::create_directories(o.sOutDir);
    const std::vector<std::string> names = UniqueFileNames(config.aLocations);
    std::vector<std::string> targets;
    for (const std::string& name : names)
        targets.push_back((fs::path(o.sOutDir) / (name + FormatExtension(o.format))).string());
    if (!o.bForce)
        RefuseExisting(targets);
    PrepareTileGrid(config.aLocations, session, coord);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        std::cerr << config.aLocations[i].sLocation << " -> " << targets[i] << '\n';
        RunOne(o.format, StoreFor(config, config.aLocations[i]), coord, session, targets[i], o.bForce);
    }
    return 0;
}

const TCliRegistration kRegistration(
    {"export",
     "export --format pdf|xml (--out FILE [--version NAME] [--location NAME | --tile COL,ROW | --lat LAT --lon LON]"
     " [--class-factor dwd|din|min] | --all-locations --out-dir DIR [--version NAME]) [--force]",
     RunExport});

} // namespace

} // namespace nimbora::cli
