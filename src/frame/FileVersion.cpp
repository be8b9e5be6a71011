// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileVersion.h"

#include <array>
#include <fstream>
#include <vector>

#include "FileNames.h"

namespace nimbora {

namespace {

// The version marker the build links into every executable.
bool ParseVersionMarker(const std::string& bytes, std::size_t pos, std::array<int, 4>& parts)
{
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t start = pos;
        long value = 0;
        while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && pos - start < 5) {
            value = value * 10 + (bytes[pos] - '0');
            ++pos;
        }
        const char expected = i < 3 ? '.' : '\n';
        if (pos == start || pos >= bytes.size() || bytes[pos] != expected)
            return false;
        parts[i] = static_cast<int>(value);
        ++pos;
    }
    return true;
}

} // namespace

void GetFileVersion(const std::string& path, int& major, int& minor, int& release, int& build)
{
    major = minor = release = build = 0;
    std::ifstream in(ToPath(path), std::ios::binary);
    if (!in)
        return;
    // The marker text also stands in this very function; only a complete one counts.
    static const std::string kMarker = std::string("\nNIMBORA-") + "FILEVERSION:";
    // Room behind a marker for four numbers of up to five digits, their dots and the line end.
    constexpr std::size_t kVersionRoom = 24;
    // Executables with debug information are large; they are read a piece at a time.
    std::vector<char> chunk(std::size_t{1} << 20);
    std::string window;
    bool atEnd = false;
    while (!atEnd) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        window.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        atEnd = !in;
        std::size_t keepFrom = window.size() > kMarker.size() ? window.size() - kMarker.size() : 0;
        for (auto pos = window.find(kMarker); pos != std::string::npos; pos = window.find(kMarker, pos + 1)) {
            if (!atEnd && window.size() - pos < kMarker.size() + kVersionRoom) {
                keepFrom = pos; // its numbers may continue in the next piece
                break;
            }
            std::array<int, 4> parts{};
            if (ParseVersionMarker(window, pos + kMarker.size(), parts)) {
                major = parts[0];
                minor = parts[1];
                release = parts[2];
                build = parts[3];
                return;
            }
        }
        window.erase(0, keepFrom);
    }
}

} // namespace nimbora
