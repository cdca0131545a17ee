#include <gtest/gtest.h>

#include <cstdlib>

#include "core/text/StringTable.h"

namespace tarnex {
namespace {

TEST(StringTableTest, textsByNumber) {
    EXPECT_EQ(LoadString(JobStatus::kDone), "完成");
    EXPECT_EQ(LoadString(kTextFileCount), "文件数：%d .");
    EXPECT_EQ(LoadString(kTextAboutItem), "关于 Tarnex(&A)...");
    EXPECT_EQ(LoadString(999), "");
    setenv("TARNEX_AD_HOST", "banner.example.test", 1);
    EXPECT_EQ(LoadString(kTextAdUrl), "http://banner.example.test/fwad/cn/ad.htm");
    unsetenv("TARNEX_AD_HOST");
    EXPECT_EQ(LoadString(kTextAdUrl), "http://ad.tarnex.invalid/fwad/cn/ad.htm");
}

}  // namespace
}  // namespace tarnex
