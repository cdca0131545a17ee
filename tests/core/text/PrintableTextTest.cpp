// What a path looks like on a line of a report or a window: every byte that would hide or break
// the line escaped, every character kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/PrintableText.h"

namespace tarnex {
namespace {

TEST(PrintableTextTest, printableText_escapesWhatWouldHideOrBreakTheLine) {
    struct Case {
        std::string text, shown;
    };
    const std::vector<Case> cases = {
        {"/jars/game.jar", "/jars/game.jar"},
        {"/游戏/テスト/é.jar", "/游戏/テスト/é.jar"},
        {"a\\b", "a\\\\b"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {std::string("a\0b\x1b[31m\x7f", 9), "a\\000b\\033[31m\\177"},
        // Bytes that are not UTF-8: GBK (中文), a lone lead byte, a cut sequence, an overlong form,
        // a surrogate, a value past U+10FFFF.
        {"\xD6\xD0\xCE\xC4.jar", "\\326\\320\\316\\304.jar"},
        {"a\xFF/z", "a\\377/z"},
        {"\xE6\xB8", "\\346\\270"},
        {"\xE6\xB8x", "\\346\\270x"},
        {"\xC0\xAF", "\\300\\257"},
        {"\xED\xA0\x80", "\\355\\240\\200"},
        {"\xF4\x90\x80\x80", "\\364\\220\\200\\200"},
        // C1 controls and the line and paragraph separators, each byte of the sequence.
        {"a\xC2\x85/z", "a\\302\\205/z"},
        {"\xC2\x80\xC2\x9B[0m", "\\302\\200\\302\\233[0m"},
        {"a\xE2\x80\xA8/\xE2\x80\xA9/z", "a\\342\\200\\250/\\342\\200\\251/z"},
        // Their neighbours are characters like any other.
        {"\xC2\xA0\xC2\xA9\xE2\x80\xA7\xE2\x80\xB0", "\xC2\xA0\xC2\xA9\xE2\x80\xA7\xE2\x80\xB0"},
        {"\xF0\x9F\x8E\xAE.jar", "\xF0\x9F\x8E\xAE.jar"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printableText(c.text), c.shown) << c.shown;
    }
}

}  // namespace
}  // namespace tarnex
