// tarnex-cli as a build pipeline runs it: a separate process, its output lines and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "CliRun.h"
#include "StringTable.h"
#include "TempHome.h"
#include "ZipBuilder.h"

namespace tarnex {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::TempHome;
namespace fs = std::filesystem;

// Builds one archive at the top of work and two inside a suite folder, one level deeper. The
// expected output shows that a folder argument is expanded into the archives beneath it. Each job
// gets one line: status text, a tab, then the absolute path. The lines follow the order of the
// arguments, and suite/b.jar comes before suite/sub/a.jar.
TEST(CliTest, filesAndFolders_oneLineEachInOrder) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    home.MakeFolder("work/suite/sub");
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/one.jar", "Name: one\r\n"));
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/suite/b.jar", "Name: b\r\n"));
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/suite/sub/a.jar", "Name: a\r\n"));

    const CliRun run = RunCli(home, work, "one.jar suite/");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, LoadString(kTextDone) + "\t" + work + "/one.jar\n" + LoadString(kTextDone) +
                           "\t" + work + "/suite/b.jar\n" + LoadString(kTextDone) + "\t" + work +
                           "/suite/sub/a.jar\n");
    // The descriptor starts with the archive's size as it stands on disk, so the expected text is
    // built from fs::file_size rather than from a fixed number. The manifest follows the two jar
    // lines unchanged.
    const std::string size = std::to_string(fs::file_size(work + "/suite/sub/a.jar"));
    EXPECT_EQ(testing::ReadFile(work + "/suite/sub/a.jad"),
              "MIDlet-Jar-Size: " + size + "\r\nMIDlet-Jar-URL: a.jar\r\nName: a\r\n");
}

TEST(CliTest, anyFailedJob_exitsOneAndGoesOn) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    ASSERT_TRUE(testing::WriteFile(work + "/bad.jar", "not an archive"));
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/good.jar", "Name: good\r\n"));
    // The arguments are a missing file, a file that is no archive, a `--`, then a good archive.
    // Neither failure stops the jobs after it, and `--` gets no output line of its own, so it is
    // not taken as a file. One failed job is enough to make the exit status 1.
    const CliRun run = RunCli(home, work, "missing.jar bad.jar -- good.jar");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, LoadString(kTextCannotOpen) + "\t" + work + "/missing.jar\n" +
                           LoadString(kTextInvalidJar) + "\t" + work + "/bad.jar\n" +
                           LoadString(kTextDone) + "\t" + work + "/good.jar\n");
}

TEST(CliTest, usageErrorsAndInformation) {
    TempHome home;
    struct Case {
        std::string arguments;
        int status;
        std::string outStart;
        bool errSaysSomething;
    };
    // Status 2 marks a usage error: nothing on standard output and a message on standard error.
    // Status 0 with printed information goes with an empty standard error. An empty quoted
    // argument after `--` is still refused like the bare one.
    const std::vector<Case> cases = {
        {"", 2, "", true},
        {"''", 2, "", true},  // an unset variable must not mean the current folder
        {"-- ''", 2, "", true},
        {"--frobnicate x.jar", 2, "", true},
        {"--version", 0, "tarnex-cli 1.0.0.1\n", false},
        {"--help", 0, "Usage: tarnex-cli", false},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(home, home.Path(), c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // With an empty outStart, starts_with always holds, so the usage-error cases are judged
        // only by their status and by whether standard error is empty.
        EXPECT_TRUE(run.out.starts_with(c.outStart)) << c.arguments << ": " << run.out;
        EXPECT_EQ(!run.err.empty(), c.errSaysSomething) << c.arguments;
    }
}

TEST(CliTest, reasonsAndWarningsOnStandardError) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    ASSERT_TRUE(testing::WriteFile(work + "/bad.jar", "not an archive"));
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/plain.jar", "Manifest-Version: 1.0\r\n"));
    // plain.jar's manifest has no MIDlet-1, yet it still ends with kTextDone. Standard output
    // keeps only the status lines. The reason for bad.jar and the warning for plain.jar go to
    // standard error, each formatted with the path and the loaded message.
    const CliRun run = RunCli(home, work, "bad.jar plain.jar");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, LoadString(kTextInvalidJar) + "\t" + work + "/bad.jar\n" +
                           LoadString(kTextDone) + "\t" + work + "/plain.jar\n");
    EXPECT_NE(
        run.err.find(FormatString(kTextCliReason, {work + "/bad.jar", LoadString(kReasonNotZip)})),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(
                  FormatString(kTextCliWarning, {work + "/plain.jar", LoadString(kWarnNoMidlet1)})),
              std::string::npos)
        << run.err;
}

TEST(CliTest, check_writesNothingAndExitsByVerdict) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    ASSERT_TRUE(testing::BuildMidletSuite(
        work + "/a.jar", "MIDlet-Name: A\r\nMIDlet-Version: 1.0\r\nMIDlet-Vendor: Us\r\n"));
    EXPECT_EQ(RunCli(home, work, "--check a.jar").status, 1);  // no descriptor yet
    EXPECT_FALSE(fs::exists(work + "/a.jad"));
    // A normal run writes a.jad between the two checks. The second check then finds it consistent,
    // exits 0 and prints one consistency line. `--check` without an archive is a usage error and
    // exits 2.
    EXPECT_EQ(RunCli(home, work, "a.jar").status, 0);
    const CliRun run = RunCli(home, work, "--check a.jar");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, LoadString(kCheckConsistent) + "\t" + work + "/a.jar\n");
    EXPECT_EQ(RunCli(home, work, "--check").status, 2);
}

TEST(CliTest, controlCharactersInPaths_printedEscaped) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/two\nlines.jar", "Name: x\r\n"));
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/tab\tand\\slash.jar", "Name: x\r\n"));
    const CliRun run = RunCli(home, work, ".");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, LoadString(kTextDone) + "\t" + work + "/tab\\tand\\\\slash.jar\n" +
                           LoadString(kTextInvalidJar) + "\t" + work + "/two\\nlines.jar\n");
}

TEST(CliTest, treeDeeperThanTheOpenFilesLimit_scannedWhole) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    std::string deep = work;
    // Forty nested "d" folders go deeper than the 24 open files that `ulimit -n 24` allows the
    // run. The single Done line for deep.jar shows that the walk reaches the bottom anyway.
    for (int level = 0; level < 40; ++level) {
        deep += "/d";
    }
    fs::create_directories(deep);
    ASSERT_TRUE(testing::BuildMidletSuite(deep + "/deep.jar", "Name: deep\r\n"));
    const CliRun run = RunCli(home, work, ".", "ulimit -n 24");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, LoadString(kTextDone) + "\t" + deep + "/deep.jar\n");
}

TEST(CliTest, unreadableFolder_reportedAndFails) {
    // Root is not held back by permission bits, so mode 0 would leave the folder readable and the
    // expectations could not hold.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    TempHome home;
    const std::string work = home.MakeFolder("work");
    home.MakeFolder("work/locked");
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/ok.jar", "Name: ok\r\n"));
    chmod((work + "/locked").c_str(), 0);
    const CliRun run = RunCli(home, work, ".");
    // The mode goes back right after the run, before any expectation, so the folder is readable
    // again whatever the outcome of the checks.
    chmod((work + "/locked").c_str(), 0700);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, LoadString(kTextDone) + "\t" + work + "/ok.jar\n");
    // The unreadable folder gets no line on standard output, only a message naming it on standard
    // error. It still makes the exit status 1, while ok.jar beside it converts.
    EXPECT_NE(run.err.find(work + "/locked"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tarnex
