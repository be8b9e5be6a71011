#include "ReplacingFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Errors.h"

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

} // namespace

TReplacingFile::TReplacingFile(std::string target)
    : FsTarget(std::move(target))
    , FsPath(FsTarget + ".partXXXXXX")
{
    FFd = ::mkstemp(FsPath.data());
    if (FFd < 0)
        Fail("kann nicht erstellt werden");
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
            Fail("kann nicht geschrieben werden");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void TReplacingFile::Commit(std::optional<mode_t> mode)
{
    if (::fchmod(FFd, mode.value_or(NewFileMode())) != 0 || ::fsync(FFd) != 0)
        Fail("kann nicht geschrieben werden");
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0)
        Fail("kann nicht geschrieben werden");
    if (::rename(FsPath.c_str(), FsTarget.c_str()) != 0)
        Fail("kann nicht ersetzt werden");
    FbCommitted = true;
}

void TReplacingFile::Fail(const char* what) const
{
    throw EFileError("Die Datei \"" + FsTarget + "\" " + what + ": " + std::strerror(errno));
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

} // namespace nimbora
