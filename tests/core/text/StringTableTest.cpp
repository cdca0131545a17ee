/*
 * Checks loadString's texts by number, including that an unknown number gives an empty string.
 */
#include <gtest/gtest.h>

#include "core/text/StringTable.h"

namespace tarnex {
namespace {

TEST(StringTableTest, textsByNumber) {
    EXPECT_EQ(loadString(JobStatus::kDone), "完成");
    EXPECT_EQ(loadString(kTextFileCount), "文件数：%d .");
    EXPECT_EQ(loadString(kTextAboutItem), "关于 Tarnex(&A)...");
    EXPECT_EQ(loadString(999), "");
}

}  // namespace
}  // namespace tarnex
