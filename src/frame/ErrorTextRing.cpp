// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorTextRing.h"

#include <memory>
#include <string>

#include "TextEncoding.h"

namespace nimbora {

namespace {

// The 99999 strings are allocated together on the heap when the ring is first used.
struct TErrorTextRing {
    std::unique_ptr<std::string[]> slots = std::make_unique<std::string[]>(kErrorTextRingSize);
    // Starts before the first slot.
    std::size_t index = kErrorTextRingSize - 1;
};

// A function-local static, created on the first call.
TErrorTextRing& Ring()
{
    static TErrorTextRing ring;
    return ring;
}

} // namespace

const char* ToRingPChar(std::string_view utf8)
{
    TErrorTextRing& ring = Ring();
    // Because index starts at the last slot, the first call lands on slot 0; 99998 wraps to 0.
    ring.index = (ring.index + 1) % kErrorTextRingSize;
    // Overwriting a slot frees the text returned kErrorTextRingSize calls earlier.
    ring.slots[ring.index] = Utf8ToCp1252(utf8);
    return ring.slots[ring.index].c_str();
}

} // namespace nimbora
