// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileNames.h"

#include <algorithm>
#include <array>
#include <sys/stat.h>

#include "StringUtils.h"

namespace nimbora {

namespace {

namespace fs = std::filesystem;

// Only '/' separates path parts in the Extract functions; a backslash stays part of the name.
constexpr char kSep = '/';

// Empty when the path is of the wanted kind or when stat fails, which includes an empty or missing
// path. stat follows links, so a link is judged by its target.
std::string KindText(const std::string& path, bool bFolderWanted)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    if (S_ISDIR(st.st_mode))
        return bFolderWanted ? std::string() : "ist ein Verzeichnis";
    if (S_ISREG(st.st_mode))
        return bFolderWanted ? "ist kein Verzeichnis" : std::string();
    if (S_ISFIFO(st.st_mode))
        return "ist eine benannte Pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "ist ein Gerät";
    return bFolderWanted ? "ist kein Verzeichnis" : "ist keine gewöhnliche Datei";
}

} // namespace

// The UTF-8 bytes are passed unchanged as char8_t.
fs::path ToPath(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string FromPath(const fs::path& p)
{
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

std::string WithTrailingSep(std::string dir)
{
    if (!dir.empty() && dir.back() != kSep)
        dir += kSep;
    return dir;
}

// Keeps the trailing slash: "/a/b.txt" gives "/a/", and a name without a slash gives "".
std::string ExtractFilePath(const std::string& path)
{
    const auto slash = path.rfind(kSep);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path)
{
    const auto slash = path.rfind(kSep);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Includes the dot and looks only at the last name, so "x.d/a.tar.gz" gives ".gz" and "x.d/a"
// gives "".
std::string ExtractFileExt(const std::string& path)
{
    const std::string name = ExtractFileName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// symlink_status does not follow links, so a dangling link counts as taken. Any failure other than
// not_found also reads as taken.
bool NameTaken(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(ToPath(path), ec).type() != std::filesystem::file_type::not_found;
}

// Follows links; an error or a directory gives false.
bool FileExistsReconnect(const std::string& path)
{
    std::error_code ec;
    const auto status = fs::status(ToPath(path), ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool DirectoryExistsReconnect(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(ToPath(path), ec);
}

// Compares the whole base name with case folded: "com1" matches, "COM10" does not.
bool IsReservedDeviceName(std::string_view baseName)
{
    static const std::array<std::string, 22> kReserved = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    std::string upper(baseName);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    for (const auto& r : kReserved)
        if (upper == r)
            return true;
    return false;
}

// Cuts at the last dot only: "a.b.c" gives "a.b".
std::string FileBaseName(const std::string& path)
{
    const std::string name = ExtractFileName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string NotAFileText(const std::string& path)
{
    return KindText(path, false);
}

std::string NotAFolderText(const std::string& path)
{
    return KindText(path, true);
}

// A single name with no '/' or '\', and neither "." nor "..".
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Each control byte and each of the characters /\:*?"<>| becomes '-'. The result is cut to 120
// bytes, leading blanks and trailing blanks and dots are trimmed, and the fallback replaces an
// empty result.
std::string FileNameFromText(std::string_view text, std::string_view fallback)
{
    constexpr std::size_t kMaxBytes = 120;
    std::string name;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool forbidden =
            u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        name += forbidden ? '-' : c;
    }
    if (name.size() > kMaxBytes) {
        // name[cut] is the first dropped byte. If it continues a character, the cut moves back so
        // the whole character is dropped.
        std::size_t cut = kMaxBytes;
        // Back to the start of a UTF-8 character: continuation bytes are 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    const std::size_t first = name.find_first_not_of(' ');
    // "  Bericht. " becomes "Bericht", and a name of only dots and blanks becomes empty.
    const std::size_t last = name.find_last_not_of(" .");
    name = first == std::string::npos || last == std::string::npos || last < first
               ? std::string()
               : name.substr(first, last - first + 1);
    if (name.empty())
        return std::string(fallback);
    // Windows takes "CON.x.pdf" for the device as well: the part before the first dot counts.
    const std::size_t dot = std::min(name.find('.'), name.size());
    if (IsReservedDeviceName(std::string_view(name).substr(0, dot)))
        name.insert(dot, "_");
    return name;
}

} // namespace nimbora
