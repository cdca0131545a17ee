/*
 * Checks that loadString turns numbers into fixed texts, gives an empty string for an unknown
 * number, and builds the ad URL's host from TARNEX_AD_HOST when it is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/text/StringTable.h"

namespace tarnex {
namespace {

TEST(StringTableTest, textsByNumber) {
    EXPECT_EQ(loadString(JobStatus::kDone), "完成");
    EXPECT_EQ(loadString(kTextFileCount), "文件数：%d .");
    EXPECT_EQ(loadString(kTextAboutItem), "关于 Tarnex(&A)...");
    EXPECT_EQ(loadString(999), "");
    setenv("TARNEX_AD_HOST", "banner.example.test", 1);
    EXPECT_EQ(loadString(kTextAdUrl), "http://banner.example.test/fwad/cn/ad.htm");
    // With the variable gone, the built-in host is used instead.
    unsetenv("TARNEX_AD_HOST");
    EXPECT_EQ(loadString(kTextAdUrl), "http://ad.tarnex.invalid/fwad/cn/ad.htm");
}

}  // namespace
}  // namespace tarnex
