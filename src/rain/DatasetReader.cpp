#include "rain/DatasetReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "frame/ZipArchive.h"

namespace nimbora {

namespace {

constexpr std::string_view kMissingMarker = "-99.9";
constexpr std::size_t kMaxDepthFields = kReturnPeriods.size();

// Depths are written with "." or "," as decimal separator; both are read whatever the locale.
double ParseDepth(std::string_view field)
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
    throw EConvertError("'" + Cp1252ToUtf8(field) + "' ist kein gültiger Gleitkommawert");
}

void AppendLineValues(std::string_view fields, std::int32_t iDuration, std::vector<TKOSTRA_Values>& values)
{
    // A single separator at the end of a line opens no further field.
    if (!fields.empty() && fields.back() == ';')
        fields.remove_suffix(1);
    if (fields.empty())
        return;
    for (std::size_t k = 0; k < kMaxDepthFields; ++k) {
        const std::size_t sep = fields.find(';');
        values.push_back({iDuration, kReturnPeriods[k], ParseDepth(fields.substr(0, sep))});
        if (sep == std::string_view::npos)
            break;
        fields.remove_prefix(sep + 1);
    }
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

std::string EntryNameOf(std::string name)
{
    const std::size_t zip = name.find(".zip");
    if (zip != std::string::npos)
        name.erase(zip, 4);
    return name;
}

void ReadDatasetFile(const std::string& path, const std::string& fileName, const std::string& tileText,
                     std::int32_t iDuration, std::vector<TKOSTRA_Values>& values)
{
    if (!TZipArchive::IsZipFile(path))
        return;
    const TZipArchive zip(path);
    const std::vector<std::string> names = zip.EntryNames();
    const auto entry = std::find(names.begin(), names.end(), EntryNameOf(fileName));
    if (entry == names.end())
        return;
    const std::string bytes = zip.ReadEntry(static_cast<std::size_t>(entry - names.begin()));
    if (IsUtf16(bytes))
        ParseDatasetText(NarrowUtf16(bytes), tileText, iDuration, values);
    else
        ParseDatasetText(bytes, tileText, iDuration, values);
}

} // namespace

std::int32_t GetLocationTile(const TKLocationData& kld, const TKCoordData& coord, TKOSTRA_Transform kvTrans)
{
    switch (kld.klp) {
    case klpTile: return kld.iColTile + 1000 * kld.iRowTile;
    case klpLongLat: return coord.GetTileFromPoint(TCADVec2{kld.dLong, kld.dLat}, false, kvTrans);
    case klpCoord: return coord.GetTileFromPoint(TCADVec2{kld.dXCoord, kld.dYCoord}, true, kvTrans);
    }
    return -1;
}

void ParseDatasetText(std::string_view text, std::string_view tileText, std::int32_t iDuration,
                      std::vector<TKOSTRA_Values>& values)
{
    std::string prefix(tileText);
    prefix += ';';
    // Lines end in LF or CR LF, or in CR alone in old Mac files; the header line shows which.
    const std::size_t headerEnd = std::find_if(text.begin(), text.end(), IsLineBreak) - text.begin();
    if (headerEnd == text.size())
        return;
    const bool crOnly = text[headerEnd] == '\r' && (headerEnd + 1 == text.size() || text[headerEnd + 1] != '\n');
    const char separator = crOnly ? '\r' : '\n';
    const char* const data = text.data();
    const char* const last = data + text.size();
    // One memchr per line and a prefix comparison: a whole file is scanned at memory speed.
    for (const char* brk = data + headerEnd; brk != nullptr && brk + 1 < last;) {
        const char* const start = brk + 1;
        const std::size_t left = static_cast<std::size_t>(last - start);
        if (left >= prefix.size() && std::memcmp(start, prefix.data(), prefix.size()) == 0) {
            const char* end = start + prefix.size();
            while (end != last && !IsLineBreak(*end))
                ++end;
            const std::string_view line(start, static_cast<std::size_t>(end - start));
            if (line.find(kMissingMarker) != std::string_view::npos)
                return;
            AppendLineValues(line.substr(prefix.size()), iDuration, values);
        }
        brk = static_cast<const char*>(std::memchr(start, separator, left));
    }
}

std::vector<TKOSTRA_Values> ReadTileValues(const TKConfigData& config, std::int32_t iTile, const std::string& sDataDir,
                                           const TKOSTRAExportCallbackFunc& onExport)
{
    const TKOSTRA_LinkData version = FindVersionByUrl(config.sUrl);
    const auto durationCount = static_cast<std::int32_t>(EditionDurations(version).size());
    const std::string tileText = iTile == -1 ? std::string() : version.PadTile(iTile);
    const std::string dir = WithTrailingSep(sDataDir);

    std::vector<TKOSTRA_Values> values;
    for (std::int32_t i = 0; i < durationCount; ++i) {
        if (onExport)
            onExport(i + 1, durationCount);
        if (iTile == -1)
            continue;
        const auto file = config.dcFiles.find(kDurations[i]);
        if (file == config.dcFiles.end() || !IsPlainFileName(file->second.sFileName))
            continue;
        ReadDatasetFile(dir + file->second.sFileName, file->second.sFileName, tileText, kDurations[i], values);
    }
    return values;
}

} // namespace nimbora
