// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/DatasetReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <variant>

#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "geo/TileNumber.h"
#include "rain/DatasetFiles.h"
#include "rain/DatasetLines.h"

namespace nimbora {

namespace {

using namespace dataset;

// One tile of a scan over a dataset text: the text its lines start with, where its depths go,
// and, once the scan is over, why the text gave none or ended early (nullopt: depths were added).
struct TTileScan {
    TTileScan(std::int32_t tile, std::string text, std::vector<TKOSTRA_Values>& into)
        : iTile(tile)
        , tileText(std::move(text))
        , values(&into)
    {
    }

    std::int32_t iTile;
    std::string tileText;
    std::vector<TKOSTRA_Values>* values;
    std::optional<TReadWarning> result;
    bool bFound = false;
    bool bEnded = false;
    // The first line's fields and where its depths begin, to tell a repeated line from another.
    std::string firstFields;
    std::size_t firstValue = 0;
};

// Scans `text` once for the lines of every tile of `scans` (each tile once), each tile as
// ParseDatasetText describes it.
void ScanDatasetText(std::string_view text, std::int32_t iDuration, std::vector<TTileScan>& scans)
{
    const std::optional<TTextLayout> layout = TextLayout(text);
    if (!layout) {
        for (TTileScan& scan : scans)
            scan.result = NoLineWarning(scan.tileText, iDuration);
        return;
    }
    const std::size_t headerEnd = layout->iHeaderEnd;
    const TUncertaintyColumns ucColumns = UncertaintyColumns(text.substr(0, headerEnd));
    const char separator = layout->cSeparator;

    // A line belongs to the tile whose text is its first field: one tile is found by comparing the
    // line's start with "<tile>;", several by looking the first field up.
    const std::string single = scans.size() == 1 ? scans.front().tileText + ";" : std::string();
    std::unordered_map<std::string_view, std::size_t> byText;
    std::size_t longestText = 0;
    if (scans.size() > 1)
        for (std::size_t k = 0; k < scans.size(); ++k) {
            byText.emplace(scans[k].tileText, k);
            longestText = std::max(longestText, scans[k].tileText.size());
        }
    const auto tileOfLine = [&](const char* start, std::size_t left) -> std::optional<std::size_t> {
        if (scans.size() == 1) {
            if (left >= single.size() && std::memcmp(start, single.data(), single.size()) == 0)
                return 0;
            return std::nullopt;
        }
        const auto* semi = static_cast<const char*>(std::memchr(start, ';', std::min(left, longestText + 1)));
        if (semi == nullptr)
            return std::nullopt;
        const auto it = byText.find(std::string_view(start, static_cast<std::size_t>(semi - start)));
        return it == byText.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    };

    const char* const data = text.data();
    const char* const last = data + text.size();
    std::size_t open = scans.size();
    // One memchr per line and a comparison of its start: a whole file is scanned at memory speed.
    for (const char* brk = data + headerEnd; open > 0 && brk != nullptr && brk + 1 < last;) {
        const char* const start = brk + 1;
        const std::size_t left = static_cast<std::size_t>(last - start);
        if (const std::optional<std::size_t> k = tileOfLine(start, left); k && !scans[*k].bEnded) {
            TTileScan& scan = scans[*k];
            const std::string_view fields = FieldsAt(start + scan.tileText.size() + 1, last);
            if (!scan.bFound) {
                scan.bFound = true;
                scan.firstFields = std::string(fields);
                scan.firstValue = scan.values->size();
                scan.result = ReadFirstLine(fields, scan.tileText, iDuration, ucColumns, *scan.values);
            } else if (fields != scan.firstFields) {
                // Two lines that disagree: which of them holds the tile's depths is unknown.
                scan.values->resize(scan.firstValue);
                scan.result = TwoLinesWarning(scan.tileText, iDuration);
            }
            // A marked, damaged or short line, or a second one that differs, ends the tile's
            // scan: later lines of the tile add nothing. A repeated line is harmless.
            if (scan.result) {
                scan.bEnded = true;
                --open;
            }
        }
        brk = static_cast<const char*>(std::memchr(start, separator, left));
    }
    for (TTileScan& scan : scans)
        if (!scan.bFound)
            scan.result = NoLineWarning(scan.tileText, iDuration);
}

// Reads the depths of every tile of `scans` from one duration's archive; each scan's result
// says why its tile got none, if so.
void ReadDatasetFile(const TDatasetFile& file, std::int32_t iDuration, std::vector<TTileScan>& scans)
{
    std::string text;
    if (const std::optional<TReadWarning> problem = ReadDatasetText(file, iDuration, text)) {
        for (TTileScan& scan : scans)
            scan.result = *problem;
        return;
    }
    ScanDatasetText(text, iDuration, scans);
    for (TTileScan& scan : scans)
        if (scan.result)
            scan.result->sFile = file.sPath;
}

} // namespace

std::string TReadWarning::Text() const
{
    if (!sFile.empty())
        return sFile + ": " + sReason;
    if (iDuration > 0)
        return "Dauerstufe " + IntToStr(iDuration) + " min: " + sReason;
    return sReason;
}

std::int32_t GetLocationTile(const TKLocationData& kld, const TKCoordData& coord, TKOSTRA_Transform kvTrans)
{
    switch (kld.klp) {
    case klpTile:
        if (const std::optional<std::int32_t> tile = TileNumber(kld.iColTile, kld.iRowTile))
            return *tile;
        throw ELocationError("Die Kachel in Spalte " + IntToStr(kld.iColTile) + " und Zeile " + IntToStr(kld.iRowTile) +
                             " gibt es nicht: Spalten reichen von 0 bis " + IntToStr(kMaxTileColumn) +
                             ", Zeilen von 0 bis " + IntToStr(kMaxTileRow) + ".");
    case klpLongLat:
    case klpCoord: {
        const bool bProjected = kld.klp == klpCoord;
        const TCADVec2 pt = bProjected ? TCADVec2{kld.dXCoord, kld.dYCoord} : TCADVec2{kld.dLong, kld.dLat};
        // A number the ini held in a form no reader takes; searching with it would find no tile
        // and blame the raster.
        if (!std::isfinite(pt.X) || !std::isfinite(pt.Y))
            throw ELocationError("Die Koordinaten des Orts \"" + ShortForMessage(kld.sLocation) +
                                 "\" sind keine Zahlen (" + JoinStrings(kld.UnreadValues(), ", ") +
                                 "); bitte den Ort bearbeiten und die Koordinaten neu eingeben.");
        return coord.GetTileFromPoint(pt, bProjected, kvTrans);
    }
    }
    return -1;
}

TReadWarning OutsideRasterWarning(const TKLocationData& kld, const TKCoordData& coord)
{
    const std::string point =
        kld.klp == klpCoord ? "X " + FormatPointDecimal(kld.dXCoord) + ", Y " + FormatPointDecimal(kld.dYCoord)
                            : "Länge " + FormatPointDecimal(kld.dLong) + ", Breite " + FormatPointDecimal(kld.dLat);
    std::string reason = "Der Ort (" + point + ") liegt in keiner Kachel";
    reason += coord.TileCount() == 0 ? ": es sind keine Kachelkoordinaten geladen." : " der Koordinatendatei.";
    return TReadWarning{TReadProblem::NoTile, 0, coord.FileName(), reason};
}

std::optional<TReadWarning> ParseDatasetText(std::string_view text, std::string_view tileText, std::int32_t iDuration,
                                             std::vector<TKOSTRA_Values>& values)
{
    std::vector<TTileScan> scans{TTileScan(-1, std::string(tileText), values)};
    ScanDatasetText(text, iDuration, scans);
    return scans.front().result;
}

TTileDepthsMap ReadTilesValues(const TKConfigData& config, const std::vector<std::int32_t>& tiles,
                               const std::string& sDataDir, const TKOSTRAExportCallbackFunc& onExport)
{
    const TKOSTRA_LinkData version = FindVersionByUrl(config.sUrl);
    const auto durationCount = static_cast<std::int32_t>(EditionDurations(version).size());
    const std::string dir = WithTrailingSep(sDataDir);

    TTileDepthsMap depths;
    for (const std::int32_t iTile : tiles)
        depths[iTile];
    const auto warnAll = [&](const TReadWarning& warning) {
        for (auto& [iTile, tile] : depths)
            if (iTile != -1)
                tile.warnings.push_back(warning);
    };
    for (std::int32_t i = 0; i < durationCount; ++i) {
        if (onExport)
            onExport(i + 1, durationCount);
        std::vector<TTileScan> scans;
        for (auto& [iTile, tile] : depths)
            if (iTile != -1)
                scans.emplace_back(iTile, version.PadTile(iTile), tile.values);
        if (scans.empty())
            continue;
        const std::int32_t iDuration = kDurations[static_cast<std::size_t>(i)];
        const std::variant<TDatasetFile, TReadWarning> file = DatasetFileOf(config, iDuration, dir);
        if (const auto* problem = std::get_if<TReadWarning>(&file)) {
            warnAll(*problem);
            continue;
        }
        ReadDatasetFile(std::get<TDatasetFile>(file), iDuration, scans);
        for (TTileScan& scan : scans)
            if (scan.result)
                depths.at(scan.iTile).warnings.push_back(std::move(*scan.result));
    }
    return depths;
}

TTileDepthsMap ReadLocationsDepths(const TKConfigData& config, const TKCoordData& coord,
                                   const std::vector<TKLocationData>& locations, const std::string& sDataDir,
                                   const TKOSTRAExportCallbackFunc& onExport)
{
    const TKOSTRA_Transform kvTrans = FindVersionByUrl(config.sUrl).kvTrans;
    std::vector<std::int32_t> tiles;
    for (const TKLocationData& kld : locations) {
        try {
            tiles.push_back(GetLocationTile(kld, coord, kvTrans));
        } catch (const Exception&) {
        }
    }
    return ReadTilesValues(config, tiles, sDataDir, onExport);
}

std::vector<TKOSTRA_Values> ReadTileValues(const TKConfigData& config, std::int32_t iTile, const std::string& sDataDir,
                                           const TKOSTRAExportCallbackFunc& onExport,
                                           std::vector<TReadWarning>& warnings)
{
    TTileDepths tile = std::move(ReadTilesValues(config, {iTile}, sDataDir, onExport).at(iTile));
    warnings.insert(warnings.end(), std::make_move_iterator(tile.warnings.begin()),
                    std::make_move_iterator(tile.warnings.end()));
    return std::move(tile.values);
}

} // namespace nimbora
