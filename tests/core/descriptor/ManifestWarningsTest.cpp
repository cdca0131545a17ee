// What a converted manifest breaks of MIDP's rules, over small archives made here.
#include <gtest/gtest.h>

#include <filesystem>

#include "ConversionFixture.h"
#include "core/text/StringTable.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

namespace fs = std::filesystem;

class ManifestWarningsTest : public ConversionFixture {};

TEST_F(ManifestWarningsTest, warningsFollowMidpRulesAndNeverChangeTheOutcome) {
    auto without = [](std::string text, const std::string& line) {
        text.erase(text.find(line), line.size());
        return text;
    };
    struct Case {
        const char* what;
        std::string manifest;
        Warning expected;  // one that must be among the warnings: its code and its text
    };
    const std::vector<Case> cases = {
        {"no name",
         without(kCleanManifest, "MIDlet-Name: Hello\r\n"),
         {"missing-attribute", formatString(kWarnMissing, {"MIDlet-Name"})}},
        {"no profile",
         without(kCleanManifest, "MicroEdition-Profile: MIDP-2.0\r\n"),
         {"missing-attribute", formatString(kWarnMissing, {"MicroEdition-Profile"})}},
        {"no MIDlet-1",
         without(kCleanManifest, "MIDlet-1: Hello, /icons/h.png, hello.Main\r\n"),
         {"no-midlet-1", loadString(kWarnNoMidlet1)}},
        {"gap",
         kCleanManifest + "MIDlet-3: More, , hello.Main\r\n",
         {"midlet-gap", formatString(kWarnMidletGap, {"2"})}},
        {"version",
         kCleanManifest + "MIDlet-Version: 1.100\r\n",
         {"bad-version", formatString(kWarnBadVersion, {"1.100"})}},
        {"own size",
         kCleanManifest + "MIDlet-Jar-Size: 12\r\n",
         {"manifest-jar-attribute", formatString(kWarnOwnJarAttribute, {"MIDlet-Jar-Size"})}},
        {"continuation",
         kCleanManifest + "MIDlet-Description: long\r\n text\r\n",
         {"continuation-lines", loadString(kWarnContinuation)}},
        {"byte order mark",
         "\xEF\xBB\xBF" + kCleanManifest,
         {"byte-order-mark", loadString(kWarnBom)}},
        {"not UTF-8",
         kCleanManifest + "MIDlet-Description: \xD3\xCE\r\n",
         {"not-utf-8", loadString(kWarnNotUtf8)}},
        {"twice",
         kCleanManifest + "MIDlet-Vendor: Them\r\n",
         {"duplicate-attribute", formatString(kWarnDuplicate, {"MIDlet-Vendor"})}},
        {"icon",
         kCleanManifest + "MIDlet-Icon: /icons/gone.png\r\n",
         {"icon-missing", formatString(kWarnIconMissing, {"/icons/gone.png"})}},
        {"class",
         kCleanManifest + "MIDlet-2: Other, , hello.Gone\r\n",
         {"class-missing", formatString(kWarnClassMissing, {"hello.Gone"})}},
    };
    ASSERT_TRUE(buildZip(jars + "/clean.jar", suite(kCleanManifest)));
    const Outcome clean = convert("clean.jar");
    EXPECT_EQ(clean.status, JobStatus::kDone);
    EXPECT_TRUE(clean.warnings.empty()) << clean.warnings.front().text;
    for (const Case& c : cases) {
        ASSERT_TRUE(buildZip(jars + "/w.jar", suite(c.manifest))) << c.what;
        const Outcome outcome = convert("w.jar");
        EXPECT_EQ(outcome.status, JobStatus::kDone) << c.what;
        EXPECT_NE(std::find(outcome.warnings.begin(), outcome.warnings.end(), c.expected),
                  outcome.warnings.end())
            << c.what << ": " << c.expected.code;
        // The descriptor holds the manifest as it is, whatever the warnings.
        EXPECT_TRUE(testing::readFile(jars + "/w.jad").ends_with(c.manifest)) << c.what;
    }
}

}  // namespace
}  // namespace tarnex
