#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/text/TextId.h"

namespace tarnex {

// The languages the catalogues hold.
enum class Language { kEnglish, kSimplifiedChinese };

// The language of every text the process loads from now on. Until it is set: Simplified
// Chinese, the window program's language.
void setLanguage(Language language);
Language currentLanguage();

// The text of that number in the process's language, or an empty text when the catalogue has
// none.
std::string loadString(int id);
// The same, in the given language.
std::string loadString(int id, Language language);
// The text a row shows for that status.
inline std::string loadString(JobStatus status) {
    return loadString(int(status));
}
// A reason's text, its "%s" not filled in (see Reason::message for that).
inline std::string loadString(ReasonText text) {
    return loadString(int(text));
}

// The text of that number with each "%s" or "%d" replaced by the next of `values`, in order
// (a number is given as its decimal text).
std::string formatString(int id, std::span<const std::string_view> values);
inline std::string formatString(int id, std::initializer_list<std::string_view> values) {
    return formatString(id, std::span(values.begin(), values.size()));
}
inline std::string formatString(ReasonText text, std::initializer_list<std::string_view> values) {
    return formatString(int(text), values);
}

}  // namespace tarnex
