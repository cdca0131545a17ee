// What a converted manifest breaks of MIDP's rules, over small archives made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ConversionFixture.h"
#include "core/text/StringTable.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

namespace fs = std::filesystem;

// The manifest without one of its lines.
std::string without(std::string text, const std::string& line) {
    text.erase(text.find(line), line.size());
    return text;
}

struct WarningCase {
    const char* what;
    std::string manifest;
    // A warning that must be among those given: its code, and its text from the catalogue, with
    // the value put in it if there is one.
    std::string code;
    int text;
    std::optional<std::string> value;
};

class ManifestWarningsTest : public ConversionFixture,
                             public ::testing::WithParamInterface<WarningCase> {};

TEST_F(ManifestWarningsTest, cleanManifest_noWarnings) {
    ASSERT_TRUE(buildZip(jars + "/clean.jar", suite(kCleanManifest)));
    const Outcome clean = convert("clean.jar");
    EXPECT_EQ(clean.status, JobStatus::kDone);
    EXPECT_TRUE(clean.warnings.empty()) << clean.warnings.front().text;
}

TEST_P(ManifestWarningsTest, warningsFollowMidpRulesAndNeverChangeTheOutcome) {
    const WarningCase& c = GetParam();
    // The text in the process's language, read when the test runs.
    const Warning expected{c.code, c.value ? formatString(c.text, {*c.value}) : loadString(c.text)};
    ASSERT_TRUE(buildZip(jars + "/w.jar", suite(c.manifest))) << c.what;
    const Outcome outcome = convert("w.jar");
    EXPECT_EQ(outcome.status, JobStatus::kDone) << c.what;
    EXPECT_NE(std::find(outcome.warnings.begin(), outcome.warnings.end(), expected),
              outcome.warnings.end())
        << c.what << ": " << expected.code;
    // The descriptor holds the manifest as it is, whatever the warnings.
    EXPECT_TRUE(testing::readFile(jars + "/w.jad").ends_with(c.manifest)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, ManifestWarningsTest,
    ::testing::ValuesIn(std::vector<WarningCase>{
        {"no name", without(kCleanManifest, "MIDlet-Name: Hello\r\n"), "missing-attribute",
         kWarnMissing, "MIDlet-Name"},
        {"no profile", without(kCleanManifest, "MicroEdition-Profile: MIDP-2.0\r\n"),
         "missing-attribute", kWarnMissing, "MicroEdition-Profile"},
        {"no MIDlet-1", without(kCleanManifest, "MIDlet-1: Hello, /icons/h.png, hello.Main\r\n"),
         "no-midlet-1", kWarnNoMidlet1, std::nullopt},
        {"gap", kCleanManifest + "MIDlet-3: More, , hello.Main\r\n", "midlet-gap", kWarnMidletGap,
         "2"},
        {"version", kCleanManifest + "MIDlet-Version: 1.100\r\n", "bad-version", kWarnBadVersion,
         "1.100"},
        {"own size", kCleanManifest + "MIDlet-Jar-Size: 12\r\n", "manifest-jar-attribute",
         kWarnOwnJarAttribute, "MIDlet-Jar-Size"},
        {"continuation", kCleanManifest + "MIDlet-Description: long\r\n text\r\n",
         "continuation-lines", kWarnContinuation, std::nullopt},
        {"byte order mark", "\xEF\xBB\xBF" + kCleanManifest, "byte-order-mark", kWarnBom,
         std::nullopt},
        {"not UTF-8", kCleanManifest + "MIDlet-Description: \xD3\xCE\r\n", "not-utf-8",
         kWarnNotUtf8, std::nullopt},
        {"twice", kCleanManifest + "MIDlet-Vendor: Them\r\n", "duplicate-attribute", kWarnDuplicate,
         "MIDlet-Vendor"},
        {"icon", kCleanManifest + "MIDlet-Icon: /icons/gone.png\r\n", "icon-missing",
         kWarnIconMissing, "/icons/gone.png"},
        {"class", kCleanManifest + "MIDlet-2: Other, , hello.Gone\r\n", "class-missing",
         kWarnClassMissing, "hello.Gone"}}),
    [](const ::testing::TestParamInfo<WarningCase>& row) {
        return testing::caseName(row.param.what);
    });

}  // namespace
}  // namespace tarnex
