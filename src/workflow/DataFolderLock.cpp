// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/DataFolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "frame/Errors.h"
#include "frame/FileNames.h"

namespace nimbora {

TDataFolderLock::TDataFolderLock(const std::string& sDataDir)
{
    const std::string path = WithTrailingSep(sDataDir) + kFileName;
    // Not inherited: a program started from here (a PDF viewer) must not keep the folder locked.
    FFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (FFd < 0) {
        FsReason = path + ": " + SystemErrorText(errno);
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
        FsReason = path + ": " + SystemErrorText(errno);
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

} // namespace nimbora
