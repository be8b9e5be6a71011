#pragma once
// Writing ZIP archives for generated fixtures (the program itself only reads archives).
#include <string>
#include <utility>
#include <vector>

namespace nimbora {

// (entry name, content) in archive order.
using TZipEntries = std::vector<std::pair<std::string, std::string>>;

// Creates or replaces `path` with the deflated entries; every entry carries the same fixed
// modification time so that equal input gives equal archives. Raises EFileError on failure.
void WriteZipArchive(const std::string& path, const TZipEntries& entries);

} // namespace nimbora
