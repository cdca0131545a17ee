#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnex::cli {

// A host and port as they stand in a URL or a Host header: an IPv4 address, an IPv6 address in
// brackets, or a name, each in one spelling (addresses as the system writes them, names in
// lower case), and the port when one is given.
struct Authority {
    std::string host;
    std::optional<std::uint16_t> port;
};

// "HOST[:PORT]"; nothing for anything else (a bracket left open, a port past 65535 or 0, a
// byte that no host name holds, a NUL).
std::optional<Authority> parseAuthority(std::string_view text);

// The address the user says phones reach the server at (--url): "http://HOST[:PORT]/". Only
// http, only a host and a port: the server's paths are its own, so no path but "/" is taken.
// Nothing for anything else.
std::optional<Authority> parsePublicUrl(std::string_view url);

// "http://HOST[:PORT]", the start of every URL made for that address.
std::string baseUrlOf(const Authority& authority);

// What a request's Host header makes of it. URLs are never made of the bytes a request sends:
// a Host must name this server (the address the connection came in on, or the public address)
// and the URL is then made of the server's own spelling of it. Anything else is a request for
// another server, which a web page's script may send to this one under a name it controls.
struct RequestOrigin {
    enum class Kind { kServer, kMalformed, kMisdirected };
    Kind kind = Kind::kServer;
    std::string baseUrl;  // with kServer: "http://HOST:PORT"
};

// `host` is the Host header's value, nothing when the request has none (a phone's HTTP/1.0
// request: it gets the public address, else the connection's); `local` is the address the
// connection came in on; `publicAddress` what --url gives.
RequestOrigin requestOrigin(std::optional<std::string_view> host, bool http11,
                            const sockaddr* local, const std::optional<Authority>& publicAddress);

}  // namespace tarnex::cli
