#include "cli/serve/ListenAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <charconv>
#include <cstring>
#include <memory>

#include "core/text/AsciiCase.h"

namespace tarnex::cli {
namespace {

// The IPv4 or IPv6 address in `text`, with `port`; nothing when it is neither.
std::optional<ListenAddress> numericAddress(const std::string& text, std::uint16_t port,
                                            bool ipv6) {
    ListenAddress address;
    if (ipv6) {
        sockaddr_in6 socket{};
        socket.sin6_family = AF_INET6;
        if (::inet_pton(AF_INET6, text.c_str(), &socket.sin6_addr) != 1) {
            return std::nullopt;
        }
        // Only the family's own structure is copied, and length records its size.
        std::memcpy(&address.socket, &socket, sizeof socket);
        address.length = sizeof socket;
    } else {
        sockaddr_in socket{};
        socket.sin_family = AF_INET;
        if (::inet_pton(AF_INET, text.c_str(), &socket.sin_addr) != 1) {
            return std::nullopt;
        }
        std::memcpy(&address.socket, &socket, sizeof socket);
        address.length = sizeof socket;
    }
    // setPort picks the port field through isIpv6, so it runs only once the address bytes are
    // stored.
    address.setPort(port);
    return address;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars takes no sign or blanks, so "+80", " 80" and "80x" fail just as "65536" does; 0
    // is accepted and means any port.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || port > 65535) {
        return std::nullopt;
    }
    return std::uint16_t(port);
}

struct InterfaceListFree {
    void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

bool isLinkLocal(const sockaddr* address) {
    if (address->sa_family != AF_INET6) {
        return false;
    }
    const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
    return IN6_IS_ADDR_LINKLOCAL(&ipv6->sin6_addr);
}

bool isLoopbackAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET6) {
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    }
    return address->sa_family == AF_INET &&
           (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
}

// 169.254.0.0/16, which an interface gives itself when no network gave it an address.
bool isIpv4LinkLocal(const sockaddr* address) {
    return address->sa_family == AF_INET &&
           (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 16) == 0xA9FE;
}

}  // namespace

bool ListenAddress::isAnyAddress() const {
    if (isIpv6()) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(&socket);
        return IN6_IS_ADDR_UNSPECIFIED(&ipv6->sin6_addr);
    }
    return reinterpret_cast<const sockaddr_in*>(&socket)->sin_addr.s_addr == htonl(INADDR_ANY);
}

bool ListenAddress::isLoopback() const {
    return isLoopbackAddress(reinterpret_cast<const sockaddr*>(&socket));
}

std::uint16_t ListenAddress::port() const {
    return ntohs(isIpv6() ? reinterpret_cast<const sockaddr_in6*>(&socket)->sin6_port
                          : reinterpret_cast<const sockaddr_in*>(&socket)->sin_port);
}

void ListenAddress::setPort(std::uint16_t port) {
    if (isIpv6()) {
        reinterpret_cast<sockaddr_in6*>(&socket)->sin6_port = htons(port);
    } else {
        reinterpret_cast<sockaddr_in*>(&socket)->sin_port = htons(port);
    }
}

std::optional<ListenAddress> parseListenAddress(std::string_view text) {
    // The empty text listens on loopback only, at port 0, so the system picks the port.
    if (text.empty()) {
        return numericAddress("127.0.0.1", 0, false);
    }
    std::string_view host = text;
    std::string_view port;
    bool ipv6 = false;
    // "[::1]:8080" gives host "::1" and port 8080, and "[::1]" gives port 0; "[::1]:" and "[::1]x"
    // are refused.
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && (!rest.starts_with(':') || rest.size() == 1)) {
            return std::nullopt;
        }
        port = rest.empty() ? "0" : rest.substr(1);
        ipv6 = true;
    } else if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    } else {
        port = "0";
    }
    const std::optional<std::uint16_t> number = parsePort(port);
    if (!number || host.empty()) {
        return std::nullopt;
    }
    // Only localhost is mapped here; any other name fails inet_pton in numericAddress, so the
    // whole text is refused.
    if (!ipv6 && equalsIgnoringAsciiCase(host, "localhost")) {
        host = "127.0.0.1";
    }
    return numericAddress(std::string(host), *number, ipv6);
}

std::string hostOf(const sockaddr* address, std::uint16_t port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET6) {
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
        // An IPv4 client of an IPv6 socket: the IPv4 address as such.
        if (IN6_IS_ADDR_V4MAPPED(&ipv6->sin6_addr)) {
            ::inet_ntop(AF_INET, &ipv6->sin6_addr.s6_addr[12], text, sizeof text);
            return std::string(text) + ":" + std::to_string(port);
        }
        ::inet_ntop(AF_INET6, &ipv6->sin6_addr, text, sizeof text);
        return "[" + std::string(text) + "]:" + std::to_string(port);
    }
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
    ::inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(port);
}

std::string ListenAddress::host() const {
    return hostOf(reinterpret_cast<const sockaddr*>(&socket), port());
}

std::vector<std::string> addressesToOpen(const ListenAddress& listening) {
    // A specific address gives its one URL; only an any-address is expanded into the interfaces'
    // addresses.
    if (!listening.isAnyAddress()) {
        return {"http://" + listening.host() + "/"};
    }
    const std::uint16_t port = listening.port();
    std::vector<std::string> ipv4;
    std::vector<std::string> ipv6;
    ifaddrs* list = nullptr;
    // When getifaddrs fails the result is empty; owned frees the list on every path out of the
    // block.
    if (::getifaddrs(&list) == 0) {
        const std::unique_ptr<ifaddrs, InterfaceListFree> owned(list);
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            const sockaddr* address = entry->ifa_addr;
            // Interfaces that are down or have no address are skipped, and so are IPv6 link-local
            // addresses; loopback and IPv4 link-local addresses are kept here, unlike in
            // networkAddresses.
            if (!address || !(entry->ifa_flags & IFF_UP) || isLinkLocal(address)) {
                continue;
            }
            if (address->sa_family == AF_INET) {
                ipv4.push_back("http://" + hostOf(address, port) + "/");
            } else if (address->sa_family == AF_INET6 && listening.isIpv6()) {
                ipv6.push_back("http://" + hostOf(address, port) + "/");
            }
        }
    }
    ipv4.insert(ipv4.end(), ipv6.begin(), ipv6.end());
    return ipv4;
}

}  // namespace tarnex::cli

namespace tarnex::cli {

std::vector<std::string> networkAddresses(std::uint16_t port, bool ipv6) {
    std::vector<std::string> found;
    std::vector<std::string> found6;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return found;
    }
    const std::unique_ptr<ifaddrs, InterfaceListFree> owned(list);
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        const sockaddr* address = entry->ifa_addr;
        // Unlike addressesToOpen, this drops loopback interfaces and addresses and the link-local
        // addresses of both families.
        if (!address || !(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK) ||
            isLoopbackAddress(address) || isLinkLocal(address) || isIpv4LinkLocal(address)) {
            continue;
        }
        if (address->sa_family == AF_INET) {
            found.push_back("http://" + hostOf(address, port) + "/");
        } else if (address->sa_family == AF_INET6 && ipv6) {
            found6.push_back("http://" + hostOf(address, port) + "/");
        }
    }
    found.insert(found.end(), found6.begin(), found6.end());
    return found;
}

bool isLoopbackUrl(std::string_view url) {
    return url.starts_with("http://127.") || url.starts_with("http://[::1]");
}

}  // namespace tarnex::cli
