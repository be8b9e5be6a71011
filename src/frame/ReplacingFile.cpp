// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplacingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Errors.h"
#include "FileNames.h"

namespace nimbora {

namespace {

// The process's umask, read without setting it: umask() can only be asked by changing it for a
// moment, and another thread creating a file in that moment would get the wrong mode.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    return 022; // the usual default, should the kernel not tell
}

mode_t NewFileMode()
{
    return static_cast<mode_t>(0666 & ~CurrentUmask());
}

constexpr std::string_view kPartInfix = ".part";
constexpr std::size_t kPartSuffixLength = 6; // the XXXXXX of mkstemp

bool IsPartSuffix(std::string_view suffix)
{
    return suffix.size() == kPartSuffixLength && std::all_of(suffix.begin(), suffix.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

// The target a part file name belongs to ("t.xml" of "t.xml.partAb12Cd").
std::string TargetOfPart(const std::string& partName)
{
    return partName.substr(0, partName.size() - kPartInfix.size() - kPartSuffixLength);
}

// Removes the part file at `path` unless a writer still holds it; whether it is gone.
bool RemoveUnlessHeld(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st {};
    const bool bGone = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       ::unlink(path.c_str()) == 0;
    ::close(fd);
    return bGone;
}

// The part files killed writers left, found by listing a folder once per process: a thousand
// files written into one folder must not list it a thousand times. Killed writers leave their
// part files before this process looks; one abandoned while it runs waits for the next run.
class TLeftoverParts {
public:
    void Remove(const std::string& target)
    {
        namespace fs = std::filesystem;
        const fs::path targetPath(target);
        const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
        const std::lock_guard<std::mutex> lock(FMutex);
        auto listed = FFolders.find(folder.string());
        if (listed == FFolders.end())
            listed = FFolders.emplace(folder.string(), List(folder)).first;
        const auto parts = listed->second.find(targetPath.filename().string());
        if (parts == listed->second.end())
            return;
        std::erase_if(parts->second, [](const fs::path& part) { return RemoveUnlessHeld(part); });
    }

private:
    // The folder's part files by the name of their target.
    using TByTarget = std::map<std::string, std::vector<std::filesystem::path>>;
    static TByTarget List(const std::filesystem::path& folder)
    {
        TByTarget parts;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (IsLeftoverPartFile(name))
                parts[TargetOfPart(name)].push_back(it->path());
        }
        return parts;
    }

    std::mutex FMutex;
    std::map<std::string, TByTarget> FFolders;
};

// Part files of `target` that a killed writer left behind.
void RemoveAbandonedParts(const std::string& target)
{
    static TLeftoverParts leftovers;
    leftovers.Remove(target);
}

} // namespace

bool IsLeftoverPartFile(const std::string& name)
{
    const std::size_t tail = kPartInfix.size() + kPartSuffixLength;
    return name.size() > tail && name.compare(name.size() - tail, kPartInfix.size(), kPartInfix) == 0 &&
           IsPartSuffix(std::string_view(name).substr(name.size() - kPartSuffixLength));
}

// A writer holds a lock on its part file until it ends, so a part file that can be locked has no
// writer any more; one being written by another process right now is left alone.
void RemoveLeftoverPartFiles(const std::string& dir, const std::string& targetName)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(dir), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsLeftoverPartFile(name) && (targetName.empty() || TargetOfPart(name) == targetName))
            RemoveUnlessHeld(it->path());
    }
}

TReplacingFile::TReplacingFile(std::string target)
    : FsTarget(std::move(target))
    , FsPath(FsTarget + std::string(kPartInfix) + "XXXXXX")
{
    struct stat st {};
    // A link is replaced, not followed (see Commit), whatever it points to.
    const bool bLink = ::lstat(FsTarget.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (const std::string kind = bLink ? std::string() : NotAFileText(FsTarget); !kind.empty())
        throw EFileError("Die Datei \"" + FsTarget + "\" kann nicht ersetzt werden: " + kind);
    RemoveAbandonedParts(FsTarget);
    FFd = ::mkstemp(FsPath.data());
    if (FFd < 0)
        Fail("kann nicht erstellt werden", errno);
    // Held until the file is committed or removed: tells a later writer that it is not abandoned.
    ::flock(FFd, LOCK_EX);
}

TReplacingFile::~TReplacingFile()
{
    if (FFd >= 0)
        ::close(FFd);
    if (!FbCommitted)
        ::unlink(FsPath.c_str());
}

void TReplacingFile::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(FFd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail("kann nicht geschrieben werden", n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TReplacingFile::Commit(std::optional<mode_t> mode)
{
    if (::fchmod(FFd, mode.value_or(NewFileMode())) != 0 || ::fsync(FFd) != 0)
        Fail("kann nicht geschrieben werden", errno);
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0)
        Fail("kann nicht geschrieben werden", errno);
    if (::rename(FsPath.c_str(), FsTarget.c_str()) != 0)
        Fail("kann nicht ersetzt werden", errno);
    FbCommitted = true;
}

void TReplacingFile::Fail(const char* what, int err) const
{
    throw EFileError("Die Datei \"" + FsTarget + "\" " + what + ": " + SystemErrorText(err));
}

void ReplaceFileContent(const std::string& fileName, std::string_view bytes)
{
    namespace fs = std::filesystem;
    std::string target = fileName;
    std::error_code ec;
    if (fs::is_symlink(fs::path(fileName), ec)) {
        const fs::path resolved = fs::canonical(fs::path(fileName), ec);
        if (!ec)
            target = resolved.string();
    }
    struct stat st {};
    TReplacingFile file(target);
    file.Write(bytes);
    file.Commit(::stat(target.c_str(), &st) == 0 ? std::optional<mode_t>(st.st_mode & 07777) : std::nullopt);
}

void CopyFileReplacing(const std::string& source, const std::string& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = in < 0 ? errno : 0;
        if (in >= 0)
            ::close(in);
        throw EFileError("Die Datei \"" + source +
                         "\" kann nicht gelesen werden: " + (err != 0 ? SystemErrorText(err) : NotAFileText(source)));
    }
    TReplacingFile file(target);
    std::string chunk(1 << 16, '\0');
    for (;;) {
        const ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(in);
            throw EFileError("Die Datei \"" + source + "\" kann nicht gelesen werden: " + SystemErrorText(err));
        }
        if (n == 0)
            break;
        file.Write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    }
    ::close(in);
    file.Commit();
    // The modification time is the file's version for the store; a copy that lost it would look
    // like another version.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, target.c_str(), times, 0);
}

} // namespace nimbora
