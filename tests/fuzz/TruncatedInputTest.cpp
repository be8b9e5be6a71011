// SPDX-License-Identifier: GPL-3.0-or-later
// Every reader of outside data, fed the prefixes of a real input (a file cut short by a full disk,
// a killed download or a dropped connection), gives a result or a clear error: never a crash, a
// hang or a sanitizer report. Small inputs are cut at every length, large ones at a few hundred
// places spread over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "FuzzEntryPoints.h"
#include "TestSupport.h"
#include "core/ConfigStore.h"
#include "frame/IniFile.h"
#include "frame/RegFile.h"
#include "frame/TextEncoding.h"
#include "frame/ZipArchive.h"
#include "tools/KostraGen.h"

namespace nimbora::fuzz {
namespace {

// Lengths 0 .. size: all of them for a small input; for a large one the first 128, the last 16
// and 256 spread between.
std::vector<std::size_t> PrefixLengths(std::size_t size)
{
    std::vector<std::size_t> lengths;
    constexpr std::size_t kAll = 400;
    if (size <= kAll) {
        for (std::size_t n = 0; n <= size; ++n)
            lengths.push_back(n);
        return lengths;
    }
    for (std::size_t n = 0; n < 128; ++n)
        lengths.push_back(n);
    constexpr std::size_t kSpread = 256;
    for (std::size_t k = 0; k < kSpread; ++k)
        lengths.push_back(128 + (size - 128 - 16) * k / kSpread);
    for (std::size_t n = size - 16; n <= size; ++n)
        lengths.push_back(n);
    return lengths;
}

std::string EntryOf(const std::string& archive, const std::string& entry)
{
    return TZipArchive(archive).ReadEntry(entry);
}

// The lines of `text` from the first whose start is `from`, up to about `bytes`, after its
// header line, ending at a line end.
std::string HeaderAndLines(const std::string& text, const std::string& from, std::size_t bytes)
{
    const std::size_t headerEnd = text.find('\n') + 1;
    const std::size_t start = text.find("\n" + from, headerEnd - 1) + 1;
    const std::size_t end = text.find('\n', std::min(text.size() - 1, start + bytes));
    return text.substr(0, headerEnd) +
           text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// An ini as the program writes it: two locations and the known files of an edition.
std::string WrittenIni()
{
    TKConfigData config;
    TKLocationData site;
    site.sLocation = "Gießen Bahnhof";
    site.SetLongLat(8.6638, 50.5797);
    config.AddLocation(site);
    site.sLocation = "Kachel 49/101";
    site.sRemark = "Überflutungsnachweis";
    site.SetTiles(49, 101);
    config.AddLocation(site);
    config.AddNewFile(TKFile{"StatRR_KOSTRA-DWD-2010R_D0060.csv.zip", 44000.5});
    config.AddNewFile(TKFile{"StatRR_KOSTRA-DWD-2010R_D0005.csv.zip", 44001.25});
    TVemoMemIniFile ini("");
    config.AddToIni(ini);
    return Utf8ToCp1252(ini.Text());
}

// A value store as the program writes it, every kind of value in it.
std::string WrittenValueStore()
{
    TRegTree tree;
    TRegKey& app = tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora");
    app.Set({"AppInit", kRegSz, Utf8ToUtf16LE("12.12.2026 11:35:08") + std::string(2, '\0')});
    app.Set({"updater", kRegDword, std::string("\x01\0\0\0", 4)});
    app.Set({"Factor", kRegBinary, std::string("\0\0\0\0\0\0\xf8\x3f", 8)});
    app.Set({"oldsearches", kRegMultiSz, Utf8ToUtf16LE("Gießen") + std::string(2, '\0') + std::string(2, '\0')});
    app.Set({"", kRegSz, Utf8ToUtf16LE("Vorgabe") + std::string(2, '\0')});
    TRegKey& window = tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\TNimbora\\96");
    window.Set({"Left", kRegDword, std::string("\x40\x01\0\0", 4)});
    window.Set({"Remark", kRegSz, Utf8ToUtf16LE("zwei\nZeilen") + std::string(2, '\0')});
    return FormatRegFile(tree);
}

// The registry editor's own encoding of the same text: UTF-16LE with byte-order mark and CR LF.
std::string AsRegistryEditorWritesIt(const std::string& utf8)
{
    std::string crlf;
    for (const char c : utf8)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return "\xFF\xFE" + Utf8ToUtf16LE(crlf);
}

constexpr const char* kListing =
    "<html>\r\n<head><title>Index of /climate_environment/CDC/grids_germany/</title></head>\r\n<body>\r\n"
    "<h1>Index of /climate_environment/CDC/grids_germany/</h1><hr><pre><a href=\"../\">../</a>\r\n"
    "<a href=\"KOSTRA-DWD-2010R_geog_Bezug.xlsx\">KOSTRA-DWD-2010R_geog_Bezug.xlsx</a>                  "
    "20-Jul-2022 10:37             1689138\r\n"
    "<a href=\"StatRR_KOSTRA-DWD-2010R_D0005.csv.zip\">StatRR_KOSTRA-DWD-2010R_D0005.csv.zip</a>             "
    "06-Sep-2020 12:15               54926\r\n"
    "<a href=\"StatRR_KOSTRA-DWD-2010R_D0060_KOG.csv.zip\">StatRR_KOSTRA-DWD-2010R_D0060_KOG.csv.zip</a>   "
    "06-Sep-2020 12:16               51000\r\n"
    "</pre><hr></body>\r\n</html>\r\n";

constexpr const char* kNominatimAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<searchresults timestamp=\"Sun, 13 Dec 26 15:00:00 +00:00\" querystring=\"Gießen\">\n"
    "  <place place_id=\"1\" osm_type=\"relation\" lat=\"50.5841\" lon=\"8.6784\" "
    "display_name=\"Gießen, Landkreis Gießen, Hessen, Deutschland\" class=\"boundary\">\n"
    "    <geokml><Polygon><outerBoundaryIs><LinearRing><coordinates>8.58,50.55 8.77,50.55 8.77,50.63 "
    "8.58,50.63 8.58,50.55</coordinates></LinearRing></outerBoundaryIs></Polygon></geokml>\n"
    "  </place>\n"
    "  <place place_id=\"2\" osm_type=\"node\" lat=\"50,5797\" lon=\"8.6638\" display_name=\"Bahnhof\">\n"
    "    <geokml><Point><coordinates>8.6638,50.5797</coordinates></Point></geokml>\n"
    "  </place>\n"
    "</searchresults>\n";

struct TSeeds {
    std::string generatedDataset;
    std::string generatedParameters;
};

// A small generated 2020-style edition: its dataset lines carry uncertainty columns, and it has
// the parameter table the 2010R edition lacks.
const TSeeds& Generated()
{
    static const TSeeds seeds = [] {
        const test::TTempDir dir;
        TKostraGenOptions opt;
        opt.sOutDir = dir.Path().string();
        opt.iGridSize = 12;
        const TKostraGenEdition edition = GenerateEdition(opt);
        TSeeds s;
        const std::string archive = GenDatasetArchiveName(60);
        const std::string text = EntryOf(dir.File(archive), archive.substr(0, archive.size() - 4));
        char tile[16];
        std::snprintf(tile, sizeof tile, "%06d;", edition.aValidTiles.front());
        s.generatedDataset = HeaderAndLines(text, tile, 8000);
        const std::string parameters = dir.File("Parameter_KOSTRA-DWD-2020.csv.zip");
        s.generatedParameters = HeaderAndLines(EntryOf(parameters, kGenParameterEntryName), tile, 8000);
        return s;
    }();
    return seeds;
}

struct TTruncationCase {
    const char* reader;
    const char* seed;
    std::string (*bytes)();
    // Written after each prefix: the end of the frame around the part that is cut.
    const char* tail = "";
};

std::string Real2010RDataset()
{
    // From the first tile with depths on, for the entry point's tile is that of the first line.
    const std::string text =
        EntryOf(test::Data2010R("StatRR_KOSTRA-DWD-2010R_D0060.csv.zip"), "StatRR_KOSTRA-DWD-2010R_D0060.csv");
    return HeaderAndLines(text, "2022;", 24000);
}

std::string Real2010RWorksheetRows()
{
    // The frame and the first rows of the real tile sheet, up to the end of a row.
    const std::string sheet = EntryOf(test::Data2010R("KOSTRA-DWD-2010R_geog_Bezug.xlsx"), "xl/worksheets/sheet3.xml");
    return sheet.substr(0, sheet.find("</row>", 24000) + 6);
}

const TTruncationCase kCases[] = {
    {"ini", "written by the program", WrittenIni},
    {"ini", "UTF-8 with byte-order mark", [] { return "\xEF\xBB\xBF" + Cp1252ToUtf8(WrittenIni()); }},
    {"valuestore", "written by the program", WrittenValueStore},
    {"valuestore", "UTF-16 as the registry editor writes it",
     [] { return AsRegistryEditorWritesIt(WrittenValueStore()); }},
    {"worksheet", "2010R tile sheet", Real2010RWorksheetRows},
    {"worksheet", "2010R tile sheet, rows cut inside a closed frame", Real2010RWorksheetRows,
     "</sheetData></worksheet>"},
    {"dataset", "2010R, 60 min", Real2010RDataset},
    {"dataset", "generated 2020 with uncertainties", [] { return Generated().generatedDataset; }},
    {"parameters", "generated 2020 table", [] { return Generated().generatedParameters; }},
    {"listing", "server folder", [] { return std::string(kListing); }},
    {"nominatim", "answer with outline and point", [] { return std::string(kNominatimAnswer); }},
    {"zip", "2010R archive, 5 min",
     [] { return test::ReadFileBytes(test::Data2010R("StatRR_KOSTRA-DWD-2010R_D0005.csv.zip")); }},
};

void PrintTo(const TTruncationCase& c, std::ostream* os)
{
    *os << c.reader << ": " << c.seed;
}

class TruncatedInput : public testing::TestWithParam<TTruncationCase> {};

TEST_P(TruncatedInput, EveryPrefixGivesAResultOrAClearError)
{
    const TTruncationCase& c = GetParam();
    const TFuzzEntryPoint& entry = FuzzEntryPoint(c.reader);
    const std::string seed = c.bytes();
    // The whole input is read without complaint, so that its prefixes reach deep into the reader.
    ASSERT_EQ(entry.run(seed + c.tail), "") << c.seed;
    for (const std::size_t n : PrefixLengths(seed.size())) {
        const std::string error = entry.run(seed.substr(0, n) + c.tail);
        if (!error.empty()) {
            EXPECT_GT(error.size(), std::string("error: ").size()) << c.seed << ", " << n << " bytes: an empty message";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, TruncatedInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TTruncationCase>& info) {
                             std::string name = std::string(info.param.reader) + "_" + std::to_string(info.index);
                             return name;
                         });

} // namespace
} // namespace nimbora::fuzz
