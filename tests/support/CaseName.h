#pragma once

// A row's name as GoogleTest takes it for a test of its own: letters, digits and "_" only.
#include <string>
#include <string_view>

namespace tarnex::testing {

// "--attribute adds, after" -> "attribute_adds_after": each run of other bytes becomes one "_",
// none at either end.
inline std::string caseName(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            gap = !name.empty();
            continue;
        }
        if (gap) {
            name += '_';
            gap = false;
        }
        name += c;
    }
    return name;
}

}  // namespace tarnex::testing
