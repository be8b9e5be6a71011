// SPDX-License-Identifier: GPL-3.0-or-later
#include "InflatingZip.h"

#include "TestSupport.h"

namespace nimbora::test {

namespace {

// Deflate writes its bits from the least significant one up.
class TBitWriter {
public:
    void Bits(std::uint32_t value, int count)
    {
        FAcc |= static_cast<std::uint64_t>(value) << FCount;
        FCount += count;
        while (FCount >= 8) {
            FBytes += static_cast<char>(FAcc & 0xFF);
            FAcc >>= 8;
            FCount -= 8;
        }
    }
    std::string Finish()
    {
        if (FCount > 0)
            FBytes += static_cast<char>(FAcc & 0xFF);
        return std::move(FBytes);
    }

private:
    std::string FBytes;
    std::uint64_t FAcc = 0;
    int FCount = 0;
};

// One block with the fixed codes: a literal 0, then copies of the last 258 bytes at distance 1.
// Huffman codes are sent from their top bit, so the codes below are bit-reversed.
std::string ZeroStream(std::uint64_t inflated)
{
    constexpr std::uint32_t kLiteralZero = 0x0C; // 00110000 reversed
    constexpr std::uint32_t kCopy258 = 0xA3;     // length symbol 285 (11000101) reversed, then distance code 0
    TBitWriter w;
    w.Bits(1, 1); // last block
    w.Bits(1, 2); // fixed codes
    w.Bits(kLiteralZero, 8);
    for (std::uint64_t done = 1; done < inflated; done += 258)
        w.Bits(kCopy258, 13);
    w.Bits(0, 7); // end of block
    return w.Finish();
}

void Put16(std::string& s, std::uint32_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, std::uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// The fields local and central header share, from "version needed" to the extra field's length.
std::string CommonFields(const std::string& entry, std::uint32_t compressed, std::uint32_t declared)
{
    std::string s;
    Put16(s, 20);   // version needed
    Put16(s, 0);    // flags
    Put16(s, 8);    // deflated
    Put16(s, 0);    // time
    Put16(s, 0x21); // 1 January 1980
    Put32(s, 0);    // CRC
    Put32(s, compressed);
    Put32(s, declared);
    Put16(s, static_cast<std::uint32_t>(entry.size()));
    Put16(s, 0); // extra field
    return s;
}

} // namespace

void WriteInflatingZip(const std::string& path, const std::string& entry, std::uint64_t inflated,
                       std::uint32_t declared)
{
    const std::string data = ZeroStream(inflated);
    const auto compressed = static_cast<std::uint32_t>(data.size());
    std::string zip;
    Put32(zip, 0x04034B50);
    zip += CommonFields(entry, compressed, declared) + entry + data;

    const auto centralStart = static_cast<std::uint32_t>(zip.size());
    Put32(zip, 0x02014B50);
    Put16(zip, 20); // made by
    zip += CommonFields(entry, compressed, declared);
    Put16(zip, 0); // comment
    Put16(zip, 0); // disk
    Put16(zip, 0); // internal attributes
    Put32(zip, 0); // external attributes
    Put32(zip, 0); // offset of the local header
    zip += entry;
    const auto centralSize = static_cast<std::uint32_t>(zip.size()) - centralStart;

    Put32(zip, 0x06054B50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, centralSize);
    Put32(zip, centralStart);
    Put16(zip, 0);
    WriteFileBytes(path, zip);
}

} // namespace nimbora::test
