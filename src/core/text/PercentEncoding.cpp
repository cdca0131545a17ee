#include "core/text/PercentEncoding.h"

namespace tarnex {

std::string percentEncode(std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        const bool kept = value > 0x20 && value < 0x7F && byte != '#' && byte != '%' && byte != '?';
        if (kept) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += kHex[value >> 4];
            encoded += kHex[value & 0xF];
        }
    }
    return encoded;
}

}  // namespace tarnex
