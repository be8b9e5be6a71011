// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a file so that it is never seen half-written: the bytes go to a file beside the target
// that takes the target's place by rename only when complete. Used for the ini file, downloads
// and the comparison file.
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace nimbora {

class TReplacingFile {
public:
    // Creates "<target>.part<random>" in the target's folder, after removing the part files of
    // the same target that killed writers left there. Every error raised by this class is an
    // EFileError whose message names the target, so callers can tell a local-file failure.
    // A target that is a folder, a device or a pipe is refused: a rename would put a file in the
    // place of a device, and a pipe would take the bytes away.
    explicit TReplacingFile(std::string target);
    // An unfinished file disappears; the target stays as it was.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    void Write(std::string_view bytes);
    // The file the bytes go to until Commit: complete on disk after each Write, for a look at
    // what arrived before it replaces the target.
    const std::string& PartPath() const { return FsPath; }
    // Gives the file `mode` (without one, 0666 less the umask, as for any new file), flushes it
    // to disk and renames it over the target. A link standing at the target is replaced, not
    // followed.
    void Commit(std::optional<mode_t> mode = std::nullopt);

private:
    [[noreturn]] void Fail(const char* what, int err) const;

    std::string FsTarget;
    std::string FsPath;
    int FFd = -1;
    bool FbCommitted = false;
};

// Replaces the file's content through a TReplacingFile. A link standing at the name is followed,
// so that its target gets the content; an existing file keeps its permissions.
void ReplaceFileContent(const std::string& fileName, std::string_view bytes);

// Copies the file `source` to `target` through a TReplacingFile: the target is either the old file
// or the whole copy, never a part of it. The copy keeps the source's modification time.
void CopyFileReplacing(const std::string& source, const std::string& target);

// Whether a file name is what a TReplacingFile leaves behind when its process was killed before
// the rename: "<name>.part" and six letters or digits.
bool IsLeftoverPartFile(const std::string& name);
// Removes the part files in `dir` that killed writers left: those of the file `targetName`
// there, or all of them when it is empty. A part file that a writer still holds stays.
void RemoveLeftoverPartFiles(const std::string& dir, const std::string& targetName = {});

} // namespace nimbora
