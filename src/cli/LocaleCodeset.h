#pragma once

#include <string>
#include <string_view>

namespace tarnex::cli {

// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), as gettext converts its
// messages to it: under zh_CN.GBK a terminal reads GBK, and the program's texts, which it
// composes in UTF-8, show as garbage unless they are converted. UTF-8 locales, and the C
// locale, whose plain ASCII scripts and pipes rely on reading the bytes as they are, need
// nothing.
class LocaleCodeset {
public:
    // The codeset of the locale the environment names; UTF-8 when none is installed by that name.
    static LocaleCodeset fromEnvironment();
    // That codeset by its iconv name.
    explicit LocaleCodeset(std::string codeset);

    // Whether texts are written as they are.
    bool isUtf8() const { return m_codeset.empty(); }

    // UTF-8 text in the locale's character set. A character the set cannot hold becomes "?",
    // as gettext shows one; so does a byte that is not UTF-8.
    std::string fromUtf8(std::string_view text) const;

private:
    std::string m_codeset;  // empty when no conversion is needed
};

}  // namespace tarnex::cli
