/*
 * Decides where a request was sent and which base URL answers it. parseAuthority turns a Host
 * header's text into a single spelling: IPv6 literals are rewritten by inet_ntop, names are
 * lowercased, dotted IPv4 addresses are normalised, and an optional port from 1 to 65535 is kept.
 * requestOrigin compares that result with the authority of the socket the request came in on, with
 * "localhost" when that socket is a loopback one, and then with the public address that
 * parsePublicUrl read. The first match gives the base URL, built by baseUrlOf; no match makes the
 * request misdirected.
 */
#include "cli/serve/RequestHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>

#include "core/text/AsciiCase.h"

namespace tarnex::cli {
namespace {

constexpr std::uint16_t kHttpPort = 80;
constexpr std::size_t kMaxHostName = 253;

// Any other byte, such as '@', '%' or a space, makes parseAuthority refuse the text.
bool isNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

// The address of a socket as an Authority's host spells it, and its port. An IPv4 client of an
// IPv6 socket came in on the IPv4 address.
Authority authorityOf(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET6) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
        const std::uint16_t port = ntohs(ipv6->sin6_port);
        if (IN6_IS_ADDR_V4MAPPED(&ipv6->sin6_addr)) {
            ::inet_ntop(AF_INET, &ipv6->sin6_addr.s6_addr[12], text, sizeof text);
            return {text, port};
        }
        ::inet_ntop(AF_INET6, &ipv6->sin6_addr, text, sizeof text);
        // Bracketed, as parseAuthority spells an IPv6 host, so the two compare equal.
        return {"[" + std::string(text) + "]", port};
    }
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    ::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text);
    return {text, ntohs(ipv4->sin_port)};
}

bool isLoopback(const sockaddr* address) {
    if (address->sa_family == AF_INET6) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_V4MAPPED(&ipv6->sin6_addr)) {
            return ipv6->sin6_addr.s6_addr[12] == 127;
        }
        return IN6_IS_ADDR_LOOPBACK(&ipv6->sin6_addr);
    }
    // s_addr is in network order; after ntohl the top byte is the first of the dotted four.
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
}

// Whether `asked` names `own`: the same host, and the same port when it names one.
bool names(const Authority& asked, const std::string& host, std::uint16_t port) {
    return asked.host == host && (!asked.port || *asked.port == port);
}

}  // namespace

std::optional<Authority> parseAuthority(std::string_view text) {
    Authority authority;
    std::string_view port;
    bool hasPort = false;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        // "[]" leaves an empty address, which inet_pton refuses.
        const std::string address(text.substr(1, close - 1));
        in6_addr binary{};
        char canonical[INET6_ADDRSTRLEN] = {};
        // A NUL inside would end c_str() early, so text such as "::1", a NUL and more would
        // otherwise read as ::1.
        if (address.find('\0') != std::string::npos ||
            ::inet_pton(AF_INET6, address.c_str(), &binary) != 1 ||
            !::inet_ntop(AF_INET6, &binary, canonical, sizeof canonical)) {
            return std::nullopt;
        }
        // Through the binary form "[0:0::1]" and "[::1]" become the same host.
        authority.host = "[" + std::string(canonical) + "]";
        const std::string_view rest = text.substr(close + 1);
        // After ']' only ":PORT" or nothing: "[::1]x" is refused, and "[::1]:" goes on with an
        // empty port that is refused below.
        if (!rest.empty() && !rest.starts_with(':')) {
            return std::nullopt;
        }
        hasPort = !rest.empty();
        port = hasPort ? rest.substr(1) : rest;
    } else {
        const auto colon = text.find(':');
        // With no colon this is the whole text; a second colon stays in the port text and fails
        // the check on where from_chars ended.
        const std::string_view name = text.substr(0, colon);
        if (name.empty() || name.size() > kMaxHostName ||
            !std::all_of(name.begin(), name.end(), isNameByte)) {
            return std::nullopt;
        }
        authority.host.reserve(name.size());
        for (const char c : name) {
            authority.host += asciiLower(c);
        }
        // A dotted IPv4 address in its one spelling; any other run of digits and dots is no
        // address of this server, and is left as a name that names none.
        in_addr binary{};
        char canonical[INET_ADDRSTRLEN] = {};
        if (::inet_pton(AF_INET, authority.host.c_str(), &binary) == 1 &&
            ::inet_ntop(AF_INET, &binary, canonical, sizeof canonical)) {
            authority.host = canonical;
        }
        hasPort = colon != std::string_view::npos;
        port = hasPort ? text.substr(colon + 1) : std::string_view{};
    }
    if (hasPort) {
        unsigned number = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
        // A sign stops from_chars at once. Port 0 and any number past 65535 are refused. "0080"
        // still reads as 80.
        if (port.empty() || port.size() > 5 || error != std::errc{} ||
            end != port.data() + port.size() || number == 0 || number > 65535) {
            return std::nullopt;
        }
        authority.port = std::uint16_t(number);
    }
    return authority;
}

std::optional<Authority> parsePublicUrl(std::string_view url) {
    constexpr std::string_view kScheme = "http://";
    if (url.size() < kScheme.size() ||
        !equalsIgnoringAsciiCase(url.substr(0, kScheme.size()), kScheme)) {
        return std::nullopt;
    }
    url.remove_prefix(kScheme.size());
    const auto slash = url.find('/');
    const std::string_view path = slash == std::string_view::npos ? "" : url.substr(slash);
    if (path != "" && path != "/") {
        return std::nullopt;
    }
    // parseAuthority takes no "user@", "?" or "#": none is a byte of a host or a port.
    return parseAuthority(url.substr(0, slash));
}

std::string baseUrlOf(const Authority& authority) {
    return "http://" + authority.host +
           (authority.port ? ":" + std::to_string(*authority.port) : std::string{});
}

RequestOrigin requestOrigin(std::optional<std::string_view> host, bool http11,
                            const sockaddr* local, const std::optional<Authority>& publicAddress) {
    // authorityOf always sets the port, so *own.port below is read safely.
    const Authority own = authorityOf(local);
    const RequestOrigin ownOrigin{RequestOrigin::Kind::kServer, baseUrlOf(own)};
    if (!host) {
        // HTTP/1.1 requires the header; a phone's HTTP/1.0 request does without.
        if (http11) {
            return {RequestOrigin::Kind::kMalformed, {}};
        }
        // Without a Host header, the public address wins over the socket's own.
        return publicAddress
                   ? RequestOrigin{RequestOrigin::Kind::kServer, baseUrlOf(*publicAddress)}
                   : ownOrigin;
    }
    const std::optional<Authority> asked = parseAuthority(*host);
    if (!asked) {
        return {RequestOrigin::Kind::kMalformed, {}};
    }
    // "localhost" counts only for a request that came in on a loopback address; sent to a network
    // address it is misdirected.
    if (names(*asked, own.host, *own.port) ||
        (isLoopback(local) && names(*asked, "localhost", *own.port))) {
        return ownOrigin;
    }
    if (publicAddress &&
        names(*asked, publicAddress->host, publicAddress->port.value_or(kHttpPort))) {
        return {RequestOrigin::Kind::kServer, baseUrlOf(*publicAddress)};
    }
    return {RequestOrigin::Kind::kMisdirected, {}};
}

}  // namespace tarnex::cli
