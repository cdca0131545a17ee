// Why a job failed, what a manifest breaks of MIDP's rules, and whether a descriptor still
// matches its archive: each over small archives made here.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/descriptor/DescriptorWriter.h"
#include "core/descriptor/Manifest.h"
#include "core/files/Paths.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::BuildZip;
using testing::TempHome;
using testing::ZipEntrySpec;
namespace fs = std::filesystem;

// Nothing in this manifest draws a warning: clean.jar converts with an empty warning list. Each
// warning case removes or adds one line to raise one warning.
const std::string kCleanManifest =
    "Manifest-Version: 1.0\r\nMIDlet-Name: Hello\r\nMIDlet-Version: 1.0.2\r\nMIDlet-Vendor: Us\r\n"
    "MIDlet-1: Hello, /icons/h.png, hello.Main\r\nMicroEdition-Profile: MIDP-2.0\r\n"
    "MicroEdition-Configuration: CLDC-1.1\r\n";

// The suite holds the class hello.Main and the icon /icons/h.png that MIDlet-1 names. A
// missing-icon or missing-class warning can therefore come only from a line a case adds.
std::vector<ZipEntrySpec> Suite(const std::string& manifest) {
    return {
        {"META-INF/MANIFEST.MF", manifest}, {"hello/Main.class", "code"}, {"icons/h.png", "png"}};
}

TEST(ManifestTest, linesAsMidpReadersReadThem) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> attributes;
        bool continuation = false, bom = false, notUtf8 = false;
    };
    // The cases show the rules. CR LF, LF and CR alone all end a line, and so does the end of the
    // text. A line starting with a space continues the value without that space: "one" and "two"
    // give "onetwo". Blanks around a value are trimmed. A leading byte order mark is dropped and
    // flagged. Bytes that are not UTF-8 are kept and flagged. Reading stops at the first blank
    // line. A line without a colon is skipped.
    const std::vector<Case> cases = {
        {"CRLF", "A: 1\r\nB: 2\r\n", {{"A", "1"}, {"B", "2"}}},
        {"LF and a last line without break", "A: 1\nB:2", {{"A", "1"}, {"B", "2"}}},
        {"CR alone", "A: 1\rB: 2\r", {{"A", "1"}, {"B", "2"}}},
        {"continuation", "A: one\r\n two\r\nB: 3\r\n", {{"A", "onetwo"}, {"B", "3"}}, true},
        {"blanks around the value", "A:   x y  \r\n", {{"A", "x y"}}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "A: 1\r\n",
         {{"A", "1"}},
         false,
         true},
        {"not UTF-8", "A: \xD3\xCE\r\n", {{"A", "\xD3\xCE"}}, false, false, true},
        {"main section only", "A: 1\r\n\r\nName: x\r\n", {{"A", "1"}}},
        {"line without colon skipped", "junk\r\nA: 1\r\n", {{"A", "1"}}},
    };
    for (const Case& c : cases) {
        const ParsedManifest parsed = ParseManifest(c.bytes, true);
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& attribute : parsed.attributes) {
            got.emplace_back(attribute.name, attribute.value);
        }
        EXPECT_EQ(got, c.attributes) << c.what;
        EXPECT_EQ(parsed.continuationLines, c.continuation) << c.what;
        EXPECT_EQ(parsed.byteOrderMark, c.bom) << c.what;
        EXPECT_EQ(parsed.notUtf8, c.notUtf8) << c.what;
    }
    // Both lines name A. Value returns the second one's value.
    const ParsedManifest twice = ParseManifest("A: 1\nA: 2\n", false);
    EXPECT_EQ(*twice.Value("A"), "2");  // the last one counts, as readers take it
}

class ExplainTest : public ::testing::Test {
protected:
    TempHome home;
    std::string jars = home.MakeFolder("jars");
    std::vector<char> buffer = std::vector<char>(kManifestBufferSize);

    Outcome Convert(const std::string& name) { return ConvertArchive(name, jars, buffer); }
};

TEST_F(ExplainTest, everyFailureCarriesItsReason) {
    const std::string manifest = "Manifest-Version: 1.0\r\n";
    // The declared CRC is the true CRC with its lowest bit flipped, so the stored data can never
    // match it.
    ZipEntrySpec crc{
        "META-INF/MANIFEST.MF",      manifest, 0, 0x5A6B5C20, false, true, manifest.size(),
        testing::Crc32(manifest) ^ 1};
    ZipEntrySpec encrypted = crc;
    encrypted.declaredCrc = testing::Crc32(manifest);
    // This entry keeps the correct CRC but sets general-purpose flag bit 0, which marks a ZIP
    // entry as encrypted. Encryption is therefore the only thing wrong with it.
    encrypted.flags = 0x01;
    struct Case {
        const char* name;
        std::vector<ZipEntrySpec> entries;  // empty: a text file
        int reason;
    };
    // Each case names the reason its archive must produce. big.jar's manifest is one byte over the
    // buffer.
    const std::vector<Case> cases = {
        {"text.jar", {}, kReasonNotZip},
        {"bare.jar", {{"Main.class", "code"}}, kReasonNoManifest},
        {"crc.jar", {crc}, kReasonCrcMismatch},
        {"encrypted.jar", {encrypted}, kReasonEncrypted},
        {"big.jar",
         {{"META-INF/MANIFEST.MF", std::string(kManifestBufferSize + 1, 'x')}},
         kReasonManifestTooLarge},
    };
    for (const Case& c : cases) {
        const std::string path = jars + "/" + c.name;
        ASSERT_TRUE(c.entries.empty() ? testing::WriteFile(path, "text")
                                      : BuildZip(path, c.entries));
        const Outcome outcome = Convert(c.name);
        // The status only has to differ from Done, because several of these reasons share one
        // status text. The reason is what tells the cases apart.
        EXPECT_NE(outcome.statusText, int(kTextDone)) << c.name;
        EXPECT_EQ(outcome.reason.text, c.reason) << c.name << ": " << outcome.reason.Message();
    }
    EXPECT_EQ(Convert("missing.jar").reason.text, int(kReasonCannotOpen));
    // For a missing archive the message carries the system's error text for a file that does not
    // exist.
    EXPECT_NE(Convert("missing.jar").reason.Message().find("No such file"), std::string::npos);

    ASSERT_TRUE(BuildZip(jars + "/locked.jar", Suite(kCleanManifest)));
    ASSERT_TRUE(testing::WriteFile(jars + "/locked.jad", "old"));
    // With only the owner able to read it, the existing descriptor is not replaced, and the reason
    // names it as read-only.
    fs::permissions(jars + "/locked.jad", fs::perms::owner_read);
    EXPECT_EQ(Convert("locked.jar").reason.text, int(kReasonDescriptorReadOnly));

    fs::remove_all(home / "cache/tarnex/temp");
    // The cache's temp folder becomes a symbolic link to a folder elsewhere, so the extraction
    // folder no longer sits where the cache names it.
    fs::create_directory_symlink(home.MakeFolder("elsewhere"), home / "cache/tarnex/temp");
    // Refused only when no private temporary folder can take the cache folder's place either.
    const testing::TemporaryFilesIn nowhere(jars + "/locked.jad");
    EXPECT_EQ(Convert("locked.jar").reason.text, int(kReasonFolderRefused));
}

TEST_F(ExplainTest, warningsFollowMidpRulesAndNeverChangeTheOutcome) {
    // Removes the first occurrence of the line from the text. Each case either drops a required
    // line this way or appends one.
    auto without = [](std::string text, const std::string& line) {
        text.erase(text.find(line), line.size());
        return text;
    };
    struct Case {
        const char* what;
        std::string manifest;
        std::string expected;  // a message that must be among the warnings
    };
    // Notes on some cases. "gap": MIDlet-1 and MIDlet-3 with no MIDlet-2 warns with the missing
    // number "2". "twice": a second MIDlet-Vendor warns as a duplicate. "own size": a
    // MIDlet-Jar-Size in the manifest is flagged. "icon" and "class": each names something absent
    // from Suite.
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
    ASSERT_TRUE(BuildZip(jars + "/clean.jar", Suite(kCleanManifest)));
    const Outcome clean = Convert("clean.jar");
    EXPECT_EQ(clean.statusText, int(kTextDone));
    // The streamed message is built only when the expectation fails, that is, only when warnings
    // holds an entry, so front() is never called on an empty list.
    EXPECT_TRUE(clean.warnings.empty()) << clean.warnings.front();
    for (const Case& c : cases) {
        ASSERT_TRUE(BuildZip(jars + "/w.jar", Suite(c.manifest))) << c.what;
        const Outcome outcome = Convert("w.jar");
        // Every warning case still ends with Done: warnings alone never fail a job.
        EXPECT_EQ(outcome.statusText, int(kTextDone)) << c.what;
        EXPECT_NE(std::find(outcome.warnings.begin(), outcome.warnings.end(), c.expected),
                  outcome.warnings.end())
            << c.what;
        // The descriptor holds the manifest as it is, whatever the warnings.
        EXPECT_TRUE(testing::ReadFile(jars + "/w.jad").ends_with(c.manifest)) << c.what;
    }
}

TEST_F(ExplainTest, checkFindsWhatNoLongerMatches) {
    ASSERT_TRUE(BuildZip(jars + "/game.jar", Suite(kCleanManifest)));
    const std::string size = std::to_string(fs::file_size(jars + "/game.jar"));
    // The URL is a full http address with a query and a percent escape. The "consistent" case
    // shows the check still takes it as naming game.jar: %61 stands for 'a' and the query is not
    // compared.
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
    // More rules the cases show. A descriptor with LF breaks, a continued URL ("game" plus ".jar")
    // and no final break is consistent. A repeated URL or version line counts by its later value.
    // A stale size is reported with both numbers. A missing URL line is named.
    const std::vector<Case> cases = {
        {"consistent, LF and continued",
         "MIDlet-Jar-Size: " + size +
             "\nMIDlet-Jar-URL: game\n .jar\nMIDlet-Name: Hello\n"
             "MIDlet-Version: 1.0.2\nMIDlet-Vendor: Us",
         V::Consistent, ""},
        {"consistent", good, V::Consistent, ""},
        {"none", "-", V::Missing, FormatString(kFindNoDescriptor, {jars + "/game.jad"})},
        {"stale size", "MIDlet-Jar-Size: 1\r\n" + good.substr(good.find("MIDlet-Jar-URL")),
         V::Inconsistent, FormatString(kFindSize, {"1", size})},
        {"other URL", good + "MIDlet-Jar-URL: other.jar\r\n", V::Inconsistent,
         FormatString(kFindUrl, {"other.jar", "game.jar"})},
        {"only size", "MIDlet-Jar-Size: " + size + "\r\n", V::Inconsistent,
         FormatString(kFindAttributeMissing, {"MIDlet-Jar-URL"})},
        {"other version", good + "MIDlet-Version: 1.0.3\r\n", V::Inconsistent,
         FormatString(kFindAttributeDiffers, {"MIDlet-Version", "1.0.3", "1.0.2"})},
    };
    for (const Case& c : cases) {
        // Each case starts with no descriptor, so the "none" case sees Missing and every other
        // case sees only its own text.
        fs::remove(jars + "/game.jad");
        if (c.descriptor != "-") {
            ASSERT_TRUE(testing::WriteFile(jars + "/game.jad", c.descriptor));
        }
        const DescriptorCheck check = CheckDescriptor("game.jar", jars);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        if (!c.finding.empty()) {
            EXPECT_NE(std::find(check.findings.begin(), check.findings.end(), c.finding),
                      check.findings.end())
                << c.what;
        }
    }
    // What stands past the read limit was never seen: a large descriptor is not consistent.
    const std::string padding = "Pad: " + std::string(1000, '.') + "\r\n";
    std::string large = good;
    // The padding makes the descriptor longer than 16 MiB, 16777216 bytes. The stale size line
    // stands after the limit. The only finding names the limit, not a size mismatch, since that
    // line was never read.
    while (large.size() <= 16u * 1024 * 1024) {
        large += padding;
    }
    ASSERT_TRUE(testing::WriteFile(jars + "/game.jad", large + "MIDlet-Jar-Size: 1\r\n"));
    const DescriptorCheck tooLarge = CheckDescriptor("game.jar", jars);
    EXPECT_EQ(tooLarge.verdict, V::Inconsistent);
    EXPECT_EQ(tooLarge.findings,
              std::vector<std::string>{
                  FormatString(kFindDescriptorTooLarge, {std::to_string(16u * 1024 * 1024)})});

    // MIDP-1.0 alone: the descriptor's value wins, so a difference is only a warning.
    ASSERT_TRUE(BuildZip(jars + "/old.jar",
                         Suite("MIDlet-Name: Old\r\nMIDlet-Version: 1.0\r\nMIDlet-Vendor: Us\r\n"
                               "MicroEdition-Profile: MIDP-1.0\r\n")));
    ASSERT_TRUE(testing::WriteFile(
        jars + "/old.jad", "MIDlet-Jar-Size: " + std::to_string(fs::file_size(jars + "/old.jar")) +
                               "\r\nMIDlet-Jar-URL: old.jar\r\nMIDlet-Name: Old\r\n"
                               "MIDlet-Version: 1.1\r\nMIDlet-Vendor: Us\r\n"));
    const DescriptorCheck old = CheckDescriptor("old.jar", jars);
    // The profile is MIDP-1.0 only, so the differing MIDlet-Version gives a finding, but the
    // verdict stays Consistent.
    EXPECT_EQ(old.verdict, V::Consistent);
    EXPECT_EQ(old.findings, std::vector<std::string>{
                                FormatString(kFindMidp1Differs, {"MIDlet-Version", "1.1", "1.0"})});
    const DescriptorCheck missing = CheckDescriptor("missing.jar", jars);
    // A missing archive gives the CannotOpen verdict with kReasonCannotOpen. A folder named like
    // an archive gives kReasonNotPlainFile.
    EXPECT_EQ(missing.verdict, V::CannotOpen);
    EXPECT_EQ(missing.reason.text, int(kReasonCannotOpen));
    fs::create_directory(jars + "/folder.jar");
    EXPECT_EQ(CheckDescriptor("folder.jar", jars).reason.text, int(kReasonNotPlainFile));
    // Nothing was written anywhere: no extraction folder.
    EXPECT_FALSE(fs::exists(home / "cache"));
}

TEST_F(ExplainTest, checkAcceptsWhatTheConversionWrites) {
    // '#', '?', '%' and a space all have a meaning inside URLs. Each descriptor the conversion
    // writes for these names must still be read back by the check as naming the same archive, with
    // no findings at all.
    for (const std::string name : {"h#1.jar", "q?x.jar", "p%41.jar", "s p.jar"}) {
        ASSERT_TRUE(BuildZip(jars + "/" + name, Suite(kCleanManifest)));
        ASSERT_EQ(Convert(name).statusText, int(kTextDone)) << name;
        const DescriptorCheck check = CheckDescriptor(name, jars);
        EXPECT_EQ(check.verdict, DescriptorCheck::Verdict::Consistent) << name;
        EXPECT_TRUE(check.findings.empty()) << name;
        // The descriptor is removed after its check, so the jars folder holds only archives for
        // the next name.
        fs::remove(jars + "/" + DescriptorNameFor(name));
    }
}

}  // namespace
}  // namespace tarnex
