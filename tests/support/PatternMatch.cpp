/*
 * Wraps std::regex for the tests. Each function compiles its pattern anew on every call, in the
 * default ECMAScript syntax, runs it over the text and turns each match into MatchGroups through
 * groupsOf, so callers never handle regex types.
 */
#include "PatternMatch.h"

#include <regex>

namespace tarnex::testing {

namespace {

// Group 0 is the whole match; a group that took no part gives an empty string from str().
MatchGroups groupsOf(const std::smatch& match) {
    MatchGroups groups;
    for (const auto& group : match) {
        groups.push_back(group.str());
    }
    return groups;
}

}  // namespace

std::optional<MatchGroups> firstMatch(const std::string& text, const std::string& pattern) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern))) {
        return std::nullopt;
    }
    return groupsOf(match);
}

std::vector<MatchGroups> everyMatch(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    std::vector<MatchGroups> matches;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
         it != std::sregex_iterator(); ++it) {
        matches.push_back(groupsOf(*it));
    }
    return matches;
}

std::string replaceEveryMatch(const std::string& text, const std::string& pattern,
                              const std::string& replacement) {
    return std::regex_replace(text, std::regex(pattern), replacement);
}

}  // namespace tarnex::testing
