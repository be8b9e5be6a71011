// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/DatasetReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "frame/ZipArchive.h"
#include "geo/TileNumber.h"
#include "geo/Tolerance.h"

namespace nimbora {

namespace {

constexpr std::string_view kMissingMarker = "-99.9";
constexpr double kMissingValue = -99.9;
constexpr std::size_t kDepthFields = kReturnPeriods.size();

// Depths are written with "." or "," as decimal separator; both are read whatever the locale.
std::optional<double> TryParseDepth(std::string_view field)
{
    const std::string trimmed = Trim(field);
    std::string_view s = trimmed;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::string text(s);
    std::replace(text.begin(), text.end(), ',', '.');
    // from_chars would also take "inf" and "nan", which are no depths.
    const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    const bool startsLikeNumber =
        first < text.size() && (std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.');
    double d = 0;
    if (startsLikeNumber) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec == std::errc() && end == text.data() + text.size())
            return d;
    }
    return std::nullopt;
}

// A field as the user is shown it: short, and without control characters for a terminal.
std::string FieldText(std::string_view field)
{
    constexpr std::size_t kMaxShown = 20;
    std::string text(field.substr(0, kMaxShown));
    // The bytes Windows-1252 leaves undefined become C1 control characters.
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            c = '?';
    }
    return "\"" + Cp1252ToUtf8(text) + (field.size() > kMaxShown ? "...\"" : "\"");
}

TReadWarning Warning(TReadProblem kind, std::int32_t iDuration, std::string sReason)
{
    return TReadWarning{kind, iDuration, {}, std::move(sReason)};
}

// Appends the depths of a line (`fields`: the line after the tile and its separator): the nine of
// the return periods, or as many as a short line holds, for the first return periods, with the
// warning that the others are missing. A line that cannot give its depths appends nothing and
// gives the warning that says why.
std::optional<TReadWarning> AppendLineValues(std::string_view fields, std::string_view tileText, std::int32_t iDuration,
                                             std::vector<TKOSTRA_Values>& values)
{
    const std::string tile = "Kachel " + std::string(tileText);
    // A single separator at the end of a line opens no further field.
    if (!fields.empty() && fields.back() == ';')
        fields.remove_suffix(1);
    const std::size_t count = std::min(
        fields.empty() ? 0 : static_cast<std::size_t>(std::count(fields.begin(), fields.end(), ';')) + 1, kDepthFields);
    std::array<double, kDepthFields> depths{};
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t sep = fields.find(';');
        const std::string_view field = fields.substr(0, sep);
        const std::optional<double> d = TryParseDepth(field);
        if (d && IsSameValue(*d, kMissingValue))
            return Warning(TReadProblem::MarkedMissing, iDuration, "die " + tile + " ist als fehlend markiert");
        if (!d || !std::isfinite(*d) || *d < 0)
            return Warning(TReadProblem::DamagedLine, iDuration,
                           "in der Zeile der " + tile + " ist Feld " + IntToStr(k + 2) + " (" + FieldText(field) +
                               ") keine Niederschlagshöhe");
        depths[k] = *d;
        fields.remove_prefix(sep == std::string_view::npos ? fields.size() : sep + 1);
    }
    for (std::size_t k = 0; k < count; ++k)
        values.push_back({iDuration, kReturnPeriods[k], depths[k], std::nullopt});
    if (count < kDepthFields)
        return Warning(TReadProblem::ShortLine, iDuration,
                       "die Zeile der " + tile + " hat " + IntToStr(count) + " statt " + IntToStr(kDepthFields) +
                           " Niederschlagshöhen; es fehlen die Wiederkehrzeiten ab " +
                           FormatPointDecimal(kReturnPeriods[count]) + " a");
    return std::nullopt;
}

// For each return period the header's column "UC_<T>A" (the tile's column counts 0), or
// kNoColumn. The uncertainties stand after the depths and rain yields in the 2020 files; taking
// them by name keeps a reordered or shortened file from passing other numbers off as percentages.
constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
using TUncertaintyColumns = std::array<std::size_t, kDepthFields>;

TUncertaintyColumns UncertaintyColumns(std::string_view header)
{
    TUncertaintyColumns columns;
    columns.fill(kNoColumn);
    std::size_t column = 0;
    for (std::size_t from = 0;; ++column) {
        const std::size_t sep = header.find(';', from);
        const std::string name = Trim(header.substr(from, sep == std::string_view::npos ? sep : sep - from));
        for (std::size_t k = 0; k < kDepthFields; ++k)
            if (name == "UC_" + FormatIntDigits(static_cast<std::int64_t>(kReturnPeriods[k]), 3) + "A")
                columns[k] = column;
        if (sep == std::string_view::npos)
            break;
        from = sep + 1;
    }
    return columns;
}

bool HasUncertaintyColumns(const TUncertaintyColumns& columns)
{
    return std::any_of(columns.begin(), columns.end(), [](std::size_t c) { return c != kNoColumn; });
}

// Sets the uncertainties of the values a line added, from `fields` (the line after the tile). A
// percentage that is missing, no number or outside 0..100 leaves its range missing: a bound of
// 300 digits, a lower bound above the upper one or one of 0 would pass for a figure. The warning
// names the first of them.
std::optional<TReadWarning> AddUncertainties(std::string_view fields, const TUncertaintyColumns& columns,
                                             std::size_t firstValue, std::string_view tileText, std::int32_t iDuration,
                                             std::vector<TKOSTRA_Values>& values)
{
    const std::vector<std::string> parts = SplitString(fields, ";");
    std::optional<TReadWarning> warning;
    for (std::size_t i = firstValue; i < values.size(); ++i) {
        const std::size_t k = i - firstValue;
        const std::size_t column = columns[k];
        if (column == kNoColumn || column < 1)
            continue;
        const std::string_view field = column - 1 < parts.size() ? std::string_view(parts[column - 1]) : "";
        const std::optional<double> uc = TryParseDepth(field);
        if (uc && std::isfinite(*uc) && *uc >= 0 && *uc <= 100) {
            values[i].dUncertainty = uc;
            continue;
        }
        values[i].dUncertainty = std::nullopt;
        if (!warning)
            warning = Warning(TReadProblem::DamagedUncertainty, iDuration,
                              "in der Zeile der Kachel " + std::string(tileText) + " ist die Unsicherheit UC_" +
                                  FormatIntDigits(static_cast<std::int64_t>(kReturnPeriods[k]), 3) + "A (" +
                                  FieldText(field) + ") keine Prozentzahl von 0 bis 100");
    }
    return warning;
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// Text with a UTF-16 byte-order mark, narrowed to the ASCII the scan looks at.
bool IsUtf16(std::string_view bytes)
{
    return bytes.size() >= 2 &&
           ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

std::string NarrowUtf16(std::string_view bytes)
{
    const bool littleEndian = bytes[0] == '\xFF';
    std::string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const unsigned hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        const unsigned unit = hi << 8 | lo;
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return text;
}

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
    const auto noLine = [iDuration](const TTileScan& scan) {
        return Warning(TReadProblem::NoLine, iDuration, "keine Zeile für die Kachel " + scan.tileText);
    };
    // Lines end in LF or CR LF, or in CR alone in old Mac files; the header line shows which.
    const std::size_t headerEnd = std::find_if(text.begin(), text.end(), IsLineBreak) - text.begin();
    if (headerEnd == text.size()) {
        for (TTileScan& scan : scans)
            scan.result = noLine(scan);
        return;
    }
    const bool crOnly = text[headerEnd] == '\r' && (headerEnd + 1 == text.size() || text[headerEnd + 1] != '\n');
    const TUncertaintyColumns ucColumns = UncertaintyColumns(text.substr(0, headerEnd));
    const bool bWithUncertainty = HasUncertaintyColumns(ucColumns);
    const char separator = crOnly ? '\r' : '\n';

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
            const std::size_t prefix = scan.tileText.size() + 1;
            const char* end = start + prefix;
            while (end != last && !IsLineBreak(*end))
                ++end;
            const std::string_view fields(start + prefix, static_cast<std::size_t>(end - start) - prefix);
            if (!scan.bFound) {
                scan.bFound = true;
                scan.firstFields = std::string(fields);
                scan.firstValue = scan.values->size();
                if (fields.find(kMissingMarker) != std::string_view::npos)
                    scan.result = Warning(TReadProblem::MarkedMissing, iDuration,
                                          "die Kachel " + scan.tileText + " ist als fehlend markiert");
                else
                    scan.result = AppendLineValues(fields, scan.tileText, iDuration, *scan.values);
                if (bWithUncertainty) {
                    std::optional<TReadWarning> uc =
                        AddUncertainties(fields, ucColumns, scan.firstValue, scan.tileText, iDuration, *scan.values);
                    if (!scan.result)
                        scan.result = std::move(uc);
                }
            } else if (fields != scan.firstFields) {
                // Two lines that disagree: which of them holds the tile's depths is unknown.
                scan.values->resize(scan.firstValue);
                scan.result = Warning(TReadProblem::DamagedLine, iDuration,
                                      "die Kachel " + scan.tileText + " hat zwei verschiedene Zeilen");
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
            scan.result = noLine(scan);
}

// Reads the depths of every tile of `scans` from one duration's archive; each scan's result
// says why its tile got none, if so.
void ReadDatasetFile(const std::string& path, const std::string& fileName, std::int32_t iDuration,
                     std::vector<TTileScan>& scans)
{
    const auto problem = [&](TReadProblem kind, const std::string& reason) {
        for (TTileScan& scan : scans)
            scan.result = TReadWarning{kind, iDuration, path, reason};
    };
    if (!FileExistsReconnect(path))
        return problem(TReadProblem::NoFile, "die Datei fehlt im Datenordner");
    if (!TZipArchive::IsZipFile(path))
        return problem(TReadProblem::Unreadable, "keine gültige ZIP-Datei");
    try {
        const TZipArchive zip(path, kMaxDatasetTextSize);
        const std::string entryName = DatasetEntryName(fileName);
        const std::vector<std::string> names = zip.EntryNames();
        const auto entry = std::find(names.begin(), names.end(), entryName);
        if (entry == names.end())
            return problem(TReadProblem::Unreadable, "kein Eintrag \"" + entryName + "\" im Archiv");
        const std::string bytes = zip.ReadEntry(static_cast<std::size_t>(entry - names.begin()));
        if (IsUtf16(bytes))
            ScanDatasetText(NarrowUtf16(bytes), iDuration, scans);
        else
            ScanDatasetText(bytes, iDuration, scans);
        for (TTileScan& scan : scans)
            if (scan.result)
                scan.result->sFile = path;
    } catch (const EZipError& e) {
        problem(TReadProblem::Unreadable, e.Reason());
    }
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
        const auto file = config.dcFiles.find(iDuration);
        if (file == config.dcFiles.end()) {
            warnAll(Warning(TReadProblem::NoFile, iDuration, "keine Datei registriert"));
            continue;
        }
        const std::string& name = file->second.sFileName;
        if (!IsPlainFileName(name)) {
            warnAll(TReadWarning{TReadProblem::NoFile, iDuration, name,
                                 "der registrierte Name ist kein Dateiname im Datenordner"});
            continue;
        }
        ReadDatasetFile(dir + name, name, iDuration, scans);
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
