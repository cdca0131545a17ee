#include <gtest/gtest.h>
#include <uriparser/Uri.h>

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
        {"a+b&c=d;e,f@g!$'()*~-_:.jar", "a+b&c=d;e,f@g!$'()*~-_:.jar"},
        {"Snake_[240x320].jar", "Snake_%5B240x320%5D.jar"},
        {"a\"<>{}|\\^`.jar", "a%22%3C%3E%7B%7D%7C%5C%5E%60.jar"},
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

// A strict URI parser (liburiparser, as java.net.URI and curl are strict) accepts the URL of
// every name, and its own unescaping gives the name back.
TEST(PercentEncodingTest, percentEncode_acceptedByAStrictUriParser) {
    std::string all;
    for (int value = 1; value < 256; ++value) {
        all += char(value);
    }
    for (const std::string& name :
         {std::string("Snake_[240x320].jar"), std::string("a\"<>{}|\\^`.jar"), all}) {
        const std::string url = "http://host:8080/s/1/" + percentEncode(name);
        UriUriA uri;
        const char* errorAt = nullptr;
        ASSERT_EQ(uriParseSingleUriA(&uri, url.c_str(), &errorAt), URI_SUCCESS)
            << url << " refused at " << (errorAt ? errorAt : "");
        ASSERT_NE(uri.pathTail, nullptr);
        std::string segment(uri.pathTail->text.first, uri.pathTail->text.afterLast);
        uriFreeUriMembersA(&uri);
        segment.resize(std::size_t(uriUnescapeInPlaceA(segment.data()) - segment.data()));
        EXPECT_EQ(segment, name);
    }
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
