// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppPaths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "Errors.h"
#include "FileNames.h"
#include "NumberText.h"
#include "TextEncoding.h"

namespace nimbora {

namespace {

namespace fs = std::filesystem;

constexpr char kSep = '/';

// This is a function-local static, created on first use; an empty value means no override is set.
std::string& MainPathOverride()
{
    static std::string dir;
    return dir;
}

// An empty value means SetDataDir was not called, and GetDataDir searches for the folder itself.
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

// A case-insensitive prefix test, so "/OPT/Nimbora/template/x" starts with
// "/opt/nimbora/Template/".
bool StartsWithText(const std::string& s, const std::string& prefix)
{
    // Upper-casing keeps the byte length of every letter it changes, so prefixes line up.
    return s.size() >= prefix.size() && AnsiUpperCase(s).compare(0, prefix.size(), AnsiUpperCase(prefix)) == 0;
}

std::string DottedExt(const std::string& ext)
{
    // "ini" becomes ".ini", while ".ini" and "" stay as they are.
    return ext.empty() || ext[0] == '.' ? ext : "." + ext;
}

// The name with the extension, unless it carries that extension already.
std::string NameWithExt(const std::string& name, const std::string& ext)
{
    const std::string dotted = DottedExt(ext);
    return dotted.empty() || ExtractFileExt(name) == dotted ? name : name + dotted;
}

} // namespace

std::string ApplExeName()
{
    std::error_code ec;
    // This reads the Linux /proc/self/exe link. On failure the name is empty, so the main path is
    // taken from an empty name.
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
    // For example, "/opt/nimbora/bin/" gives "/opt/nimbora/bin/Template/".
    return ApplGetMainPath() + "Template" + kSep;
}

std::string ApplGetPatternPath_s(bool)
{
    return ApplGetPatternPath();
}

std::string GetConfigPath_s(bool& fromHost)
{
    fromHost = false;
    return ApplGetMainPath();
}

std::string GetPathGemeinsDateien(const std::string& subDir, bool)
{
    std::string dir = ApplGetMainPath() + "Gemeinsame Dateien" + kSep;
    if (!subDir.empty())
        dir = WithTrailingSep(dir + subDir);
    std::error_code ec;
    // When making the path absolute fails, the path as given is normalized instead. Either way the
    // result ends with a separator.
    const fs::path absolute = fs::absolute(ToPath(dir), ec);
    return WithTrailingSep(FromPath((ec ? ToPath(dir) : absolute).lexically_normal()));
}

std::string GetTempDir()
{
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    // When there is an error or an empty answer, "/tmp/" is used.
    if (ec || tmp.empty())
        return "/tmp/";
    return WithTrailingSep(FromPath(tmp));
}

std::string ApplGetSharePath()
{
    // ".." is resolved lexically, so "/usr/bin/" gives "/usr/share/nimbora/" without touching the
    // disk.
    return WithTrailingSep(FromPath((ToPath(ApplGetMainPath()) / ".." / "share" / "nimbora").lexically_normal()));
}

std::string HomeDir()
{
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    // When the entry does not fit the 16384-byte buffer, the call fails and the result is empty.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

namespace {

// "<$variable>/nimbora/", else "<home>/<underHome>/nimbora/" as the XDG base directory rules have
// it (an unset or relative variable is ignored); empty without a home folder.
std::string XdgUserDir(const char* variable, const char* underHome)
{
    std::string base;
    // Only an absolute path is taken from the variable.
    if (const char* xdg = std::getenv(variable); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const std::string home = HomeDir(); !home.empty())
        base = WithTrailingSep(home) + underHome;
    else
        return {};
    // Trailing slashes are stripped but "/" itself is kept, so "/data//" gives "/data/nimbora/"
    // and "/" gives "/nimbora/".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return WithTrailingSep(base) + "nimbora" + kSep;
}

} // namespace

std::string GetUserDataDir()
{
    const std::string dir = XdgUserDir("XDG_DATA_HOME", ".local/share");
    // Without a home folder the data goes under the temporary folder, for example "/tmp/nimbora/".
    return dir.empty() ? GetTempDir() + "nimbora" + kSep : dir;
}

std::string GetUserConfigDir()
{
    return XdgUserDir("XDG_CONFIG_HOME", ".config");
}

std::string GetUserCacheDir()
{
    return XdgUserDir("XDG_CACHE_HOME", ".cache");
}

std::string GetDataDir()
{
    if (!DataDirSetting().empty())
        return DataDirSetting();
    const std::string pattern = ApplGetPatternPath();
    if (DirectoryExistsReconnect(pattern))
        return pattern;
    // Not the temporary folder: it is emptied at boot, and the data folder holds the user's
    // locations and downloads.
    const std::string dir = GetUserDataDir();
    std::error_code ec;
    // Errors are ignored here, and the path is returned even when it could not be created.
    fs::create_directories(ToPath(dir), ec);
    return dir;
}

void SetDataDir(const std::string& dir)
{
    DataDirSetting() = WithTrailingSep(dir);
}

bool IsInPatternPath(const std::string& path)
{
    return StartsWithText(path, ApplGetPatternPath());
}

std::string Set_PatternPath(const std::string& dir, bool create)
{
    // A folder already inside the template folder is returned unchanged, so the call can be
    // repeated.
    if (IsInPatternPath(dir))
        return dir;
    const std::string main = ApplGetMainPath();
    if (!StartsWithText(dir, main))
        return dir;
    // The prefix test ignores case, and the cut uses main's length. For example, main "/opt/n/"
    // and dir "/opt/n/Orte/" give "/opt/n/Template/Orte/".
    const std::string result = ApplGetPatternPath() + dir.substr(main.size());
    const std::string folder = ExtractFilePath(result);
    std::error_code ec;
    // The folder is created only when asked and when it is missing. A failure raises with the
    // error code and message.
    if (create && !folder.empty() && !fs::is_directory(ToPath(folder), ec)) {
        fs::create_directories(ToPath(folder), ec);
        if (ec)
            throw Exception("Fehler beim Anlegen des Verzeichnisses <" + folder +
                            "> !\r\nFehlercode: " + IntToStr(ec.value()) + "\r\n" + ec.message());
    }
    return result;
}

std::string BuildUserFileName(const std::string& ext, const std::string& dir, const std::string& name)
{
    // A name with no base name gives an empty path, which callers take as not found.
    if (FileBaseName(name).empty())
        return {};
    std::string result = name;
    // `dir` is prefixed unless the name's own folder is exactly `dir`.
    if (ExtractFilePath(name) != dir)
        result = WithTrailingSep(dir) + name;
    return NameWithExt(result, ext);
}

bool Exist_UserFile(const std::string& dir, const std::string& name, const std::string& ext)
{
    const std::string path = BuildUserFileName(ext, Set_PatternPath(dir, false), name);
    std::error_code ec;
    return !path.empty() && fs::exists(ToPath(path), ec);
}

bool Is_VersOK(const std::string& path, int minVersion, const TOnOldVersion& onOld)
{
    const TVemoMemIniFile ini(path);
    // A missing section or key reads as -1, so any minVersion of 0 or more marks such a file as
    // old.
    const int version = ini.ReadInteger("(-Version-)", "Version", -1);
    if (version >= minVersion)
        return true;
    // Without a callback, an old file is rejected.
    return onOld ? onOld(path, version) : false;
}

void Get_ExistUserFile(std::string& path, const std::string& dir, const std::string& name, const std::string& ext,
                       bool reportMissing, int minVersion, const TOnOldVersion& onOld)
{
    // The template folder's candidate must exist and be new enough. The candidate in `dir` is then
    // taken without a version check.
    path = BuildUserFileName(ext, Set_PatternPath(dir, false), name);
    if (!path.empty() && FileExistsReconnect(path) && Is_VersOK(path, minVersion, onOld))
        return;
    path = BuildUserFileName(ext, dir, name);
    if (!path.empty() && FileExistsReconnect(path))
        return;
    // The path is cleared so that callers see it empty on failure even when nothing is raised.
    path.clear();
    if (reportMissing)
        throw Exception("Datei <" + WithTrailingSep(dir) + NameWithExt(name, ext) + "> existiert nicht!");
}

std::unique_ptr<TVemoMemIniFile> Create_ExistMemIniFile(const std::string& dir, const std::string& name,
                                                        const std::string& ext, bool reportMissing, int minVersion,
                                                        const TOnOldVersion& onOld, std::string* psTemplateNotice)
{
    if (name.empty())
        return nullptr;
    if (psTemplateNotice != nullptr && !IsInPatternPath(dir) && IsInPatternPath(Set_PatternPath(dir, false)) &&
        Exist_UserFile(dir, name, ext)) {
        const std::string notice = "Datei (" + NameWithExt(name, ext) + ") wird aus Vorlageverzeichnis gelesen!";
        // The same notice twice in a row is held back. Storing each notice lets the next file's
        // notice through again.
        if (notice != LastTemplateNotice())
            *psTemplateNotice = notice;
        LastTemplateNotice() = notice;
    }
    std::string path;
    Get_ExistUserFile(path, dir, name, ext, reportMissing, minVersion, onOld);
    if (path.empty())
        return nullptr;
    // The ini is opened from the path Get_ExistUserFile settled on, whether that lies in the
    // template folder or in `dir`.
    return std::make_unique<TVemoMemIniFile>(path);
}

} // namespace nimbora
