// SPDX-License-Identifier: GPL-3.0-or-later
// A libFuzzer target for one reader; NIMBORA_FUZZ_TARGET names its entry point.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzEntryPoints.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const nimbora::fuzz::TFuzzEntryPoint& entry = nimbora::fuzz::FuzzEntryPoint(NIMBORA_FUZZ_TARGET);
    entry.run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
