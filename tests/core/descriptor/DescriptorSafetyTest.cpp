// What writing a descriptor must never do: destroy the archive, lend a link's mode, leave stale
// temporary files, rewrite bytes that would not change, or name the wrong error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "ConversionFixture.h"
#include "core/files/PrivateFolder.h"
#include "core/files/ReplaceFile.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::buildMidletSuite;
using testing::readFile;
namespace fs = std::filesystem;

const std::string kManifest = "Manifest-Version: 1.0\r\nMIDlet-Name: Safe\r\n";

class DescriptorSafetyTest : public ConversionFixture {
protected:
    static struct stat lstat(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info;
    }
};

// A process id that no process has: a child that has ended and been reaped.
pid_t endedProcessId() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(DescriptorSafetyTest, descriptorNameIsTheArchive_nothingWrittenArchiveKept) {
    for (const std::string name : {"suite.jad", ".jad"}) {
        ASSERT_TRUE(buildMidletSuite(jars + "/" + name, kManifest));
        const std::string before = readFile(jars + "/" + name);
        const Outcome outcome = convert(name);
        EXPECT_EQ(outcome.status, JobStatus::kInvalidJar) << name;
        EXPECT_TRUE(outcome.needsAttention) << name;
        EXPECT_EQ(outcome.reason.text, ReasonText::kDescriptorIsArchive) << name;
        EXPECT_EQ(readFile(jars + "/" + name), before) << name;
    }
    // The same file reached by another name is the same file.
    ASSERT_TRUE(buildMidletSuite(jars + "/linked.jar", kManifest));
    ASSERT_EQ(::link((jars + "/linked.jar").c_str(), (jars + "/linked.jad").c_str()), 0);
    EXPECT_EQ(convert("linked.jar").reason.text, ReasonText::kDescriptorIsArchive);
    EXPECT_EQ(readFile(jars + "/linked.jar"), readFile(jars + "/linked.jad"));
}

TEST_F(DescriptorSafetyTest, modeComesOnlyFromThePlainFileWithinTheUmask) {
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    const std::string victim = home / "victim";
    ASSERT_TRUE(testing::writeFile(victim, "theirs"));
    ASSERT_EQ(::chmod(victim.c_str(), 0666), 0);
    struct Case {
        const char* what;
        bool link;  // the descriptor is a link to the victim, else a plain file of that mode
        mode_t mode;
        mode_t expected;
    };
    for (const Case& c :
         {Case{"link to a 0666 file", true, 0, 0644}, Case{"plain 0666", false, 0666, 0644},
          Case{"plain 0600", false, 0600, 0600}, Case{"plain 0640", false, 0640, 0640}}) {
        const std::string jad = jars + "/game.jad";
        fs::remove(jad);
        if (c.link) {
            fs::create_symlink(victim, jad);
        } else {
            ASSERT_TRUE(testing::writeFile(jad, "old"));
            ASSERT_EQ(::chmod(jad.c_str(), c.mode), 0);
        }
        EXPECT_EQ(convert("game.jar").status, JobStatus::kDone) << c.what;
        const struct stat info = lstat(jad);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.what;
        EXPECT_EQ(info.st_mode & 0777, c.expected) << c.what;
    }
    EXPECT_EQ(readFile(victim), "theirs");
    EXPECT_EQ(lstat(victim).st_mode & 0777, 0666u);
    ::umask(oldMask);
}

// A descriptor holds its archive's manifest: no one may read it who may not read the archive,
// whatever mode the descriptor had and however the archive was reached (root following a link
// that another user planted in their folder). Both ways of reading the manifest alike.
TEST_F(DescriptorSafetyTest, descriptorReadableByNoOneMoreThanItsArchive) {
    const mode_t oldMask = ::umask(022);
    struct Case {
        const char* what;
        mode_t archive;
        bool linked;          // converted through a link to the archive
        bool sameBytesFirst;  // a 0644 descriptor already holds the bytes it gets
        mode_t expected;
    };
    const std::string secret = home / "secret.jar";
    for (const bool directly : {false, true}) {
        for (const Case& c :
             {Case{"0644 archive", 0644, false, false, 0644},
              Case{"0640 archive", 0640, false, false, 0640},
              Case{"0600 archive", 0600, false, false, 0600},
              Case{"0604 archive", 0604, false, false, 0604},
              Case{"0600 archive, 0644 descriptor of the same bytes", 0600, false, true, 0600},
              Case{"link to a 0600 archive", 0600, true, false, 0600}}) {
            const std::string jad = jars + "/game.jad";
            const std::string jar = jars + "/game.jar";
            fs::remove(jad);
            fs::remove(jar);
            fs::remove(secret);
            ASSERT_TRUE(buildMidletSuite(c.linked ? secret : jar, kManifest));
            if (c.linked) {
                fs::create_symlink(secret, jar);
            }
            const auto convertNow = [&] {
                return directly ? convertDirectly("game.jar") : convert("game.jar");
            };
            if (c.sameBytesFirst) {
                ASSERT_EQ(convertNow().status, JobStatus::kDone);
                ASSERT_EQ(::chmod(jad.c_str(), 0644), 0);
            }
            ASSERT_EQ(::chmod((c.linked ? secret : jar).c_str(), c.archive), 0);
            EXPECT_EQ(convertNow().status, JobStatus::kDone) << c.what;
            EXPECT_EQ(lstat(jad).st_mode & 0777, c.expected)
                << c.what << (directly ? ", directly" : "");
        }
    }
    ::umask(oldMask);
}

// An editor saves the descriptor while an update reads it, keeps its own lines and writes the
// new one: the new one goes in only over the descriptor as it was read, so the save is read
// again and its lines kept, never lost. One saved again and again fails and keeps the last save.
TEST_F(DescriptorSafetyTest, updateAndAnEditorsSave_saveNeverLost) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    const std::string jad = jars + "/game.jad";
    DescriptorOptions update;
    update.keepOwnLines = true;
    for (const bool keepsSaving : {false, true}) {
        ASSERT_TRUE(testing::writeFile(jad, "Own: read\r\n"));
        int saves = 0;
        runBeforeRenamingForTesting([&](const std::string&) {
            if (saves == 0 || keepsSaving) {
                // As an editor saves: a new file renamed over the old one.
                const std::string saved = home / "saved.tmp";
                ASSERT_TRUE(
                    testing::writeFile(saved, "Own: saved " + std::to_string(++saves) + "\r\n"));
                ASSERT_EQ(std::rename(saved.c_str(), jad.c_str()), 0);
            }
        });
        const Outcome outcome = convertArchive("game.jar", jars, buffer, site, update);
        runBeforeRenamingForTesting({});
        if (keepsSaving) {
            EXPECT_EQ(outcome.status, JobStatus::kCannotWrite);
            EXPECT_TRUE(outcome.needsAttention);
            EXPECT_EQ(outcome.reason.text, ReasonText::kDescriptorChanged);
            EXPECT_EQ(readFile(jad), "Own: saved " + std::to_string(saves) + "\r\n");
        } else {
            EXPECT_EQ(outcome.status, JobStatus::kDone) << outcome.reason.message();
            const std::string written = readFile(jad);
            EXPECT_NE(written.find("Own: saved 1\r\n"), std::string::npos) << written;
            EXPECT_EQ(written.find("Own: read"), std::string::npos) << written;
        }
    }
}

TEST_F(DescriptorSafetyTest, descriptorThatWouldNotChange_isLeftUntouched) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    const std::string jad = jars + "/game.jad";
    ASSERT_EQ(convert("game.jar").status, JobStatus::kDone);
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, jad.c_str(), old, 0), 0);
    const struct stat before = lstat(jad);

    EXPECT_EQ(convert("game.jar").status, JobStatus::kDone);
    const struct stat same = lstat(jad);
    EXPECT_EQ(same.st_ino, before.st_ino);
    EXPECT_EQ(same.st_mtim.tv_sec, before.st_mtim.tv_sec);

    // One byte different, same size: written anew.
    std::string bytes = readFile(jad);
    bytes.back() = 'X';
    ASSERT_TRUE(testing::writeFile(jad, bytes));
    EXPECT_EQ(convert("game.jar").status, JobStatus::kDone);
    EXPECT_NE(readFile(jad), bytes);
}

// A temporary sibling lives while its owner holds its lock, whatever process id its name holds:
// ids repeat across PID namespaces, so a run in a container names ids nobody here has.
TEST_F(DescriptorSafetyTest, temporaryFilesOfEndedRuns_removedByTheirLockOthersKept) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    const std::string endedButRunning = ".tarnex-" + std::to_string(::getppid()) + "-7.tmp";
    const std::string heldInContainer = ".tarnex-" + std::to_string(endedProcessId()) + "-7.tmp";
    const std::vector<std::string> kept = {heldInContainer, ".tarnex-x-1.tmp", ".tarnex-12.tmp",
                                           "other.tmp"};
    for (const std::string& name : kept) {
        ASSERT_TRUE(testing::writeFile(jars + "/" + name, ""));
    }
    ASSERT_TRUE(testing::writeFile(jars + "/" + endedButRunning, ""));
    const UniqueFd held(::open((jars + "/" + heldInContainer).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);

    EXPECT_EQ(convert("game.jar").status, JobStatus::kDone);
    EXPECT_FALSE(fs::exists(jars + "/" + endedButRunning));
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(jars + "/" + name)) << name;
    }
}

// A leftover is removed while its remover holds its lock: let go first, and another cleaner
// could take it, remove it, and a live run make a file of its own under the name, which the
// first would then remove.
TEST_F(DescriptorSafetyTest, leftoverRemovedWhileItsLockIsHeld) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    const std::string leftover = ".tarnex-" + std::to_string(endedProcessId()) + "-3.tmp";
    ASSERT_TRUE(testing::writeFile(jars + "/" + leftover, ""));
    int takenByAnother = -1;
    runBeforeRemovingAbandonedForTesting([&](int folderFd, const char* name) {
        const UniqueFd other(::openat(folderFd, name, O_RDONLY | O_CLOEXEC));
        takenByAnother = ::flock(other.get(), LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
    });
    const Outcome outcome = convert("game.jar");
    runBeforeRemovingAbandonedForTesting({});
    EXPECT_EQ(outcome.status, JobStatus::kDone);
    EXPECT_EQ(takenByAnother, 0) << "the leftover's lock was let go before its removal";
    EXPECT_FALSE(fs::exists(jars + "/" + leftover));
}

TEST_F(DescriptorSafetyTest, failuresNameTheirOwnError) {
    ASSERT_TRUE(buildMidletSuite(jars + "/game.jar", kManifest));
    // A folder at the descriptor's name: not a regular file, and which path it is.
    fs::create_directory(jars + "/game.jad");
    const Outcome folder = convert("game.jar");
    EXPECT_EQ(folder.status, JobStatus::kCannotWrite);
    EXPECT_EQ(folder.reason.text, ReasonText::kDescriptorNotPlainFile);
    EXPECT_EQ(folder.reason.details, std::vector{jars + "/game.jad"});
    fs::remove(jars + "/game.jad");

    // A link to a folder is replaced by the descriptor; the folder is left as it was.
    const std::string elsewhere = home.makeFolder("elsewhere");
    fs::create_directory_symlink(elsewhere, jars + "/game.jad");
    EXPECT_EQ(convert("game.jar").status, JobStatus::kDone);
    EXPECT_TRUE(S_ISREG(lstat(jars + "/game.jad").st_mode));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

}  // namespace
}  // namespace tarnex
