#pragma once

#include <cstddef>
#include <string_view>

// Well-formed UTF-8, byte by byte: the one definition that the manifest checks, the JSON report
// and the escaping of names for output share.
namespace tarnex {

// The length of the well-formed UTF-8 sequence that starts at `at` (1 to 4), or 0 when the byte
// there starts none: a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate or a value past U+10FFFF.
constexpr std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || bytes.size() - at < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) >> 6) != 0x2) {
            return 0;
        }
    }
    const unsigned char second = length > 1 ? byte(1) : 0;
    if ((length == 2 && lead < 0xC2) || (length == 3 && lead == 0xE0 && second < 0xA0) ||
        (length == 3 && lead == 0xED && second >= 0xA0) ||
        (length == 4 &&
         (lead > 0xF4 || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)))) {
        return 0;
    }
    return length;
}

// Whether the bytes are well-formed UTF-8 throughout.
constexpr bool isWellFormedUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8SequenceLength(bytes, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

// The character of the well-formed sequence of `length` bytes at `at`.
constexpr char32_t utf8CodePoint(std::string_view bytes, std::size_t at, std::size_t length) {
    constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<unsigned char>(bytes[at]) & kLeadBits[length];
    for (std::size_t k = 1; k < length; ++k) {
        value = value << 6 | (static_cast<unsigned char>(bytes[at + k]) & 0x3F);
    }
    return value;
}

// Whether the character reads as a line break or a control wherever it is shown, though it is
// no ASCII control: a C1 control (U+0080 to U+009F, NEL among them) or the line and paragraph
// separators U+2028 and U+2029.
constexpr bool isHiddenBreakOrControl(char32_t character) {
    return (character >= 0x80 && character <= 0x9F) || character == 0x2028 || character == 0x2029;
}

}  // namespace tarnex
