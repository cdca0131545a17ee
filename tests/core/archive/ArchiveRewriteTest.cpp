// A build that copies a new archive over the one being converted (same inode, truncated, then
// written) between the opening and the reading: the descriptor's size, manifest and signature
// all come from one version, or no descriptor is written at all. The rewrite is injected at that
// moment through the conversion's hook, not left to luck.
#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "ConversionFixture.h"
#include "core/archive/ArchiveWatch.h"
#include "core/descriptor/DescriptorSigner.h"
#include "core/files/Paths.h"

namespace tarnex {
namespace {

using testing::readFile;

const std::string kVersion2Manifest =
    "Manifest-Version: 1.0\r\nMIDlet-Name: Hello\r\nMIDlet-Version: 2.0\r\nMIDlet-Vendor: Us\r\n"
    "MIDlet-1: Hello, /icons/h.png, hello.Main\r\nMicroEdition-Profile: MIDP-2.0\r\n"
    "MicroEdition-Configuration: CLDC-1.1\r\n";

// Writes `bytes` over the file in place, keeping its inode, as cp does over an existing file.
void rewriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    ::close(fd);
}

// Signs with a line that names the bytes it read through the archive's descriptor, so that a
// signature over another version than the size line's shows.
class ByteNamingSigner final : public DescriptorSigner {
public:
    std::optional<std::string> signatureLines(int archiveFd, std::uint64_t size,
                                              Reason&) const override {
        std::string bytes(size, '\0');
        const ssize_t got = ::pread(archiveFd, bytes.data(), bytes.size(), 0);
        bytes.resize(got < 0 ? 0 : std::size_t(got));
        return "MIDlet-Jar-RSA-SHA1: " + std::to_string(std::hash<std::string>{}(bytes)) + "\r\n";
    }
    bool addsAttribute(std::string_view name) const override {
        return name == "MIDlet-Jar-RSA-SHA1";
    }
    const std::vector<Warning>& warnings() const override { return m_warnings; }

private:
    std::vector<Warning> m_warnings;
};

enum class Way { kDirectly, kSigned, kExtractionFolder };

struct RewriteCase {
    const char* name;
    Way way;
    bool keepsRewriting;  // every reading sees a change, not only the first
    bool done;
};

class ArchiveRewriteTest : public ConversionFixture,
                           public ::testing::WithParamInterface<RewriteCase> {
protected:
    void TearDown() override { setArchiveOpenedHook({}); }
};

TEST_P(ArchiveRewriteTest, rewriteWhileRead_oneVersionOrNoDescriptor) {
    const RewriteCase& test = GetParam();
    const std::string archive = pathInFolder(jars, "app.jar");
    const std::string descriptor = pathInFolder(jars, "app.jad");
    ASSERT_TRUE(testing::buildMidletSuite(archive, kCleanManifest));
    const std::string version1 = readFile(archive);
    ASSERT_TRUE(buildZip(archive, {{"META-INF/MANIFEST.MF", kVersion2Manifest},
                                   {"hello/Main.class", "newer and longer code"},
                                   {"icons/h.png", "png"}}));
    const std::string version2 = readFile(archive);
    ASSERT_NE(version1.size(), version2.size());
    rewriteInPlace(archive, version1);

    int openings = 0;
    setArchiveOpenedHook([&](const std::string& path) {
        if (openings++ == 0 || test.keepsRewriting) {
            rewriteInPlace(path, openings % 2 == 1 ? version2 : version1);
        }
    });
    const ByteNamingSigner signer;
    DescriptorOptions options;
    options.signer = test.way == Way::kSigned ? &signer : nullptr;
    const Outcome outcome = test.way == Way::kExtractionFolder
                                ? convert("app.jar")
                                : convertArchiveDirectly("app.jar", jars, buffer, site, options);

    if (!test.done) {
        EXPECT_EQ(outcome.status, JobStatus::kInvalidJar);
        EXPECT_TRUE(outcome.needsAttention);
        EXPECT_EQ(outcome.reason.text, ReasonText::kArchiveChanged);
        EXPECT_EQ(::access(descriptor.c_str(), F_OK), -1) << "no descriptor of a mixed version";
        return;
    }
    // Read again after the rewrite: everything describes the version now in place.
    ASSERT_EQ(outcome.status, JobStatus::kDone) << outcome.reason.message();
    EXPECT_EQ(openings, 2);
    const std::string written = readFile(descriptor);
    EXPECT_NE(written.find("MIDlet-Jar-Size: " + std::to_string(version2.size()) + "\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("MIDlet-Version: 2.0"), std::string::npos);
    EXPECT_EQ(written.find("MIDlet-Version: 1.0"), std::string::npos);
    if (test.way == Way::kSigned) {
        EXPECT_NE(written.find("MIDlet-Jar-RSA-SHA1: " +
                               std::to_string(std::hash<std::string>{}(version2))),
                  std::string::npos)
            << written;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ArchiveRewriteTest,
    ::testing::Values(RewriteCase{"directlyOnce", Way::kDirectly, false, true},
                      RewriteCase{"directlyAlways", Way::kDirectly, true, false},
                      RewriteCase{"signedOnce", Way::kSigned, false, true},
                      RewriteCase{"signedAlways", Way::kSigned, true, false},
                      RewriteCase{"extractionFolderOnce", Way::kExtractionFolder, false, false}),
    [](const ::testing::TestParamInfo<RewriteCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tarnex
