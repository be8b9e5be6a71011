// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LocationRemark.h"

#include "frame/IniFile.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"

namespace nimbora {

namespace {

constexpr const char* kRemarkKey = "remark";

std::string LineKey(std::size_t line)
{
    return line == 0 ? std::string(kRemarkKey) : kRemarkKey + IntToStr(line);
}

} // namespace

std::string ReadRemark(const TVemoMemIniFile& ini, const std::string& section)
{
    std::string remark = ini.ReadString(section, kRemarkKey, "");
    // Reading stops at the first missing numbered key, so a gap in the numbering ends the remark
    // there.
    for (std::size_t line = 1; ini.ValueExists(section, LineKey(line)); ++line)
        remark += "\n" + ini.ReadString(section, LineKey(line), "");
    return remark;
}

void WriteRemark(TVemoMemIniFile& ini, const std::string& section, const std::string& remark)
{
    // CR LF and lone CR both become LF before splitting, so "a\r\nb" and "a\rb" each give two
    // lines.
    const std::string normalized = ReplaceAll(ReplaceAll(remark, "\r\n", "\n"), "\r", "\n");
    std::vector<std::string> lines = SplitString(normalized, "\n");
    // With no lines from the split, an empty value is still written under "remark".
    if (lines.empty())
        lines.emplace_back();
    std::size_t line = 0;
    for (; line < lines.size(); ++line)
        ini.WriteString(section, LineKey(line), lines[line]);
    // Removes the consecutive keys left from a longer remark: writing two lines over four deletes
    // "remark2" and "remark3".
    for (; ini.ValueExists(section, LineKey(line)); ++line)
        ini.DeleteKey(section, LineKey(line));
}

} // namespace nimbora
