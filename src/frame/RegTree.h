// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A registry subtree held in memory: keys by path, each with its values as the registry holds
// them (a type number and the data bytes). A key path is the key names from the root down,
// separated by "\" ("HKEY_CURRENT_USER\Software\Vemo"). Key and value names compare without
// regard to case, as in the registry; the spelling a key or value was created with is kept.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nimbora {

// Value types, numbered as in the registry (the names of the Windows headers are macros there).
constexpr std::uint32_t kRegNone = 0;
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

struct TRegValue {
    std::string Name; // UTF-8; empty for the key's default value
    std::uint32_t Type = kRegNone;
    // The bytes as the registry holds them: texts in UTF-16LE with their zero terminators,
    // a REG_DWORD in four bytes little-endian; a type this system does not know stays as read.
    std::string Data;

    bool operator==(const TRegValue&) const = default;
};

class TRegKey {
public:
    explicit TRegKey(std::string path);

    const std::string& Path() const { return FsPath; }
    // In the order they were created.
    const std::vector<TRegValue>& Values() const { return FValues; }
    const TRegValue* Find(std::string_view name) const;
    // Replaces the value of the same name in its place, or appends it. False when the value
    // was already there with the same type and data.
    bool Set(TRegValue value);

    bool operator==(const TRegKey& other) const { return FsPath == other.FsPath && FValues == other.FValues; }

private:
    std::string FsPath;
    std::vector<TRegValue> FValues;
    // The position of each value by its folded name: a key of tens of thousands of values is
    // read in linear time.
    std::map<std::string, std::size_t> FIndex;
};

class TRegTree {
public:
    // The key stored at exactly this path, or null.
    const TRegKey* FindKey(std::string_view path) const;
    // The key is stored, or some key below it (a key holds its parents, as in the registry).
    bool KeyExists(std::string_view path) const;
    // The key, created with the path's spelling when missing. Parents are not stored on their
    // own; they exist through their children.
    TRegKey& CreateKey(std::string_view path);
    // The names of the keys directly below `path` (all top-level names for an empty path),
    // sorted without regard to case as the registry lists them.
    std::vector<std::string> SubKeyNames(std::string_view path) const;
    // Every stored key, parents before their children, siblings sorted without regard to case.
    std::vector<const TRegKey*> Keys() const;

    bool operator==(const TRegTree&) const = default;

private:
    // The stored key at `sortKey` or the first one below it; end() when there is none.
    std::map<std::string, TRegKey>::const_iterator AtOrBelow(const std::string& sortKey) const;

    // By the folded path with "\" turned into a zero byte, so that the map's order is the tree's.
    std::map<std::string, TRegKey> FKeys;
};

// The path's key names joined by single "\", without leading, trailing or doubled "\".
std::string NormaliseKeyPath(std::string_view path);
// Whether the text can stand in a line of the file as a key path, value name or text: no line
// break and no zero character.
bool IsStorableName(std::string_view name);

} // namespace nimbora
