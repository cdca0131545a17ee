#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/text/TextId.h"

namespace tarnex {

// Why something failed: a text of the catalogue, and the details that go into its "%s", in
// order (an entry's name, a path, the system's error text, an option). The core's reasons are
// causes that a front end words into its own message; tarnex-cli's are whole messages.
struct Reason {
    ReasonText text = ReasonText::kNone;
    std::vector<std::string> details;

    explicit operator bool() const { return text != ReasonText::kNone; }
    // The reason as shown to the user.
    std::string message() const;
};

// Sets `*why`, when given and not yet set, and gives false: the usual way to fail with a reason.
// `details` fill the text's "%s" in order.
template <typename... Details>
bool fail(Reason* why, ReasonText text, Details&&... details) {
    if (why && !*why) {
        *why = Reason{text, {std::string(std::forward<Details>(details))...}};
    }
    return false;
}

}  // namespace tarnex
