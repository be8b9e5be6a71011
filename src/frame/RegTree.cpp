// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Case is folded first so that lookups ignore it; "\" then becomes a zero byte, which sorts
    // below every name character, so "A\B" ("A" 0 "B") comes before "A-B".
    std::string key = AnsiUpperCase(normalisedPath);
    std::replace(key.begin(), key.end(), '\\', '\0');
    return key;
}

std::vector<std::string> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> names;
    // Empty names are skipped, so "\A\\B\" splits into "A" and "B".
    for (auto& name : SplitString(path, "\\"))
        if (!name.empty())
            names.push_back(std::move(name));
    return names;
}

} // namespace

TRegKey::TRegKey(std::string path)
    : FsPath(std::move(path))
{
}

const TRegValue* TRegKey::Find(std::string_view name) const
{
    // Lookups go through the folded name, so "factor" finds "Factor".
    const auto at = FIndex.find(AnsiUpperCase(name));
    return at == FIndex.end() ? nullptr : &FValues[at->second];
}

bool TRegKey::Set(TRegValue value)
{
    // A new name is indexed at the position its value will take; for a name that is already there,
    // the position stays unchanged.
    const auto [at, bNew] = FIndex.try_emplace(AnsiUpperCase(value.Name), FValues.size());
    if (bNew) {
        FValues.push_back(std::move(value));
        return true;
    }
    TRegValue* const it = &FValues[at->second];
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
    // The stored key must continue the sort key with nothing or a zero byte, so "AB" is not taken
    // as lying below "A".
    const bool match = it != FKeys.end() && it->first.starts_with(sortKey) &&
                       (it->first.size() == sortKey.size() || it->first[sortKey.size()] == '\0');
    return match ? it : FKeys.end();
}

bool TRegTree::KeyExists(std::string_view path) const
{
    const std::string key = SortKey(NormaliseKeyPath(path));
    // An empty path is the root, which always exists.
    return key.empty() || AtOrBelow(key) != FKeys.end();
}

TRegKey& TRegTree::CreateKey(std::string_view path)
{
    std::vector<std::string> names = SplitKeyPath(path);
    std::string key = SortKey(JoinStrings(names, "\\"));
    // An exact match is returned with the spelling it already has.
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
    // The map key is the folded path computed before the parents' spelling was copied; the stored
    // path takes the spelling.
    return FKeys.try_emplace(std::move(key), JoinStrings(names, "\\")).first->second;
}

std::vector<std::string> TRegTree::SubKeyNames(std::string_view path) const
{
    std::string prefix = SortKey(NormaliseKeyPath(path));
    // The depth is the number of names in the path, which is also the index of the child's name
    // within a descendant's path.
    const std::size_t depth = prefix.empty() ? 0 : SplitKeyPath(NormaliseKeyPath(path)).size();
    // The zero byte is appended so that "A" does not match keys below "AB".
    if (!prefix.empty())
        prefix += '\0';
    std::vector<std::string> names;
    std::string lastFolded;
    for (auto it = FKeys.lower_bound(prefix); it != FKeys.end() && it->first.starts_with(prefix); ++it) {
        // The folded child name runs up to the next zero byte, or to the end when the key lies
        // directly below.
        const std::string folded = it->first.substr(prefix.size(), it->first.find('\0', prefix.size()) - prefix.size());
        // Keys below the same child sort next to each other, so only the first one's spelling is
        // used.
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
    // The view has length 3 so that the zero character is among those searched for.
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

} // namespace nimbora
