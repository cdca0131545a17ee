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

// A reason whose `details` fill the text's "%s" in order.
template <typename... Details>
Reason makeReason(ReasonText text, Details&&... details) {
    return Reason{text, {std::string(std::forward<Details>(details))...}};
}

// Sets `*why`, when given and not yet set, and gives false: the usual way to fail with a reason.
inline bool fail(Reason* why, Reason reason) {
    if (why && !*why) {
        *why = std::move(reason);
    }
    return false;
}

template <typename... Details>
bool fail(Reason* why, ReasonText text, Details&&... details) {
    return fail(why, makeReason(text, std::forward<Details>(details)...));
}

}  // namespace tarnex
