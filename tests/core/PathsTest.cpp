#include <gtest/gtest.h>

#include <filesystem>

#include "TempHome.h"
#include "ZipBuilder.h"

#include "core/descriptor/DescriptorName.h"
#include "core/files/Paths.h"
#include "core/text/PrintableText.h"

namespace tarnex {
namespace {

TEST(PathsTest, splitJobPath_cases) {
    struct Case {
        std::string path, name, folder;
    };
    const std::vector<Case> cases = {
        {"/jars/game.jar", "game.jar", "/jars"},
        {"/game.jar", "game.jar", ""},
        {"game.jar", "", ""},
        {"/jars/", "", "/jars"},
        {"/a b/游戏.jar", "游戏.jar", "/a b"},
    };
    for (const Case& c : cases) {
        const JobPath parts = splitJobPath(c.path);
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        if (c.path.find('/') != std::string::npos) {
            EXPECT_EQ(joinPath(parts.folder, parts.name), c.path);
        }
    }
}

TEST(PathsTest, joinPath_rootAsEmptyOrSlash) {
    EXPECT_EQ(joinPath("", "game.jad"), "/game.jad");
    EXPECT_EQ(joinPath("/", "game.jad"), "/game.jad");
    EXPECT_EQ(joinPath("/jads", "game.jad"), "/jads/game.jad");
}

TEST(PathsTest, makeAbsolute_foldsRelativeParts) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(makeAbsolute("a/./b//game.jar"), cwd + "/a/b/game.jar");
    EXPECT_EQ(makeAbsolute("../game.jar"),
              std::filesystem::canonical(cwd + "/..").string() + "/game.jar");
    EXPECT_EQ(makeAbsolute("//server/z.jar"), "/server/z.jar");
    EXPECT_EQ(makeAbsolute("/x/./y/"), "/x/y/");
    EXPECT_EQ(makeAbsolute("/x/y/."), "/x/y/");
    EXPECT_EQ(makeAbsolute("/.."), "/");
    EXPECT_EQ(makeAbsolute("/../z.jar"), "/z.jar");
}

// ".." is the parent of where the path has got to, through any link before it: the path made
// absolute names the file the system opens for the one given.
TEST(PathsTest, makeAbsolute_dotDotAsTheSystemResolvesIt) {
    testing::TempHome home;
    const std::string top = std::filesystem::canonical(home.makeFolder("top")).string();
    std::filesystem::create_directories(top + "/real/sub");
    std::filesystem::create_directory_symlink(top + "/real/sub", top + "/link");
    ASSERT_TRUE(testing::writeFile(top + "/file.jar", "x"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {top + "/link/../x.jar", top + "/real/x.jar"},
        {top + "/link/./../sub/./y.jar", top + "/real/sub/y.jar"},
        {top + "/link/../sub/../../x.jar", top + "/x.jar"},
        {top + "/link/..", top + "/real"},
        {top + "/link/../", top + "/real/"},
        {top + "/real/sub/../x.jar", top + "/real/x.jar"},
        // Links not followed by a ".." stay as they are.
        {top + "//link/.//x.jar", top + "/link/x.jar"},
        // The system cannot go up from a folder that is not there: nor is the text folded.
        {top + "/missing/../x.jar", top + "/missing/../x.jar"},
        {top + "/file.jar/../x.jar", top + "/file.jar/../x.jar"},
        {top + "/missing/./../x.jar", top + "/missing/../x.jar"},
        // The name keeps its bytes.
        {top + "/link/../\xD3\xCE .JAR", top + "/real/\xD3\xCE .JAR"},
    };
    for (const auto& [path, absolute] : cases) {
        EXPECT_EQ(makeAbsolute(path), absolute) << path;
    }
}

TEST(PathsTest, withoutExtension_cutsLastComponentOnly) {
    EXPECT_EQ(withoutExtension("/midlets/game.jar"), "/midlets/game");
    EXPECT_EQ(withoutExtension("/a.b/game"), "/a.b/game");
    EXPECT_EQ(withoutExtension("/a/x.tar.gz"), "/a/x.tar");
}

TEST(PathsTest, printableText_escapesWhatWouldHideOrBreakTheLine) {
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

TEST(PathsTest, descriptorName_firstDotOrWholeStem) {
    struct Case {
        std::string archive, firstDot, wholeStem;
    };
    const std::vector<Case> cases = {
        {"hello-1.0.2.jar", "hello-1.jad", "hello-1.0.2.jad"},
        {"game.jar", "game.jad", "game.jad"},
        {"game", ".jad", "game.jad"},
        {".jar", ".jad", ".jad"},
        {"a.b.", "a.jad", "a.b.jad"},
        {"游戏 1.2.JAR", "游戏 1.jad", "游戏 1.2.jad"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(descriptorNameFor(c.archive), c.firstDot) << c.archive;
        EXPECT_EQ(descriptorNameFor(c.archive, DescriptorStem::kWholeStem), c.wholeStem)
            << c.archive;
    }
}

}  // namespace
}  // namespace tarnex
