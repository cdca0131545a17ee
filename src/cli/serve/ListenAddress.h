#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnex::cli {

// Where the server listens: an IP address, never a name to look up, and a port (0: any free
// one, which the system picks).
struct ListenAddress {
    sockaddr_storage socket{};
    socklen_t length = 0;

    bool isIpv6() const { return socket.ss_family == AF_INET6; }
    // Every address of the machine (0.0.0.0 or ::).
    bool isAnyAddress() const;
    std::uint16_t port() const;
    void setPort(std::uint16_t port);
    // The host part of a URL for the address (see hostOf).
    std::string host() const;
};

// "ADDR:PORT", "[ADDR]:PORT" for IPv6, or the address alone (a free port); nothing for anything
// else. An empty text is the default: 127.0.0.1 and a free port, reachable from this machine
// alone.
std::optional<ListenAddress> parseListenAddress(std::string_view text);

// The host part of a URL for the address: "192.168.1.20:8080", "[fe80::1]:8080".
std::string hostOf(const sockaddr* address, std::uint16_t port);

// The addresses to type into a phone's browser for a server listening there, one URL each: the
// address itself, or, for every address of the machine, each address of each network interface
// that is up (IPv4 first, link-local IPv6 left out: a browser cannot reach it by URL).
std::vector<std::string> addressesToOpen(const ListenAddress& listening);

}  // namespace tarnex::cli
