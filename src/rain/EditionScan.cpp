// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/EditionScan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "rain/DatasetLines.h"
#include "rain/PlainLine.h"

namespace nimbora::dataset {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::size_t kLinesBetweenStopChecks = 4096;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t DigitCount(std::uint64_t v)
{
    std::size_t n = 1;
    for (; v >= 10; v /= 10)
        ++n;
    return n;
}

TProblemCode CodeOf(TReadProblem kind)
{
    return static_cast<TProblemCode>(kind);
}

// About how many lines the text has, told by the length of its first lines; an eighth more, as
// the lines of tiles with depths can be shorter than those of the marked ones around them.
std::size_t ExpectedLines(const std::string& text, const TTextLayout& layout)
{
    constexpr std::size_t kSample = 64;
    const char* const first = text.data() + layout.iHeaderEnd + 1;
    const char* const last = text.data() + text.size();
    const char* p = first;
    std::size_t lines = 0;
    for (; lines < kSample && p < last; ++lines) {
        const auto* brk =
            static_cast<const char*>(std::memchr(p, layout.cSeparator, static_cast<std::size_t>(last - p)));
        p = brk != nullptr ? brk + 1 : last;
    }
    if (lines == 0 || p <= first)
        return 0;
    const auto average = static_cast<std::size_t>(p - first) / lines;
    return static_cast<std::size_t>(last - first) / std::max<std::size_t>(average, 1) * 9 / 8 + kSample;
}

// A data line that belongs to a tile: its first field is the tile's text.
struct TTileLine {
    std::int32_t iTile = 0;
    std::string_view tileText;
    const char* fields = nullptr; // after the tile's separator
};

// Tells the tile of a line by its first field, which must be the text PadTile writes for it,
// without building that text for every line.
class TTileTexts {
public:
    explicit TTileTexts(const TKOSTRA_LinkData& version)
        : FVersion(version)
        , FWidth(version.PadTile(0).size())
    {
    }

    std::optional<TTileLine> Of(const char* start, const char* last) const
    {
        const char* p = start;
        std::uint64_t v = 0;
        for (; p != last && IsDigit(*p); ++p) {
            v = v * 10 + static_cast<std::uint64_t>(*p - '0');
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return std::nullopt;
        }
        if (p == start)
            return p != last && *p == '-' ? Negative(start, last) : std::nullopt;
        if (p == last || *p != ';')
            return std::nullopt;
        // Zero-padded to the edition's width and not beyond: "045123" is tile 45123 in 2020 only.
        const auto length = static_cast<std::size_t>(p - start);
        if (length != std::max(FWidth, DigitCount(v)))
            return std::nullopt;
        return TTileLine{static_cast<std::int32_t>(v), {start, length}, p + 1};
    }

private:
    // A tile no edition numbers, but one ReadTileValues would look for all the same; -1 it never
    // looks for.
    std::optional<TTileLine> Negative(const char* start, const char* last) const
    {
        const char* semi = start;
        while (semi != last && *semi != ';' && !IsLineBreak(*semi))
            ++semi;
        if (semi == last || *semi != ';')
            return std::nullopt;
        std::int32_t tile = 0;
        const auto [end, ec] = std::from_chars(start, semi, tile);
        const std::string_view text(start, static_cast<std::size_t>(semi - start));
        if (ec != std::errc() || end != semi || tile == -1 || FVersion.PadTile(tile) != text)
            return std::nullopt;
        return TTileLine{tile, text, semi + 1};
    }

    const TKOSTRA_LinkData& FVersion;
    std::size_t FWidth;
};

// The scan of one text: every tile's first line is read, and a later line of the tile only
// compared with it, as ScanDatasetText does for the tiles it is asked for.
class TFileScan {
public:
    TFileScan(const std::string& text, std::int32_t iDuration, const TUncertaintyColumns& columns, TFileDepths& into)
        : FText(text.data())
        , FLast(text.data() + text.size())
        , FiDuration(iDuration)
        , FColumns(columns)
        , FReader(columns)
        , FResult(into)
    {
        FResult.bWithUncertainty = HasUncertaintyColumns(columns);
    }

    // Takes the line; returns where its line break is to be looked for from.
    const char* Line(const TTileLine& line)
    {
        const auto [index, bNew] = Record(line.iTile);
        if (!bNew)
            return Repeated(index, line);
        FResult.firstFields[index] = static_cast<std::uint32_t>(line.fields - FText);
        if (static_cast<std::size_t>(FLast - line.fields) >= kMissingMarker.size() &&
            std::memcmp(line.fields, kMissingMarker.data(), kMissingMarker.size()) == 0) {
            FResult.tiles[index].problem = CodeOf(TReadProblem::MarkedMissing);
            return line.fields;
        }
        const std::uint32_t row = AddRow();
        float* const uncertainties = FResult.bWithUncertainty ? &FResult.uncertainties[row * kDepthFields] : nullptr;
        if (const char* end = FReader.Read(line.fields, FLast, &FResult.depths[row * kDepthFields], uncertainties)) {
            FResult.tiles[index].iRow = row;
            return end;
        }
        DropRow();
        return Exactly(index, line);
    }

    // Room for about `lines` tiles: growing the lists line by line would copy them and fault in
    // their memory again and again.
    void Expect(std::size_t lines)
    {
        FResult.tiles.reserve(lines);
        FResult.firstFields.reserve(lines);
    }

    void Finish()
    {
        if (FbIndexed)
            std::sort(FResult.tiles.begin(), FResult.tiles.end(),
                      [](const TFileTile& a, const TFileTile& b) { return a.iTile < b.iTile; });
        FResult.firstFields.clear();
    }

private:
    // The tile's record and whether it is new. The files list their tiles in ascending order, so
    // a tile above the last one is new; only a file out of order needs an index.
    std::pair<std::size_t, bool> Record(std::int32_t iTile)
    {
        std::vector<TFileTile>& tiles = FResult.tiles;
        if (!FbIndexed) {
            if (tiles.empty() || iTile > tiles.back().iTile)
                return {Append(iTile), true};
            for (std::size_t i = 0; i < tiles.size(); ++i)
                FIndex.emplace(tiles[i].iTile, i);
            FbIndexed = true;
        }
        const auto [it, bNew] = FIndex.try_emplace(iTile, tiles.size());
        if (bNew)
            Append(iTile);
        return {it->second, bNew};
    }

    std::size_t Append(std::int32_t iTile)
    {
        FResult.tiles.push_back({iTile});
        FResult.firstFields.push_back(0);
        return FResult.tiles.size() - 1;
    }

    std::uint32_t AddRow()
    {
        const auto row = static_cast<std::uint32_t>(FResult.depths.size() / kDepthFields);
        FResult.depths.resize(FResult.depths.size() + kDepthFields, kNaN);
        if (FResult.bWithUncertainty)
            FResult.uncertainties.resize(FResult.uncertainties.size() + kDepthFields, kNaN);
        return row;
    }

    void DropRow()
    {
        FResult.depths.resize(FResult.depths.size() - kDepthFields);
        if (FResult.bWithUncertainty)
            FResult.uncertainties.resize(FResult.uncertainties.size() - kDepthFields);
    }

    // A later line of a tile: harmless when it repeats the first, else the tile's values go.
    const char* Repeated(std::size_t index, const TTileLine& line)
    {
        TFileTile& tile = FResult.tiles[index];
        if (tile.problem != kNoProblem)
            return line.fields;
        const std::string_view fields = FieldsAt(line.fields, FLast);
        if (fields != FieldsAt(FText + FResult.firstFields[index], FLast)) {
            tile.iRow = kNone;
            Keep(tile, TwoLinesWarning(line.tileText, FiDuration));
        }
        return fields.data() + fields.size();
    }

    // A line that is not plain, read by the reader of single tiles.
    const char* Exactly(std::size_t index, const TTileLine& line)
    {
        const std::string_view fields = FieldsAt(line.fields, FLast);
        std::vector<TKOSTRA_Values> values;
        const std::optional<TReadWarning> warning = ReadFirstLine(fields, line.tileText, FiDuration, FColumns, values);
        TFileTile& tile = FResult.tiles[index];
        if (!values.empty()) {
            const std::uint32_t row = AddRow();
            for (std::size_t k = 0; k < values.size(); ++k) {
                Store(FResult.depths, row, k, false, values[k].d_hN);
                if (values[k].dUncertainty)
                    Store(FResult.uncertainties, row, k, true, *values[k].dUncertainty);
            }
            tile.iRow = row;
        }
        if (warning)
            Keep(tile, *warning);
        return fields.data() + fields.size();
    }

    void Store(std::vector<float>& into, std::uint32_t row, std::size_t k, bool bUncertainty, double value)
    {
        const auto f = static_cast<float>(value);
        into[row * kDepthFields + k] = f;
        if (WidenFloat(f) != value)
            FResult.exact.push_back({row, static_cast<std::uint8_t>(k), bUncertainty, value});
    }

    void Keep(TFileTile& tile, const TReadWarning& warning)
    {
        tile.problem = CodeOf(warning.kind);
        if (warning.kind == TReadProblem::MarkedMissing)
            return;
        tile.iReason = static_cast<std::uint32_t>(FResult.reasons.size());
        FResult.reasons.push_back(warning.sReason);
    }

    const char* FText;
    const char* FLast;
    std::int32_t FiDuration;
    TUncertaintyColumns FColumns;
    TPlainLineReader FReader;
    TFileDepths& FResult;
    std::unordered_map<std::int32_t, std::size_t> FIndex;
    bool FbIndexed = false;
};

} // namespace

void TFileDepths::Clear()
{
    fileProblem.reset();
    sFile.clear();
    bWithUncertainty = false;
    tiles.clear();
    depths.clear();
    uncertainties.clear();
    exact.clear();
    reasons.clear();
    firstFields.clear();
}

void ScanEditionText(const std::string& text, const TKOSTRA_LinkData& version, std::int32_t iDuration,
                     const std::function<void()>& checkStop, TFileDepths& into)
{
    const std::optional<TTextLayout> layout = TextLayout(text);
    if (!layout)
        return;
    TFileScan scan(text, iDuration, UncertaintyColumns(std::string_view(text).substr(0, layout->iHeaderEnd)), into);
    scan.Expect(ExpectedLines(text, *layout));
    const TTileTexts tileTexts(version);
    const char* const last = text.data() + text.size();
    std::size_t lines = 0;
    for (const char* brk = text.data() + layout->iHeaderEnd; brk != nullptr && brk + 1 < last;) {
        if (++lines % kLinesBetweenStopChecks == 0 && checkStop)
            checkStop();
        const char* const start = brk + 1;
        const std::optional<TTileLine> line = tileTexts.Of(start, last);
        const char* const from = line ? scan.Line(*line) : start;
        brk = static_cast<const char*>(std::memchr(from, layout->cSeparator, static_cast<std::size_t>(last - from)));
    }
    scan.Finish();
}

} // namespace nimbora::dataset
