// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error-text ring: error texts are converted to the 8-bit code page (Windows-1252) and kept
// in a fixed ring of slots, so that the pointer a handler passes on stays valid long after the
// handler returned. GUI thread only.
#include <cstddef>
#include <string_view>

namespace nimbora {

constexpr std::size_t kErrorTextRingSize = 99999;

// Converts the UTF-8 text to Windows-1252 (characters the code page lacks become '?'), stores
// it in the next slot (0, 1, ..., 99998, 0, ...) and answers the slot's characters. The
// pointer stays valid until kErrorTextRingSize further conversions have happened.
const char* ToRingPChar(std::string_view utf8);

} // namespace nimbora
