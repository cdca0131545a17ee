#pragma once

#include <string>

#include "core/text/TextId.h"

namespace tarnex {

// Why something failed: a text of the catalogue, and the detail that goes into its "%s" (an
// entry's name, a path, the system's error text).
struct Reason {
    ReasonText text = ReasonText::kNone;
    std::string detail;

    explicit operator bool() const { return text != ReasonText::kNone; }
    // The reason as shown to the user.
    std::string message() const;
};

// Sets `*why`, when given, and gives false: the usual way to fail with a reason.
inline bool fail(Reason* why, ReasonText text, std::string detail = {}) {
    if (why && !*why) {
        *why = Reason{text, std::move(detail)};
    }
    return false;
}

}  // namespace tarnex
