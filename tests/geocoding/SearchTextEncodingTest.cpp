// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "geocoding/Geocoding.h"

namespace nimbora {
namespace {

TEST(SearchTextEncodingTest, EncodesCharacterByCharacter)
{
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"Gießen Bahnhof", "Gie%C3%9Fen+Bahnhof"},
        {"&+/?#", "%26%2B%2F%3F%23"},
        {"!$'()*-.@_", "!$'()*-.@_"},
        {"AZaz09", "AZaz09"},
        {"\"`%,:;<=>[\\]^{|}~", "%22%60%25%2C%3A%3B%3C%3D%3E%5B%5C%5D%5E%7B%7C%7D%7E"},
        {"a\tb\r\n\x01\x7F", "a%09b%0D%0A%01%7F"},
        {std::string("a\0b", 3), "a%00b"},
        {"  ", "++"},
        {"Łódź €", "%C5%81%C3%B3d%C5%BA+%E2%82%AC"},
        // Windows-1252 bytes that are no UTF-8 ("Mönchengladbach" from an 8-bit source).
        {"M\xF6nchengladbach", "M%C3%B6nchengladbach"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeSearchText(c.text), c.encoded) << c.text;
}

} // namespace
} // namespace nimbora
