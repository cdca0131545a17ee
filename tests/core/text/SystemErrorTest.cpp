// System errors in the process's language: the common ones from the catalogue, in English the
// C library's own words (so tarnex-cli's English output stays what it was), any other as the
// system words it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ConversionFixture.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex {
namespace {

TEST(SystemErrorTest, commonErrors_fromTheCatalogueInEachLanguage) {
    struct Case {
        int error;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {ENOENT, "No such file or directory", "文件或目录不存在"},
        {EACCES, "Permission denied", "没有权限"},
        {EPERM, "Operation not permitted", "不允许此操作"},
        {EROFS, "Read-only file system", "文件系统为只读"},
        {ENOSPC, "No space left on device", "设备上没有剩余空间"},
        {EISDIR, "Is a directory", "是一个目录"},
        {ENOTDIR, "Not a directory", "不是目录"},
        {ELOOP, "Too many levels of symbolic links", "符号链接层数过多"},
        {EIO, "Input/output error", "输入/输出错误"},
        {ENAMETOOLONG, "File name too long", "文件名过长"},
        {EFBIG, "File too large", "文件过大"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(systemErrorText(c.error, Language::kEnglish), c.english) << c.error;
        // This process never set a locale: the C library speaks its own English.
        EXPECT_EQ(systemErrorText(c.error, Language::kEnglish), std::strerror(c.error)) << c.error;
        EXPECT_EQ(systemErrorText(c.error, Language::kSimplifiedChinese), c.chinese) << c.error;
    }
    // Any other error in the C library's own words, in the language asked for (its Chinese
    // translations, libc-l10n, and a zh_CN locale are installed here), always in UTF-8.
    for (const Case& other : {Case{EBUSY, "Device or resource busy", "设备或资源忙"},
                              Case{ENODATA, "No data available", "没有可用的数据"},
                              Case{ENXIO, "No such device or address", "没有那个设备或地址"}}) {
        EXPECT_EQ(systemErrorText(other.error, Language::kEnglish), other.english) << other.error;
        EXPECT_EQ(systemErrorText(other.error, Language::kSimplifiedChinese), other.chinese)
            << other.error;
    }
}

// A conversion that fails on a system error says so in the process's language, as the window
// shows it (its language is Chinese in any locale). These fail for root too.
TEST(SystemErrorTest, conversionFailures_showTheErrorInTheProcessLanguage) {
    ConversionFolder place;
    ASSERT_TRUE(testing::writeFile(place.jars + "/plain.jar", "not a folder"));
    const std::string longName(300, 'n');
    struct Case {
        std::string folder;
        std::string name;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {place.jars, "missing.jar", "cannot open: No such file or directory",
         "无法打开：文件或目录不存在"},
        {place.jars + "/plain.jar", "inner.jar", "cannot open: Not a directory",
         "无法打开：不是目录"},
        {place.jars, longName + ".jar", "cannot open: File name too long", "无法打开：文件名过长"},
    };
    // Both ways of reading the manifest, in both languages.
    const auto reasons = [&](const Case& c) {
        return std::vector<std::string>{
            convertArchive(c.name, c.folder, place.buffer, place.site).reason.message(),
            convertArchiveDirectly(c.name, c.folder, place.buffer, place.site).reason.message()};
    };
    const Language before = currentLanguage();
    for (const Case& c : cases) {
        setLanguage(Language::kEnglish);
        EXPECT_EQ(reasons(c), std::vector<std::string>(2, c.english)) << c.english;
        setLanguage(Language::kSimplifiedChinese);
        EXPECT_EQ(reasons(c), std::vector<std::string>(2, c.chinese)) << c.english;
    }
    setLanguage(before);
}

// An archive its reader may not open: "没有权限", as the window shows it. Root opens every
// file, so this skips under root; CoreTest.unprivileged runs it as another user.
TEST(SystemErrorTest, unreadableArchive_permissionDeniedInTheProcessLanguage) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    ConversionFolder place;
    ASSERT_TRUE(buildZip(place.jars + "/locked.jar", suite(kCleanManifest)));
    ASSERT_EQ(::chmod((place.jars + "/locked.jar").c_str(), 0), 0);
    const Language before = currentLanguage();
    setLanguage(Language::kSimplifiedChinese);
    const Outcome outcome = place.convertDirectly("locked.jar");
    setLanguage(before);
    EXPECT_EQ(outcome.status, JobStatus::kCannotOpen);
    EXPECT_EQ(outcome.reason.message(), "无法打开：没有权限");
}

}  // namespace
}  // namespace tarnex
