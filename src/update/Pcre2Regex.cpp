// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pcre2Regex.h"

// Must come before pcre2.h so the unsuffixed pcre2_* names map to the 8-bit library functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {

namespace {

std::string ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    // A negative result means an unknown code or a too small buffer; the bare number is shown
    // then.
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "PCRE2 error " + IntToStr(code);
    return reinterpret_cast<const char*>(buffer);
}

struct TCodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct TMatchDeleter {
    void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};

} // namespace

struct TPcre2Regex::TImpl {
    std::unique_ptr<pcre2_code, TCodeDeleter> code;
};

TPcre2Regex::TPcre2Regex(const std::string& sPattern)
    : FImpl(std::make_unique<TImpl>())
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    FImpl->code.reset(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(sPattern.c_str()), sPattern.size(), 0, &error, &offset, nullptr));
    if (!FImpl->code)
        throw Exception(ErrorText(error) + " at offset " + IntToStr(offset));
}

TPcre2Regex::~TPcre2Regex() = default;

std::optional<std::string> TPcre2Regex::FirstMatchGroup(std::string_view subject, const std::string& sGroup) const
{
    // Sized from the pattern for all its groups and freed by the unique_ptr on every exit, throws
    // included.
    const std::unique_ptr<pcre2_match_data, TMatchDeleter> match(
        pcre2_match_data_create_from_pattern(FImpl->code.get(), nullptr));
    if (!match)
        throw Exception(ErrorText(PCRE2_ERROR_NOMEMORY));
    const int rc = pcre2_match(FImpl->code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                               PCRE2_NOTEMPTY, match.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH)
        return std::nullopt;
    if (rc < 0)
        throw Exception(ErrorText(rc));
    PCRE2_UCHAR* text = nullptr;
    PCRE2_SIZE length = 0;
    const int grc =
        pcre2_substring_get_byname(match.get(), reinterpret_cast<PCRE2_SPTR>(sGroup.c_str()), &text, &length);
    // A group name the pattern lacks, or a group left unset by the match, raises here instead of
    // yielding nullopt.
    if (grc < 0)
        throw Exception(ErrorText(grc));
    // The text is copied out before the substring PCRE2 allocated is freed.
    std::string result(reinterpret_cast<const char*>(text), length);
    pcre2_substring_free(text);
    return result;
}

} // namespace nimbora
