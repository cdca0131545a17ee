#pragma once

// A row's name as GoogleTest takes it for a test of its own: letters, digits and "_" only.
#include <string>
#include <string_view>

namespace tarnex::testing {

// "end-cut.jar" -> "end_cut_jar": every other byte becomes "_".
inline std::string caseName(std::string_view text) {
    std::string name(text);
    for (char& c : name) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            c = '_';
        }
    }
    return name;
}

}  // namespace tarnex::testing
