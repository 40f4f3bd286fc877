// OpenText on texts with characters that are no hexadecimal digits: such a character
// counts as -1 and the byte wraps around in 8 bits, so "G0" is F0, "4G" is 3F and
// "ZZ" is EF. The result must be what the same bytes written as plain hexadecimal
// open to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <string>

#include "foundation/aes.h"

namespace {

const std::string kKey = "0123456789abcdef-channel-key-31";

// Spells every byte that has a spelling with a non-hex character that way: bytes F0
// to FF as "G" + low digit, bytes with the low digit F as (high + 1) + "G".
std::string WithNonHexSpellings(const std::string& hex, int& respelled) {
    std::string out;
    respelled = 0;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const unsigned value = std::stoul(hex.substr(i, 2), nullptr, 16);
        char pair[3] = {hex[i], hex[i + 1], 0};
        if (value >= 0xF0) {
            pair[0] = 'G';
            ++respelled;
        } else if ((value & 0x0F) == 0x0F) {
            std::snprintf(pair, sizeof pair, "%X%c", (value >> 4) + 1, 'G');
            ++respelled;
        }
        out += pair;
    }
    return out;
}

}  // namespace

TEST(OpenTextNonHex, NonHexCharactersOpenLikeTheWrappedBytes) {
    const CAesText cipher(kKey);
    const std::string plain = "<status>1</status><data><localurl>http://localhost:6689/ab12cd34</localurl></data>";
    const std::string sealed = cipher.SealText(plain);
    int respelled = 0;
    const std::string nonHex = WithNonHexSpellings(sealed, respelled);
    ASSERT_GT(respelled, 0) << "the sealed text offers bytes to spell with non-hex characters";
    ASSERT_NE(nonHex, sealed);
    EXPECT_EQ(cipher.OpenText(nonHex), plain);

    // Whole blocks of one pair: each opens like its wrapped byte in plain hexadecimal.
    const std::pair<const char*, const char*> pairs[] = {
        {"ZZ", "EF"}, {"G0", "F0"}, {"g7", "F7"}, {"4G", "3F"}, {"0G", "FF"}, {"-9", "F9"}, {" a", "FA"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.first);
        std::string spelled, hex;
        for (int i = 0; i < 16; ++i) {
            spelled += pair.first;
            hex += pair.second;
        }
        EXPECT_EQ(cipher.OpenText(spelled), cipher.OpenText(hex));
    }
}
