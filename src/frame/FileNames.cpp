#include "FileNames.h"

#include <array>
#include <cstring>

#include "StringUtils.h"

namespace nimbora {

namespace {

namespace fs = std::filesystem;

constexpr char kSep = '/';

// A file name part cleaned of the characters no file system of the system's users accepts.
std::string CleanPathPart(const std::string& part)
{
    std::string cleaned = part;
    for (char& c : cleaned)
        if (std::strchr("\"*/:<>?\\|", c) != nullptr && c != '\0')
            c = '_';
    cleaned = Trim(cleaned);
    while (!cleaned.empty() && cleaned.back() == '.')
        cleaned.pop_back();
    if (IsReservedDeviceName(FileBaseName(cleaned)))
        cleaned.insert(cleaned.begin(), '_');
    return cleaned;
}

} // namespace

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

std::string ExtractFileExt(const std::string& path)
{
    const std::string name = ExtractFileName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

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

std::string SanitizeFileName(const std::string& path)
{
    if (DirectoryExistsReconnect(path))
        return {};
    std::string existing;
    std::string rest = path;
    for (auto slash = path.rfind(kSep); slash != std::string::npos;
         slash = slash == 0 ? std::string::npos : path.rfind(kSep, slash - 1)) {
        const std::string head = slash == 0 ? std::string(1, kSep) : path.substr(0, slash);
        if (DirectoryExistsReconnect(head)) {
            existing = path.substr(0, slash + 1);
            rest = path.substr(slash + 1);
            break;
        }
    }
    return existing + CleanPathPart(rest);
}

std::string FileBaseName(const std::string& path)
{
    const std::string name = ExtractFileName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

} // namespace nimbora
