#pragma once

#include <string>

namespace tarnex {

// Why something failed: a text of the catalogue by number, and the detail that goes into its
// "%s" (an entry's name, a path, the system's error text). No reason: text 0.
struct Reason {
    int text = 0;
    std::string detail;

    explicit operator bool() const { return text != 0; }
    // The reason as shown to the user.
    std::string Message() const;
};

// Sets `*why`, when given, and gives false: the usual way to fail with a reason.
inline bool Fail(Reason* why, int text, std::string detail = {}) {
    if (why && !*why) {
        *why = Reason{text, std::move(detail)};
    }
    return false;
}

}  // namespace tarnex
