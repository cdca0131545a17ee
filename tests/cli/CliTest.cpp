// tarnex-cli as a build pipeline runs it: a separate process, its output lines and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "CliRun.h"
#include "TempHome.h"
#include "TestPki.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::CliRun;
using testing::runCli;
using testing::TempHome;
namespace fs = std::filesystem;

TEST(CliTest, filesAndFolders_oneLineEachInOrder) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    home.makeFolder("work/suite/sub");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/one.jar", "Name: one\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/suite/b.jar", "Name: b\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/suite/sub/a.jar", "Name: a\r\n"));

    const CliRun run = runCli(work, "one.jar suite/");
    EXPECT_EQ(run.status, 0) << run.err;
    // Each item gets one line: status text, a tab, then the path as it was given or as found under
    // the named folder. The folder's own b.jar comes before sub/a.jar.
    EXPECT_EQ(run.out, loadString(JobStatus::kDone) + "\tone.jar\n" + loadString(JobStatus::kDone) +
                           "\tsuite/b.jar\n" + loadString(JobStatus::kDone) +
                           "\tsuite/sub/a.jar\n");
    // The descriptor begins with the size and the bare file name of its archive, then the
    // manifest's lines as they were.
    const std::string size = std::to_string(fs::file_size(work + "/suite/sub/a.jar"));
    EXPECT_EQ(testing::readFile(work + "/suite/sub/a.jad"),
              "MIDlet-Jar-Size: " + size + "\r\nMIDlet-Jar-URL: a.jar\r\nName: a\r\n");
}

TEST(CliTest, anyFailedJob_exitsOneAndGoesOn) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::writeFile(work + "/bad.jar", "not an archive"));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/good.jar", "Name: good\r\n"));
    // The run keeps going past a missing and an invalid archive. After "--", good.jar is still a
    // path, and one failure is enough for exit status 1.
    const CliRun run = runCli(work, "missing.jar bad.jar -- good.jar");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, loadString(JobStatus::kCannotOpen) + "\tmissing.jar\n" +
                           loadString(JobStatus::kInvalidJar) + "\tbad.jar\n" +
                           loadString(JobStatus::kDone) + "\tgood.jar\n");
}

// Wherever the cache cannot be (a build chroot's HOME that does not exist, a HOME that is no
// folder, a service user who may write nowhere there), good archives still convert, and the
// private folder taken instead under TMPDIR is gone when the run ends.
TEST(CliTest, cacheFolderUnusable_convertsThroughTemporaryFolderRemovedAtExit) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    const std::string temporary = home.makeFolder("tmp");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/game.jar", "Name: game\r\n"));
    ASSERT_TRUE(testing::writeFile(home / "plain-file", "x"));
    // Checked before ownership is handed over, because only root can run the "as nobody" cases
    // below.
    const bool root = geteuid() == 0;
    ASSERT_TRUE(testing::handToNobody(home, {work, temporary}));
    struct Case {
        std::string what;
        std::string home;
        std::string launcher;
    };
    // These cases cover a HOME that is a file, one that does not exist, and one that belongs to
    // another user.
    const std::vector<Case> cases = {
        {"HOME is a file", home / "plain-file", ""},
        {"as nobody, HOME missing", "/nonexistent", testing::kAsNobody},
        {"as nobody, HOME somebody else's", home.path(), testing::kAsNobody},
        {"HOME missing", home / "missing-home", ""},
    };
    for (const Case& c : cases) {
        // The launcher cases are skipped unless the test runs as root.
        if (!c.launcher.empty() && !root) {
            continue;  // only root can run the program as another user
        }
        // The old descriptor is removed, so each case has to write it again.
        fs::remove(work + "/game.jad");
        // With XDG_CACHE_HOME unset, the cache location comes from HOME. TMPDIR points at a folder
        // this test watches, so it can tell whether the fallback folder is left behind.
        const std::string before =
            "unset XDG_CACHE_HOME && export HOME='" + c.home + "' TMPDIR='" + temporary + "'";
        const CliRun run = runCli(work, "game.jar", before, testing::kCLocale, c.launcher);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(run.out, loadString(JobStatus::kDone) + "\tgame.jar\n") << c.what;
        EXPECT_TRUE(fs::exists(work + "/game.jad")) << c.what;
        // An empty temporary folder means the private folder taken for this run was removed when
        // it ended.
        EXPECT_TRUE(fs::is_empty(temporary)) << c.what;
    }
    // This is checked once all cases have run: no case made a cache folder in the HOME it was
    // given.
    EXPECT_FALSE(fs::exists(home / ".cache")) << "nothing made in somebody else's HOME";
    EXPECT_FALSE(fs::exists(home / "missing-home")) << "a missing HOME is never made";
}

// Two copies of the program on one folder at once, as two build jobs may run: each replaces
// descriptors the other just wrote, which frees inodes for reuse. Neither may take that for a
// descriptor it wrote itself for another archive.
TEST(CliTest, twoCopiesAtOnce_bothCleanEveryDescriptorRight) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    // 400 archives, so the two copies have many descriptors to replace at the same time.
    const std::vector<std::string> names = testing::buildSuiteFolder(work, 400);
    ASSERT_FALSE(names.empty());
    for (int round = 0; round < 3; ++round) {
        testing::spoilDescriptors(work, names);  // so that both copies replace every one
        // The second copy starts now without waiting, so it runs while runCli's copy scans the
        // same folder. wait() then collects its result.
        testing::StartedProgram other({TARNEX_CLI_PATH, "-q", "-j", "2", work},
                                      testing::inFolder(work));
        const CliRun run = runCli(work, "-q -j 2 .");
        const CliRun otherRun = other.wait();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(otherRun.status, 0) << otherRun.err;
        // An empty list means every descriptor matches its own archive after both copies are done.
        EXPECT_EQ(testing::wrongDescriptors(work, names), std::vector<std::string>{});
    }
}

TEST(CliTest, severalWorkers_linesInInputOrderAsOneWorkerGivesThem) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    // A slow archive first, so that later ones are done before it; two archives that share a
    // descriptor, of which the earlier one keeps it; failures among them.
    std::vector<testing::ZipEntrySpec> many;
    // 20000 small entries make slow.jar take longer to read than any archive after it.
    for (int i = 0; i < 20000; ++i) {
        many.push_back({"res/" + std::to_string(i), "x", 0, 0, false});
    }
    many.push_back({"META-INF/MANIFEST.MF", "Name: slow\r\n"});
    ASSERT_TRUE(testing::buildZip(work + "/slow.jar", many));
    std::string arguments = "slow.jar";
    for (int i = 0; i < 30; ++i) {
        const std::string name = "s" + std::to_string(i) + ".jar";
        // For i of 3, 10, 17 and 24 the file is the 14-byte text "not an archive" rather than a
        // suite. The expected-output loop below spots these by that size.
        ASSERT_TRUE(i % 7 == 3
                        ? testing::writeFile(work + "/" + name, "not an archive")
                        : testing::buildMidletSuite(work + "/" + name, "Name: " + name + "\r\n"));
        // missing.jar, a.v1.jar and a.v2.jar go in after s10.jar. The two a.* archives both map to
        // a.jad.
        arguments += " " + name + (i == 10 ? " missing.jar a.v1.jar a.v2.jar" : "");
    }
    ASSERT_TRUE(testing::buildMidletSuite(work + "/a.v1.jar", "Name: v1\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/a.v2.jar", "Name: v2\r\n"));

    // The one-worker run is the reference that every run with several workers must match byte for
    // byte.
    const CliRun one = runCli(work, "-j 1 " + arguments);
    const std::string oneDescriptor = testing::readFile(work + "/a.jad");
    // Removed so each later run has to decide afresh which archive gets a.jad.
    fs::remove(work + "/a.jad");
    // Three spellings of the worker count: separate value, "=" form and attached value.
    for (const char* jobs : {"-j 4", "--jobs=3", "-j2"}) {
        const CliRun several = runCli(work, std::string(jobs) + " " + arguments);
        EXPECT_EQ(several.status, one.status) << jobs;
        EXPECT_EQ(several.out, one.out) << jobs;
        EXPECT_EQ(several.err, one.err) << jobs;
        EXPECT_EQ(testing::readFile(work + "/a.jad"), oneDescriptor) << jobs;
    }
    std::string expected;
    std::istringstream names(arguments);
    for (std::string name; names >> name;) {
        // a.v2.jar is refused as invalid because a.v1.jar, which comes first, already holds a.jad
        // in this run.
        const bool invalid =
            name == "a.v2.jar" || testing::readFile(work + "/" + name).size() == 14;
        const JobStatus status = name == "missing.jar" ? JobStatus::kCannotOpen
                                 : invalid             ? JobStatus::kInvalidJar
                                                       : JobStatus::kDone;
        expected += loadString(status) + "\t" + name + "\n";
    }
    // The reference itself must list the items in argument order, with the status each one should
    // get.
    EXPECT_EQ(one.out, expected);
    EXPECT_NE(oneDescriptor.find("Name: v1"), std::string::npos);
}

TEST(CliTest, workerCountsThatAreNoCount_usageError) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/one.jar", "Name: one\r\n"));
    // Zero, a non-number, an empty value, a missing value, trailing characters and a negative
    // value are each a usage error. Nothing is converted and nothing is printed on standard
    // output.
    for (const char* arguments : {"-j 0 one.jar", "-j x one.jar", "--jobs= one.jar", "one.jar -j",
                                  "-j 3x one.jar", "--jobs=-1 one.jar"}) {
        const CliRun run = runCli(work, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_TRUE(run.out.empty()) << arguments;
        EXPECT_FALSE(fs::exists(work + "/one.jad")) << arguments;
    }
    // Here "-j" is a file name that does not exist, so it is a failed job with status 1, not a
    // usage error with status 2.
    EXPECT_EQ(runCli(work, "-- -j").status, 1);  // after "--", a path like any other
}

TEST(CliTest, usageErrorsAndInformation) {
    TempHome home;
    struct Case {
        std::string arguments;
        int status;
        std::string outStart;
        bool errSaysSomething;
    };
    // Usage errors exit 2 with a message on standard error; --version and --help exit 0 with
    // nothing on standard error.
    const std::vector<Case> cases = {
        {"", 2, "", true},
        {"''", 2, "", true},  // an unset variable must not mean the current folder
        {"-- ''", 2, "", true},
        {"--frobnicate x.jar", 2, "", true},
        {"--version", 0, "tarnex-cli 1.0.0.1\n", false},
        {"--help", 0, "Usage: tarnex-cli", false},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(home.path(), c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_TRUE(run.out.starts_with(c.outStart)) << c.arguments << ": " << run.out;
        // Standard error has text exactly when the case expects a usage message.
        EXPECT_EQ(!run.err.empty(), c.errSaysSomething) << c.arguments;
    }
}

TEST(CliTest, reasonsAndWarningsOnStandardError) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::writeFile(work + "/bad.jar", "not an archive"));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/plain.jar", "Manifest-Version: 1.0\r\n"));
    const CliRun run = runCli(work, "bad.jar plain.jar");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, loadString(JobStatus::kInvalidJar) + "\tbad.jar\n" +
                           loadString(JobStatus::kDone) + "\tplain.jar\n");
    // The reason line is built from the same catalogue format and text the program uses, so the
    // check holds in any catalogue language.
    EXPECT_NE(
        run.err.find(formatString(kTextCliReason, {"bad.jar", loadString(ReasonText::kNotZip)})),
        std::string::npos)
        << run.err;
    // A manifest with no MIDlet-1 still converts, with status done, but a warning naming the
    // archive goes to standard error.
    EXPECT_NE(
        run.err.find(formatString(kTextCliWarning, {"plain.jar", loadString(kWarnNoMidlet1)})),
        std::string::npos)
        << run.err;
}

TEST(CliTest, check_writesNothingAndExitsByVerdict) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/a.jar", testing::kCompleteManifest));
    // Without a descriptor the check fails with status 1 and writes nothing.
    EXPECT_EQ(runCli(work, "--check a.jar").status, 1);  // no descriptor yet
    EXPECT_FALSE(fs::exists(work + "/a.jad"));
    EXPECT_EQ(runCli(work, "a.jar").status, 0);
    const CliRun run = runCli(work, "--check a.jar");
    EXPECT_EQ(run.status, 0) << run.out;
    // A descriptor just written checks as consistent, on a line shaped like the conversion lines.
    EXPECT_EQ(run.out, loadString(kCheckConsistent) + "\ta.jar\n");
    // --check with no path is a usage error.
    EXPECT_EQ(runCli(work, "--check").status, 2);
}

// A descriptor just written is consistent, signed or not, whatever its manifest lacks: what
// the manifest lacks of MIDP's required attributes is a warning in the conversion and in the
// check alike, and fails both only when strict.
TEST(CliTest, convertThenCheck_agree) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::makeTestPki(home.makeFolder("work/pki")));
    home.makeFolder("work/dist");
    struct Suite {
        std::string name;
        std::string manifest;
        bool complete;  // nothing to warn of
    };
    const std::vector<Suite> suites = {
        {"complete.jar", testing::kCompleteManifest, true},
        {"no-vendor.jar",
         "MIDlet-Name: G\r\nMIDlet-Version: 1.0\r\nMIDlet-1: G, , hello.Hello\r\n"
         "MicroEdition-Configuration: CLDC-1.1\r\n",
         false},
        {"midp1.jar",
         "MIDlet-Name: Old\r\nMIDlet-Version: 1.0\r\nMIDlet-1: G, , hello.Hello\r\n"
         "MicroEdition-Profile: MIDP-1.0\r\nMicroEdition-Configuration: CLDC-1.0\r\n",
         false},
        {"bare.jar", "Manifest-Version: 1.0\r\n", false},
    };
    for (const Suite& suite : suites) {
        ASSERT_TRUE(testing::buildMidletSuite(work + "/dist/" + suite.name, suite.manifest));
    }
    // One pass unsigned and one signed. The signing options end with a space so they can go in
    // front of the other arguments.
    for (const std::string signing : {"", "--sign pki/signer.key --certificate pki/chain.pem "}) {
        // Converting the folder succeeds without --strict, even though three of the four manifests
        // are incomplete.
        ASSERT_EQ(runCli(work, signing + "dist").status, 0) << signing;
        const CliRun check = runCli(work, "--check dist");
        EXPECT_EQ(check.status, 0) << signing << check.out;
        // no-vendor.jar's missing MIDlet-Vendor shows up as an indented warning under its line in
        // the check's output.
        EXPECT_NE(
            check.out.find("\n  " +
                           formatString(kTextCheckWarning,
                                        {formatString(kFindManifestLacks, {"MIDlet-Vendor"})}) +
                           "\n"),
            std::string::npos)
            << check.out;
        for (const Suite& suite : suites) {
            const std::string jar = "dist/" + suite.name;
            // With --strict, only the complete suite converts successfully.
            const int strict = runCli(work, signing + "--strict " + jar).status;
            EXPECT_EQ(strict, suite.complete ? 0 : 1) << signing << jar;
            // A strict check that trusts the test root must give the same status as the strict
            // conversion, signed or not.
            EXPECT_EQ(runCli(work, "--check --strict --trust pki/root.pem " + jar).status, strict)
                << signing << jar;
        }
    }
}

TEST(CliTest, controlCharactersInPaths_printedEscaped) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/two\nlines.jar", "Name: x\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/tab\tand\\slash.jar", "Name: x\r\n"));
    const CliRun run = runCli(work, ".");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, loadString(JobStatus::kDone) + "\t./tab\\tand\\\\slash.jar\n" +
                           loadString(JobStatus::kInvalidJar) + "\t./two\\nlines.jar\n");
}

TEST(CliTest, namesAndValues_neverForgeALine) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    // If this file name were printed raw, its newline would start a fake line claiming FORGED.jar
    // is consistent.
    const std::string forged = "z\n" + loadString(kCheckConsistent) + "\tFORGED.jar";
    ASSERT_TRUE(testing::buildMidletSuite(work + "/" + forged, "MIDlet-Name: x\r\n"));
    const std::string rest =
        "MIDlet-Version: 1.0\r\nMIDlet-Vendor: v\r\nMicroEdition-Profile: MIDP-2.0\r\n"
        "MicroEdition-Configuration: CLDC-1.1\r\n";
    ASSERT_TRUE(testing::buildMidletSuite(work + "/nul.jar", "MIDlet-Name: c\r\n" + rest));
    const std::string size = std::to_string(fs::file_size(work + "/nul.jar"));
    // The descriptor's MIDlet-Name holds a NUL byte, so it differs from the manifest's "c".
    ASSERT_TRUE(testing::writeFile(work + "/nul.jad", "MIDlet-Jar-Size: " + size +
                                                          "\r\nMIDlet-Jar-URL: nul.jar\r\n"
                                                          "MIDlet-Name: a" +
                                                          std::string(1, '\0') + "b\r\n" + rest));
    const CliRun run = runCli(work, "--check .");
    EXPECT_EQ(run.status, 1);
    const std::string shownForged = "./z\\n" + loadString(kCheckConsistent) + "\\tFORGED";
    // The NUL is shown as \000, and the forged name's newline and tab are escaped. The folder's
    // items come in name order: nul.jar, then the forged name with its missing descriptor.
    EXPECT_EQ(run.out, loadString(kCheckInconsistent) + "\t./nul.jar\n  " +
                           formatString(kFindAttributeDiffers, {"MIDlet-Name", "a\\000b", "c"}) +
                           "\n" + loadString(kCheckMissing) + "\t" + shownForged + ".jar\n  " +
                           formatString(kFindNoDescriptor, {shownForged + ".jad"}) + "\n");
}

TEST(CliTest, treeDeeperThanTheOpenFilesLimit_scannedWhole) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    std::string deep = work;
    for (int level = 0; level < 40; ++level) {
        deep += "/d";
    }
    fs::create_directories(deep);
    ASSERT_TRUE(testing::buildMidletSuite(deep + "/deep.jar", "Name: deep\r\n"));
    // The tree is 40 folders deep, more than a 24-descriptor limit allows open at once. The scan
    // has to reach deep.jar anyway.
    const CliRun run = runCli(work, ".", "ulimit -n 24");
    EXPECT_EQ(run.status, 0) << run.err;
    // The path is printed as "." followed by the forty "/d" levels and the file name.
    EXPECT_EQ(run.out,
              loadString(JobStatus::kDone) + "\t." + deep.substr(work.size()) + "/deep.jar\n");
}

// "link/../x.jar" names the x.jar beside the link's target, as the system opens it, not the
// one beside the link: that is the archive converted, named on the line as it was given.
TEST(CliTest, dotDotAfterALink_theArchiveTheSystemOpens) {
    TempHome home;
    const std::string work = fs::canonical(home.makeFolder("work")).string();
    const std::string real = home.makeFolder("work/real");
    home.makeFolder("work/real/sub");
    home.makeFolder("work/real/out");
    // "link" points at real/sub, so "link/.." is real, not work.
    fs::create_directory_symlink(real + "/sub", work + "/link");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/x.jar", "Name: beside the link\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(real + "/x.jar", "Name: opened\r\n"));
    struct Case {
        std::string arguments;
        std::string path;        // as the line names the archive
        std::string descriptor;  // where the descriptor goes
    };
    const std::vector<Case> cases = {
        {"link/../x.jar", "link/../x.jar", real + "/x.jad"},
        {"-j 2 link/./../x.jar", "link/./../x.jar", real + "/x.jad"},
        {"link/../sub/../x.jar", "link/../sub/../x.jar", real + "/x.jad"},
        {"-d link/../out link/../x.jar", "link/../x.jar", real + "/out/x.jad"},
    };
    for (const Case& c : cases) {
        fs::remove(c.descriptor);
        const CliRun run = runCli(work, c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, loadString(JobStatus::kDone) + "\t" + c.path + "\n") << c.arguments;
        EXPECT_NE(testing::readFile(c.descriptor).find("Name: opened"), std::string::npos)
            << c.arguments;
        // Nothing is written beside the link, where x.jar also exists.
        EXPECT_FALSE(fs::exists(work + "/x.jad")) << c.arguments;
    }
    const CliRun check = runCli(work, "--check link/../x.jar");
    // The check also names the archive by the path as it was given.
    EXPECT_NE(check.out.find("\tlink/../x.jar\n"), std::string::npos) << check.out;
    // Where the system finds no folder to go up from, nothing is found either.
    const CliRun missing = runCli(work, "missing/../x.jar");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, loadString(JobStatus::kCannotOpen) + "\tmissing/../x.jar\n");
    EXPECT_FALSE(fs::exists(work + "/x.jad"));
}

// A folder's scan leaves links alone, to folders and files alike, as find does, unless -L asks to
// follow them: root scanning a user's folder never reads a file through a link the user planted.
// A folder or link named on the command line is taken wherever it leads, and each real folder
// once.
TEST(CliTest, links_followedOnlyWithFollowOrWhenNamed) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    home.makeFolder("work/tree");
    home.makeFolder("work/other");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/tree/a.jar", "Name: a\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/other/b.jar", "Name: b\r\n"));
    // Two links to one folder, a link to the tree itself, a link to a file, and a link to the
    // whole tree from outside it.
    fs::create_directory_symlink("../other", work + "/tree/link");
    fs::create_directory_symlink("../other", work + "/tree/link2");
    fs::create_directory_symlink(".", work + "/tree/self");
    fs::create_symlink("../other/b.jar", work + "/tree/b-link.jar");
    fs::create_directory_symlink("tree", work + "/tree-link");
    const auto done = [&](const std::string& path) {
        return loadString(JobStatus::kDone) + "\t" + path + "\n";
    };
    // With -L, link/b.jar is found once. link2 leads to the same real folder and self leads back
    // to tree, so neither is scanned again. Lines come in name order.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tree", done("tree/a.jar")},
        {"-j 2 tree-link", done("tree-link/a.jar")},
        {"tree/b-link.jar", done("tree/b-link.jar")},
        {"-L tree", done("tree/a.jar") + done("tree/b-link.jar") + done("tree/link/b.jar")},
        {"--follow -j 2 tree",
         done("tree/a.jar") + done("tree/b-link.jar") + done("tree/link/b.jar")},
    };
    for (const auto& [arguments, out] : cases) {
        const CliRun run = runCli(work, arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        EXPECT_EQ(run.out, out) << arguments;
    }
}

TEST(CliTest, unreadableFolder_reportedAndFails) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    TempHome home;
    const std::string work = home.makeFolder("work");
    home.makeFolder("work/locked");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/ok.jar", "Name: ok\r\n"));
    // Mode 0 makes the folder unreadable to a user who is not root.
    chmod((work + "/locked").c_str(), 0);
    const CliRun run = runCli(work, ".");
    // The mode is restored before the checks, so the folder can be cleaned up even if a check
    // fails.
    chmod((work + "/locked").c_str(), 0700);
    EXPECT_EQ(run.status, 1);
    // The unreadable folder gets no line on standard output, but its name goes to standard error
    // and the run exits 1.
    EXPECT_EQ(run.out, loadString(JobStatus::kDone) + "\t./ok.jar\n");
    EXPECT_NE(run.err.find("./locked"), std::string::npos) << run.err;
}

TEST(CliTest, speaksTheLanguageOfTheLocale) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::writeFile(work + "/bad.jar", "not an archive"));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/good.jar", "Name: good\r\n"));
    struct Case {
        std::string done, invalid, cannotOpen, missing, noDescriptor, reason, systemError, usage;
    };
    // The system's error in English is the C library's own text, as before it had a catalogue.
    const Case english{"done",
                       "invalid",
                       "cannot-open",
                       "missing",
                       "no descriptor",
                       "not a ZIP archive",
                       "cannot open: No such file or directory",
                       "Usage: tarnex-cli"};
    // The status words of the Chinese are the window program's, byte for byte.
    const Case chinese{"完成",
                       "无效的Jar文件",
                       "无法打开文件",
                       "缺失",
                       "没有描述文件",
                       "不是 ZIP 归档",
                       "无法打开：文件或目录不存在",
                       "用法：tarnex-cli"};
    // The cases show LC_ALL=C giving English even with LANGUAGE set, LANG choosing Chinese when
    // nothing overrides it, and LANGUAGE giving Chinese under a non-C LC_ALL.
    const std::pair<std::string, const Case&> cases[] = {
        {"LANGUAGE= LC_ALL=C", english},
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=en_US.UTF-8", english},
        {"LANGUAGE=zh_CN LC_ALL=C", english},
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8", chinese},
        {"LANGUAGE=zh_CN:en LC_ALL=de_DE.UTF-8", chinese},
    };
    for (const auto& [locale, c] : cases) {
        const CliRun run = runCli(work, "missing.jar bad.jar good.jar", "true", locale);
        EXPECT_EQ(run.out, c.cannotOpen + "\tmissing.jar\n" + c.invalid + "\tbad.jar\n" + c.done +
                               "\tgood.jar\n")
            << locale;
        // Standard error lines take the form "tarnex-cli: path: text" in the chosen language, both
        // for the program's own reasons and for system errors.
        EXPECT_NE(run.err.find("tarnex-cli: bad.jar: " + c.reason + "\n"), std::string::npos)
            << locale << ": " << run.err;
        EXPECT_NE(run.err.find("tarnex-cli: missing.jar: " + c.systemError + "\n"),
                  std::string::npos)
            << locale << ": " << run.err;
        // The JSON keys stay; only the text beside them follows the language.
        EXPECT_NE(runCli(work, "--json bad.jar", "true", locale)
                      .out.find("\"status\":\"invalid\",\"statusText\":\"" + c.invalid + "\""),
                  std::string::npos)
            << locale;
        // An invalid archive checks as missing, with an indented line naming the descriptor that
        // was not found.
        EXPECT_EQ(runCli(work, "--check bad.jar", "true", locale).out,
                  c.missing + "\tbad.jar\n  " + c.noDescriptor + " bad.jad\n")
            << locale;
        EXPECT_TRUE(runCli(work, "--help", "true", locale).out.starts_with(c.usage)) << locale;
    }
}

}  // namespace
}  // namespace tarnex
