#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/DisplayText.h"

namespace tarnex {
namespace {

// Names and manifest values show as the window shows them: UTF-8 as it is, GBK (from Chinese
// Windows machines) decoded, anything else escaped; a control never reaches the page raw.
TEST(DisplayTextTest, displayText_cases) {
    struct Case {
        const char* what;
        std::string bytes, shown;
    };
    const std::vector<Case> cases = {
        {"ASCII", "Snake II", "Snake II"},
        {"UTF-8", "\xE8\xB4\xAA\xE5\x90\x83\xE8\x9B\x87", "贪吃蛇"},
        {"GBK", "\xCC\xB0\xB3\xD4\xC9\xDF", "贪吃蛇"},
        {"GBK name of a file", "\xD3\xCE\xCF\xB7.jar", "游戏.jar"},
        {"neither",
         "a\xFF\xFE"
         "b",
         "a\\377\\376b"},
        {"controls", "a\tb\nc\\d", "a\\tb\\nc\\\\d"},
        {"control inside GBK", "\xC9\xDF\n", "蛇\\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayText(c.bytes), c.shown) << c.what;
    }
}

}  // namespace
}  // namespace tarnex
