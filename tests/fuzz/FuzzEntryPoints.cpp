// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzEntryPoints.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "core/EditionCatalogue.h"
#include "frame/Errors.h"
#include "frame/IniFile.h"
#include "frame/RegFile.h"
#include "frame/TextEncoding.h"
#include "frame/ValueStore.h"
#include "frame/ZipArchive.h"
#include "geo/TileRows.h"
#include "geocoding/Geocoding.h"
#include "geocoding/GeocodingConfig.h"
#include "rain/DatasetReader.h"
#include "rain/ParameterCheck.h"
#include "update/Updater.h"

namespace nimbora::fuzz {

namespace {

namespace fs = std::filesystem;

// Inputs that hold many sections, results or entries are read up to this many of them: the
// reader's own loop is what matters, and a run must stay quick for the fuzzer.
constexpr std::size_t kMaxVisited = 16;

// A folder of this process for the readers that take a file, removed when the process ends.
class TScratchDir {
public:
    TScratchDir()
    {
        std::string pattern = (fs::temp_directory_path() / "nimbora-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no scratch folder for the fuzz entry points");
        FPath = pattern;
    }
    ~TScratchDir()
    {
        std::error_code ec;
        fs::remove_all(FPath, ec);
    }
    // Writes the bytes into the file `name` of the folder and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const
    {
        const fs::path path = FPath / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            throw std::runtime_error("cannot write " + path.string());
        return path.string();
    }
    std::string Path() const { return FPath.string(); }

private:
    fs::path FPath;
};

const TScratchDir& Scratch()
{
    static const TScratchDir dir;
    return dir;
}

// Runs `read`; the program's own errors are its clean answers.
template <typename F>
std::string Guarded(F&& read)
{
    try {
        read();
    } catch (const Exception& e) {
        return std::string("error: ") + e.what();
    }
    return {};
}

std::string ReadIni(std::string_view bytes)
{
    const std::string path = Scratch().Write("fuzz.ini", bytes);
    return Guarded([&] {
        const TVemoMemIniFile ini(path);
        const std::vector<std::string> sections = ini.ReadSections();
        for (std::size_t s = 0; s < sections.size() && s < kMaxVisited; ++s) {
            const std::string& section = sections[s];
            for (const std::string& key : ini.ReadSection(section)) {
                ini.ReadString(section, key, "");
                ini.ReadInteger(section, key, 0);
                ini.ReadFloat(section, key, 0);
                ini.ReadBool(section, key, false);
                ini.ReadStringQuoted(section, key, "", '"');
            }
            ini.ReadSectionValues(section);
        }
        // The sites and the known files, as the program reads them at start.
        TKConfigData config;
        config.AddFromIni(ini);
        ini.Text();
    });
}

std::string ReadValueStore(std::string_view bytes)
{
    return Guarded([&] {
        const TRegTree tree = ParseRegFile(bytes);
        // What the store writes must read back as the same tree, or a save would change values.
        const std::string written = FormatRegFile(tree);
        TRegTree reread;
        try {
            reread = ParseRegFile(written);
        } catch (const Exception& e) {
            throw std::logic_error(std::string("a written store does not read back: ") + e.what());
        }
        if (!(reread == tree))
            throw std::logic_error("a written store reads back as another tree");

        // The typed reads of the store, on every value of the first keys.
        TSelfReg reg(Scratch().Write("fuzz.reg", bytes));
        const std::vector<const TRegKey*> keys = tree.Keys();
        for (std::size_t k = 0; k < keys.size() && k < kMaxVisited; ++k) {
            std::string path = keys[k]->Path();
            const bool machine = path.starts_with("HKEY_LOCAL_MACHINE");
            reg.SetAktKeyType(machine ? srkctLocalMachine : srkctCurrentUser);
            const std::size_t sep = path.find('\\');
            if (!reg.OpenKey(sep == std::string::npos ? std::string() : path.substr(sep + 1), false))
                continue;
            std::vector<std::string> names;
            reg.GetCurrentKeys(names);
            reg.GetCurrentValues(names);
            for (const std::string& name : names) {
                reg.GetKeyTyp(name);
                reg.GetKey(name, std::string());
                reg.GetKey(name, std::int32_t{0});
                reg.GetKey(name, false);
                reg.GetKeyL(name, 0u);
                reg.GetKey(name, 0.0);
                reg.GetDateTime(name, 0);
                std::vector<std::string> list;
                reg.GetKey(name, list);
                std::vector<char> buffer(static_cast<std::size_t>(std::max(0, reg.GetKeyB(name, nullptr, 0))));
                reg.GetKeyB(name, buffer.data(), static_cast<std::int32_t>(buffer.size()));
            }
        }
    });
}

std::string ReadWorksheet(std::string_view bytes)
{
    return Guarded([&] {
        // The layouts of a 2010 and a 2020 workbook name different columns.
        for (const char* edition : {"2010R", "2020"}) {
            std::string worksheet(bytes);
            std::vector<TTileEntry> tiles;
            TSkippedTileRows skipped;
            ReadTileRows(worksheet, FindSheetData(edition), "sheet.xml", {}, tiles, skipped);
        }
    });
}

std::string ReadDatasetLines(std::string_view bytes)
{
    // The tile of the first data line, so that the fuzzer reaches the parsing of a tile's line.
    std::string_view tile = "4005";
    if (const std::size_t eol = bytes.find('\n'); eol != std::string_view::npos) {
        const std::string_view line = bytes.substr(eol + 1);
        tile = line.substr(0, std::min<std::size_t>(line.find_first_of(";\r\n"), 16));
    }
    return Guarded([&] {
        std::vector<TKOSTRA_Values> values;
        ParseDatasetText(bytes, tile, 60, values);
    });
}

std::string ReadParameterLines(std::string_view bytes)
{
    return Guarded([&] {
        TParamTable table;
        ParseParameterText(bytes, table);
        std::size_t visited = 0;
        for (const auto& [tile, tuple] : table) {
            if (++visited > kMaxVisited)
                break;
            for (const double duration : {5.0, 60.0, 10080.0})
                for (const double annual : {1.0, 10.0, 100.0})
                    CalcHNFromTuple(tuple, duration, annual);
        }
    });
}

std::string ReadServerListing(std::string_view bytes)
{
    return Guarded([&] {
        // The page as the web client hands it over: valid UTF-8.
        std::vector<TKFile> list;
        ParseFileListing(SanitizeUtf8(bytes), list);
    });
}

std::string ReadNominatimAnswer(std::string_view bytes)
{
    return Guarded([&] {
        TGeoCoding geo(std::make_unique<TGeoCodingConfig>("no-such-config", Scratch().Path()));
        geo.SetAnswer(bytes);
        for (int i = 0; i < geo.ResultCount() && i < static_cast<int>(kMaxVisited); ++i) {
            geo.getDisplayName(i);
            double lon = 0;
            double lat = 0;
            geo.osm_lonlat(lon, lat, i);
            std::string zone;
            double east = 0;
            double north = 0;
            TCADVec3Array polygon;
            geo.osm_ex(zone, east, north, polygon, i);
        }
    });
}

std::string ReadZipEntries(std::string_view bytes)
{
    const std::string path = Scratch().Write("fuzz.zip", bytes);
    return Guarded([&] {
        if (!TZipArchive::IsZipFile(path))
            return;
        // A small limit: a few bytes of input must not make the fuzzer inflate a gigabyte.
        const TZipArchive zip(path, std::uint64_t{1} << 20);
        const std::vector<std::string> names = zip.EntryNames();
        for (std::size_t i = 0; i < names.size() && i < kMaxVisited; ++i) {
            try {
                zip.ReadEntry(i);
                zip.ReadEntry(names[i]);
            } catch (const EZipError&) {
                // A damaged entry must not hide the others.
            }
        }
    });
}

constexpr TFuzzEntryPoint kEntryPoints[] = {
    {"ini", ReadIni},
    {"valuestore", ReadValueStore},
    {"worksheet", ReadWorksheet},
    {"dataset", ReadDatasetLines},
    {"parameters", ReadParameterLines},
    {"listing", ReadServerListing},
    {"nominatim", ReadNominatimAnswer},
    {"zip", ReadZipEntries},
};

} // namespace

std::span<const TFuzzEntryPoint> FuzzEntryPoints()
{
    return kEntryPoints;
}

const TFuzzEntryPoint& FuzzEntryPoint(std::string_view name)
{
    for (const TFuzzEntryPoint& entry : kEntryPoints)
        if (name == entry.name)
            return entry;
    throw std::invalid_argument("no fuzz entry point " + std::string(name));
}

} // namespace nimbora::fuzz
