// ConvertArchive: descriptor bytes, names and every outcome, over real archives and files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "DescriptorWriter.h"
#include "ExtractionLock.h"
#include "FixedPaths.h"
#include "StringTable.h"
#include "TempHome.h"
#include "ZipBuilder.h"

namespace tarnex {
namespace {

using testing::BuildMidletSuite;
using testing::ReadFile;
using testing::TempHome;
namespace fs = std::filesystem;

// The last line has no line break and MIDlet-1 has an empty icon field. The expected descriptors
// show that both are copied byte for byte after the two jar lines.
const std::string kManifest = "Manifest-Version: 1.0\r\nMIDlet-1: Hello, , Hello\r\nEnd: no break";

class DescriptorWriterTest : public ::testing::Test {
protected:
    TempHome home;
    std::string jars = home.MakeFolder("jars");
    // The buffer is exactly kManifestBufferSize bytes long. manifestSizes_copiedWholeOrRefused
    // tests manifests at that size and one byte over it.
    std::vector<char> buffer = std::vector<char>(kManifestBufferSize);

    Outcome Convert(const std::string& name) { return ConvertArchive(name, jars, buffer); }
    std::string Jad(const std::string& name) { return ReadFile(jars + "/" + name); }
    // Builds the lines ConvertArchive puts before the manifest: size first, then URL, each ended
    // by CR LF. For a 1234-byte game.jar this gives "MIDlet-Jar-Size: 1234\r\nMIDlet-Jar-URL:
    // game.jar\r\n".
    static std::string Header(std::uintmax_t size, const std::string& name) {
        return "MIDlet-Jar-Size: " + std::to_string(size) + "\r\nMIDlet-Jar-URL: " + name + "\r\n";
    }
};

constexpr Outcome kDone{kTextDone, false};
constexpr Outcome kCannotOpen{kTextCannotOpen, true};
constexpr Outcome kInvalid{kTextInvalidJar, true};
// Same status text as kInvalid, but with the second field false. The tests expect it for a
// read-only descriptor and for an archive without a manifest when none is left to take.
constexpr Outcome kInvalidQuiet{kTextInvalidJar, false};

TEST_F(DescriptorWriterTest, standardArchive_writesExactBytes) {
    ASSERT_TRUE(BuildMidletSuite(jars + "/game.jar", kManifest));
    EXPECT_EQ(Convert("game.jar"), kDone);
    EXPECT_EQ(Jad("game.jad"), Header(fs::file_size(jars + "/game.jar"), "game.jar") + kManifest);
    // The manifest stays in the extraction folder for the next conversion.
    EXPECT_EQ(ReadFile(ExtractionFolder() + "/MANIFEST.MF"), kManifest);
    // Checks that the extraction folder exists and that its mode is 0700, open to the owner alone.
    struct stat info {};
    ASSERT_EQ(stat(ExtractionFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(DescriptorWriterTest, descriptorName_isStemBeforeFirstDot) {
    struct Case {
        std::string archive, descriptor;
    };
    // The descriptor name is the part before the first dot, followed by ".jad": "my.game.full.jar"
    // gives "my.jad". Both "game", which has no dot, and ".game.jar" give ".jad". Names outside
    // ASCII are kept as they are.
    const std::vector<Case> cases = {
        {"my.game.full.jar", "my.jad"},
        {"game", ".jad"},
        {".game.jar", ".jad"},
        {"空格 游戏.jar", "空格 游戏.jad"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(BuildMidletSuite(jars + "/" + c.archive, kManifest));
        EXPECT_EQ(Convert(c.archive), kDone) << c.archive;
        EXPECT_EQ(Jad(c.descriptor),
                  Header(fs::file_size(jars + "/" + c.archive), c.archive) + kManifest)
            << c.archive;
        // "game" and ".game.jar" map to the same ".jad". Removing each descriptor keeps the next
        // case from finding the previous one's file.
        fs::remove(jars + "/" + c.descriptor);
    }
}

TEST_F(DescriptorWriterTest, manifestSizes_copiedWholeOrRefused) {
    // Both the empty manifest and one that fills the buffer exactly are copied whole.
    const std::string exactlyFull(kManifestBufferSize, 'x');
    for (const std::string& manifest : {std::string(), exactlyFull}) {
        ASSERT_TRUE(BuildMidletSuite(jars + "/a.jar", manifest));
        EXPECT_EQ(Convert("a.jar"), kDone);
        EXPECT_EQ(Jad("a.jad"), Header(fs::file_size(jars + "/a.jar"), "a.jar") + manifest);
    }
    // One byte more would be cut off: refused, and the last descriptor is kept.
    const std::string before = Jad("a.jad");
    ASSERT_TRUE(BuildMidletSuite(jars + "/a.jar", exactlyFull + "y"));
    EXPECT_EQ(Convert("a.jar"), kInvalid);
    EXPECT_EQ(Jad("a.jad"), before);
}

TEST_F(DescriptorWriterTest, existingDescriptor_replacedUnlessReadOnly) {
    ASSERT_TRUE(BuildMidletSuite(jars + "/game.jar", kManifest));
    ASSERT_TRUE(testing::WriteFile(jars + "/game.jad", "old"));
    // A replaced descriptor keeps the old file's mode: 0640 before the conversion, owner
    // read-write and group read after it.
    ASSERT_EQ(chmod((jars + "/game.jad").c_str(), 0640), 0);
    EXPECT_EQ(Convert("game.jar"), kDone);
    EXPECT_NE(Jad("game.jad"), "old");
    EXPECT_EQ(fs::status(jars + "/game.jad").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(testing::WriteFile(jars + "/game.jad", "kept"));
    // At mode 0444 the descriptor is not overwritten, and the result is the invalid text without
    // the second flag.
    ASSERT_EQ(chmod((jars + "/game.jad").c_str(), 0444), 0);
    EXPECT_EQ(Convert("game.jar"), kInvalidQuiet);
    EXPECT_EQ(Jad("game.jad"), "kept");
}

TEST_F(DescriptorWriterTest, archivesThatCannotBeOpened_give301AndTouchNothing) {
    fs::create_directory(jars + "/folder.jar");
    for (const std::string name : {"missing.jar", "folder.jar"}) {
        EXPECT_EQ(Convert(name), kCannotOpen) << name;
    }
    // An empty name and an empty folder count as an archive that cannot be opened.
    EXPECT_EQ(ConvertArchive("", "", buffer), kCannotOpen);  // a path that was never split
    // No extraction folder exists afterwards, so these failures come before anything is created.
    EXPECT_FALSE(fs::exists(ExtractionFolder()));
    EXPECT_FALSE(fs::exists(jars + "/missing.jad"));
}

TEST_F(DescriptorWriterTest, filesThatAreNoArchive_give203WithAttention) {
    ASSERT_TRUE(testing::WriteFile(jars + "/x.jar", "text, not zip"));
    // An empty file is treated like text: it is no archive.
    ASSERT_TRUE(testing::WriteFile(jars + "/empty.jar", ""));
    for (const std::string name : {"x.jar", "empty.jar"}) {
        EXPECT_EQ(Convert(name), kInvalid) << name;
    }
    EXPECT_FALSE(fs::exists(jars + "/x.jad"));
    EXPECT_FALSE(fs::exists(jars + "/empty.jad"));
}

TEST_F(DescriptorWriterTest, archiveWithoutManifest_takesTheOneLeftInTheFolder) {
    ASSERT_TRUE(testing::BuildZip(jars + "/bare.jar", {{"Main.class", "code"}}));
    // Nothing left yet: quietly invalid, no descriptor.
    EXPECT_EQ(Convert("bare.jar"), kInvalidQuiet);
    EXPECT_FALSE(fs::exists(jars + "/bare.jad"));

    ASSERT_TRUE(BuildMidletSuite(jars + "/game.jar", kManifest));
    // Converting game.jar leaves its MANIFEST.MF in the extraction folder. bare.jar then takes
    // that manifest, which is why its descriptor ends with kManifest.
    EXPECT_EQ(Convert("game.jar"), kDone);
    EXPECT_EQ(Convert("bare.jar"), kDone);
    EXPECT_EQ(Jad("bare.jad"), Header(fs::file_size(jars + "/bare.jar"), "bare.jar") + kManifest);
}

TEST_F(DescriptorWriterTest, nameWithLineBreak_isRefusedBeforeAnythingIsWritten) {
    // The descriptor's URL line holds the name, so a line break in it would end that line early
    // and start another. Both names are refused with the flag set. Neither a descriptor nor the
    // extraction folder appears, so the refusal comes before extraction.
    for (const std::string name : {"evil\r\nMIDlet-Jar-URL: x.jar", "evil\nx.jar"}) {
        ASSERT_TRUE(BuildMidletSuite(jars + "/" + name, kManifest));
        EXPECT_EQ(Convert(name), kInvalid);
    }
    EXPECT_FALSE(fs::exists(jars + "/evil.jad"));
    EXPECT_FALSE(fs::exists(ExtractionFolder()));
}

TEST_F(DescriptorWriterTest, writeFailingMidway_keepsOldDescriptorWhole) {
    ASSERT_TRUE(BuildMidletSuite(jars + "/game.jar", kManifest));
    ASSERT_TRUE(testing::WriteFile(jars + "/game.jad", "previous descriptor"));
    // A file size limit stands in for a full disk: the manifest still fits, the descriptor not.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // The limit is the manifest size plus 10 bytes. The extracted MANIFEST.MF fits, but the
    // descriptor, which also holds the two jar lines, does not.
    small.rlim_cur = kManifest.size() + 10;
    setrlimit(RLIMIT_FSIZE, &small);
    const Outcome outcome = Convert("game.jar");
    // The limit and the handler are restored before any expectation, so a failing check cannot
    // leave the test process limited.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(outcome, kInvalid);
    EXPECT_EQ(Jad("game.jad"), "previous descriptor");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(jars)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    // Only the two original files remain. The failed write left no partial or temporary file
    // beside them.
    EXPECT_EQ(left, (std::vector<std::string>{"game.jad", "game.jar"}));
}

TEST_F(DescriptorWriterTest, archiveOver4GiB_showsTrueSize) {
    // The archive's bytes sit behind a sparse 4 GiB lead-in, which ZIP readers skip.
    const std::string small = jars + "/small.jar";
    ASSERT_TRUE(BuildMidletSuite(small, kManifest));
    const std::string zipBytes = ReadFile(small);
    const std::string big = jars + "/big.jar";
    // 4ull << 30 is 4294967296, one more than the largest 32-bit value. The size line is therefore
    // right only if the file size is kept in 64 bits.
    const std::uintmax_t leadIn = 4ull << 30;
    { std::ofstream out(big, std::ios::binary); }
    // resize_file stretches the empty file to the lead-in length, and the ZIP bytes are then
    // appended after it.
    fs::resize_file(big, leadIn);
    {
        std::ofstream out(big, std::ios::binary | std::ios::app);
        out.write(zipBytes.data(), std::streamsize(zipBytes.size()));
    }
    EXPECT_EQ(Convert("big.jar"), kDone);
    EXPECT_EQ(Jad("big.jad"), Header(leadIn + zipBytes.size(), "big.jar") + kManifest);
}

}  // namespace
}  // namespace tarnex

namespace tarnex {
namespace {

// Checks the lock in use: ExtractionLock holds an flock on .tarnex.lock in the extraction folder.
// A non-blocking exclusive request fails while the lock object lives and succeeds once it is
// destroyed.
TEST(ExtractionLockTest, heldLockKeepsOtherConversionsOut) {
    testing::TempHome home;
    const std::string folder = ExtractionFolder();
    const std::string lockFile = folder + "/.tarnex.lock";
    auto otherCanLock = [&] {
        // A separate open() matters here. flock locks belong to the open file description, so a
        // second open in the same process conflicts with the held lock just as another process
        // would.
        UniqueFd other(::open(lockFile.c_str(), O_RDWR | O_CLOEXEC));
        return other && ::flock(other.Get(), LOCK_EX | LOCK_NB) == 0;
    };
    {
        const ExtractionLock lock(folder);
        ASSERT_TRUE(lock);
        EXPECT_FALSE(otherCanLock());
    }
    EXPECT_TRUE(otherCanLock());
}

}  // namespace
}  // namespace tarnex
