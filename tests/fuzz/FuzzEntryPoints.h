// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The readers of outside data, each behind one function that takes the raw bytes of an input.
// The fuzz targets, the replay of their corpora and the truncated-input tests all go through
// this one table. A run swallows the errors the program raises itself (nimbora::Exception and
// its kin), which are the clean answers to bad input; anything else (another exception, a
// crash, a sanitizer report) is a fault.
#include <span>
#include <string>
#include <string_view>

namespace nimbora::fuzz {

struct TFuzzEntryPoint {
    const char* name; // also the folder of the target's corpus and crash inputs
    // Runs the reader on the bytes; returns the message of the program's own error, or empty
    // when the reader took the input.
    std::string (*run)(std::string_view bytes);
};

std::span<const TFuzzEntryPoint> FuzzEntryPoints();

// The entry point of that name; raises std::invalid_argument for an unknown name.
const TFuzzEntryPoint& FuzzEntryPoint(std::string_view name);

} // namespace nimbora::fuzz
