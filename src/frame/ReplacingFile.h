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
    explicit TReplacingFile(std::string target);
    // An unfinished file disappears; the target stays as it was.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    void Write(std::string_view bytes);
    // Gives the file `mode` (without one, 0666 less the umask, as for any new file), flushes it
    // to disk and renames it over the target. A link standing at the target is replaced, not
    // followed.
    void Commit(std::optional<mode_t> mode = std::nullopt);

private:
    [[noreturn]] void Fail(const char* what) const;

    std::string FsTarget;
    std::string FsPath;
    int FFd = -1;
    bool FbCommitted = false;
};

// Replaces the file's content through a TReplacingFile. A link standing at the name is followed,
// so that its target gets the content; an existing file keeps its permissions.
void ReplaceFileContent(const std::string& fileName, std::string_view bytes);

} // namespace nimbora
