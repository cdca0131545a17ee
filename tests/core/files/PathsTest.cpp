#include <gtest/gtest.h>

#include <filesystem>

#include "TempHome.h"
#include "ZipBuilder.h"

#include "core/files/Paths.h"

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

}  // namespace
}  // namespace tarnex
