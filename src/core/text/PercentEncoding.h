#pragma once

#include <string>
#include <string_view>

namespace tarnex {

// The bytes as they may stand in a URL's path (RFC 3986): every byte outside printable ASCII
// (0x21 to 0x7E), and the space, "#", "%" and "?" within it, written as "%XX" with upper-case
// hex digits; every other byte as it is. A name in any encoding, GBK as much as UTF-8, keeps
// its bytes: decoding gives them back.
std::string percentEncode(std::string_view bytes);

// The inverse: every "%XX" (hex digits in either case) becomes its byte. A "%" that two hex
// digits do not follow stays as it is, as lenient readers take it.
std::string percentDecode(std::string_view text);

}  // namespace tarnex
