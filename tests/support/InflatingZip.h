// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Archives whose entry inflates to far more than the archive holds, as a hostile or damaged file
// can, for the tests of the size limits of the readers.
#include <cstdint>
#include <string>

namespace nimbora::test {

// Writes `path` with the one entry `entry`: at least `inflated` zero bytes (one more than a
// multiple of 258) from a deflate stream of about 1/160 of that, with `declared` as the entry's
// size in both headers. The CRC is left 0: a reader that keeps to its limit stops before it could
// check it.
void WriteInflatingZip(const std::string& path, const std::string& entry, std::uint64_t inflated,
                       std::uint32_t declared);

} // namespace nimbora::test
