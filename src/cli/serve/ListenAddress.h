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
    // An address only this machine reaches (127.0.0.0/8, ::1).
    bool isLoopback() const;
    std::uint16_t port() const;
    void setPort(std::uint16_t port);
    // The host part of a URL for the address (see hostOf).
    std::string host() const;
};

// "ADDR:PORT", "[ADDR]:PORT" for IPv6, or the address alone (a free port); ADDR may also be
// "localhost" (any case), which is 127.0.0.1 and never looked up. Nothing for anything else. An
// empty text is the default: 127.0.0.1 and a free port, reachable from this machine alone.
std::optional<ListenAddress> parseListenAddress(std::string_view text);

// The host part of a URL for the address: "192.168.1.20:8080", "[fe80::1]:8080".
std::string hostOf(const sockaddr* address, std::uint16_t port);

// The addresses to type into a phone's browser for a server listening there, one URL each: the
// address itself, or, for every address of the machine, each address of each network interface
// that is up (IPv4 first, link-local IPv6 left out: a browser cannot reach it by URL).
std::vector<std::string> addressesToOpen(const ListenAddress& listening);

// The URLs, with `port`, of this machine's addresses that a phone on its network could reach:
// each address of each network interface that is up, loopback and link-local ones left out, IPv4
// first; IPv6 ones only with `ipv6`.
std::vector<std::string> networkAddresses(std::uint16_t port, bool ipv6);

// Whether the URL's host is a loopback address (http://127.0.0.1:80/, http://[::1]:80/).
bool isLoopbackUrl(std::string_view url);

}  // namespace tarnex::cli
