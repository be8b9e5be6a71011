#include "AppPaths.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "Errors.h"
#include "NumberText.h"
#include "UserInterface.h"

namespace nimbora {

namespace {

namespace fs = std::filesystem;

constexpr char kSep = '/';

std::string& MainPathOverride()
{
    static std::string dir;
    return dir;
}

std::string& DataDirSetting()
{
    static std::string dir;
    return dir;
}

// The notice Create_ExistMemIniFile showed last; the same one is not shown twice in a row.
std::string& LastTemplateNotice()
{
    static std::string notice;
    return notice;
}

std::string WithTrailingSep(std::string dir)
{
    if (!dir.empty() && dir.back() != kSep)
        dir += kSep;
    return dir;
}

fs::path ToPath(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string FromPath(const fs::path& p)
{
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

bool StartsWithText(const std::string& s, const std::string& prefix)
{
    // Upper-casing keeps the byte length of every letter it changes, so prefixes line up.
    return s.size() >= prefix.size() && AnsiUpperCase(s).compare(0, prefix.size(), AnsiUpperCase(prefix)) == 0;
}

// The directory part of a path, with its trailing separator ("" when there is none).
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

std::string DottedExt(const std::string& ext)
{
    return ext.empty() || ext[0] == '.' ? ext : "." + ext;
}

// The name with the extension, unless it carries that extension already.
std::string NameWithExt(const std::string& name, const std::string& ext)
{
    const std::string dotted = DottedExt(ext);
    return dotted.empty() || ExtractFileExt(name) == dotted ? name : name + dotted;
}

bool IsReservedDeviceName(const std::string& baseName)
{
    static const std::array<std::string, 22> kReserved = {
        "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
        "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
    std::string upper = baseName;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    for (const auto& r : kReserved)
        if (upper == r)
            return true;
    return false;
}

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

std::string ApplExeName()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : FromPath(exe);
}

std::string ApplGetMainPath()
{
    if (!MainPathOverride().empty())
        return MainPathOverride();
    return ExtractFilePath(ApplExeName());
}

void SetApplMainPath(const std::string& dir)
{
    MainPathOverride() = WithTrailingSep(dir);
}

std::string ApplGetPatternPath()
{
    return ApplGetMainPath() + "Template" + kSep;
}

std::string ApplGetPatternPath_s(bool)
{
    try {
        return ApplGetPatternPath();
    } catch (const std::exception& e) {
        ShowError("ApplGetPatternPath_s", e);
        return {};
    }
}

std::string GetConfigPath_s(bool& fromHost)
{
    fromHost = false;
    try {
        return ApplGetMainPath();
    } catch (const std::exception& e) {
        ShowError("GetConfigPath_s", e);
        return {};
    }
}

std::string GetPathGemeinsDateien(const std::string& subDir, bool)
{
    try {
        std::string dir = ApplGetMainPath() + "Gemeinsame Dateien" + kSep;
        if (!subDir.empty())
            dir = WithTrailingSep(dir + subDir);
        return WithTrailingSep(FromPath(fs::absolute(ToPath(dir)).lexically_normal()));
    } catch (const std::exception& e) {
        ShowError("GetPathGemeinsDateien", e);
        return {};
    }
}

std::string GetTempDir()
{
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec || tmp.empty())
        return "/tmp/";
    return WithTrailingSep(FromPath(tmp));
}

std::string GetDataDir()
{
    if (!DataDirSetting().empty())
        return DataDirSetting();
    const std::string pattern = ApplGetPatternPath();
    if (DirectoryExistsReconnect(pattern))
        return pattern;
    const std::string dir = GetTempDir() + "kostra" + kSep;
    std::error_code ec;
    fs::create_directories(ToPath(dir), ec);
    return dir;
}

void SetDataDir(const std::string& dir)
{
    DataDirSetting() = WithTrailingSep(dir);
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

bool IsInPatternPath(const std::string& path)
{
    return StartsWithText(path, ApplGetPatternPath());
}

std::string Set_PatternPath(const std::string& dir, bool create)
{
    try {
        if (IsInPatternPath(dir))
            return dir;
        const std::string main = ApplGetMainPath();
        if (!StartsWithText(dir, main))
            return dir;
        const std::string result = ApplGetPatternPath() + dir.substr(main.size());
        const std::string folder = ExtractFilePath(result);
        std::error_code ec;
        if (create && !folder.empty() && !fs::is_directory(ToPath(folder), ec)) {
            fs::create_directories(ToPath(folder), ec);
            if (ec)
                throw Exception("Fehler beim Anlegen des Verzeichnisses <" + folder +
                                "> !\r\nFehlercode: " + std::to_string(ec.value()) + "\r\n" + ec.message());
        }
        return result;
    } catch (const std::exception& e) {
        ShowError("Set_PatternPath", e);
        return dir;
    }
}

std::string BuildUserFileName(const std::string& ext, const std::string& dir, const std::string& name)
{
    if (FileBaseName(name).empty())
        return {};
    std::string result = name;
    if (ExtractFilePath(name) != dir)
        result = WithTrailingSep(dir) + name;
    return NameWithExt(result, ext);
}

bool Exist_UserFile(const std::string& dir, const std::string& name, const std::string& ext)
{
    try {
        const std::string path = BuildUserFileName(ext, Set_PatternPath(dir, false), name);
        std::error_code ec;
        return !path.empty() && fs::exists(ToPath(path), ec);
    } catch (const std::exception& e) {
        ShowError("Exist_UserFile", e);
        return false;
    }
}

bool Is_VersOK(const std::string& path, int minVersion, const TOnOldVersion& onOld)
{
    try {
        const TVemoMemIniFile ini(path);
        const int version = ini.ReadInteger("(-Version-)", "Version", -1);
        if (version >= minVersion)
            return true;
        return onOld ? onOld(path, version) : false;
    } catch (const std::exception& e) {
        ShowError("Is_VersOK", e);
        return false;
    }
}

void Get_ExistUserFile(std::string& path, const std::string& dir, const std::string& name, const std::string& ext,
                       bool reportMissing, int minVersion, const TOnOldVersion& onOld)
{
    try {
        path = BuildUserFileName(ext, Set_PatternPath(dir, false), name);
        if (!path.empty() && FileExistsReconnect(path) && Is_VersOK(path, minVersion, onOld))
            return;
        path = BuildUserFileName(ext, dir, name);
        if (!path.empty() && FileExistsReconnect(path))
            return;
        path.clear();
        if (reportMissing)
            throw Exception("Datei <" + WithTrailingSep(dir) + NameWithExt(name, ext) + "> existiert nicht!");
    } catch (const std::exception& e) {
        path.clear();
        ShowError("Get_ExistUserFile", e);
    }
}

std::unique_ptr<TVemoMemIniFile> Create_ExistMemIniFile(const std::string& dir, const std::string& name,
                                                        const std::string& ext, bool reportMissing, int minVersion,
                                                        const TOnOldVersion& onOld, bool notifyTemplate)
{
    try {
        if (name.empty())
            return nullptr;
        if (notifyTemplate && !IsInPatternPath(dir) && IsInPatternPath(Set_PatternPath(dir, false)) &&
            Exist_UserFile(dir, name, ext)) {
            const std::string notice = "Datei (" + NameWithExt(name, ext) + ") wird aus Vorlageverzeichnis gelesen!";
            if (notice != LastTemplateNotice())
                UI().Message(notice, TMessageKind::Information);
            LastTemplateNotice() = notice;
        }
        std::string path;
        Get_ExistUserFile(path, dir, name, ext, reportMissing, minVersion, onOld);
        if (path.empty())
            return nullptr;
        return std::make_unique<TVemoMemIniFile>(path);
    } catch (const std::exception& e) {
        ShowError("Create_ExistMemIniFile", e);
        return nullptr;
    }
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

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool StrToBoolEx(const std::string& text)
{
    const std::string upper = AnsiUpperCase(text);
    for (const char* word : {"J", "JA", "TRUE", "WAHR", "1", "Y", "YES", "X"})
        if (upper == word)
            return true;
    return false;
}

} // namespace nimbora
