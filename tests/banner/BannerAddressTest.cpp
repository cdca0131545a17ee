/*
 * Checks that remotePageUrl takes its host from TARNEX_AD_HOST when that variable is set and not
 * empty. Otherwise it falls back to the built-in host, with the same path either way.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "banner/BannerAddress.h"

namespace tarnex {
namespace {

TEST(BannerAddressTest, hostFromTheEnvironmentOrTheBuild) {
    setenv("TARNEX_AD_HOST", "banner.example.test", 1);
    EXPECT_EQ(remotePageUrl().toString().toStdString(),
              "http://banner.example.test/fwad/cn/ad.htm");
    setenv("TARNEX_AD_HOST", "", 1);
    EXPECT_EQ(remotePageUrl().toString().toStdString(), "http://ad.tarnex.invalid/fwad/cn/ad.htm");
    unsetenv("TARNEX_AD_HOST");
    EXPECT_EQ(remotePageUrl().toString().toStdString(), "http://ad.tarnex.invalid/fwad/cn/ad.htm");
}

}  // namespace
}  // namespace tarnex
