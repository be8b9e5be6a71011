#pragma once
// Replacing a file in a folder that other users may share (the temporary folder).
#include <string>

namespace nimbora {

// Writes `bytes` to a fresh file beside `path` and renames it onto `path`, so that a link planted
// under that name is replaced rather than followed. Raises EFileError when it cannot.
void ReplaceTextFile(const std::string& path, const std::string& bytes);

} // namespace nimbora
