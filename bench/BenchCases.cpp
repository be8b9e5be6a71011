// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchCases.h"

#include <time.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/ConfigStore.h"
#include "core/EditionCatalogue.h"
#include "export/ExportDriver.h"
#include "export/XmlExport.h"
#include "frame/AppPaths.h"
#include "frame/FileNames.h"
#include "frame/ZipArchive.h"
#include "rain/DepthTable.h"
#include "rain/EditionDepths.h"
#include "rain/ParameterCheck.h"
#include "tools/KostraGen.h"

namespace nimbora::bench {

namespace {

namespace fs = std::filesystem;

// "<col> <row>" of the exported tile, then the batch's tile numbers; written last.
constexpr const char* kStampName = "bench-tiles.txt";

// The file every export of the cases writes, replacing the last one.
std::string OutFile(const TBenchEdition& e)
{
    return e.sDir + "bench-out.xml";
}

std::string DatasetPath(const TBenchEdition& e, std::int32_t iDuration)
{
    return e.sDir + GenDatasetArchiveName(iDuration);
}

// Plain single-threaded decompression of every entry: the floor of any reader of the archives.
std::size_t Inflate(const std::string& path)
{
    const TZipArchive zip(path);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < zip.EntryNames().size(); ++i)
        bytes += zip.ReadEntry(i).size();
    return bytes;
}

std::size_t InflateDatasets(const TBenchEdition& e)
{
    std::size_t bytes = 0;
    for (const std::int32_t d : kDurations)
        bytes += Inflate(DatasetPath(e, d));
    return bytes;
}

// The old path, kept as the floor of reading an edition: libzip's streaming through zlib of each
// dataset archive's one entry, on one core.
std::size_t InflateWithZlib(const std::string& path)
{
    int error = 0;
    const std::unique_ptr<zip_t, decltype(&zip_discard)> za(zip_open(path.c_str(), ZIP_RDONLY, &error), zip_discard);
    if (!za)
        throw std::runtime_error("cannot open " + path);
    zip_stat_t st;
    if (zip_stat_index(za.get(), 0, 0, &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen_index(za.get(), 0, 0), zip_fclose);
    if (!file)
        throw std::runtime_error("cannot open the entry of " + path);
    std::string data(static_cast<std::size_t>(st.size), '\0');
    std::size_t got = 0;
    for (zip_int64_t n; got < data.size() && (n = zip_fread(file.get(), data.data() + got, data.size() - got)) > 0;)
        got += static_cast<std::size_t>(n);
    if (got != data.size())
        throw std::runtime_error("short read of " + path);
    return got;
}

std::size_t InflateDatasetsWithZlib(const TBenchEdition& e)
{
    std::size_t bytes = 0;
    for (const std::int32_t d : kDurations)
        bytes += InflateWithZlib(DatasetPath(e, d));
    return bytes;
}

// `count` tiles with depths spread evenly over the edition in memory.
std::vector<std::int32_t> TilesWithDepths(const TEditionDepths& edition, std::size_t count)
{
    std::vector<std::int32_t> withDepths;
    for (std::size_t i = 0; i < edition.TileCount(); ++i)
        if (!std::isnan(edition.Depth(i, 0, 0)))
            withDepths.push_back(edition.Tiles()[i]);
    if (withDepths.size() < count)
        throw std::runtime_error("the edition has only " + std::to_string(withDepths.size()) + " tiles with depths");
    std::vector<std::int32_t> tiles;
    for (std::size_t i = 1; i <= count; ++i)
        tiles.push_back(withDepths[i * withDepths.size() / count - 1]);
    return tiles;
}

// What a site's table takes once the edition is in memory: its depths and warnings, and the table.
void SiteTables(const TEditionDepths& edition, const std::vector<std::int32_t>& tiles)
{
    for (const std::int32_t tile : tiles) {
        std::vector<TReadWarning> warnings;
        const TDepthTable table(edition.TileValues(tile, warnings), edition.Durations());
        if (table.IsEmpty() || !warnings.empty())
            throw std::runtime_error("tile " + std::to_string(tile) + " has no table");
    }
}

TKConfigData EditionStore(const TBenchEdition& e)
{
    TKConfigData config;
    config.ChangeSection(FindVersion("2020").sUrl, e.sDir + "bench.ini");
    for (const auto& entry : fs::directory_iterator(e.sDir))
        config.AddNewFile({entry.path().filename().string(), 45000.0});
    TKLocationData kld;
    kld.SetLongLat(e.dLong, e.dLat);
    kld.sLocation = "Benchmark";
    config.AddLocation(kld);
    return config;
}

// The batch's locations, each given by the centre of its tile as a stored place would be.
std::vector<TKLocationData> BatchLocations(const TBenchEdition& e)
{
    std::vector<TKLocationData> locations;
    for (const std::int32_t tile : e.aBatchTiles) {
        const TCADVec2 centre = GenTileCentre(300, tile % 1000, tile / 1000);
        TKLocationData kld;
        kld.SetLongLat(centre.X, centre.Y);
        kld.sLocation = "Ort " + std::to_string(tile);
        locations.push_back(kld);
    }
    return locations;
}

// Every location of the batch exported as XML, each export reading the archives itself or, with
// `bBatch`, all of them taking the depths read once beforehand.
void ExportBatch(const TBenchEdition& e, const TKConfigData& config, const TKCoordData& coord, bool bBatch)
{
    const std::vector<TKLocationData> locations = BatchLocations(e);
    const TTileDepthsMap depths =
        bBatch ? ReadLocationsDepths(config, coord, locations, e.sDir, nullptr) : TTileDepthsMap();
    for (std::size_t i = 0; i < locations.size(); ++i) {
        // The store as the export of one location of a batch sees it.
        TKConfigData store = config;
        store.aLocations.clear();
        store.AddLocation(locations[i]);
        TKOSTRA_ExportXML exporter(store, coord);
        if (bBatch)
            exporter.UseReadDepths(depths);
        exporter.ReadDepths(e.sDir);
        exporter.WriteTo(OutFile(e), true);
        if (exporter.Tile() != e.aBatchTiles[i] || exporter.Values().size() != kDurations.size() * 9)
            throw std::runtime_error("the batch export of tile " + std::to_string(e.aBatchTiles[i]) + " went wrong");
    }
}

// `count` stored sites given by their tiles, the batch's tiles again and again.
std::vector<TKLocationData> Sites(const TBenchEdition& e, std::size_t count)
{
    std::vector<TKLocationData> sites;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t tile = e.aBatchTiles[i % e.aBatchTiles.size()];
        TKLocationData kld;
        kld.SetTiles(tile % 1000, tile / 1000);
        kld.sLocation = "Ort " + std::to_string(i);
        sites.push_back(kld);
    }
    return sites;
}

// The ini of `count` stored sites, as the program saves it (written outside the measurement).
std::string SitesIni(const TBenchEdition& e, const TKConfigData& config, std::size_t count)
{
    const std::string ini = e.sDir + "sites-" + std::to_string(count) + ".ini";
    TKConfigData store = config;
    store.aLocations = Sites(e, count);
    store.iSelectedLocation = 0;
    fs::remove(ini);
    if (!store.SaveToIni(ini))
        throw std::runtime_error("cannot write " + ini);
    return ini;
}

// nimbora-cli export --all-locations of the sites as XML, one file each into a scratch folder.
void ExportSites(const TBenchEdition& e, const TKConfigData& config, const std::vector<TKLocationData>& sites)
{
    const std::string out = e.sDir + "sites-out/";
    fs::create_directories(out);
    const TKCoordData noWorkbook;
    const TTileDepthsMap depths = ReadLocationsDepths(config, noWorkbook, sites, e.sDir, nullptr);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        TKConfigData store = config;
        store.aLocations = {sites[i]};
        store.iSelectedLocation = 0;
        TKOSTRA_ExportXML exporter(store, noWorkbook);
        exporter.UseReadDepths(depths);
        exporter.ReadDepths(e.sDir);
        exporter.WriteTo(out + std::to_string(i) + ".xml", true);
    }
}

bool LoadWorkbook(const TBenchEdition& e, TKCoordData& coord)
{
    return coord.LoadTileCoords(e.sDir + kGenWorkbookName, FindSheetData("2020"));
}

void Export(const TBenchEdition& e, const TKConfigData& config, const TKCoordData& coord)
{
    TKOSTRA_ExportXML exporter(config, coord);
    exporter.ReadDepths(e.sDir);
    exporter.WriteTo(OutFile(e), true);
    if (exporter.Tile() != e.iCol + 1000 * e.iRow)
        throw std::runtime_error("the export found tile " + std::to_string(exporter.Tile()));
}

// A batch from nothing loaded, as a command-line run starts.
void ExportBatchCold(const TBenchEdition& e, const TKConfigData& config, bool bBatch)
{
    ResetParameterTable();
    TKCoordData coord;
    if (!LoadWorkbook(e, coord))
        throw std::runtime_error("the workbook did not load");
    ExportBatch(e, config, coord, bBatch);
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

TCaseTime Measure(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), CpuSeconds() - cpuStart};
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

TBenchEdition PrepareEdition(const std::string& dir)
{
    TBenchEdition e;
    e.sDir = WithTrailingSep(fs::path(dir).string());
    std::ifstream stamp(e.sDir + kStampName);
    if (stamp >> e.iCol >> e.iRow)
        for (std::int32_t tile = 0; stamp >> tile;)
            e.aBatchTiles.push_back(tile);
    if (e.aBatchTiles.size() != kBatchSize) {
        fs::create_directories(e.sDir);
        const TKostraGenEdition gen = GenerateEdition({e.sDir, 300, 2020});
        e.iCol = gen.aValidTiles.back() % 1000;
        e.iRow = gen.aValidTiles.back() / 1000;
        e.aBatchTiles.clear();
        const std::size_t n = gen.aValidTiles.size();
        for (std::size_t i = 1; i <= kBatchSize; ++i)
            e.aBatchTiles.push_back(gen.aValidTiles[i * n / kBatchSize - 1]);
        // Written last: a folder without it is regenerated.
        std::ofstream out(e.sDir + kStampName);
        out << e.iCol << ' ' << e.iRow << '\n';
        for (const std::int32_t tile : e.aBatchTiles)
            out << tile << '\n';
    }
    const TCADVec2 centre = GenTileCentre(300, e.iCol, e.iRow);
    e.dLong = centre.X;
    e.dLat = centre.Y;
    return e;
}

const std::vector<std::string>& CaseNames()
{
    static const std::vector<std::string> names{
        "floor-workbook", "floor-datasets",        "floor-all",      "a-load-workbook",       "b-find-tile",
        "c-export-cold",  "d-export-warm",         "e-batch-cold",   "f-each-cold",           "g-sites-1000",
        "h-sites-10000",  "i-export-1000",         "j-export-10000", "edition-inflate-floor", "edition-read-1",
        "edition-read-2", "site-table-from-memory"};
    return names;
}

TCaseTime RunCase(const std::string& name, const TBenchEdition& e, int repeats)
{
    ResetVersions();
    SetDataDir(e.sDir); // the parameter archive lies beside the datasets
    const TKConfigData config = EditionStore(e);

    TKCoordData warm;
    if (name == "b-find-tile" || name == "d-export-warm") {
        if (!LoadWorkbook(e, warm))
            throw std::runtime_error("the workbook did not load");
        // The program keeps the parameter table once it is loaded, as it keeps the workbook.
        LoadParameterFile();
    }

    // The edition in memory, read outside the measurement, and the sites' tiles.
    std::optional<TEditionDepths> inMemory;
    std::vector<std::int32_t> siteTiles;
    if (name == "site-table-from-memory") {
        inMemory.emplace(ReadEditionDepths(config, e.sDir, nullptr, nullptr));
        siteTiles = TilesWithDepths(*inMemory, kSiteTables);
    }
    const auto readEdition = [&](unsigned threads) {
        const TEditionDepths edition = ReadEditionDepths(config, e.sDir, nullptr, nullptr, threads);
        if (edition.TileCount() != 300u * 300u || !edition.HasUncertainties())
            throw std::runtime_error("the edition in memory is not the generated one");
    };

    const std::map<std::string, std::function<void()>> cases{
        {"floor-workbook", [&] { Inflate(e.sDir + kGenWorkbookName); }},
        {"floor-datasets", [&] { InflateDatasets(e); }},
        {"floor-all",
         [&] {
             Inflate(e.sDir + kGenWorkbookName);
             Inflate(e.sDir + kParameterFileName);
             InflateDatasets(e);
         }},
        {"a-load-workbook",
         [&] {
             TKCoordData coord;
             if (!LoadWorkbook(e, coord))
                 throw std::runtime_error("the workbook did not load");
         }},
        {"b-find-tile",
         [&] {
             if (warm.GetTileFromPoint({e.dLong, e.dLat}, false, ktNone) != e.iCol + 1000 * e.iRow)
                 throw std::runtime_error("the search found another tile");
         }},
        {"c-export-cold",
         [&] {
             // A first export: neither the workbook nor the parameter table is in memory yet.
             ResetParameterTable();
             TKCoordData coord;
             if (!LoadWorkbook(e, coord))
                 throw std::runtime_error("the workbook did not load");
             Export(e, config, coord);
         }},
        {"d-export-warm", [&] { Export(e, config, warm); }},
        {"edition-inflate-floor", [&] { InflateDatasetsWithZlib(e); }},
        {"edition-read-1", [&] { readEdition(1); }},
        {"edition-read-2", [&] { readEdition(2); }},
        {"site-table-from-memory", [&] { SiteTables(*inMemory, siteTiles); }},
        {"e-batch-cold",
         [&] {
             // nimbora-cli export --all-locations: the workbook and the parameter table are loaded
             // once, the archives read once for the whole batch.
             ExportBatchCold(e, config, true);
         }},
        {"f-each-cold",
         [&] {
             // The same batch with every export reading the archives itself, as before.
             ExportBatchCold(e, config, false);
         }},
    };
    // Stored sites: reading the ini as `locations` does, and exporting every one.
    std::map<std::string, std::function<void()>> siteCases;
    for (const std::size_t count : {std::size_t{1000}, std::size_t{10000}}) {
        const std::string n = std::to_string(count);
        if (name == (count == 1000 ? "g-sites-" : "h-sites-") + n) {
            const std::string ini = SitesIni(e, config, count);
            siteCases[name] = [ini, count] {
                TKConfigData store;
                store.LoadFromIni(ini);
                if (store.aLocations.size() != count)
                    throw std::runtime_error("the ini gave " + std::to_string(store.aLocations.size()) + " sites");
            };
        }
        if (name == (count == 1000 ? "i-export-" : "j-export-") + n) {
            const std::vector<TKLocationData> sites = Sites(e, count);
            siteCases[name] = [&e, &config, sites] { ExportSites(e, config, sites); };
        }
    }
    const auto known = cases.find(name);
    const auto site = siteCases.find(name);
    if (known == cases.end() && site == siteCases.end())
        throw std::runtime_error("unknown case " + name);
    const std::function<void()>& work = known != cases.end() ? known->second : site->second;

    std::vector<double> wall;
    std::vector<double> cpu;
    // The batch without sharing takes a minute; one run shows what sharing saves.
    const int runs = name == "f-each-cold" ? 1 : repeats;
    for (int i = 0; i < runs; ++i) {
        const TCaseTime t = Measure(work);
        wall.push_back(t.dWall);
        cpu.push_back(t.dCpu);
    }
    return {Median(wall), Median(cpu)};
}

std::string DirOption(int argc, char** argv)
{
    std::string dir;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--dir")
            dir = argv[i + 1];
    return dir;
}

} // namespace nimbora::bench
