#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnex::testing {

// Regular expressions (ECMAScript syntax) for the tests that read pages and headers. They live
// in one file of the support library because <regex> takes several seconds to compile in every
// file that includes it.

// A match's groups: the whole match first, then each group; a group that took no part is empty.
using MatchGroups = std::vector<std::string>;

// The first match of `pattern` in `text`, or nothing.
std::optional<MatchGroups> firstMatch(const std::string& text, const std::string& pattern);
// Every match of `pattern` in `text`, in order.
std::vector<MatchGroups> everyMatch(const std::string& text, const std::string& pattern);
// `text` with every match of `pattern` replaced by `replacement`.
std::string replaceEveryMatch(const std::string& text, const std::string& pattern,
                              const std::string& replacement);

}  // namespace tarnex::testing
