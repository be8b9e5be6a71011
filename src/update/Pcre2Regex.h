// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A compiled PCRE2 pattern (8-bit, UTF-8 subjects) with named groups.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora {

class TPcre2Regex {
public:
    // Case-sensitive; raises Exception with PCRE2's message when the pattern does not compile.
    explicit TPcre2Regex(const std::string& sPattern);
    ~TPcre2Regex();
    TPcre2Regex(const TPcre2Regex&) = delete;
    TPcre2Regex& operator=(const TPcre2Regex&) = delete;

    // The text of group `sGroup` in the first non-empty match in `subject`; nullopt when there
    // is none. Raises Exception with PCRE2's own message when matching itself fails.
    std::optional<std::string> FirstMatchGroup(std::string_view subject, const std::string& sGroup) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace nimbora
