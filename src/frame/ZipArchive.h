// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Read access to ZIP archives: the dataset archives, the tile workbook and the parameter
// archive. Entries are listed in archive order and read whole into memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Errors.h"

namespace nimbora {

// A file that is no readable archive or an entry that cannot be read. Reason() is the message
// without the archive's path, for callers that name the file themselves.
class EZipError : public EFileError {
public:
    EZipError(const std::string& message, std::string reason);
    const std::string& Reason() const { return FReason; }

private:
    std::string FReason;
};

class TZipArchive {
public:
    // No entry is inflated beyond this; a larger one is an error, not an exhausted machine.
    static constexpr std::uint64_t kMaxEntrySize = std::uint64_t{1} << 30;

    // Whether the file exists and is a readable ZIP archive.
    static bool IsZipFile(const std::string& path);

    // Opens the archive; raises EZipError with a plain message when it cannot.
    explicit TZipArchive(const std::string& path);
    // As above with a lower bound on entry sizes: each kind of file the program reads has its own,
    // which its real files stay well below.
    TZipArchive(const std::string& path, std::uint64_t maxEntrySize);
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    // Entry names in archive order.
    std::vector<std::string> EntryNames() const;
    // The whole entry; raises EZipError when it is damaged or larger than the archive's limit.
    std::string ReadEntry(std::size_t index) const;
    // The same into `into`, whose memory is kept for the next entry: a reader of many large
    // entries saves allocating and clearing it each time. After an error its content is undefined.
    void ReadEntry(std::size_t index, std::string& into) const;
    std::string ReadEntry(const std::string& name) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace nimbora
