// The private folder's making: runs that start together all get it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "TempHome.h"
#include "core/files/PrivateFolder.h"

namespace tarnex {
namespace {

using testing::TempHome;

TEST(PrivateFolderTest, firstOpensAtOnce_allAccepted) {
    // Several runs starting together on a fresh cache path make the same parents at once.
    TempHome home;
    for (int round = 0; round < 20; ++round) {
        const std::string folder = home / ("r" + std::to_string(round) + "/a/b/c/temp");
        std::atomic<bool> go{false};
        std::atomic<int> accepted{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i) {
            threads.emplace_back([&] {
                while (!go) {
                }
                accepted += bool(openPrivateFolder(folder));
            });
        }
        go = true;
        for (std::thread& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(accepted, 6) << "round " << round;
    }
}

}  // namespace
}  // namespace tarnex
