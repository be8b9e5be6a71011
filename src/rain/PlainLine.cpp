// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/PlainLine.h"

#include <algorithm>
#include <charconv>

namespace nimbora::dataset {

namespace {

// Six significant digits come back from a float unchanged (FLT_DIG); seven may not.
constexpr std::uint64_t kMaxMantissa = 1000000;
constexpr int kMaxDecimals = 15;
constexpr double kPow10[kMaxDecimals + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the digits at `p` into `m`; false when they make more than six significant digits.
bool ReadDigits(const char*& p, std::uint64_t& m)
{
    for (; IsDigit(*p); ++p) {
        m = m * 10 + static_cast<std::uint64_t>(*p - '0');
        if (m >= kMaxMantissa)
            return false;
    }
    return true;
}

// A plain number at `p`, which is left at the byte after it; false when the field is not plain. An integer below 2^53
// divided by an exact power of ten is the correctly rounded double of the text, as from_chars reads it.
bool ReadNumber(const char*& p, double& value)
{
    const char* const start = p;
    std::uint64_t m = 0;
    if (!ReadDigits(p, m) || p == start)
        return false;
    int decimals = 0;
    if (*p == '.' || *p == ',') {
        const char* const first = ++p;
        if (!ReadDigits(p, m) || p == first || p - first > kMaxDecimals)
            return false;
        decimals = static_cast<int>(p - first);
    }
    value = static_cast<double>(m) / kPow10[decimals];
    return true;
}

bool EndsFields(const char* p, const char* last)
{
    return p == last || IsLineBreak(*p);
}

} // namespace

TPlainLineReader::TPlainLineReader(const TUncertaintyColumns& columns)
    : FUncertaintyOf(kDepthFields, -1)
{
    for (std::size_t k = 0; k < kDepthFields; ++k) {
        const std::size_t column = columns[k];
        // Column 0 is the tile's: a header naming it so gives no uncertainty.
        if (column == kNoColumn || column < 1)
            continue;
        const std::size_t field = column - 1;
        if (field >= FUncertaintyOf.size())
            FUncertaintyOf.resize(field + 1, -1);
        FUncertaintyOf[field] = static_cast<std::int8_t>(k);
    }
}

const char* TPlainLineReader::Read(const char* fields, const char* last, float* depths, float* uncertainties) const
{
    const char* p = fields;
    const std::size_t fieldCount = FUncertaintyOf.size();
    for (std::size_t j = 0; j < fieldCount; ++j) {
        const std::int8_t k = FUncertaintyOf[j];
        if (j < kDepthFields || k >= 0) {
            double value = 0;
            if (!ReadNumber(p, value))
                return nullptr;
            if (j < kDepthFields)
                depths[j] = static_cast<float>(value);
            if (k >= 0) {
                if (value > 100)
                    return nullptr;
                uncertainties[k] = static_cast<float>(value);
            }
        } else {
            for (; p != last && *p != ';' && !IsLineBreak(*p); ++p)
                if (*p == '-')
                    return nullptr;
        }
        if (j + 1 < fieldCount) {
            if (p == last || *p != ';')
                return nullptr;
            ++p;
        } else if (!EndsFields(p, last) && *p != ';') {
            return nullptr;
        }
    }
    // Fields beyond those read may hold anything but the missing marker.
    for (; !EndsFields(p, last); ++p)
        if (*p == '-')
            return nullptr;
    return p;
}

double WidenFloat(float f)
{
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, f);
    double d = 0;
    std::from_chars(text, written.ptr, d);
    return d;
}

} // namespace nimbora::dataset
