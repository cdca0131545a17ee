#pragma once

#include <string>
#include <string_view>

// Case folding for names: ASCII letters only, never the C library's locale-dependent functions.
// The window program runs in the user's locale, and under tr_TR "i" does not fold to "I"; archive
// and manifest names are bytes that must compare the same everywhere.
namespace tarnex {

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

constexpr bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// Where `needle` first occurs in `text` ignoring ASCII case, or npos.
constexpr std::size_t findIgnoringAsciiCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) {
        return std::string_view::npos;
    }
    for (std::size_t at = 0; at + needle.size() <= text.size(); ++at) {
        if (equalsIgnoringAsciiCase(text.substr(at, needle.size()), needle)) {
            return at;
        }
    }
    return std::string_view::npos;
}

}  // namespace tarnex
