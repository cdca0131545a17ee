#include "core/text/UserLanguage.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace tarnex {
namespace {

std::string_view environmentValue(const EnvironmentLookup& lookup, const char* name) {
    const char* value = lookup(name);
    return value ? std::string_view(value) : std::string_view{};
}

// The language part of a locale or LANGUAGE entry: "zh" of "zh_CN.UTF-8@whatever".
std::string_view languagePart(std::string_view name) {
    return name.substr(0, name.find_first_of("_.@"));
}

// The catalogue for that name, if there is one.
std::optional<Language> catalogueFor(std::string_view name) {
    const std::string_view language = languagePart(name);
    if (language == "zh") {
        return Language::kSimplifiedChinese;
    }
    if (language == "en") {
        return Language::kEnglish;
    }
    return std::nullopt;
}

std::string_view messageLocale(const EnvironmentLookup& lookup) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const std::string_view value = environmentValue(lookup, name); !value.empty()) {
            return value;
        }
    }
    return "C";
}

}  // namespace

Language languageFromEnvironment(const EnvironmentLookup& lookup) {
    const std::string_view locale = messageLocale(lookup);
    // The C locale's output is what scripts parse; no preference list may change it.
    if (locale == "C" || locale == "POSIX") {
        return Language::kEnglish;
    }
    std::string_view preferences = environmentValue(lookup, "LANGUAGE");
    if (preferences.empty()) {
        return catalogueFor(locale).value_or(Language::kEnglish);
    }
    while (!preferences.empty()) {
        const auto colon = preferences.find(':');
        if (const auto found = catalogueFor(preferences.substr(0, colon))) {
            return *found;
        }
        preferences =
            colon == std::string_view::npos ? std::string_view{} : preferences.substr(colon + 1);
    }
    return Language::kEnglish;
}

Language userLanguage() {
    return languageFromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace tarnex
