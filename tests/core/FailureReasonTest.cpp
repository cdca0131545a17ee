// Why a job failed: every failure carries its reason, over small archives made here.
#include <gtest/gtest.h>

#include <filesystem>

#include "ConversionFixture.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

namespace fs = std::filesystem;

class FailureReasonTest : public ConversionFixture {};

TEST_F(FailureReasonTest, everyFailureCarriesItsReason) {
    const std::string manifest = "Manifest-Version: 1.0\r\n";
    // The last field is the declared CRC: the manifest's real CRC with its lowest bit flipped, so
    // it can never match the stored bytes.
    ZipEntrySpec crc{
        "META-INF/MANIFEST.MF",      manifest, 0, 0x5A6B5C20, false, true, manifest.size(),
        testing::Crc32(manifest) ^ 1};
    // Copies the CRC case and puts the right CRC back, so the only fault left is bit 0 of the
    // flags, which ZIP uses to mark an entry as encrypted.
    ZipEntrySpec encrypted = crc;
    encrypted.declaredCrc = testing::Crc32(manifest);
    encrypted.flags = 0x01;
    struct Case {
        const char* name;
        std::vector<ZipEntrySpec> entries;  // empty: a text file
        ReasonText reason;
    };
    // big.jar's manifest is one byte longer than kManifestBufferSize, so it cannot fit the
    // conversion's buffer.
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
        // An empty entry list writes plain text in place of a ZIP, which has to be refused as not
        // a ZIP.
        ASSERT_TRUE(c.entries.empty() ? testing::WriteFile(path, "text")
                                      : BuildZip(path, c.entries));
        const Outcome outcome = Convert(c.name);
        // Any status other than done passes; only the reason text is pinned, and on a mismatch the
        // reason's message is printed.
        EXPECT_NE(outcome.status, JobStatus::kDone) << c.name;
        EXPECT_EQ(outcome.reason.text, c.reason) << c.name << ": " << outcome.reason.Message();
    }
    // An archive that does not exist fails when opened, and its message carries the system's error
    // text.
    EXPECT_EQ(Convert("missing.jar").reason.text, ReasonText::kCannotOpen);
    EXPECT_NE(Convert("missing.jar").reason.Message().find("No such file"), std::string::npos);

    ASSERT_TRUE(BuildZip(jars + "/locked.jar", Suite(kCleanManifest)));
    ASSERT_TRUE(testing::WriteFile(jars + "/locked.jad", "old"));
    // The old descriptor is left readable only by its owner, so the new one cannot be written over
    // it.
    fs::permissions(jars + "/locked.jad", fs::perms::owner_read);
    EXPECT_EQ(Convert("locked.jar").reason.text, ReasonText::kDescriptorReadOnly);

    fs::remove_all(home / "cache/tarnex/temp");
    // The cache's temp folder becomes a link to another folder, which conversion refuses to use.
    fs::create_directory_symlink(home.MakeFolder("elsewhere"), home / "cache/tarnex/temp");
    // Refused only when no private temporary folder can take the cache folder's place either.
    const testing::TemporaryFilesIn nowhere(jars + "/locked.jad");
    EXPECT_EQ(Convert("locked.jar").reason.text, ReasonText::kFolderRefused);
}

}  // namespace
}  // namespace tarnex
