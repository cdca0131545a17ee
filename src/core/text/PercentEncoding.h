#pragma once

#include <string>
#include <string_view>

namespace tarnex {

// The bytes as one segment of a URL's path (RFC 3986): letters, digits, "-._~", the
// sub-delimiters "!$&'()*+,;=", ":" and "@" stay as they are; every other byte becomes "%XX"
// (upper-case hexadecimal). A name of any encoding (UTF-8, GBK, ...) so reaches the server as
// its own bytes, and "Snake_[240x320].jar" makes a URL that strict parsers accept.
std::string percentEncode(std::string_view bytes);

// What percentDecode makes of "%00".
enum class EncodedNul { kDecoded, kKept };

// The inverse: every "%XX" (hex digits in either case) becomes its byte. A "%" that two hex
// digits do not follow stays as it is, as lenient readers take it. With EncodedNul::kKept, "%00"
// stays as it is written too, for readers of C strings, where a NUL would end the text early.
std::string percentDecode(std::string_view text, EncodedNul nul = EncodedNul::kDecoded);

}  // namespace tarnex
