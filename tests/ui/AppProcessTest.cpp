// The window program as a person or a script starts it: a separate process on the offscreen
// platform.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ProgramRun.h"
#include "TempHome.h"
#include "VirtualScreen.h"
#include "ZipBuilder.h"
#include "app/Application.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::TempHome;
namespace fs = std::filesystem;

// Runs tarnex in `folder`; `environment` may prefix the command (an env(1) call). Standard error
// goes to `err` when given.
int runApp(const std::string& folder, const std::string& arguments, std::string* out = nullptr,
           const std::string& environment = "", std::string* err = nullptr) {
    const std::string command = environment + "timeout 60 '" + TARNEX_APP_PATH + "' " + arguments;
    const testing::ProgramRun run =
        testing::runProgram(testing::shellCommand(command), testing::inFolder(folder));
    if (out) {
        *out = run.out;
    }
    if (err) {
        *err = run.err;
    }
    return run.status;
}

const std::string kNoDisplay = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY ";

// A suite whose manifest entry carries the MS-DOS read-only attribute: a kind of archive only
// the extraction itself judges, so that its conversion goes through the extraction folder.
bool buildSuiteThatNeedsExtraction(const std::string& path) {
    constexpr std::uint32_t kReadOnly = 0x01;
    return testing::buildZip(path,
                             {{"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n", kReadOnly}});
}

// The env(1) call that starts a program with `environment` changed: "NAME=value" sets, a bare
// "NAME" unsets.
std::vector<std::string> envCall(const std::vector<std::string>& environment) {
    std::vector<std::string> call = {"env"};
    for (const std::string& change : environment) {
        if (change.find('=') == std::string::npos) {
            call.push_back("-u");
        }
        call.push_back(change);
    }
    return call;
}

// Seen on a screen: the window's state and the drop box's position are kept.
TEST(AppProcessTest, commandLineArchive_convertsClosesAndSavesPosition) {
    TempHome home;
    const testing::VirtualScreen screen;
    ASSERT_TRUE(screen.started());
    ASSERT_TRUE(testing::buildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(runApp(home.path(), "game.jar", nullptr, screen.environment()), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "game.jad"));
    EXPECT_EQ(testing::readFile(home / "config/tarnex/tarnex.dat"), std::string(8, '\0'));
    EXPECT_TRUE(std::filesystem::exists(home / "config/tarnex/window.conf"));
}

// Where nobody can see the window (no display, a Qt platform that shows nothing, a DISPLAY
// whose server is gone), a run converts or reports and ends: it never waits for a user who
// cannot exist, never aborts, and keeps nothing of a window nobody saw.
TEST(AppProcessTest, whereNobodyCanSee_neverWaitsNeverAbortsKeepsNoWindowState) {
    const std::vector<std::string> environments = {
        kNoDisplay,
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ",
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=minimal ",
        "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:4999 ",
        "env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=:4999 ",
    };
    for (const std::string& environment : environments) {
        TempHome home;
        ASSERT_TRUE(testing::buildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
        std::string err;
        EXPECT_EQ(runApp(home.path(), "game.jar", nullptr, environment, &err), 0)
            << environment << err;
        EXPECT_TRUE(std::filesystem::exists(home / "game.jad")) << environment;
        EXPECT_EQ(err, "") << environment;

        err.clear();
        EXPECT_EQ(runApp(home.path(), "missing.jar", nullptr, environment, &err), 1)
            << environment << err;
        EXPECT_TRUE(err.starts_with(loadString(JobStatus::kCannotOpen) + "\t" +
                                    home / "missing.jar" + "\t"))
            << environment << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << environment << err;

        // Nothing to convert, or archives only to be listed: nobody could start the pass.
        for (const char* arguments : {"", "--open game.jar"}) {
            err.clear();
            EXPECT_EQ(runApp(home.path(), arguments, nullptr, environment, &err), 2)
                << environment << arguments;
            EXPECT_EQ(err, loadString(kTextAppNothingToShow) + "\n") << environment << arguments;
        }
        EXPECT_FALSE(std::filesystem::exists(home / "config/tarnex/window.conf")) << environment;
        EXPECT_FALSE(std::filesystem::exists(home / "config/tarnex/tarnex.dat")) << environment;
    }
}

// A JAR opened from a file manager, as the desktop entry's Exec line starts the program: the
// window opens and stays, and nothing is written until the user starts a pass, so that a
// descriptor made by hand is never replaced by a double click.
TEST(AppProcessTest, openedByTheDesktopEntry_showsTheWindowAndWritesNothing) {
    TempHome home;
    const testing::VirtualScreen screen;
    ASSERT_TRUE(screen.started());
    ASSERT_TRUE(testing::buildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
    const std::string handMade =
        "MIDlet-Jar-URL: http://example.com/game.jar\r\nMIDlet-Install-Notify: http://x/\r\n";
    ASSERT_TRUE(testing::writeFile(home / "game.jad", handMade));

    // The Exec line, the program's name and the field code (%F) filled in.
    std::ifstream entry(TARNEX_DESKTOP_FILE);
    std::string line;
    while (std::getline(entry, line) && !line.starts_with("Exec=")) {
    }
    std::istringstream words(line.substr(5));
    std::vector<std::string> arguments = envCall(screen.variables());
    std::string word;
    ASSERT_TRUE(words >> word && word == "tarnex") << line;
    arguments.push_back(TARNEX_APP_PATH);
    while (words >> word) {
        arguments.push_back(word == "%F" ? home / "game.jar" : word);
    }

    testing::StartedProgram app(arguments, testing::inFolder(home.path()));
    ASSERT_TRUE(app.started());
    // The main window, shown once the program is ready for the user (and for SIGTERM).
    const std::string title = "^" + loadString(kTextMainTitle) + "$";
    const std::vector<std::string> findWindow = {
        "env", "DISPLAY=" + screen.display(), "xdotool", "search", "--onlyvisible", "--name",
        title};
    bool shown = false;
    for (int wait = 0; wait < 1200 && !shown; ++wait) {
        shown = testing::runProgram(findWindow).status == 0;
        if (!shown) {
            ::usleep(50 * 1000);
        }
    }
    EXPECT_TRUE(shown) << "no window came up";
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(60000).status, 0);
    EXPECT_EQ(testing::readFile(home / "game.jad"), handMade);
}

TEST(AppProcessTest, withoutAnyDisplay_convertsOrReportsAndEnds) {
    TempHome home;
    ASSERT_TRUE(testing::buildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(runApp(home.path(), "game.jar", nullptr, kNoDisplay), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "game.jad"));

    // Needing attention where nobody can look: the rows on standard error, exit status 1.
    std::string err;
    EXPECT_EQ(runApp(home.path(), "missing.jar", nullptr, kNoDisplay, &err), 1);
    // Each row: its status, a tab, its path, and a tab and the reason when it has one.
    const std::string head =
        loadString(JobStatus::kCannotOpen) + "\t" + home / "missing.jar" + "\t";
    ASSERT_EQ(err.substr(0, head.size()), head);
    EXPECT_GT(err.size(), head.size() + 1);
    EXPECT_EQ(err.find('\t', head.size()), std::string::npos);
    EXPECT_EQ(err.find('\n'), err.size() - 1);

    // Nothing to convert and nobody to see the window: it says why and ends.
    err.clear();
    EXPECT_EQ(runApp(home.path(), "", nullptr, kNoDisplay, &err), 2);
    EXPECT_EQ(err, loadString(kTextAppNothingToShow) + "\n");
}

// Unseen, a run prints its own report and nothing else: no web engine starts, even where its
// sandbox switch would let it start as root, and what Qt says about the stand-in platform is
// not the user's business.
TEST(AppProcessTest, withoutAnyDisplay_printsOnlyItsOwnReport) {
    TempHome home;
    ASSERT_TRUE(testing::buildMidletSuite(home / "a.jar", "Manifest-Version: 1.0\r\n"));
    std::string out;
    std::string err;
    EXPECT_EQ(runApp(home.path(), "a.jar b.jar", &out,
                     kNoDisplay + "QTWEBENGINE_DISABLE_SANDBOX=1 ", &err),
              1);
    EXPECT_EQ(out, "");
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(err.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 2u) << err;
    EXPECT_TRUE(lines[0].starts_with(loadString(JobStatus::kDone) + "\t" + home / "a.jar")) << err;
    EXPECT_TRUE(lines[1].starts_with(loadString(JobStatus::kCannotOpen) + "\t" + home / "b.jar"))
        << err;
    EXPECT_EQ(err.back(), '\n');
}

// The window program and tarnex-cli on one folder at once: both replace the same descriptors,
// and neither takes the other's work for its own.
TEST(AppProcessTest, besideTarnexCliOnOneFolder_bothCleanEveryDescriptorRight) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    const std::vector<std::string> names = testing::buildSuiteFolder(work, 300);
    ASSERT_FALSE(names.empty());
    for (int round = 0; round < 3; ++round) {
        testing::spoilDescriptors(work, names);  // so that both copies replace every one
        testing::StartedProgram cli({TARNEX_CLI_PATH, "-q", work}, testing::inFolder(work));
        std::string err;
        EXPECT_EQ(runApp(work, "'" + work + "'", nullptr, kNoDisplay, &err), 0) << err;
        const testing::ProgramRun cliRun = cli.wait();
        EXPECT_EQ(cliRun.status, 0) << cliRun.err;
        EXPECT_EQ(testing::wrongDescriptors(work, names), std::vector<std::string>{});
    }
}

// Whether a temporary descriptor or a private extraction folder belongs to a live run is shown
// by the lock its owner holds, never by the process id in a name: a run in a container (a PID
// namespace of its own) has ids that mean nothing here. The owner here is a second process
// holding the locks as a run would; once it has ended, the next run clears what it left.
TEST(AppProcessTest, leftoversOfRuns_judgedByTheirOwnersLockNotByProcessIds) {
    const bool namespacesWork =
        testing::runProgram({"unshare", "--pid", "--fork", "true"}).status == 0;
    const std::vector<std::vector<std::string>> launchers = {
        {}, {"unshare", "--pid", "--fork", "--kill-child"}};
    for (const std::vector<std::string>& launcher : launchers) {
        if (!launcher.empty() && !namespacesWork) {
            std::fprintf(stderr, "no new PID namespace can be made here: that case is skipped\n");
            continue;
        }
        TempHome home;
        const std::string work = home.makeFolder("work");
        const std::string temporary = home.makeFolder("tmp");
        ASSERT_TRUE(buildSuiteThatNeedsExtraction(work + "/game.jar"));
        // An id above the kernel's largest: no process here has it.
        const std::string sibling = work + "/.tarnex-4194305-0.tmp";
        const std::string liveFolder = temporary + "/tarnex-Live00";
        const std::string deadFolder = temporary + "/tarnex-Dead00";
        ASSERT_TRUE(testing::writeFile(sibling, "partial"));
        ASSERT_TRUE(fs::create_directory(liveFolder) && fs::create_directory(deadFolder));
        ASSERT_TRUE(testing::writeFile(deadFolder + "/MANIFEST.MF", "left"));
        fs::permissions(liveFolder, fs::perms::owner_all);
        fs::permissions(deadFolder, fs::perms::owner_all);

        // One process holds both locks, as one run would, and ends with them.
        std::vector<std::string> owner = launcher;
        for (const std::string& word :
             testing::shellCommand("exec 3<'" + sibling + "' 4<'" + liveFolder +
                                   "' && flock 3 && flock 4 && exec sleep 60")) {
            owner.push_back(word);
        }
        auto holder = std::make_unique<testing::StartedProgram>(owner);
        ASSERT_TRUE(holder->started());
        const auto held = [](const std::string& path) {
            return testing::runProgram({"flock", "-n", path, "true"}).status != 0;
        };
        for (int wait = 0; wait < 500 && !(held(sibling) && held(liveFolder)); ++wait) {
            ::usleep(20 * 1000);
        }
        ASSERT_TRUE(held(sibling) && held(liveFolder));

        // The window program extracts this manifest; with HOME missing, into a private folder
        // under TMPDIR, which is when leftovers there are looked at.
        const std::string environment = kNoDisplay + "-u XDG_CACHE_HOME HOME='" +
                                        home / "missing-home" + "' TMPDIR='" + temporary + "' ";
        std::string err;
        EXPECT_EQ(runApp(work, "game.jar", nullptr, environment, &err), 0) << err;
        EXPECT_TRUE(fs::exists(sibling)) << "a live run's descriptor-to-be was taken";
        EXPECT_TRUE(fs::exists(liveFolder)) << "a live run's extraction folder was taken";
        EXPECT_FALSE(fs::exists(deadFolder)) << "a killed run's extraction folder stayed";

        holder->signal(SIGKILL);
        holder->wait();
        holder.reset();
        fs::remove(work + "/game.jad");
        EXPECT_EQ(runApp(work, "game.jar", nullptr, environment, &err), 0) << err;
        EXPECT_FALSE(fs::exists(sibling));
        EXPECT_FALSE(fs::exists(liveFolder));
        EXPECT_FALSE(fs::exists(home / "missing-home")) << "a missing HOME is never made";
    }
}

// Failures that once looked like success: a command-line run whose descriptor cannot be written
// or whose archive has no manifest ends with status 1, and unseen it prints each failed row
// with its reason; a write failure is not blamed on the archive. A folder the user may not write
// in is tried as nobody, since root writes anywhere; a full disk on a small file system of a
// mount namespace of its own, where the machine allows one.
TEST(AppProcessTest, commandLineRunThatCouldNotWrite_failsAndSaysWhy) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    const std::string locked = home.makeFolder("locked");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/game.jar", "Manifest-Version: 1.0\r\n"));
    ASSERT_TRUE(testing::buildZip(work + "/bare.jar", {{"hello/Main.class", "code"}}));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/kept.jar", "Manifest-Version: 1.0\r\n"));
    ASSERT_TRUE(testing::writeFile(work + "/kept.jad", "kept"));
    ASSERT_EQ(::chmod((work + "/kept.jad").c_str(), 0444), 0);
    ASSERT_TRUE(testing::buildMidletSuite(locked + "/game.jar", "Manifest-Version: 1.0\r\n"));
    const bool root = ::geteuid() == 0;
    ASSERT_TRUE(testing::handToNobody(home, {work, locked}));
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    // As nobody the program could start the banner's web engine; unseen it never does, and the
    // sanitizer's leak report (see cacheFolderUnusable) is no concern here.
    const std::string asUser =
        root ? std::string(testing::kAsNobody) + " env ASAN_OPTIONS=detect_leaks=0 " : "";
    struct Case {
        std::string archive;
        JobStatus status;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {work + "/bare.jar", JobStatus::kInvalidJar, loadString(ReasonText::kNoManifest)},
        {work + "/kept.jar", JobStatus::kCannotWrite,
         formatString(ReasonText::kDescriptorReadOnly, {work + "/kept.jad"})},
        {locked + "/game.jar", JobStatus::kCannotWrite,
         formatString(ReasonText::kDescriptorCreate, {loadString(kErrorPermissionDenied)})},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(runApp(work, "'" + c.archive + "'", nullptr, kNoDisplay + asUser, &err), 1)
            << c.archive << err;
        EXPECT_EQ(err, loadString(c.status) + "\t" + c.archive + "\t" + c.reason + "\n")
            << c.archive;
    }
    EXPECT_EQ(testing::readFile(work + "/kept.jad"), "kept");
    EXPECT_FALSE(fs::exists(locked + "/game.jad"));

    // A full disk: a file system of 64 KiB, filled, in a user and mount namespace of its own.
    const bool namespacesWork =
        testing::runProgram({"unshare", "--user", "--map-root-user", "--mount", "true"}).status ==
        0;
    if (!namespacesWork) {
        std::fprintf(stderr, "no user and mount namespace can be made here: no full disk\n");
        return;
    }
    const std::string full = home.makeFolder("full");
    const std::string script = "mount -t tmpfs -o size=64k tmpfs '" + full + "' && cp '" + work +
                               "/game.jar' '" + full + "/' && { head -c 1M /dev/zero > '" + full +
                               "/filler' 2>/dev/null; true; } && exec " + kNoDisplay + "'" +
                               TARNEX_APP_PATH + "' '" + full + "/game.jar'";
    const testing::ProgramRun run =
        testing::runProgram({"unshare", "--user", "--map-root-user", "--mount", "sh", "-c", script},
                            testing::inFolder(work));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, loadString(JobStatus::kCannotWrite) + "\t" + full + "/game.jar\t" +
                           formatString(ReasonText::kDescriptorWrite, {loadString(kErrorNoSpace)}) +
                           "\n");
}

TEST(AppProcessTest, severalArchives_convertedInOneRunThatCloses) {
    TempHome home;
    for (const char* name : {"a.jar", "b.jar", "c.jar"}) {
        ASSERT_TRUE(testing::buildMidletSuite(home / name, "Manifest-Version: 1.0\r\n"));
    }
    EXPECT_EQ(runApp(home.path(), "a.jar b.jar c.jar"), 0);
    for (const char* name : {"a.jad", "b.jad", "c.jad"}) {
        EXPECT_TRUE(std::filesystem::exists(home / name)) << name;
    }
}

TEST(AppProcessTest, terminationSignal_closesAsTheCloseCommandDoes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        TempHome home;
        ASSERT_TRUE(testing::buildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
        // The window stays open, where it can be seen: one of its archives needs attention.
        const testing::VirtualScreen screen;
        ASSERT_TRUE(screen.started());
        std::vector<std::string> arguments = envCall(screen.variables());
        arguments.insert(arguments.end(), {TARNEX_APP_PATH, "game.jar", "missing.jar"});
        testing::StartedProgram app(arguments, testing::inFolder(home.path()));
        ASSERT_TRUE(app.started());
        // Once the first descriptor is written the pass is under way and the window is up.
        for (int i = 0; i < 600 && !std::filesystem::exists(home / "game.jad"); ++i) {
            ::usleep(50 * 1000);
        }
        ::usleep(200 * 1000);
        app.signal(signal);
        const int status = app.wait().status;
        ASSERT_NE(status, -1) << "ended by signal " << signal;
        // The run needed attention; shutdown saved the drop box's position.
        EXPECT_EQ(status, 1) << "signal " << signal;
        EXPECT_TRUE(std::filesystem::exists(home / "config/tarnex/tarnex.dat")) << signal;
    }
}

// A command-line conversion where the cache cannot be (a HOME that is no folder, a service
// user's missing HOME) still converts, through a private folder under TMPDIR that is gone when
// the program ends.
TEST(AppProcessTest, cacheFolderUnusable_convertsAndLeavesNoTemporaryFolder) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    const std::string temporary = home.makeFolder("tmp");
    ASSERT_TRUE(buildSuiteThatNeedsExtraction(work + "/game.jar"));
    ASSERT_TRUE(testing::writeFile(home / "plain-file", "x"));
    const bool root = geteuid() == 0;
    ASSERT_TRUE(testing::handToNobody(home, {work, temporary}));
    const std::string environment = "env -u XDG_CACHE_HOME TMPDIR='" + temporary + "' HOME=";
    // As nobody the banner's web engine starts (it never does as root), and a sanitizer build
    // then finds the engine's own allocations for the life of the process: not what this test
    // is about, and the suppression file may not be readable by nobody.
    const std::string asNobody =
        std::string(testing::kAsNobody) + " env ASAN_OPTIONS=detect_leaks=0 ";
    const std::vector<std::pair<std::string, bool>> cases = {
        {environment + "'" + home / "plain-file" + "' ", false},
        {asNobody + environment + "/nonexistent ", true},
    };
    for (const auto& [prefix, needsRoot] : cases) {
        if (needsRoot && !root) {
            continue;  // only root can run the program as another user
        }
        std::filesystem::remove(work + "/game.jad");
        std::string err;
        EXPECT_EQ(runApp(work, "game.jar", nullptr, prefix, &err), 0) << prefix << err;
        EXPECT_TRUE(std::filesystem::exists(work + "/game.jad")) << prefix;
        // The banner's web engine may keep files of its own there; ours are gone.
        for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("tarnex-")) << entry.path();
        }
    }
}

TEST(AppProcessTest, withoutAnyDisplay_reportHidesNothing) {
    TempHome home;
    // A name with a C1 control and a byte that is not UTF-8; its manifest entry, whose name
    // holds a line separator, fails its CRC check and so needs attention.
    const std::string manifest = "Manifest-Version: 1.0\r\n";
    testing::ZipEntrySpec entry =
        testing::rawManifestEntry(manifest, false, manifest.size(), testing::crcOf(manifest) ^ 1);
    entry.name = "META-INF\xE2\x80\xA8/MANIFEST.MF";
    ASSERT_TRUE(testing::buildZip(home / "c\xC2\x85\xFF.jar", {entry}));
    std::string err;
    EXPECT_EQ(
        runApp(home.path(), "\"$(printf 'c\\302\\205\\377.jar')\"", nullptr, kNoDisplay, &err), 1);
    // Status, path and reason, each escaped as tarnex-cli escapes them.
    EXPECT_NE(err.find("\t" + home / "c\\302\\205\\377.jar\t"), std::string::npos) << err;
    EXPECT_NE(
        err.find(formatString(ReasonText::kCrcMismatch, {"META-INF\\342\\200\\250/MANIFEST.MF"}) +
                 "\n"),
        std::string::npos)
        << err;
    for (const char* hidden : {"\xC2\x85", "\xE2\x80\xA8", "\xFF"}) {
        EXPECT_EQ(err.find(hidden), std::string::npos) << err;
    }
}

TEST(AppProcessTest, nameThatIsNotUtf8_convertsWithItsOwnBytes) {
    TempHome home;
    const std::string gbkName = "\xD3\xCE\xCF\xB7.jar";  // 游戏 in GBK
    ASSERT_TRUE(testing::buildMidletSuite(home / gbkName, "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(runApp(home.path(), "'" + gbkName + "'"), 0);
    const std::string descriptor = testing::readFile(home / "\xD3\xCE\xCF\xB7.jad");
    EXPECT_NE(descriptor.find("MIDlet-Jar-URL: " + gbkName + "\r\n"), std::string::npos);
}

TEST(AppProcessTest, positionFileUntouchedWhenBoxNeverMoved) {
    TempHome home;
    const testing::VirtualScreen screen;
    ASSERT_TRUE(screen.started());
    const std::string file = home.makeFolder("config/tarnex") + "/tarnex.dat";
    // Far off every screen: the box is shown elsewhere, but the user's position stays.
    const std::string farAway("\x40\x42\x0F\x00\x40\x42\x0F\x00", 8);
    ASSERT_TRUE(testing::writeFile(file, farAway));
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_TRUE(testing::buildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(runApp(home.path(), "game.jar", nullptr, screen.environment()), 0);
    EXPECT_EQ(testing::readFile(file), farAway);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(AppProcessTest, versionAndUsage) {
    TempHome home;
    std::string out;
    EXPECT_EQ(runApp(home.path(), "--version", &out), 0);
    EXPECT_EQ(out, loadString(kTextAppVersion) + "\n");
    EXPECT_EQ(runApp(home.path(), "--bogus"), 2);
    // Qt's own options are not the program's: a usage error, never a right-to-left window.
    EXPECT_EQ(runApp(home.path(), "-reverse a.jar"), 2);
    EXPECT_EQ(runApp(home.path(), "-platform offscreen a.jar"), 2);
    EXPECT_FALSE(std::filesystem::exists(home / "config/tarnex/tarnex.dat"));
    // Help and version need no display, not even one that cannot be reached.
    for (const std::string& environment :
         {kNoDisplay, std::string("env -u QT_QPA_PLATFORM DISPLAY=:4999 ")}) {
        out.clear();
        EXPECT_EQ(runApp(home.path(), "--version", &out, environment), 0) << environment;
        EXPECT_EQ(out, loadString(kTextAppVersion) + "\n");
        out.clear();
        EXPECT_EQ(runApp(home.path(), "--help", &out, environment), 0) << environment;
        EXPECT_EQ(out, loadString(kTextAppUsage));
    }
}

TEST(AppProcessTest, chineseWhateverTheLocale) {
    TempHome home;
    ASSERT_TRUE(testing::writeFile(home / "plain.jar", "not a folder"));
    for (const std::string locale : {"LANGUAGE= LC_ALL=C ", "LANGUAGE= LC_ALL=C.UTF-8 ",
                                     "LANGUAGE=en LC_ALL= LANG=en_US.UTF-8 "}) {
        std::string out;
        EXPECT_EQ(runApp(home.path(), "--help", &out, locale), 0);
        EXPECT_TRUE(out.starts_with("用法：tarnex")) << locale << out;
        // The reason after the path is Chinese too, the system's error included.
        std::string err;
        EXPECT_EQ(runApp(home.path(), "missing.jar plain.jar/inner.jar", nullptr,
                         locale + kNoDisplay, &err),
                  1);
        EXPECT_TRUE(err.starts_with("无法打开文件\t" + home / "missing.jar" +
                                    "\t无法打开：文件或目录不存在\n"))
            << locale << err;
        EXPECT_NE(
            err.find("无法打开文件\t" + home / "plain.jar/inner.jar" + "\t无法打开：不是目录\n"),
            std::string::npos)
            << locale << err;
    }
}

TEST(AppProcessTest, commandLineParsing) {
    using Action = Application::StartRequest::Action;
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::vector<const char*> arguments;
        Action action;
        std::vector<std::string> files;
        bool listOnly = false;
    };
    const std::vector<Case> cases = {
        {{}, Action::kRun, {}},
        {{"x"}, Action::kRun, {}},
        {{""}, Action::kRun, {}},
        {{"ab.jar"}, Action::kRun, {cwd + "/ab.jar"}},
        {{"--", "-x.jar"}, Action::kRun, {cwd + "/-x.jar"}},
        {{"/abs/g.jar"}, Action::kRun, {"/abs/g.jar"}},
        {{"/abs/\xD3\xCE.jar"}, Action::kRun, {"/abs/\xD3\xCE.jar"}},
        {{"--help"}, Action::kHelp, {}},
        {{"--json"}, Action::kUsageError, {}},
        {{"-reverse", "a.jar"}, Action::kUsageError, {}},
        {{"a.jar", "x", "/b.jar"}, Action::kRun, {cwd + "/a.jar", "/b.jar"}},
        {{"--open", "a.jar", "/b.jar"}, Action::kRun, {cwd + "/a.jar", "/b.jar"}, true},
        {{"a.jar", "--open"}, Action::kRun, {cwd + "/a.jar"}, true},
        {{"--open"}, Action::kRun, {}, true},
        {{"--", "--open"}, Action::kRun, {cwd + "/--open"}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"tarnex"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto request = Application::parseCommandLine(int(argv.size()), argv.data());
        const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(request.action, c.action) << what;
        EXPECT_EQ(request.files, c.files) << what;
        EXPECT_EQ(request.listOnly, c.listOnly) << what;
    }
}

}  // namespace
}  // namespace tarnex
