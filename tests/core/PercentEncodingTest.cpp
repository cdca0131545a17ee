// URLs made from archive names: what is encoded, and that decoding gives the bytes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/PercentEncoding.h"

namespace tarnex {
namespace {

TEST(PercentEncodingTest, encodesWhatAUrlPathCannotHold) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"game.jar", "game.jar"},
        {"a b#c%d?e.jar", "a%20b%23c%25d%3Fe.jar"},
        {"!$&'()*+,;=:@~-_./", "!$&'()*+,;=:@~-_./"},  // printable ASCII stays
        {std::string("\0\x1F\x7F", 3), "%00%1F%7F"},
        {"\xD3\xCE\xCF\xB7", "%D3%CE%CF%B7"},  // GBK
        {"游", "%E6%B8%B8"},                   // UTF-8
        {"", ""},
    };
    for (const auto& [bytes, encoded] : cases) {
        EXPECT_EQ(percentEncode(bytes), encoded) << encoded;
        EXPECT_EQ(percentDecode(encoded), bytes) << encoded;
    }
}

TEST(PercentEncodingTest, everyByteComesBack) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all += char(byte);
    }
    EXPECT_EQ(percentDecode(percentEncode(all)), all);
}

TEST(PercentEncodingTest, decode_lowerCaseHexAndStrayPercentSigns) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"%d3%Ce", "\xD3\xCE"}, {"100%", "100%"}, {"%4", "%4"},
        {"%zz", "%zz"},         {"%%41", "%A"},   {"a%2Fb", "a/b"},
    };
    for (const auto& [text, decoded] : cases) {
        EXPECT_EQ(percentDecode(text), decoded) << text;
    }
}

}  // namespace
}  // namespace tarnex
