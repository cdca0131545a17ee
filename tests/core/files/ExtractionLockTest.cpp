// The extraction folder's lock: while one conversion holds it, no other takes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <string>

#include "TempHome.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FixedPaths.h"
#include "core/files/UniqueFd.h"

namespace tarnex {
namespace {

TEST(ExtractionLockTest, heldLockKeepsOtherConversionsOut) {
    testing::TempHome home;
    const std::string folder = extractionFolder();
    const std::string lockFile = folder + "/.tarnex.lock";
    // A second descriptor of its own on the lock file tries a non-blocking exclusive flock. flock
    // locks belong to the open file, so this conflicts with the held lock even within one process.
    auto otherCanLock = [&] {
        UniqueFd other(::open(lockFile.c_str(), O_RDWR | O_CLOEXEC));
        return other && ::flock(other.get(), LOCK_EX | LOCK_NB) == 0;
    };
    {
        ExtractionSite site(folder);
        const ExtractionLock lock(site);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(otherCanLock());
    }
    // Leaving the block destroys the lock and the site, and with them the hold, so a fresh open
    // can now lock.
    EXPECT_TRUE(otherCanLock());
}

}  // namespace
}  // namespace tarnex
