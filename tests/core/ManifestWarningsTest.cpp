// What a converted manifest breaks of MIDP's rules, over small archives made here.
#include <gtest/gtest.h>

#include <filesystem>

#include "ConversionFixture.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

namespace fs = std::filesystem;

class ManifestWarningsTest : public ConversionFixture {};

TEST_F(ManifestWarningsTest, warningsFollowMidpRulesAndNeverChangeTheOutcome) {
    // Returns the text with the first copy of `line` cut out; `line` must occur in the text, as it
    // does for each case below.
    auto without = [](std::string text, const std::string& line) {
        text.erase(text.find(line), line.size());
        return text;
    };
    struct Case {
        const char* what;
        std::string manifest;
        std::string expected;  // a message that must be among the warnings
    };
    // Each case breaks one rule, either by dropping a line from kCleanManifest or by adding one.
    // For example, "gap" adds MIDlet-3 while there is no MIDlet-2, so the expected warning names
    // 2, and "twice" adds a second MIDlet-Vendor line.
    const std::vector<Case> cases = {
        {"no name", without(kCleanManifest, "MIDlet-Name: Hello\r\n"),
         FormatString(kWarnMissing, {"MIDlet-Name"})},
        {"no profile", without(kCleanManifest, "MicroEdition-Profile: MIDP-2.0\r\n"),
         FormatString(kWarnMissing, {"MicroEdition-Profile"})},
        {"no MIDlet-1", without(kCleanManifest, "MIDlet-1: Hello, /icons/h.png, hello.Main\r\n"),
         LoadString(kWarnNoMidlet1)},
        {"gap", kCleanManifest + "MIDlet-3: More, , hello.Main\r\n",
         FormatString(kWarnMidletGap, {"2"})},
        {"version", kCleanManifest + "MIDlet-Version: 1.100\r\n",
         FormatString(kWarnBadVersion, {"1.100"})},
        {"own size", kCleanManifest + "MIDlet-Jar-Size: 12\r\n",
         FormatString(kWarnOwnJarAttribute, {"MIDlet-Jar-Size"})},
        {"continuation", kCleanManifest + "MIDlet-Description: long\r\n text\r\n",
         LoadString(kWarnContinuation)},
        {"byte order mark", "\xEF\xBB\xBF" + kCleanManifest, LoadString(kWarnBom)},
        {"not UTF-8", kCleanManifest + "MIDlet-Description: \xD3\xCE\r\n",
         LoadString(kWarnNotUtf8)},
        {"twice", kCleanManifest + "MIDlet-Vendor: Them\r\n",
         FormatString(kWarnDuplicate, {"MIDlet-Vendor"})},
        {"icon", kCleanManifest + "MIDlet-Icon: /icons/gone.png\r\n",
         FormatString(kWarnIconMissing, {"/icons/gone.png"})},
        {"class", kCleanManifest + "MIDlet-2: Other, , hello.Gone\r\n",
         FormatString(kWarnClassMissing, {"hello.Gone"})},
    };
    // The clean suite is the baseline that each case changes by one line, so it must convert with
    // no warnings at all.
    ASSERT_TRUE(BuildZip(jars + "/clean.jar", Suite(kCleanManifest)));
    const Outcome clean = Convert("clean.jar");
    EXPECT_EQ(clean.status, JobStatus::kDone);
    // gtest evaluates the message only when the expectation fails, so front() runs only when the
    // list is not empty.
    EXPECT_TRUE(clean.warnings.empty()) << clean.warnings.front();
    for (const Case& c : cases) {
        // Every case overwrites the same w.jar, so each conversion sees only that case's manifest.
        ASSERT_TRUE(BuildZip(jars + "/w.jar", Suite(c.manifest))) << c.what;
        const Outcome outcome = Convert("w.jar");
        // Warnings never turn a conversion into a failure; the status stays done.
        EXPECT_EQ(outcome.status, JobStatus::kDone) << c.what;
        // The expected message only has to be somewhere among the warnings, so other warnings the
        // change causes are allowed.
        EXPECT_NE(std::find(outcome.warnings.begin(), outcome.warnings.end(), c.expected),
                  outcome.warnings.end())
            << c.what;
        // The descriptor holds the manifest as it is, whatever the warnings.
        EXPECT_TRUE(testing::ReadFile(jars + "/w.jad").ends_with(c.manifest)) << c.what;
    }
}

}  // namespace
}  // namespace tarnex
