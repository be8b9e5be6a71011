// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/KostraGen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <tuple>

#include "core/EditionCatalogue.h"
#include "frame/FileNames.h"
#include "rain/ParameterCheck.h"
#include "tools/GenWorkbook.h"
#include "tools/ZipWriter.h"

namespace nimbora {

namespace {

constexpr const char* kCrLf = "\r\n";
// Number of return periods; each dataset line has three groups of this many values.
constexpr std::size_t kPeriodCount = kReturnPeriods.size();

// A valid tile's number (column + 1000 * row) and the parameters drawn for it.
struct TGenTile {
    std::int32_t iTile;
    TParamTuple p;
};

// std::mt19937's sequence is fixed by the standard (the distributions are not), so the same seed
// gives the same edition everywhere.
class TUniform {
public:
    explicit TUniform(std::uint32_t seed)
        : FGen(seed)
    {
    }
    // mt19937 yields 32-bit values up to 2^32 - 1, so dividing by 2^32 gives a value in [0, 1)
    // that never reaches 1.
    double Next() { return static_cast<double>(FGen()) / 4294967296.0; }

private:
    std::mt19937 FGen;
};

// Parameters carry four decimals, exactly as written into the parameter file, so the depths
// follow from the very numbers a reader of that file gets back.
double Draw(TUniform& u, double lo, double width)
{
    // For lo 8, width 6 and a draw of 0.5 this gives 11.0.
    return std::round((lo + width * u.Next()) * 1e4) / 1e4;
}

// Tests the tile's centre (col + 0.5, row + 0.5) against a circle of radius 0.238 n around the
// grid's middle; at n = 300, tile (150, 150) lies 0.5 from the middle, well inside 71.4.
bool IsValidTile(std::int32_t n, std::int32_t col, std::int32_t row)
{
    // A disc of about 17.8 % of the grid: about 16,000 valid tiles at 300 x 300.
    const double dx = col + 0.5 - n / 2.0;
    const double dy = row + 0.5 - n / 2.0;
    const double r = 0.238 * n;
    return dx * dx + dy * dy <= r * r;
}

// Draws only for valid tiles, in row-major order, so the tiles come out in ascending order as
// DatasetText and ParameterText require.
std::vector<TGenTile> DrawTiles(const TKostraGenOptions& opt)
{
    TUniform u(opt.iSeed);
    std::vector<TGenTile> tiles;
    for (std::int32_t row = 0; row < opt.iGridSize; ++row)
        for (std::int32_t col = 0; col < opt.iGridSize; ++col) {
            if (!IsValidTile(opt.iGridSize, col, row))
                continue;
            TParamTuple p;
            // Five draws per tile in a fixed order; changing their order or count changes every
            // later tile's parameters for the same seed.
            p.dXi = Draw(u, 8, 6);
            p.dAlpha = Draw(u, 2, 2);
            p.dKappa = Draw(u, 0.05, 0.15);
            p.dTheta = Draw(u, 0.05, 0.25);
            p.dEta = Draw(u, 0.65, 0.15);
            tiles.push_back({col + 1000 * row, p});
        }
    return tiles;
}

// A value absent from kReturnPeriods yields kPeriodCount, an index no loop over the periods ever
// looks up.
std::size_t PeriodIndex(double dAnnual)
{
    return static_cast<std::size_t>(std::find(kReturnPeriods.begin(), kReturnPeriods.end(), dAnnual) -
                                    kReturnPeriods.begin());
}

// The first, the central and the last valid tile each get one depth that is off.
std::vector<TKostraGenOffValue> ChooseOffValues(const std::vector<TGenTile>& tiles, std::int32_t n)
{
    std::vector<TKostraGenOffValue> offs;
    if (tiles.empty())
        return offs;
    // At n = 300 this is column 150 of row 150, tile 150150; the centre tile may be invalid, hence
    // the null check below.
    const std::int32_t centre = n / 2 + 1000 * (n / 2);
    const auto centreTile =
        std::find_if(tiles.begin(), tiles.end(), [&](const TGenTile& t) { return t.iTile == centre; });
    // Each pick names a tile, a duration, an annual and the shift applied to its computed depth.
    const std::tuple<const TGenTile*, std::int32_t, double, double> picks[] = {
        {&tiles.front(), 5, 1.0, 0.1},
        {centreTile == tiles.end() ? nullptr : &*centreTile, 60, 100.0, 0.5},
        {&tiles.back(), 10080, 100.0, -1.0}};
    for (const auto& [tile, duration, annual, delta] : picks) {
        // When the picks fall on one tile, as with a single valid tile, only the first is kept, so
        // no tile carries two off values.
        if (tile == nullptr ||
            std::any_of(offs.begin(), offs.end(), [&](const TKostraGenOffValue& o) { return o.iTile == tile->iTile; }))
            continue;
        const double computed = CalcHNFromTuple(tile->p, duration, annual);
        // The catalogue depth is the shifted value rounded to one decimal: computed 50.0 with
        // shift -1.0 gives 49.0.
        offs.push_back({tile->iTile, duration, annual, std::round((computed + delta) * 10) / 10, computed});
    }
    return offs;
}

// ";" and the value with `decimals` places, as "%.*f" would write it under the C locale whatever
// the locale of the process that generates.
void AppendNumber(std::string& out, double value, int decimals)
{
    char buf[400];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    out += ';';
    out.append(buf, written.ptr);
}

// Six digits with leading zeros: tile 2003 becomes "002003".
std::string TileText(std::int32_t iTile)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06d", iTile);
    return buf;
}

// Three groups of columns, depths, yields and uncertainties, each with one column per return
// period, such as "HN_100A" for 100.
std::string DatasetHeader()
{
    std::string header = "INDEX_RC";
    for (const char* kind : {"HN", "RN", "UC"})
        for (const double t : kReturnPeriods) {
            char buf[16];
            std::snprintf(buf, sizeof buf, ";%s_%03dA", kind, static_cast<int>(t));
            header += buf;
        }
    return header + kCrLf;
}

// Depths, then rain yields and uncertainty percentages, which readers of the depths skip.
void AppendValidLine(std::string& out, const TGenTile& tile, std::int32_t iDuration,
                     const std::map<std::pair<std::int32_t, std::size_t>, double>& offDepths)
{
    // offDepths holds only this duration's off values, so an entry replaces the computed depth
    // just for its period.
    std::array<double, kPeriodCount> depths{};
    for (std::size_t k = 0; k < kPeriodCount; ++k) {
        const auto off = offDepths.find({tile.iTile, k});
        depths[k] = off != offDepths.end() ? off->second : CalcHNFromTuple(tile.p, iDuration, kReturnPeriods[k]);
    }
    out += TileText(tile.iTile);
    for (const double d : depths)
        AppendNumber(out, d, 1);
    for (const double d : depths)
        AppendNumber(out, d * 166.66666666666666 / iDuration, 1);
    for (std::size_t k = 0; k < kPeriodCount; ++k)
        AppendNumber(out, 12.0 + 2.0 * static_cast<double>(k) + tile.iTile % 7, 0);
    out += kCrLf;
}

std::string DatasetText(std::int32_t n, const std::vector<TGenTile>& tiles, std::int32_t iDuration,
                        const std::vector<TKostraGenOffValue>& offs)
{
    std::map<std::pair<std::int32_t, std::size_t>, double> offDepths;
    for (const TKostraGenOffValue& o : offs)
        if (o.iDuration == iDuration)
            offDepths[{o.iTile, PeriodIndex(o.dAnnual)}] = o.dCatalogue;
    // A tile without data gets -99.9 in all three groups of every period.
    std::string missing;
    for (std::size_t k = 0; k < 3 * kPeriodCount; ++k)
        missing += ";-99.9";
    missing += kCrLf;

    std::string text = DatasetHeader();
    text.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * (missing.size() + 8));
    // Walks the grid and the ascending tile list in step; a tile out of order would be written as
    // missing.
    auto next = tiles.begin();
    for (std::int32_t row = 0; row < n; ++row)
        for (std::int32_t col = 0; col < n; ++col) {
            const std::int32_t iTile = col + 1000 * row;
            if (next != tiles.end() && next->iTile == iTile) {
                AppendValidLine(text, *next++, iDuration, offDepths);
            } else {
                text += TileText(iTile);
                text += missing;
            }
        }
    return text;
}

// Semicolons and decimal commas, as the DWD writes its parameter table.
std::string ParameterText(std::int32_t n, const std::vector<TGenTile>& tiles)
{
    std::string text = std::string("INDEX_RC;LOC;SCALE;SHAPE;DUR_OFFSET;DUR_EXPONENT") + kCrLf;
    auto next = tiles.begin();
    for (std::int32_t row = 0; row < n; ++row)
        for (std::int32_t col = 0; col < n; ++col) {
            const std::int32_t iTile = col + 1000 * row;
            text += TileText(iTile);
            if (next != tiles.end() && next->iTile == iTile) {
                const TParamTuple& p = next++->p;
                // Five values with four decimals, in the order of the five columns after INDEX_RC.
                for (const double v : {p.dXi, p.dAlpha, p.dKappa, p.dTheta, p.dEta}) {
                    std::string field;
                    AppendNumber(field, v, 4);
                    // The field begins with ';', so only the decimal point turns into a comma:
                    // 11.0000 becomes "11,0000".
                    std::replace(field.begin(), field.end(), '.', ',');
                    text += field;
                }
            } else {
                text += ";-99,9;-99,9;-99,9;-99,9;-99,9";
            }
            text += kCrLf;
        }
    return text;
}

std::string InFolder(const std::string& dir, const std::string& name)
{
    return WithTrailingSep(dir) + name;
}

} // namespace

std::string GenDatasetArchiveName(std::int32_t iDuration)
{
    char buf[64];
    // Five digits with leading zeros: 5 minutes gives "D00005".
    std::snprintf(buf, sizeof buf, "StatRR_KOSTRA-DWD-2020_D%05d_tab.csv.zip", iDuration);
    return buf;
}

TCADVec2 GenGridPoint(std::int32_t iGridSize, std::int32_t i, std::int32_t j)
{
    // Germany's extent, slightly sheared so that the tiles are quadrilaterals, not rectangles.
    const double n = iGridSize;
    // At n = 300, corner (0, 0) lies at (5.6, 55.1) and corner (300, 300) at (15.601, 47.100667);
    // the small j and i terms shear the grid.
    const double lon = 5.6 + i * (10.0 / n) + j * (0.3 / n) / n;
    const double lat = 55.1 - j * (8.0 / n) + i * (0.2 / n) / n;
    // Six decimals, as the workbook holds them.
    return {std::round(lon * 1e6) / 1e6, std::round(lat * 1e6) / 1e6};
}

TCADVec2 GenTileCentre(std::int32_t iGridSize, std::int32_t iCol, std::int32_t iRow)
{
    // The middle of the NW to SE diagonal.
    const TCADVec2 nw = GenGridPoint(iGridSize, iCol, iRow);
    const TCADVec2 se = GenGridPoint(iGridSize, iCol + 1, iRow + 1);
    return {(nw.X + se.X) / 2, (nw.Y + se.Y) / 2};
}

TKostraGenEdition GenerateEdition(const TKostraGenOptions& opt)
{
    const std::int32_t n = opt.iGridSize;
    const std::vector<TGenTile> tiles = DrawTiles(opt);
    TKostraGenEdition edition;
    edition.iGridSize = n;
    // Off values are chosen before any file is written, so the dataset archives carry exactly the
    // catalogue depths returned to the caller.
    edition.aOffValues = ChooseOffValues(tiles, n);
    for (const TGenTile& t : tiles)
        edition.aValidTiles.push_back(t.iTile);

    for (const std::int32_t duration : kDurations) {
        std::string name = GenDatasetArchiveName(duration);
        // The archive entry is the archive name without its ".zip".
        const std::string entry = name.substr(0, name.size() - 4);
        WriteZipArchive(InFolder(opt.sOutDir, name), {{entry, DatasetText(n, tiles, duration, edition.aOffValues)}});
    }
    // Fails with EFileError, as every archive write here does, when the folder does not exist.
    WriteZipArchive(InFolder(opt.sOutDir, kParameterFileName), {{kGenParameterEntryName, ParameterText(n, tiles)}});
    WriteGenWorkbook(InFolder(opt.sOutDir, kGenWorkbookName), n);
    return edition;
}

} // namespace nimbora
