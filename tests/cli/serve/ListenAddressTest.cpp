// Where the server listens, read from --listen's text: an IP address (IPv6 in brackets) or
// "localhost", and a port up to 65535; anything else refused. Called in this process, one case a
// row.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "cli/serve/ListenAddress.h"

namespace tarnex::cli {
namespace {

struct AddressCase {
    std::string name;
    std::string text;
    bool valid;
    // For a valid address: its family, the host of its URLs (with the port after it), its port,
    // and what it reaches.
    bool ipv6 = false;
    std::string host;
    std::uint16_t port = 0;
    bool loopback = false;
    bool any = false;
};

AddressCase refused(std::string name, std::string text) {
    AddressCase c;
    c.name = std::move(name);
    c.text = std::move(text);
    c.valid = false;
    return c;
}

class ListenAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ListenAddressTest, parseListenAddress) {
    const AddressCase& c = GetParam();
    const std::optional<ListenAddress> address = parseListenAddress(c.text);
    ASSERT_EQ(address.has_value(), c.valid) << c.text;
    if (!c.valid) {
        return;
    }
    EXPECT_EQ(address->isIpv6(), c.ipv6);
    EXPECT_EQ(address->host(), c.host + ":" + std::to_string(c.port));
    EXPECT_EQ(address->port(), c.port);
    EXPECT_EQ(address->isLoopback(), c.loopback);
    EXPECT_EQ(address->isAnyAddress(), c.any);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ListenAddressTest,
    ::testing::Values(
        // Nothing given: this machine alone, a free port.
        AddressCase{"empty", "", true, false, "127.0.0.1", 0, true, false},
        // IPv4, with a port or without (a free one).
        AddressCase{"ipv4WithPort", "192.168.1.20:8080", true, false, "192.168.1.20", 8080, false,
                    false},
        AddressCase{"ipv4Alone", "192.168.1.20", true, false, "192.168.1.20", 0, false, false},
        AddressCase{"ipv4Any", "0.0.0.0:80", true, false, "0.0.0.0", 80, false, true},
        AddressCase{"ipv4LoopbackRange", "127.1.2.3:1", true, false, "127.1.2.3", 1, true, false},
        // The ports at the edges.
        AddressCase{"portZero", "127.0.0.1:0", true, false, "127.0.0.1", 0, true, false},
        AddressCase{"portHighest", "127.0.0.1:65535", true, false, "127.0.0.1", 65535, true, false},
        refused("portPastTheHighest", "127.0.0.1:65536"),
        refused("portFarPastTheHighest", "127.0.0.1:4294967296"),
        refused("portEmpty", "127.0.0.1:"), refused("portNegative", "127.0.0.1:-1"),
        refused("portWithSign", "127.0.0.1:+80"), refused("portWithJunk", "127.0.0.1:80x"),
        refused("portWithBlank", "127.0.0.1: 80"),
        // localhost, in any case, is 127.0.0.1 and never looked up; other names are refused.
        AddressCase{"localhost", "localhost:8080", true, false, "127.0.0.1", 8080, true, false},
        AddressCase{"localhostAlone", "localhost", true, false, "127.0.0.1", 0, true, false},
        AddressCase{"localhostInCapitals", "LocalHost:1", true, false, "127.0.0.1", 1, true, false},
        refused("hostName", "example.org:80"), refused("localhostInBrackets", "[localhost]:80"),
        // IPv6 in brackets, with a port or without.
        AddressCase{"ipv6Loopback", "[::1]:8080", true, true, "[::1]", 8080, true, false},
        AddressCase{"ipv6Alone", "[::1]", true, true, "[::1]", 0, true, false},
        AddressCase{"ipv6Any", "[::]:80", true, true, "[::]", 80, false, true},
        AddressCase{"ipv6LinkLocal", "[fe80::1]:65535", true, true, "[fe80::1]", 65535, false,
                    false},
        refused("ipv6WithoutBrackets", "::1"), refused("ipv6BracketNotClosed", "[::1:80"),
        refused("ipv6ColonWithoutPort", "[::1]:"), refused("ipv6JunkAfterBracket", "[::1]x80"),
        refused("ipv6PortPastTheHighest", "[::1]:65536"), refused("ipv6EmptyBrackets", "[]:80"),
        refused("ipv4InBrackets", "[127.0.0.1]:80"),
        // Neither address nor port.
        refused("portAlone", ":8080"), refused("colonAlone", ":"),
        refused("ipv4Short", "127.0.0:80"), refused("ipv4PartPast255", "127.0.0.256:80"),
        refused("blankAround", " 127.0.0.1:80")),
    [](const ::testing::TestParamInfo<AddressCase>& row) { return row.param.name; });

}  // namespace
}  // namespace tarnex::cli
