// Why a job failed: every failure carries its reason, over small archives made here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "CaseName.h"
#include "ConversionFixture.h"
#include "core/descriptor/DescriptorName.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

namespace fs = std::filesystem;

// What a row builds: the archive at `archive`, and what it puts at the descriptor's path `jad`;
// `suiteBytes` gets what stands before the ZIP data read, where that is a suite.
using BuildFailure = std::function<bool(const std::string& archive, const std::string& jad,
                                        std::size_t& suiteBytes)>;

struct FailureCase {
    const char* name;
    BuildFailure build;
    ReasonText reason;
    std::string detail;  // "<jad>": the descriptor's path
};

ZipEntrySpec unixEntry(std::string name, std::string data, std::uint32_t mode) {
    ZipEntrySpec entry{std::move(name), std::move(data), testing::unixMode(mode)};
    entry.versionMadeBy = testing::kMadeOnUnix;
    return entry;
}

bool cutAt(const std::string& path, std::size_t keep) {
    const std::string bytes = testing::readFile(path);
    return keep < bytes.size() && testing::writeFile(path, bytes.substr(0, keep));
}

// The fixture of the tests here; the parameterized one takes a row of its table.
class FailureReasonTest : public ConversionFixture,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_F(FailureReasonTest, everyFailureCarriesItsReason) {
    const std::string manifest = "Manifest-Version: 1.0\r\n";
    ZipEntrySpec crc{
        "META-INF/MANIFEST.MF",      manifest, 0, 0x5A6B5C20, false, true, manifest.size(),
        testing::crcOf(manifest) ^ 1};
    ZipEntrySpec encrypted = crc;
    encrypted.declaredCrc = testing::crcOf(manifest);
    encrypted.flags = 0x01;
    struct Case {
        const char* name;
        std::vector<ZipEntrySpec> entries;  // empty: a text file
        ReasonText reason;
    };
    const std::vector<Case> cases = {
        {"text.jar", {}, ReasonText::kNotZip},
        {"bare.jar", {{"Main.class", "code"}}, ReasonText::kNoManifest},
        {"crc.jar", {crc}, ReasonText::kCrcMismatch},
        {"encrypted.jar", {encrypted}, ReasonText::kEncrypted},
        {"big.jar",
         {{"META-INF/MANIFEST.MF", std::string(kManifestBufferSize + 1, 'x')}},
         ReasonText::kManifestTooLarge},
    };
    for (const Case& c : cases) {
        const std::string path = jars + "/" + c.name;
        ASSERT_TRUE(c.entries.empty() ? testing::writeFile(path, "text")
                                      : buildZip(path, c.entries));
        const Outcome outcome = convert(c.name);
        EXPECT_NE(outcome.status, JobStatus::kDone) << c.name;
        EXPECT_EQ(outcome.reason.text, c.reason) << c.name << ": " << outcome.reason.message();
    }
    EXPECT_EQ(convert("missing.jar").reason.text, ReasonText::kCannotOpen);
    EXPECT_EQ(convert("missing.jar").reason.message(), "无法打开：文件或目录不存在");

    ASSERT_TRUE(buildZip(jars + "/locked.jar", suite(kCleanManifest)));
    ASSERT_TRUE(testing::writeFile(jars + "/locked.jad", "old"));
    fs::permissions(jars + "/locked.jad", fs::perms::owner_read);
    EXPECT_EQ(convert("locked.jar").reason.text, ReasonText::kDescriptorReadOnly);

    fs::remove_all(home / "cache/tarnex/temp");
    fs::create_directory_symlink(home.makeFolder("elsewhere"), home / "cache/tarnex/temp");
    // Refused only when no private temporary folder can take the cache folder's place either.
    const testing::TemporaryFilesIn nowhere(jars + "/locked.jad");
    EXPECT_EQ(convert("locked.jar").reason.text, ReasonText::kFolderRefused);
}

// Both ways of reading the manifest name what happened, not a neighbouring failure: an archive cut
// short is not "not a ZIP archive", nor is an empty one; a manifest entry that is a folder or a
// link is not read as a file; a suite followed by another archive is not "no manifest entry";
// and a folder or pipe in the descriptor's place is not "File exists". Each needs attention.
TEST_P(FailureReasonTest, failuresSayWhatHappened_onBothPaths) {
    const FailureCase& c = GetParam();
    const std::string path = jars + "/" + c.name;
    const std::string descriptor = jars + "/" + descriptorNameFor(c.name);
    std::size_t suiteBytes = 0;
    ASSERT_TRUE(c.build(path, descriptor, suiteBytes)) << c.name;
    std::string detail = c.detail == "<jad>" ? descriptor : c.detail;
    if (c.detail == "<suite>") {
        detail = std::to_string(suiteBytes);
    }
    for (const bool directly : {false, true}) {
        const Outcome outcome = directly ? convertDirectly(c.name) : convert(c.name);
        const std::string what = c.name + std::string(directly ? " directly" : "");
        // Something in the descriptor's place is no fault of the archive's.
        EXPECT_EQ(outcome.status,
                  c.detail == "<jad>" ? JobStatus::kCannotWrite : JobStatus::kInvalidJar)
            << what;
        EXPECT_TRUE(outcome.needsAttention) << what;
        EXPECT_EQ(outcome.reason.text, c.reason) << what << ": " << outcome.reason.message();
        // A reason without a detail carries none.
        EXPECT_EQ(outcome.reason.details,
                  detail.empty() ? std::vector<std::string>{} : std::vector{detail})
            << what;
        if (c.detail != "<jad>") {
            EXPECT_FALSE(fs::exists(descriptor)) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Archives, FailureReasonTest,
    ::testing::ValuesIn(std::vector<FailureCase>{
        {"text.jar",
         [](auto& p, auto&, auto&) { return testing::writeFile(p, "PK text, no archive"); },
         ReasonText::kNotZip, ""},
        {"end-cut.jar",
         [](auto& p, auto&, auto&) {
             return buildZip(p, suite(kCleanManifest)) &&
                    cutAt(p, testing::readFile(p).size() - 10);
         },
         ReasonText::kTruncated, ""},
        {"half.jar",
         [](auto& p, auto&, auto&) {
             return buildZip(p, suite(kCleanManifest)) && cutAt(p, testing::readFile(p).size() / 2);
         },
         ReasonText::kTruncated, ""},
        {"header-only.jar",
         [](auto& p, auto&, auto&) { return buildZip(p, suite(kCleanManifest)) && cutAt(p, 4); },
         ReasonText::kTruncated, ""},
        {"link.jar",
         [](auto& p, auto&, auto&) {
             return buildZip(p, {{"hello/Main.class", "code"},
                                 unixEntry("META-INF/MANIFEST.MF", "../../etc/passwd", 0120777)});
         },
         ReasonText::kManifestIsLink, "META-INF/MANIFEST.MF"},
        {"link-before.jar",
         [](auto& p, auto&, auto&) {
             return buildZip(p, {unixEntry("meta-inf/manifest.mf", "/etc/passwd", 0120777),
                                 {"META-INF/MANIFEST.MF", kCleanManifest}});
         },
         ReasonText::kManifestIsLink, "meta-inf/manifest.mf"},
        {"unix-folder.jar",
         [](auto& p, auto&, auto&) {
             return buildZip(
                 p, {unixEntry("META-INF/MANIFEST.MF", "", 040755), {"hello/Main.class", "code"}});
         },
         ReasonText::kManifestIsFolder, "META-INF/MANIFEST.MF"},
        {"dos-folder.jar",
         [](auto& p, auto&, auto&) {
             return buildZip(p, {{"MANIFEST.MF", "", 0x10}});
         },
         ReasonText::kManifestIsFolder, "MANIFEST.MF"},
        // A well-formed archive of no entries is not "not a ZIP archive".
        {"empty.jar",
         [](auto& p, auto&, auto&) {
             return testing::writeFile(p, std::string("PK\5\6") + std::string(18, '\0'));
         },
         ReasonText::kNoEntries, ""},
        {"bare.jar",
         [](auto& p, auto&, auto&) {
             return buildZip(p, {{"hello/Main.class", "code"}});
         },
         ReasonText::kNoManifest, ""},
        // A suite with another archive after it: what is read is the last one, and the reason
        // says so rather than that the suite has no manifest.
        {"suite-then-zip.jar",
         [](auto& p, auto&, std::size_t& suiteBytes) {
             const std::string other = p + ".other";
             const bool built = buildZip(p, suite(kCleanManifest)) &&
                                buildZip(other, {{"hello/Main.class", "code"}});
             const std::string first = testing::readFile(p);
             suiteBytes = first.size();
             return built && testing::writeFile(p, first + testing::readFile(other)) &&
                    fs::remove(other);
         },
         ReasonText::kNoManifestAfterBytes, "<suite>"},
        {"folder-at-jad.jar",
         [](auto& p, auto& jad, auto&) {
             return buildZip(p, suite(kCleanManifest)) && fs::create_directory(jad);
         },
         ReasonText::kDescriptorNotPlainFile, "<jad>"},
        {"pipe-at-jad.jar",
         [](auto& p, auto& jad, auto&) {
             return buildZip(p, suite(kCleanManifest)) && ::mkfifo(jad.c_str(), 0644) == 0;
         },
         ReasonText::kDescriptorNotPlainFile, "<jad>"}}),
    [](const ::testing::TestParamInfo<FailureCase>& row) {
        return testing::caseName(row.param.name);
    });

}  // namespace
}  // namespace tarnex
