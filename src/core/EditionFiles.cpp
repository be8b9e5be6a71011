// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/EditionFiles.h"

#include <algorithm>
#include <string_view>

#include "core/EditionCatalogue.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"

namespace nimbora {

namespace {

// The edition a DWD file name or download folder carries (".../KOSTRA_DWD_2010R/asc/"), in lower
// case; empty when it carries none.
std::string EditionInName(const std::string& sName)
{
    const std::string lower = AnsiLowerCase(sName);
    for (const std::string_view marker : {"kostra-dwd-", "kostra_dwd_"}) {
        const std::size_t at = lower.find(marker);
        if (at == std::string::npos)
            continue;
        const std::size_t from = at + marker.size();
        return lower.substr(from, lower.find_first_of("_./", from) - from);
    }
    return {};
}

std::string RegexEscaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (std::string_view(R"(\^$.|?*+()[]{}-/)").find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::regex NamePattern(const std::string& pattern)
{
    return std::regex(pattern, std::regex::ECMAScript | std::regex::icase);
}

} // namespace

TEditionFileNames::TEditionFileNames(const std::string& sVersion, const std::string& sUrl)
    : FsVersion(sVersion)
{
    const std::string fromUrl = EditionInName(sUrl);
    const std::string edition = "KOSTRA[-_]DWD[-_]" + RegexEscaped(fromUrl.empty() ? sVersion : fromUrl);
    FDataset = NamePattern("StatRR_" + edition + R"(_D([0-9]+)(_[A-Za-z0-9]+)?\.csv\.zip)");
    FWorkbook = NamePattern(edition + R"((_[A-Za-z0-9]+)+\.xlsx)");
    FParameter = NamePattern("Parameter_" + edition + R"(\.csv\.zip)");
}

bool TEditionFileNames::Matches(const std::string& sName) const
{
    // The letter case of the fixed parts is the store's: it files only names that begin with
    // "StatRR_KOSTRA" or "Parameter" or hold ".xlsx" exactly so.
    if (Contains(sName, ".xlsx"))
        return std::regex_match(sName, FWorkbook);
    if (StartsWith(sName, "Parameter"))
        return std::regex_match(sName, FParameter);
    std::smatch m;
    if (!StartsWith(sName, "StatRR_KOSTRA") || !std::regex_match(sName, m, FDataset))
        return false;
    return std::any_of(kDurations.begin(), kDurations.end(),
                       [&](std::int32_t d) { return m[1].str() == FormatDuration(FsVersion, d); });
}

} // namespace nimbora
