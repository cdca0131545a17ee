// Which language the locale variables ask for, by gettext's rules.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/text/UserLanguage.h"

namespace tarnex {
namespace {

constexpr Language kEnglish = Language::kEnglish;
constexpr Language kChinese = Language::kSimplifiedChinese;

struct Case {
    std::map<std::string, std::string> environment;
    Language expected;
};

TEST(UserLanguageTest, localeVariables_chooseTheLanguage) {
    const Case cases[] = {
        {{}, kEnglish},
        {{{"LANG", "zh_CN.UTF-8"}}, kChinese},
        {{{"LANG", "zh_TW.UTF-8"}}, kChinese},
        {{{"LANG", "zh_CN.GB18030"}}, kChinese},
        {{{"LANG", "zh"}}, kChinese},
        {{{"LANG", "en_US.UTF-8"}}, kEnglish},
        {{{"LANG", "de_DE.UTF-8"}}, kEnglish},
        {{{"LANG", "C.UTF-8"}}, kEnglish},
        {{{"LANG", "zho"}}, kEnglish},
        // LC_ALL over LC_MESSAGES over LANG; an empty one counts as unset.
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, kEnglish},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, kChinese},
        {{{"LC_ALL", "C"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, kEnglish},
        {{{"LC_ALL", "zh_SG.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, kChinese},
        {{{"LC_ALL", ""}, {"LANG", "zh_CN.UTF-8"}}, kChinese},
        // Another category has no say.
        {{{"LC_CTYPE", "zh_CN.UTF-8"}}, kEnglish},
        // LANGUAGE is a list of preferences, first catalogue found wins...
        {{{"LANGUAGE", "zh_CN"}, {"LANG", "en_US.UTF-8"}}, kChinese},
        {{{"LANGUAGE", "fr:de:zh_CN:en"}, {"LANG", "en_US.UTF-8"}}, kChinese},
        {{{"LANGUAGE", "en:zh_CN"}, {"LANG", "zh_CN.UTF-8"}}, kEnglish},
        {{{"LANGUAGE", "::zh"}, {"LANG", "de_DE.UTF-8"}}, kChinese},
        {{{"LANGUAGE", "zh_CN"}, {"LANG", "C.UTF-8"}}, kChinese},
        // ...and when none has one, the texts are not translated: English.
        {{{"LANGUAGE", "fr:de"}, {"LANG", "zh_CN.UTF-8"}}, kEnglish},
        {{{"LANGUAGE", ""}, {"LANG", "zh_CN.UTF-8"}}, kChinese},
        // Under the C locale, LANGUAGE is ignored.
        {{{"LANGUAGE", "zh_CN"}}, kEnglish},
        {{{"LANGUAGE", "zh_CN"}, {"LANG", "C"}}, kEnglish},
        {{{"LANGUAGE", "zh_CN"}, {"LC_ALL", "POSIX"}}, kEnglish},
        {{{"LANGUAGE", "zh_CN"}, {"LANG", "zh_CN.UTF-8"}, {"LC_MESSAGES", "C"}}, kEnglish},
    };
    for (const Case& c : cases) {
        const auto lookup = [&c](const char* name) -> const char* {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        std::string shown;
        for (const auto& [name, value] : c.environment) {
            shown += name + "=" + value + " ";
        }
        EXPECT_EQ(languageFromEnvironment(lookup), c.expected) << shown;
    }
}

}  // namespace
}  // namespace tarnex
