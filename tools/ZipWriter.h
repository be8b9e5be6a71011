// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing ZIP archives for generated fixtures and the tests (the program itself only reads archives).
#include <string>
#include <vector>

namespace nimbora {

struct TZipEntry {
    std::string name;
    std::string data;
    bool stored = false; // kept uncompressed instead of deflated
};
// In archive order; an entry replaces an earlier one of the same name.
using TZipEntries = std::vector<TZipEntry>;

// Creates or replaces `path` with the entries; every entry carries the same fixed modification
// time so that equal input gives equal archives. Raises EFileError on failure.
void WriteZipArchive(const std::string& path, const TZipEntries& entries);

} // namespace nimbora
