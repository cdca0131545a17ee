// The folder walk over a real tree made by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/files/FolderScan.h"

namespace tarnex {
namespace {

using testing::TempHome;
namespace fs = std::filesystem;

// Gathers each path handed to the callback, in call order, so comparisons also check the walk's
// order.
std::vector<std::string> scan(const std::string& folder) {
    std::vector<std::string> found;
    scanFolder(folder, [&](const std::string& path) { found.push_back(path); });
    return found;
}

// Passes an empty unreadable-folder handler and the given link mode.
std::vector<std::string> scan(const std::string& folder, FolderLinks links) {
    std::vector<std::string> found;
    scanFolder(
        folder, [&](const std::string& path) { found.push_back(path); }, {}, links);
    return found;
}

TEST(FolderScanTest, namesAndFolders_addedDepthFirstInNameOrder) {
    TempHome home;
    const std::string top = home.makeFolder("top");
    // Case variants, names with text after ".jar", names without a dot, a dot-prefixed file and
    // folder, a ".jad", nested folders, and a folder itself named "old.jar".
    for (const char* file : {"game.JAR", "Game.Jar", "lib.jar.bak", "a.jarx", "my.jarfile",
                             ".hidden.jar", "jar", "ajar", "a.jad", "b/one.jar", "b/c/d/deep.jar",
                             "b/z.jar", ".svn/inside.jar", "old.jar/in-old.jar"}) {
        fs::create_directories(fs::path(top + "/" + file).parent_path());
        ASSERT_TRUE(testing::writeFile(top + "/" + file, "x"));
    }
    // Sorted by byte value, so "Game.Jar" ('G') comes before "a.jarx" and folder "b" is walked in
    // its place before "game.JAR". Dot-prefixed names, "jar", "ajar" and "a.jad" are absent, and
    // "old.jar" is walked as a folder, not listed.
    const std::vector<std::string> expected = {
        top + "/Game.Jar",    top + "/a.jarx",     top + "/b/c/d/deep.jar",
        top + "/b/one.jar",   top + "/b/z.jar",    top + "/game.JAR",
        top + "/lib.jar.bak", top + "/my.jarfile", top + "/old.jar/in-old.jar",
    };
    EXPECT_EQ(scan(top), expected);
}

TEST(FolderScanTest, linkLoop_ends) {
    TempHome home;
    const std::string top = home.makeFolder("top");
    home.makeFolder("top/sub");
    ASSERT_TRUE(testing::writeFile(top + "/sub/a.jar", "x"));
    // Two loops: "back" leads up to top, "self" to its own folder.
    fs::create_directory_symlink(top, top + "/sub/back");
    fs::create_directory_symlink(top + "/sub", top + "/sub/self");
    // The archive is listed once, under its real path, although the links reach it by endless
    // paths.
    EXPECT_EQ(scan(top), std::vector<std::string>{top + "/sub/a.jar"});
}

TEST(FolderScanTest, folderReachedByManyLinks_walkedOnce) {
    // At each level a folder "d" and a link "e" to it: 2^12 paths lead to the one archive.
    TempHome home;
    std::string level = home.makeFolder("top");
    const std::string top = level;
    for (int depth = 0; depth < 12; ++depth) {
        fs::create_directory(level + "/d");
        fs::create_directory_symlink(level + "/d", level + "/e");
        level += "/d";
    }
    ASSERT_TRUE(testing::writeFile(level + "/a.jar", "x"));
    // Only the all-"d" path is expected: in name order "d" comes before "e", so each real folder
    // is reached first through itself and its link copy is skipped.
    EXPECT_EQ(scan(top), std::vector<std::string>{level + "/a.jar"});
}

TEST(FolderScanTest, linksToFoldersAndFiles_takenOnlyWhenFollowed) {
    TempHome home;
    const std::string top = home.makeFolder("top");
    const std::string outside = home.makeFolder("outside");
    home.makeFolder("top/sub");
    ASSERT_TRUE(testing::writeFile(top + "/a.jar", "x"));
    ASSERT_TRUE(testing::writeFile(top + "/sub/b.jar", "x"));
    ASSERT_TRUE(testing::writeFile(outside + "/c.jar", "x"));
    fs::create_directory_symlink(outside, top + "/linked");
    fs::create_directory_symlink(top + "/sub", top + "/linked-sub");
    fs::create_directory_symlink(top, top + "/sub/back");
    fs::create_symlink(outside + "/c.jar", top + "/linked.jar");
    // A dangling link is still listed under kFilesOnly and kFollow, though nothing stands behind
    // it.
    fs::create_symlink(top + "/missing.jar", top + "/dangling.jar");
    fs::create_directory_symlink(top, home / "top-link");
    struct Case {
        std::string folder;
        FolderLinks links;
        std::vector<std::string> found;
    };
    // kSkip takes no links, kFilesOnly takes links to files but no folder links, and kFollow takes
    // both; "sub/back" adds nothing, as top is already being walked.
    const std::vector<Case> cases = {
        {top, FolderLinks::kSkip, {top + "/a.jar", top + "/sub/b.jar"}},
        {top,
         FolderLinks::kFilesOnly,
         {top + "/a.jar", top + "/dangling.jar", top + "/linked.jar", top + "/sub/b.jar"}},
        // The folder asked for is walked wherever it leads.
        {home / "top-link",
         FolderLinks::kSkip,
         {home / "top-link/a.jar", home / "top-link/sub/b.jar"}},
        // Each real folder once: "linked-sub" is walked, "sub" is not walked again.
        {top,
         FolderLinks::kFollow,
         {top + "/a.jar", top + "/dangling.jar", top + "/linked/c.jar", top + "/linked-sub/b.jar",
          top + "/linked.jar"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan(c.folder, c.links), c.found) << c.folder << " " << int(c.links);
    }
    EXPECT_EQ(scan(top), cases.back().found) << "a scan follows links unless asked otherwise";
}

// A folder that becomes a link between the listing of its parent and its own walk (another
// process at work) is left alone as a link met in the listing is, and is no unreadable folder.
TEST(FolderScanTest, folderSwappedForALinkDuringTheWalk_notFollowed) {
    TempHome home;
    const std::string top = home.makeFolder("top");
    const std::string outside = home.makeFolder("outside");
    home.makeFolder("top/b");
    ASSERT_TRUE(testing::writeFile(top + "/a.jar", "x"));
    ASSERT_TRUE(testing::writeFile(outside + "/c.jar", "x"));
    std::vector<std::string> found;
    std::vector<std::string> unreadable;
    // Since "a.jar" sorts before "b", the callback swaps "b" for a link after top has been listed
    // and before "b" is walked.
    scanFolder(
        top,
        [&](const std::string& path) {
            found.push_back(path);
            if (path == top + "/a.jar") {
                fs::rename(top + "/b", top + "/b-before");
                fs::create_directory_symlink(outside, top + "/b");
            }
        },
        [&](const std::string& folder, int) { unreadable.push_back(folder); }, FolderLinks::kSkip);
    // Nothing from "outside" is listed, as kSkip leaves the swapped-in link alone.
    EXPECT_EQ(found, std::vector<std::string>{top + "/a.jar"});
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();
}

TEST(FolderScanTest, missingOrUnreadableFolder_addsNothingOfItsOwn) {
    TempHome home;
    // A missing folder gives an empty result rather than an error.
    EXPECT_TRUE(scan(home / "missing").empty());
    // Root ignores the mode bits set below, so the rest could not fail as intended.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    const std::string top = home.makeFolder("top");
    home.makeFolder("top/locked");
    ASSERT_TRUE(testing::writeFile(top + "/locked/in.jar", "x"));
    ASSERT_TRUE(testing::writeFile(top + "/out.jar", "x"));
    // Mode 0 makes "locked" unreadable, so its archive must be left out while its sibling is still
    // found.
    chmod((top + "/locked").c_str(), 0);
    EXPECT_EQ(scan(top), std::vector<std::string>{top + "/out.jar"});
    // Gives the owner access back, so the tree is not left unreadable after the test.
    chmod((top + "/locked").c_str(), 0700);
}

}  // namespace
}  // namespace tarnex
