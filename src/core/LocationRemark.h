// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A location's remark in its ini section. An ini value holds one line, so the first line goes
// under "remark" (what every reader of the file expects) and each further line under "remark1",
// "remark2", ...; a remark written unchanged would let its later lines become keys of their own.
#include <string>

namespace nimbora {

class TVemoMemIniFile;

std::string ReadRemark(const TVemoMemIniFile& ini, const std::string& section);
// Also removes the line keys a longer remark left in the section before.
void WriteRemark(TVemoMemIniFile& ini, const std::string& section, const std::string& remark);

} // namespace nimbora
