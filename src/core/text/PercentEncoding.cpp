#include "core/text/PercentEncoding.h"

namespace tarnex {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// What a path segment holds as it is (RFC 3986's pchar): the unreserved characters, the
// sub-delimiters, ":" and "@". Brackets, quotes, braces, "|", "\\", "^" and the backtick are left
// unencoded by many tools, and java.net.URI and curl then refuse the URL.
bool keptInSegment(char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    return std::string_view("-._~!$&'()*+,;=:@").find(byte) != std::string_view::npos;
}

}  // namespace

std::string percentEncode(std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (keptInSegment(byte)) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += kHex[value >> 4];
            encoded += kHex[value & 0xF];
        }
    }
    return encoded;
}

std::string percentDecode(std::string_view text, EncodedNul nul) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0 && (nul == EncodedNul::kDecoded || (high | low) != 0)) {
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace tarnex
