// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file version the build stamps into every executable (the counterpart of a Windows
// version resource).
#include <string>

namespace nimbora {

// The version the build stamped into the file; all four 0 when it carries none.
void GetFileVersion(const std::string& path, int& major, int& minor, int& release, int& build);

} // namespace nimbora
