#include <gtest/gtest.h>

#include <filesystem>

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
        const JobPath parts = SplitJobPath(c.path);
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        if (c.path.find('/') != std::string::npos) {
            EXPECT_EQ(JoinPath(parts.folder, parts.name), c.path);
        }
    }
}

TEST(PathsTest, joinPath_rootAsEmptyOrSlash) {
    EXPECT_EQ(JoinPath("", "game.jad"), "/game.jad");
    EXPECT_EQ(JoinPath("/", "game.jad"), "/game.jad");
    EXPECT_EQ(JoinPath("/jads", "game.jad"), "/jads/game.jad");
}

TEST(PathsTest, makeAbsolute_foldsRelativeParts) {
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(MakeAbsolute("a/./b/../game.jar"), cwd + "/a/game.jar");
    EXPECT_EQ(MakeAbsolute("/x//y/../z.jar"), "/x/z.jar");
    EXPECT_EQ(MakeAbsolute("//server/z.jar"), "/server/z.jar");
}

TEST(PathsTest, withoutExtension_cutsLastComponentOnly) {
    EXPECT_EQ(WithoutExtension("/midlets/game.jar"), "/midlets/game");
    EXPECT_EQ(WithoutExtension("/a.b/game"), "/a.b/game");
    EXPECT_EQ(WithoutExtension("/a/x.tar.gz"), "/a/x.tar");
}

}  // namespace
}  // namespace tarnex
