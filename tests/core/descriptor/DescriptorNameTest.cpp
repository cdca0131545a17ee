// The descriptor's name for an archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/descriptor/DescriptorName.h"

namespace tarnex {
namespace {

TEST(DescriptorNameTest, descriptorName_firstDotOrWholeStem) {
    struct Case {
        std::string archive, firstDot, wholeStem;
    };
    // The default cuts the name at its first dot and kWholeStem at its last, each adding .jad:
    // hello-1.0.2.jar gives hello-1.jad or hello-1.0.2.jad. With no dot the default keeps nothing,
    // so game gives .jad, and an uppercase .JAR is cut alike.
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
