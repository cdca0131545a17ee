// convertArchive: descriptor bytes, names and every outcome, over real archives and files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "ConversionFixture.h"
#include "core/descriptor/DescriptorName.h"
#include "core/files/ExtractionLock.h"
#include "core/files/FixedPaths.h"
#include "core/files/ReplaceFile.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::buildMidletSuite;
using testing::readFile;
namespace fs = std::filesystem;

const std::string kManifest = "Manifest-Version: 1.0\r\nMIDlet-1: Hello, , Hello\r\nEnd: no break";

class ArchiveConversionTest : public ConversionFixture {
protected:
    std::string jad(const std::string& name) { return readFile(jars + "/" + name); }
    static std::string header(std::uintmax_t size, const std::string& name) {
        return "MIDlet-Jar-Size: " + std::to_string(size) + "\r\nMIDlet-Jar-URL: " + name + "\r\n";
    }
};

const Outcome kDone{JobStatus::kDone, false, {}, {}};
const Outcome kCannotOpen{JobStatus::kCannotOpen, true, {}, {}};
const Outcome kInvalid{JobStatus::kInvalidJar, true, {}, {}};
// The descriptor could not be written: the archive is not blamed. Only a read-only descriptor,
// which the user made so, is left quietly.
const Outcome kNotWritten{JobStatus::kCannotWrite, true, {}, {}};
const Outcome kNotWrittenQuiet{JobStatus::kCannotWrite, false, {}, {}};

TEST_F(ArchiveConversionTest, standardArchive_writesExactBytes) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    EXPECT_EQ(convert("game.jar"), kDone);
    EXPECT_EQ(jad("game.jad"), header(fs::file_size(jars + "/game.jar"), "game.jar") + kManifest);
    // The manifest stays in the extraction folder until the next conversion empties it.
    EXPECT_EQ(readFile(extractionFolder() + "/MANIFEST.MF"), kManifest);
    struct stat info {};
    ASSERT_EQ(stat(extractionFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ArchiveConversionTest, descriptorName_isStemBeforeFirstDot) {
    struct Case {
        std::string archive, descriptor;
    };
    const std::vector<Case> cases = {
        {"my.game.full.jar", "my.jad"},
        {"game", ".jad"},
        {".game.jar", ".jad"},
        {"空格 游戏.jar", "空格 游戏.jad"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(buildMidletSuite(jars + "/" + c.archive, kManifest));
        EXPECT_EQ(convert(c.archive), kDone) << c.archive;
        EXPECT_EQ(jad(c.descriptor),
                  header(fs::file_size(jars + "/" + c.archive), c.archive) + kManifest)
            << c.archive;
        fs::remove(jars + "/" + c.descriptor);
    }
}

TEST_F(ArchiveConversionTest, manifestSizes_copiedWholeOrRefused) {
    const std::string exactlyFull(kManifestBufferSize, 'x');
    for (const std::string& manifest : {std::string(), exactlyFull}) {
        ASSERT_TRUE(buildMidletSuite(jars + "/a.jar", manifest));
        EXPECT_EQ(convert("a.jar"), kDone);
        EXPECT_EQ(jad("a.jad"), header(fs::file_size(jars + "/a.jar"), "a.jar") + manifest);
    }
    // One byte more would be cut off: refused, and the last descriptor is kept.
    const std::string before = jad("a.jad");
    ASSERT_TRUE(buildMidletSuite(jars + "/a.jar", exactlyFull + "y"));
    EXPECT_EQ(convert("a.jar"), kInvalid);
    EXPECT_EQ(jad("a.jad"), before);
}

TEST_F(ArchiveConversionTest, existingDescriptor_replacedUnlessReadOnly) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    ASSERT_TRUE(testing::writeFile(jars + "/game.jad", "old"));
    ASSERT_EQ(chmod((jars + "/game.jad").c_str(), 0640), 0);
    EXPECT_EQ(convert("game.jar"), kDone);
    EXPECT_NE(jad("game.jad"), "old");
    EXPECT_EQ(fs::status(jars + "/game.jad").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Read-only and already right: nothing to write, so the job is done.
    const std::string right = jad("game.jad");
    ASSERT_EQ(chmod((jars + "/game.jad").c_str(), 0444), 0);
    EXPECT_EQ(convert("game.jar"), kDone);
    EXPECT_EQ(jad("game.jad"), right);

    ASSERT_EQ(chmod((jars + "/game.jad").c_str(), 0644), 0);
    ASSERT_TRUE(testing::writeFile(jars + "/game.jad", "kept"));
    ASSERT_EQ(chmod((jars + "/game.jad").c_str(), 0444), 0);
    EXPECT_EQ(convert("game.jar"), kNotWrittenQuiet);
    EXPECT_EQ(jad("game.jad"), "kept");
}

// Root converting a user's archive leaves the user a descriptor they own, as an editor's save
// would, even one only its owner may read.
TEST_F(ArchiveConversionTest, descriptorOfAnotherOwner_keepsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can replace a file for another owner";
    }
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    const std::string descriptor = jars + "/game.jad";
    ASSERT_TRUE(testing::writeFile(descriptor, "old"));
    ASSERT_EQ(::chown(descriptor.c_str(), 65534, 65533), 0);
    ASSERT_EQ(chmod(descriptor.c_str(), 0600), 0);
    EXPECT_EQ(convert("game.jar"), kDone);
    struct stat info {};
    ASSERT_EQ(::lstat(descriptor.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65533u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_NE(jad("game.jad"), "old");
}

TEST_F(ArchiveConversionTest, archivesThatCannotBeOpened_give301AndTouchNothing) {
    fs::create_directory(jars + "/folder.jar");
    for (const std::string name : {"missing.jar", "folder.jar"}) {
        EXPECT_EQ(convert(name), kCannotOpen) << name;
    }
    EXPECT_EQ(convertArchive("", "", buffer, site), kCannotOpen);  // a path that was never split
    EXPECT_FALSE(fs::exists(extractionFolder()));
    EXPECT_FALSE(fs::exists(jars + "/missing.jad"));
}

TEST_F(ArchiveConversionTest, filesThatAreNoArchive_give203WithAttention) {
    ASSERT_TRUE(testing::writeFile(jars + "/x.jar", "text, not zip"));
    ASSERT_TRUE(testing::writeFile(jars + "/empty.jar", ""));
    for (const std::string name : {"x.jar", "empty.jar"}) {
        EXPECT_EQ(convert(name), kInvalid) << name;
    }
    EXPECT_FALSE(fs::exists(jars + "/x.jad"));
    EXPECT_FALSE(fs::exists(jars + "/empty.jad"));
}

TEST_F(ArchiveConversionTest, archiveWithoutManifest_neverTakesAnotherOne) {
    ASSERT_TRUE(testing::buildZip(jars + "/bare.jar", {{"Main.class", "code"}}));
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    EXPECT_EQ(convert("game.jar"), kDone);
    // Left by this run, or planted by another instance: either way not this archive's.
    ASSERT_TRUE(testing::writeFile(extractionFolder() + "/manifest.mf", "planted"));
    // No descriptor can be made of it: the user has to look at it.
    EXPECT_EQ(convert("bare.jar"), kInvalid);
    EXPECT_FALSE(fs::exists(jars + "/bare.jad"));
}

TEST_F(ArchiveConversionTest, whatAnOddArchiveLeavesBehind_blocksNothingAfterIt) {
    const std::string broken(3000, 'm');
    struct Case {
        const char* what;
        testing::ZipEntrySpec entry;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"read-only manifest", {"META-INF/MANIFEST.MF", "odd", 0x01}, kDone},
        {"folder named like the manifest", {"META-INF/MANIFEST.MF/", "", 0x10}, kInvalid},
        {"partial manifest from broken data",
         {"META-INF/MANIFEST.MF", testing::brokenDeflateStream(broken), 0, 0x5A6B5C20, true, true,
          6000, 0},
         kInvalid},
        {"folder tree", {"a/b/MANIFEST.MF/", "", 0x10}, kInvalid},
    };
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    ASSERT_TRUE(testing::buildZip(jars + "/bare.jar", {{"Main.class", "code"}}));
    for (const Case& c : cases) {
        ASSERT_TRUE(testing::buildZip(jars + "/odd.jar", {c.entry})) << c.what;
        EXPECT_EQ(convert("odd.jar"), c.outcome) << c.what;
        fs::remove(jars + "/odd.jad");
        EXPECT_EQ(convert("bare.jar"), kInvalid) << c.what;
        EXPECT_EQ(convert("game.jar"), kDone) << c.what;
        EXPECT_EQ(jad("game.jad"),
                  header(fs::file_size(jars + "/game.jar"), "game.jar") + kManifest)
            << c.what;
    }
    // Nothing piles up: the folder holds the last manifest and the lock file.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(extractionFolder())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".tarnex.lock", "MANIFEST.MF"}));
}

TEST_F(ArchiveConversionTest, manifestEntriesInOtherCase_sameFileLaterWinsUnlessReadOnly) {
    using testing::ZipEntrySpec;
    ASSERT_TRUE(testing::buildZip(jars + "/two.jar", {ZipEntrySpec{"META-INF/manifest.mf", "lower"},
                                                      ZipEntrySpec{"MANIFEST.MF", "upper"}}));
    EXPECT_EQ(convert("two.jar"), kDone);
    EXPECT_EQ(jad("two.jad"), header(fs::file_size(jars + "/two.jar"), "two.jar") + "upper");

    ASSERT_TRUE(testing::buildZip(jars + "/locked.jar",
                                  {ZipEntrySpec{"META-INF/manifest.mf", "lower", 0x01},
                                   ZipEntrySpec{"MANIFEST.MF", "upper"}}));
    // For root too, whom no write bit stops: a read-only file is never replaced.
    EXPECT_EQ(convert("locked.jar"), kInvalid);
    EXPECT_FALSE(fs::exists(jars + "/locked.jad"));
}

TEST_F(ArchiveConversionTest, linksPlantedInTheExtractionFolder_areNeverFollowed) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    const std::string victim = home / "victim.txt";
    ASSERT_TRUE(testing::writeFile(victim, "secret"));
    const std::string folder = extractionFolder();
    fs::create_directories(folder);
    fs::create_symlink(victim, folder + "/MANIFEST.MF");
    fs::create_symlink(victim, folder + "/.tarnex.lock");
    EXPECT_EQ(convert("game.jar"), kDone);
    EXPECT_EQ(jad("game.jad"), header(fs::file_size(jars + "/game.jar"), "game.jar") + kManifest);
    EXPECT_EQ(readFile(victim), "secret");
    EXPECT_FALSE(fs::is_symlink(folder + "/.tarnex.lock"));
}

TEST_F(ArchiveConversionTest, extractionFolderNotPrivate_narrowedOrPassedOver) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    const std::string temporary = home.makeFolder("tmp");
    const testing::TemporaryFilesIn inTemporary(temporary);
    const std::string folder = extractionFolder();
    // Ours but open to everybody: narrowed to the user alone, and used.
    fs::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    EXPECT_EQ(convert("game.jar"), kDone);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(folder + "/MANIFEST.MF"));

    // A link in its place: never written through; a private temporary folder serves instead,
    // and is gone once the conversion is over.
    const std::string elsewhere = home.makeFolder("elsewhere");
    fs::remove_all(folder);
    fs::create_directory_symlink(elsewhere, folder);
    fs::remove(jars + "/game.jad");
    EXPECT_EQ(convertAlone("game.jar"), kDone);
    EXPECT_EQ(jad("game.jad"), header(fs::file_size(jars + "/game.jar"), "game.jar") + kManifest);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(fs::is_symlink(folder));
    EXPECT_TRUE(fs::is_empty(temporary));

    // Somebody else's folder: left as it is, and the archive still converts.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can hand a folder to another user";
    }
    fs::remove(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(testing::writeFile(folder + "/theirs", "x"));
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    fs::remove(jars + "/game.jad");
    EXPECT_EQ(convertAlone("game.jar"), kDone);
    EXPECT_TRUE(fs::exists(jars + "/game.jad"));
    EXPECT_TRUE(fs::exists(folder + "/theirs"));
    EXPECT_FALSE(fs::exists(folder + "/.tarnex.lock"));
    EXPECT_TRUE(fs::is_empty(temporary));
}

TEST_F(ArchiveConversionTest, noUsableCacheNorTemporaryFolder_refusedWithTheReason) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    ASSERT_TRUE(testing::writeFile(home / "file", "x"));
    setenv("XDG_CACHE_HOME", (home / "file").c_str(), 1);
    const testing::TemporaryFilesIn inTemporary(home / "file");
    const Outcome outcome = convertAlone("game.jar");
    EXPECT_EQ(outcome, kInvalid);
    EXPECT_EQ(outcome.reason.text, ReasonText::kFolderRefused);
    EXPECT_FALSE(fs::exists(jars + "/game.jad"));
}

TEST_F(ArchiveConversionTest, longestNames_getTheirDescriptor) {
    // 251 bytes, and so is the descriptor's name: only a short temporary name fits beside it.
    const std::string name = std::string(247, 'n') + ".jar";
    ASSERT_TRUE(buildMidletSuite(jars + "/" + name, kManifest));
    EXPECT_EQ(convert(name), kDone);
    EXPECT_EQ(jad(std::string(247, 'n') + ".jad"),
              header(fs::file_size(jars + "/" + name), name) + kManifest);
}

TEST_F(ArchiveConversionTest, stopRequest_endsTheConversionWithoutDescriptor) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    const std::atomic<bool> stop{true};
    EXPECT_EQ(convert("game.jar", &stop), kInvalid);
    EXPECT_FALSE(fs::exists(jars + "/game.jad"));
}

TEST_F(ArchiveConversionTest, turkishLocale_stillFindsLowerCaseManifest) {
    const std::string previous = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr) << "the set-up makes this locale";
    ASSERT_TRUE(testing::buildZip(jars + "/game.jar", {{"meta-inf/manifest.mf", kManifest}}));
    const Outcome outcome = convert("game.jar");
    setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(outcome, kDone);
    EXPECT_EQ(jad("game.jad"), header(fs::file_size(jars + "/game.jar"), "game.jar") + kManifest);
}

TEST_F(ArchiveConversionTest, nameWithLineBreak_isRefusedBeforeAnythingIsWritten) {
    for (const std::string name : {"evil\r\nMIDlet-Jar-URL: x.jar", "evil\nx.jar"}) {
        ASSERT_TRUE(buildMidletSuite(jars + "/" + name, kManifest));
        EXPECT_EQ(convert(name), kInvalid);
    }
    EXPECT_FALSE(fs::exists(jars + "/evil.jad"));
    EXPECT_FALSE(fs::exists(extractionFolder()));
}

TEST_F(ArchiveConversionTest, writeFailingMidway_keepsOldDescriptorWhole) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    ASSERT_TRUE(testing::writeFile(jars + "/game.jad", "previous descriptor"));
    // A file size limit stands in for a full disk: the manifest still fits, the descriptor not.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = kManifest.size() + 10;
    setrlimit(RLIMIT_FSIZE, &small);
    const Outcome outcome = convert("game.jar");
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(outcome, kNotWritten);
    EXPECT_EQ(jad("game.jad"), "previous descriptor");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(jars)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"game.jad", "game.jar"}));
}

TEST_F(ArchiveConversionTest, archiveOver4GiB_showsTrueSize) {
    // The archive's bytes sit behind a sparse 4 GiB lead-in, which ZIP readers skip.
    const std::string small = jars + "/small.jar";
    ASSERT_TRUE(buildMidletSuite(small, kManifest));
    const std::string zipBytes = readFile(small);
    const std::string big = jars + "/big.jar";
    const std::uintmax_t leadIn = 4ull << 30;
    { std::ofstream out(big, std::ios::binary); }
    fs::resize_file(big, leadIn);
    {
        std::ofstream out(big, std::ios::binary | std::ios::app);
        out.write(zipBytes.data(), std::streamsize(zipBytes.size()));
    }
    EXPECT_EQ(convert("big.jar"), kDone);
    EXPECT_EQ(jad("big.jad"), header(leadIn + zipBytes.size(), "big.jar") + kManifest);
}

TEST_F(ArchiveConversionTest, entriesPast2GiB_readIncludingZip64) {
    // The entries themselves stand past 2 GiB (and past 4 GiB, in ZIP64 form), behind a hole
    // that costs no disk space.
    for (const std::uint64_t offset : {3ull << 30, 5ull << 30}) {
        const std::string path = jars + "/far.jar";
        ASSERT_TRUE(buildMidletSuite(path, kManifest));
        ASSERT_TRUE(testing::relocateArchive(path, offset)) << offset;
        EXPECT_EQ(convert("far.jar"), kDone) << offset;
        EXPECT_EQ(jad("far.jad"), header(fs::file_size(path), "far.jar") + kManifest) << offset;
        fs::remove(path);
        fs::remove(jars + "/far.jad");
    }
}

// A descriptor the system would not let us write needs attention and says why, on both ways of
// reading the manifest: a full disk, a failing device, something in the descriptor's place. The
// archive is not blamed, and the descriptor there stays as it was.
TEST_F(ArchiveConversionTest, descriptorTheSystemWouldNotWrite_needsAttentionAndSaysWhy) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    // A manifest entry marked read-only: only the extraction folder judges it.
    ASSERT_TRUE(testing::buildZip(jars + "/odd.jar", {{"META-INF/MANIFEST.MF", kManifest, 0x01}}));
    struct Case {
        const char* what;
        int injectedError;    // what writing the descriptor fails with; 0: nothing injected
        bool folderInTheWay;  // a folder stands where the descriptor goes
        ReasonText reason;
        std::string detail;  // "<jad>": the descriptor's path
    };
    const std::vector<Case> cases = {
        {"no space", ENOSPC, false, ReasonText::kDescriptorWrite, "设备上没有剩余空间"},
        {"device error", EIO, false, ReasonText::kDescriptorWrite, "输入/输出错误"},
        {"folder in its place", 0, true, ReasonText::kDescriptorNotPlainFile, "<jad>"},
    };
    for (const Case& c : cases) {
        for (const char* name : {"game.jar", "odd.jar"}) {
            const std::string descriptor = jars + "/" + descriptorNameFor(name);
            fs::remove_all(descriptor);
            if (c.folderInTheWay) {
                fs::create_directory(descriptor);
            } else {
                ASSERT_TRUE(testing::writeFile(descriptor, "previous descriptor"));
            }
            for (const bool directly : {false, true}) {
                const std::string what = c.what + std::string(" ") + name +
                                         (directly ? " directly" : " through extraction");
                failReplacementWritesForTesting(c.injectedError);
                const Outcome outcome = directly ? convertDirectly(name) : convert(name);
                failReplacementWritesForTesting(0);
                EXPECT_EQ(outcome, kNotWritten) << what;
                EXPECT_EQ(outcome.reason.text, c.reason)
                    << what << ": " << outcome.reason.message();
                EXPECT_EQ(outcome.reason.details,
                          std::vector{c.detail == "<jad>" ? descriptor : c.detail})
                    << what;
                if (!c.folderInTheWay) {
                    EXPECT_EQ(readFile(descriptor), "previous descriptor") << what;
                }
            }
        }
    }
    // Nothing of the failed writes is left beside the archives.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(jars)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"game.jad", "game.jar", "odd.jad", "odd.jar"}));
}

// A folder the user may not write in: the descriptor cannot be made there, and the user has to
// know. Root writes anywhere, so this runs as an unprivileged user (see CMakeLists.txt).
TEST_F(ArchiveConversionTest, folderNotWritable_needsAttentionAndSaysWhy) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes in any folder";
    }
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    ASSERT_EQ(chmod(jars.c_str(), 0555), 0);
    const Outcome outcome = convert("game.jar");
    const Outcome direct = convertDirectly("game.jar");
    ASSERT_EQ(chmod(jars.c_str(), 0755), 0);
    for (const Outcome& got : {outcome, direct}) {
        EXPECT_EQ(got, kNotWritten);
        EXPECT_EQ(got.reason.text, ReasonText::kDescriptorCreate);
        EXPECT_EQ(got.reason.message(), formatString(ReasonText::kDescriptorCreate,
                                                     {loadString(kErrorPermissionDenied)}));
    }
    EXPECT_FALSE(fs::exists(jars + "/game.jad"));
}

}  // namespace
}  // namespace tarnex
