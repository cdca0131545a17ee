#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "ui/WindowSettings.h"

namespace tarnex {
namespace {

using testing::readFile;
using testing::TempHome;

// Both files the window program keeps lie in its folder under $XDG_CONFIG_HOME.
TEST(WindowSettingsTest, bothFilesLieInTheConfigFolder) {
    const TempHome home;
    const WindowSettings settings;
    EXPECT_EQ(settings.positionFilePath(), home / "config/tarnex/tarnex.dat");
    EXPECT_EQ(settings.windowFilePath(), home / "config/tarnex/window.conf");
}

// What one run saves, the next reads back, each in its own file.
TEST(WindowSettingsTest, readsBackWhatItSaved) {
    const TempHome home;
    WindowSettings::WindowState saved;
    saved.geometry = QByteArray("\x01\xd9\xd0\xcb", 4);
    saved.inside = QRect(40, 60, 800, 500);
    saved.maximized = true;
    saved.header = QByteArray("\x00\xff\x00\x01", 4);
    saved.sizedByHand = {true, false, true};
    saved.lastFolder = QStringLiteral("/data/\u4e2d");
    WindowSettings().saveWindowState(saved);
    ASSERT_TRUE(WindowSettings().savePosition({-100, 300}));

    const WindowSettings::WindowState read = WindowSettings().loadWindowState();
    EXPECT_EQ(read.geometry, saved.geometry);
    EXPECT_EQ(read.inside, saved.inside);
    EXPECT_EQ(read.maximized, saved.maximized);
    EXPECT_EQ(read.header, saved.header);
    EXPECT_EQ(read.sizedByHand, saved.sizedByHand);
    EXPECT_EQ(read.lastFolder, saved.lastFolder);
    const DropBoxPosition position = WindowSettings().loadPosition();
    EXPECT_EQ(position.dropBoxX, -100);
    EXPECT_EQ(position.dropBoxY, 300);
    // The position file keeps its fixed 8 bytes; the window's state is beside it.
    EXPECT_EQ(readFile(home / "config/tarnex/tarnex.dat").size(), 8U);
}

// Nothing kept reads as nothing: no place, no columns, no folder.
TEST(WindowSettingsTest, nothingKeptReadsAsNothing) {
    const TempHome home;
    const WindowSettings::WindowState read = WindowSettings().loadWindowState();
    EXPECT_TRUE(read.geometry.isEmpty());
    EXPECT_FALSE(read.inside.isValid());
    EXPECT_FALSE(read.maximized);
    EXPECT_TRUE(read.header.isEmpty());
    EXPECT_EQ(read.sizedByHand, (JobListView::SizedByHand{}));
    EXPECT_TRUE(read.lastFolder.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(home / "config/tarnex"));
}

// Below a home folder that does not exist nothing is made, neither file nor folder.
TEST(WindowSettingsTest, writesNothingBelowAMissingHome) {
    const TempHome home;
    const std::string missing = home / "missing";
    setenv("HOME", missing.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (missing + "/config").c_str(), 1);
    WindowSettings::WindowState state;
    state.lastFolder = QStringLiteral("/data");
    WindowSettings().saveWindowState(state);
    EXPECT_FALSE(WindowSettings().savePosition({16, 32}));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace tarnex
