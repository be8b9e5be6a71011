// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One writer at a time in a data folder. The program holds the lock for its whole life, and the
// writing commands of nimbora-cli for theirs; a second holder is refused at once instead of
// waiting. The lock is an advisory lock (flock) on the file "nimbora.lock" in the folder: the
// kernel releases it when its holder ends, however it ends, so a crashed program never leaves
// the folder locked. The file itself stays.
#include <string>

#include "frame/Errors.h"

namespace nimbora {

// A writer found the data folder held by another Nimbora instance and changed nothing.
class EDataFolderInUse : public Exception {
public:
    using Exception::Exception;
};

class TDataFolderLock {
public:
    enum class TState {
        Held,        // this object holds the lock
        Busy,        // another holder (another process, or another object here) has it
        Unavailable, // a read-only folder: nobody can hold the lock, and nobody can write there
        Blocked      // something at the lock file's name cannot be locked (a folder, a link, a
                     // file of another user): writers must not take that for a free folder
    };

    static constexpr const char* kFileName = "nimbora.lock";

    // Tries once, without waiting.
    explicit TDataFolderLock(const std::string& sDataDir);
    // Releases the lock.
    ~TDataFolderLock();
    TDataFolderLock(const TDataFolderLock&) = delete;
    TDataFolderLock& operator=(const TDataFolderLock&) = delete;

    TState State() const { return FState; }
    // Why the lock is unavailable or blocked.
    const std::string& Reason() const { return FsReason; }

private:
    int FFd = -1;
    TState FState = TState::Unavailable;
    std::string FsReason;
};

// "Der Datenordner "<dir>" wird von einer anderen Nimbora-Instanz verwendet.", or for a blocked
// lock "Die Sperrdatei "<file>" kann nicht benutzt werden (<cause>).": why a writer may not start.
std::string DataFolderInUseText(const std::string& sDataDir);
std::string DataFolderRefusalText(const TDataFolderLock& lock, const std::string& sDataDir);

} // namespace nimbora
