#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/descriptor/DescriptorCheck.h"
#include "core/text/PercentEncoding.h"

namespace tarnex {
namespace {

TEST(PercentEncodingTest, percentEncode_cases) {
    struct Case {
        std::string bytes, encoded;
    };
    const std::vector<Case> cases = {
        {"game.jar", "game.jar"},
        {"my game.jar", "my%20game.jar"},
        {"a#b?c%d.jar", "a%23b%3Fc%25d.jar"},
        {"a+b&c=d;e,f@g!$'()*~-_.jar", "a+b&c=d;e,f@g!$'()*~-_.jar"},
        {"\xE6\xB8\xB8\xE6\x88\x8F.jar", "%E6%B8%B8%E6%88%8F.jar"},  // UTF-8
        {"\xD3\xCE\xCF\xB7.jar", "%D3%CE%CF%B7.jar"},                // GBK
        {std::string("a\0b\tc\r\nd\x7F.jar", 13), "a%00b%09c%0D%0Ad%7F.jar"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentEncode(c.bytes), c.encoded) << c.bytes;
    }
}

// Every byte comes back as it was from the URL's last segment, as a descriptor check (or a
// phone) reads it, and none the encoding keeps can end or split the segment.
TEST(PercentEncodingTest, percentEncode_everyByteRoundTrips) {
    std::string all;
    for (int value = 0; value < 256; ++value) {
        if (value != '/') {
            all += char(value);
        }
    }
    const std::string encoded = percentEncode(all);
    EXPECT_EQ(encoded.find_first_of(" #?\r\n"), std::string::npos) << encoded;
    EXPECT_EQ(lastUrlSegment("http://host:8080/s/1/" + encoded), all);
}

TEST(PercentEncodingTest, percentDecode_lowerCaseHexAndStrayPercentSigns) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"%d3%Ce", "\xD3\xCE"}, {"100%", "100%"}, {"%4", "%4"},
        {"%zz", "%zz"},         {"%%41", "%A"},   {"a%2Fb", "a/b"},
    };
    for (const auto& [text, decoded] : cases) {
        EXPECT_EQ(percentDecode(text), decoded) << text;
    }
    // Readers of C strings keep an encoded NUL as it is written.
    EXPECT_EQ(percentDecode("a%00b%41"), std::string("a\0bA", 4));
    EXPECT_EQ(percentDecode("a%00b%41", EncodedNul::kKept), "a%00bA");
}

}  // namespace
}  // namespace tarnex
