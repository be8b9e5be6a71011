#include "RegTree.h"

#include <algorithm>

#include "StringUtils.h"
#include "TextEncoding.h"

namespace nimbora {

namespace {

// The map key of a path: folded for case, with the separator below every character a name can
// hold, so that "A\B" sorts before "A-B" as in a tree.
std::string SortKey(std::string_view normalisedPath)
{
    std::string key = AnsiUpperCase(normalisedPath);
    std::replace(key.begin(), key.end(), '\\', '\0');
    return key;
}

std::vector<std::string> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> names;
    for (auto& name : SplitString(path, "\\"))
        if (!name.empty())
            names.push_back(std::move(name));
    return names;
}

void AppendUtf16(std::string& out, std::uint32_t unit)
{
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

TRegKey::TRegKey(std::string path)
    : FsPath(std::move(path))
{
}

const TRegValue* TRegKey::Find(std::string_view name) const
{
    const auto it = std::find_if(FValues.begin(), FValues.end(),
                                 [&](const TRegValue& v) { return SameText(v.Name, name); });
    return it == FValues.end() ? nullptr : &*it;
}

bool TRegKey::Set(TRegValue value)
{
    const auto it = std::find_if(FValues.begin(), FValues.end(),
                                 [&](const TRegValue& v) { return SameText(v.Name, value.Name); });
    if (it == FValues.end()) {
        FValues.push_back(std::move(value));
        return true;
    }
    if (it->Type == value.Type && it->Data == value.Data)
        return false;
    // The stored spelling of the name stays, as the registry keeps it.
    it->Type = value.Type;
    it->Data = std::move(value.Data);
    return true;
}

const TRegKey* TRegTree::FindKey(std::string_view path) const
{
    const auto it = FKeys.find(SortKey(NormaliseKeyPath(path)));
    return it == FKeys.end() ? nullptr : &it->second;
}

std::map<std::string, TRegKey>::const_iterator TRegTree::AtOrBelow(const std::string& sortKey) const
{
    // The key itself sorts first, then its descendants, whose sort keys go on with a zero byte.
    const auto it = FKeys.lower_bound(sortKey);
    const bool match = it != FKeys.end() && it->first.starts_with(sortKey) &&
                       (it->first.size() == sortKey.size() || it->first[sortKey.size()] == '\0');
    return match ? it : FKeys.end();
}

bool TRegTree::KeyExists(std::string_view path) const
{
    const std::string key = SortKey(NormaliseKeyPath(path));
    return key.empty() || AtOrBelow(key) != FKeys.end();
}

TRegKey& TRegTree::CreateKey(std::string_view path)
{
    std::vector<std::string> names = SplitKeyPath(path);
    std::string key = SortKey(JoinStrings(names, "\\"));
    if (const auto it = FKeys.find(key); it != FKeys.end())
        return it->second;
    // Parents that exist keep the spelling they have.
    for (std::size_t depth = names.size(); depth-- > 1;) {
        const std::vector<std::string> parent(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(depth));
        if (const auto it = AtOrBelow(SortKey(JoinStrings(parent, "\\"))); it != FKeys.end()) {
            const std::vector<std::string> existing = SplitKeyPath(it->second.Path());
            std::copy(existing.begin(), existing.begin() + static_cast<std::ptrdiff_t>(depth), names.begin());
            break;
        }
    }
    return FKeys.try_emplace(std::move(key), JoinStrings(names, "\\")).first->second;
}

std::vector<std::string> TRegTree::SubKeyNames(std::string_view path) const
{
    std::string prefix = SortKey(NormaliseKeyPath(path));
    const std::size_t depth = prefix.empty() ? 0 : SplitKeyPath(NormaliseKeyPath(path)).size();
    if (!prefix.empty())
        prefix += '\0';
    std::vector<std::string> names;
    std::string lastFolded;
    for (auto it = FKeys.lower_bound(prefix); it != FKeys.end() && it->first.starts_with(prefix); ++it) {
        const std::string folded = it->first.substr(prefix.size(), it->first.find('\0', prefix.size()) - prefix.size());
        if (!names.empty() && folded == lastFolded)
            continue;
        names.push_back(SplitKeyPath(it->second.Path())[depth]);
        lastFolded = folded;
    }
    return names;
}

std::vector<const TRegKey*> TRegTree::Keys() const
{
    std::vector<const TRegKey*> keys;
    keys.reserve(FKeys.size());
    for (const auto& [sortKey, key] : FKeys)
        keys.push_back(&key);
    return keys;
}

std::string NormaliseKeyPath(std::string_view path)
{
    return JoinStrings(SplitKeyPath(path), "\\");
}

bool IsStorableName(std::string_view name)
{
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

std::string Utf8ToUtf16LE(std::string_view utf8)
{
    const std::string text = SanitizeUtf8(utf8);
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        std::uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUtf16(out, 0xD800 | (cp >> 10));
            AppendUtf16(out, 0xDC00 | (cp & 0x3FF));
        } else {
            AppendUtf16(out, cp);
        }
    }
    return out;
}

std::string Utf16LEToUtf8(std::string_view bytes)
{
    const auto unitAt = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    constexpr std::uint32_t kReplacement = 0xFFFD;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
    }
    return out;
}

} // namespace nimbora
