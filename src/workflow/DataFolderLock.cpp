// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/DataFolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/Errors.h"
#include "frame/FileNames.h"

namespace nimbora {

namespace {

// What stands at the lock file's name, when it is no file the lock can be taken on.
std::string NotALockFile(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return "ein Ordner";
    if (S_ISLNK(st.st_mode))
        return "ein symbolischer Link";
    if (!S_ISREG(st.st_mode))
        return "keine gewöhnliche Datei";
    return {};
}

} // namespace

TDataFolderLock::TDataFolderLock(const std::string& sDataDir)
{
    const std::string path = WithTrailingSep(sDataDir) + kFileName;
    // Not inherited: a program started from here (a PDF viewer) must not keep the folder locked.
    FFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (FFd < 0) {
        const int error = errno;
        FsReason = path + ": " + SystemErrorText(error);
        // Something stands there that cannot be opened for the lock: unless the folder itself is
        // read-only, a writer must not go on as if it were.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            const std::string what = NotALockFile(st);
            if (!what.empty() || ::access(sDataDir.c_str(), W_OK) == 0) {
                FsReason = what.empty() ? SystemErrorText(error) : what;
                FState = TState::Blocked;
            }
        }
        return;
    }
    // A pipe or a device opens, but a lock on it would guard nothing.
    struct stat st {};
    const bool bStat = ::fstat(FFd, &st) == 0;
    if (!bStat || !NotALockFile(st).empty()) {
        FsReason = bStat ? NotALockFile(st) : SystemErrorText(errno);
        FState = TState::Blocked;
        ::close(FFd);
        FFd = -1;
        return;
    }
    int rc = 0;
    do
        rc = ::flock(FFd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        FState = TState::Held;
        return;
    }
    if (errno == EWOULDBLOCK) {
        FState = TState::Busy;
    } else {
        FsReason = SystemErrorText(errno);
        FState = TState::Blocked;
    }
    ::close(FFd);
    FFd = -1;
}

TDataFolderLock::~TDataFolderLock()
{
    if (FFd >= 0)
        ::close(FFd);
}

std::string DataFolderInUseText(const std::string& sDataDir)
{
    return "Der Datenordner \"" + sDataDir + "\" wird von einer anderen Nimbora-Instanz verwendet.";
}

std::string DataFolderRefusalText(const TDataFolderLock& lock, const std::string& sDataDir)
{
    if (lock.State() == TDataFolderLock::TState::Blocked)
        return "Die Sperrdatei \"" + WithTrailingSep(sDataDir) + TDataFolderLock::kFileName +
               "\" kann nicht benutzt werden (" + lock.Reason() + ").";
    return DataFolderInUseText(sDataDir);
}

} // namespace nimbora
