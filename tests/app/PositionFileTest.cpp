/*
 * Checks the drop box position file under a temporary home. loadPosition reads x from the file's
 * first four bytes and y from the next four, and savePosition writes exactly those eight bytes at
 * positionFilePath(), creating its folder. Each case gets its own TempHome, so no file carries
 * over from one case to the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/files/FixedPaths.h"
#include "ui/PositionFile.h"

namespace tarnex {
namespace {

using testing::readFile;
using testing::TempHome;
using testing::writeFile;

TEST(PositionFileTest, loadsWhatTheFileHolds) {
    struct Case {
        const char* what;
        std::string bytes;  // "-" for no file
        std::int32_t x, y;
    };
    const std::vector<Case> cases = {
        {"missing", "-", 0, 0},
        {"16, 32", std::string("\x10\0\0\0\x20\0\0\0", 8), 16, 32},
        {"12 bytes", std::string("\x10\0\0\0\x20\0\0\0\x99\x99\x99\x99", 12), 16, 32},
        {"4 bytes", std::string("\x10\0\0\0", 4), 16, 0},
        {"negative", std::string("\x9C\xFF\xFF\xFF\x05\0\0\0", 8), -100, 5},
    };
    for (const Case& c : cases) {
        TempHome home;
        const std::string path = positionFilePath();
        // Only cases with bytes get the config folder, so the missing case has neither folder nor
        // file and must read 0, 0.
        if (c.bytes != "-") {
            home.makeFolder("config/tarnex");
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        const DropBoxPosition position = loadPosition(path);
        EXPECT_EQ(position.dropBoxX, c.x) << c.what;
        EXPECT_EQ(position.dropBoxY, c.y) << c.what;
    }
}

// A failed stat returns 0, so a missing file compares as inode 0.
ino_t fileInode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(PositionFileTest, savesExactlyEightBytesCreatingItsFolder) {
    TempHome home;
    const std::string path = positionFilePath();
    EXPECT_EQ(path, home / "config/tarnex/tarnex.dat");
    ASSERT_TRUE(savePosition(path, {-100, 300}));
    EXPECT_EQ(readFile(path), std::string("\x9C\xFF\xFF\xFF\x2C\x01\0\0", 8));

    // The save replaces this 12-byte file, so the file ends at eight bytes and no trailing byte of
    // a longer file survives.
    ASSERT_TRUE(writeFile(path, std::string(12, '\x7F')));
    ASSERT_TRUE(savePosition(path, {16, 32}));
    EXPECT_EQ(readFile(path), std::string("\x10\0\0\0\x20\0\0\0", 8));

    // The same position again: the file is not rewritten (its inode stays).
    const ino_t inode = fileInode(path);
    ASSERT_TRUE(savePosition(path, {16, 32}));
    EXPECT_EQ(fileInode(path), inode);
}

}  // namespace
}  // namespace tarnex
