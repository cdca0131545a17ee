#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnex {

// Something doubtful about a suite, its descriptor or its signer that leaves the outcome as it
// is. The code names its kind in every language ("missing-attribute"), for the programs that
// read tarnex-cli's JSON; the text says it to people, in the process's language.
struct Warning {
    std::string code;
    std::string text;

    friend bool operator==(const Warning&, const Warning&) = default;
};

// The warning of that catalogue text, its "%s" filled in with `values` (see formatString).
Warning makeWarning(int text, std::initializer_list<std::string_view> values = {});

}  // namespace tarnex
