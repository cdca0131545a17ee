// Whether a descriptor still matches its archive, over small archives made here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ConversionFixture.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/DescriptorName.h"
#include "core/text/StringTable.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

namespace fs = std::filesystem;

class DescriptorCheckTest : public ConversionFixture {};

TEST_F(DescriptorCheckTest, checkFindsWhatNoLongerMatches) {
    ASSERT_TRUE(buildZip(jars + "/game.jar", suite(kCleanManifest)));
    const std::string size = std::to_string(fs::file_size(jars + "/game.jar"));
    // A descriptor with CRLF line ends that the cases expect to match the archive. Its URL's last
    // segment, percent-decoded (%61 is a) and without its query, names game.jar.
    const std::string good =
        "MIDlet-Jar-Size: " + size +
        "\r\nMIDlet-Jar-URL: http://x/dl/g%61me.jar?v=2\r\nMIDlet-Name: Hello\r\n"
        "MIDlet-Version: 1.0.2\r\nMIDlet-Vendor: Us\r\n";
    struct Case {
        const char* what;
        std::string descriptor;  // "-": none
        DescriptorCheck::Verdict verdict;
        std::string finding;
    };
    using V = DescriptorCheck::Verdict;
    // Each finding text puts the descriptor's value first, then the archive's: a size of 1 against
    // the real one. The appended duplicates (other URL, other version) show that the later line is
    // the one compared. The first case has LF line ends and a continuation line, where the leading
    // space joins " .jar" to "game".
    const std::vector<Case> cases = {
        {"consistent, LF and continued",
         "MIDlet-Jar-Size: " + size +
             "\nMIDlet-Jar-URL: game\n .jar\nMIDlet-Name: Hello\n"
             "MIDlet-Version: 1.0.2\nMIDlet-Vendor: Us",
         V::kConsistent, ""},
        {"consistent", good, V::kConsistent, ""},
        {"none", "-", V::kMissing, formatString(kFindNoDescriptor, {jars + "/game.jad"})},
        {"stale size", "MIDlet-Jar-Size: 1\r\n" + good.substr(good.find("MIDlet-Jar-URL")),
         V::kInconsistent, formatString(kFindSize, {"1", size})},
        {"other URL", good + "MIDlet-Jar-URL: other.jar\r\n", V::kInconsistent,
         formatString(kFindUrl, {"other.jar", "game.jar"})},
        {"only size", "MIDlet-Jar-Size: " + size + "\r\n", V::kInconsistent,
         formatString(kFindAttributeMissing, {"MIDlet-Jar-URL"})},
        {"other version", good + "MIDlet-Version: 1.0.3\r\n", V::kInconsistent,
         formatString(kFindAttributeDiffers, {"MIDlet-Version", "1.0.3", "1.0.2"})},
    };
    // The descriptor is removed before each case so that none carries over. A "-" case leaves the
    // folder without one, which must give kMissing.
    for (const Case& c : cases) {
        fs::remove(jars + "/game.jad");
        if (c.descriptor != "-") {
            ASSERT_TRUE(testing::writeFile(jars + "/game.jad", c.descriptor));
        }
        const DescriptorCheck check = checkDescriptor("game.jar", jars);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        // A finding is only checked for being among the findings, so others may stand beside it.
        // Cases with no finding check the verdict alone.
        if (!c.finding.empty()) {
            EXPECT_NE(std::find(check.findings.begin(), check.findings.end(), c.finding),
                      check.findings.end())
                << c.what;
        }
    }
    // What stands past the read limit was never seen: a large descriptor is not consistent.
    const std::string padding = "Pad: " + std::string(1000, '.') + "\r\n";
    std::string large = good;
    // Grows past the 16 MiB read limit (16777216 bytes) in 1007-byte lines and stops at the first
    // size above it. The stale MIDlet-Jar-Size line appended next then lies wholly beyond the
    // limit, so it must not show up as a size finding: the one finding is the limit itself.
    while (large.size() <= 16u * 1024 * 1024) {
        large += padding;
    }
    ASSERT_TRUE(testing::writeFile(jars + "/game.jad", large + "MIDlet-Jar-Size: 1\r\n"));
    const DescriptorCheck tooLarge = checkDescriptor("game.jar", jars);
    EXPECT_EQ(tooLarge.verdict, V::kInconsistent);
    EXPECT_EQ(tooLarge.findings,
              std::vector<std::string>{
                  formatString(kFindDescriptorTooLarge, {std::to_string(16u * 1024 * 1024)})});

    // MIDP-1.0 alone: the descriptor's value wins, so a difference is only a warning.
    ASSERT_TRUE(buildZip(jars + "/old.jar",
                         suite("MIDlet-Name: Old\r\nMIDlet-Version: 1.0\r\nMIDlet-Vendor: Us\r\n"
                               "MicroEdition-Profile: MIDP-1.0\r\n"
                               "MicroEdition-Configuration: CLDC-1.0\r\n")));
    // The descriptor says version 1.1 where the MIDP-1.0 manifest says 1.0. The verdict stays
    // consistent with no findings, and the difference comes only as a midp1-value-differs warning,
    // with the descriptor's value first.
    ASSERT_TRUE(testing::writeFile(
        jars + "/old.jad", "MIDlet-Jar-Size: " + std::to_string(fs::file_size(jars + "/old.jar")) +
                               "\r\nMIDlet-Jar-URL: old.jar\r\nMIDlet-Name: Old\r\n"
                               "MIDlet-Version: 1.1\r\nMIDlet-Vendor: Us\r\n"));
    const DescriptorCheck old = checkDescriptor("old.jar", jars);
    EXPECT_EQ(old.verdict, V::kConsistent);
    EXPECT_EQ(old.findings, std::vector<std::string>{});
    const Warning differs{"midp1-value-differs",
                          formatString(kFindMidp1Differs, {"MIDlet-Version", "1.1", "1.0"})};
    EXPECT_EQ(old.warnings, std::vector<Warning>{differs});
    // An archive that is not there cannot be opened, and a folder bearing an archive's name is
    // refused as not a plain file.
    const DescriptorCheck missing = checkDescriptor("missing.jar", jars);
    EXPECT_EQ(missing.verdict, V::kCannotOpen);
    EXPECT_EQ(missing.reason.text, ReasonText::kCannotOpen);
    fs::create_directory(jars + "/folder.jar");
    EXPECT_EQ(checkDescriptor("folder.jar", jars).reason.text, ReasonText::kNotPlainFile);
    // A descriptor that is there but cannot be read is not called missing.
    fs::create_directory(jars + "/old.jad.d");
    // The old file goes first, because a folder cannot be renamed over a regular file.
    fs::remove(jars + "/old.jad");
    fs::rename(jars + "/old.jad.d", jars + "/old.jad");
    // The verdict is kCannotOpen rather than kMissing, and the reason carries the descriptor's
    // path with its error text.
    const DescriptorCheck folder = checkDescriptor("old.jar", jars);
    EXPECT_EQ(folder.verdict, V::kCannotOpen);
    EXPECT_EQ(folder.reason.message(),
              formatString(ReasonText::kCannotOpen, {jars + "/old.jad: 不是普通文件"}));

    // Nothing was written anywhere: no extraction folder.
    EXPECT_FALSE(fs::exists(home / "cache"));
}

TEST_F(DescriptorCheckTest, checkAcceptsWhatTheConversionWrites) {
    // Each name holds a character that URLs treat specially (#, ?, %, space). The URL the
    // conversion writes must be read back by the check as naming the archive.
    for (const std::string name : {"h#1.jar", "q?x.jar", "p%41.jar", "s p.jar"}) {
        ASSERT_TRUE(buildZip(jars + "/" + name, suite(kCleanManifest)));
        ASSERT_EQ(convert(name).status, JobStatus::kDone) << name;
        const DescriptorCheck check = checkDescriptor(name, jars);
        EXPECT_EQ(check.verdict, DescriptorCheck::Verdict::kConsistent) << name;
        EXPECT_TRUE(check.findings.empty()) << name;
        fs::remove(jars + "/" + descriptorNameFor(name));
    }
}

TEST_F(DescriptorCheckTest, unreadableDescriptor_notCalledMissing) {
    // Permission bits do not stop root from reading, so the unreadable case cannot be made as
    // root.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    ASSERT_TRUE(buildZip(jars + "/game.jar", suite(kCleanManifest)));
    ASSERT_TRUE(testing::writeFile(jars + "/game.jad", "MIDlet-Jar-Size: 1\r\n"));
    // With no permission bits left, the descriptor exists but cannot be opened. The verdict must
    // be kCannotOpen, not kMissing, and the message names the path and the error text.
    fs::permissions(jars + "/game.jad", fs::perms::none);
    const DescriptorCheck unreadable = checkDescriptor("game.jar", jars);
    EXPECT_EQ(unreadable.verdict, DescriptorCheck::Verdict::kCannotOpen);
    EXPECT_EQ(unreadable.reason.message(),
              formatString(ReasonText::kCannotOpen, {jars + "/game.jad: 没有权限"}));
}

// A descriptor that is a link is not read through: root checking a user's folder would print
// the lines of a file only root may read. A good descriptor behind the link changes nothing.
TEST_F(DescriptorCheckTest, descriptorLink_refusedNotFollowed) {
    ASSERT_TRUE(buildZip(jars + "/game.jar", suite(kCleanManifest)));
    // The conversion writes a matching descriptor, which is then moved out of the folder and
    // reached only through a link at game.jad.
    ASSERT_EQ(convert("game.jar").status, JobStatus::kDone);
    const std::string target = home / "elsewhere.jad";
    fs::rename(jars + "/game.jad", target);
    fs::create_symlink(target, jars + "/game.jad");
    const DescriptorCheck linked = checkDescriptor("game.jar", jars);
    EXPECT_EQ(linked.verdict, DescriptorCheck::Verdict::kCannotOpen);
    EXPECT_EQ(linked.reason.text, ReasonText::kCheckLink);
    // The reason names the link's path in the folder, not its target. Empty findings mean none of
    // the target's lines are reported.
    EXPECT_EQ(linked.reason.details, std::vector{jars + "/game.jad"});
    EXPECT_TRUE(linked.findings.empty());
}

}  // namespace
}  // namespace tarnex
