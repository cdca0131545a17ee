// The window program as a person or a script starts it: a separate process on the offscreen
// platform.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "DescriptorApp.h"
#include "StringTable.h"
#include "TempHome.h"
#include "ZipBuilder.h"

namespace tarnex {
namespace {

using testing::TempHome;

// Runs tarnex in `folder`; `environment` may prefix the command (an env(1) call). Standard error
// goes to `err` when given.
int RunApp(const std::string& folder, const std::string& arguments, std::string* out = nullptr,
           const std::string& environment = "", std::string* err = nullptr) {
    const std::string errFile = folder + "/stderr.txt";
    const std::string command = "cd '" + folder + "' && " + environment + "timeout 60 '" +
                                TARNEX_APP_PATH + "' " + arguments + " 2>'" + errFile + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char block[1024];
    while (size_t count = fread(block, 1, sizeof block, pipe)) {
        if (out) {
            out->append(block, count);
        }
    }
    const int status = pclose(pipe);
    if (err) {
        *err = testing::ReadFile(errFile);
    }
    std::filesystem::remove(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kNoDisplay = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY ";

TEST(AppProcessTest, commandLineArchive_convertsClosesAndSavesPosition) {
    TempHome home;
    ASSERT_TRUE(testing::BuildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(RunApp(home.Path(), "game.jar"), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "game.jad"));
    EXPECT_EQ(testing::ReadFile(home / "config/tarnex/tarnex.dat"), std::string(8, '\0'));
}

TEST(AppProcessTest, withoutAnyDisplay_convertsOrReportsAndEnds) {
    TempHome home;
    ASSERT_TRUE(testing::BuildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(RunApp(home.Path(), "game.jar", nullptr, kNoDisplay), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "game.jad"));

    // Needing attention where nobody can look: the rows on standard error, exit status 1.
    std::string err;
    EXPECT_EQ(RunApp(home.Path(), "missing.jar", nullptr, kNoDisplay, &err), 1);
    EXPECT_EQ(err, LoadString(kTextCannotOpen) + "\t" + home / "missing.jar" + "\n");
}

// A command-line conversion where the cache cannot be (a HOME that is no folder, a service
// user's missing HOME) still converts, through a private folder under TMPDIR that is gone when
// the program ends.
TEST(AppProcessTest, cacheFolderUnusable_convertsAndLeavesNoTemporaryFolder) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    const std::string temporary = home.MakeFolder("tmp");
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/game.jar", "Manifest-Version: 1.0\r\n"));
    ASSERT_TRUE(testing::WriteFile(home / "plain-file", "x"));
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chmod(home.Path().c_str(), 0711), 0);
        ASSERT_EQ(chown(work.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(temporary.c_str(), 65534, 65534), 0);
    }
    const std::string environment = "env -u XDG_CACHE_HOME TMPDIR='" + temporary + "' HOME=";
    const std::string asNobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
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
        EXPECT_EQ(RunApp(work, "game.jar", nullptr, prefix, &err), 0) << prefix << err;
        EXPECT_TRUE(std::filesystem::exists(work + "/game.jad")) << prefix;
        // The banner's web engine may keep files of its own there; ours are gone.
        for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("tarnex-")) << entry.path();
        }
    }
}

TEST(AppProcessTest, nameThatIsNotUtf8_convertsWithItsOwnBytes) {
    TempHome home;
    const std::string gbkName = "\xD3\xCE\xCF\xB7.jar";  // 游戏 in GBK
    ASSERT_TRUE(testing::BuildMidletSuite(home / gbkName, "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(RunApp(home.Path(), "'" + gbkName + "'"), 0);
    const std::string descriptor = testing::ReadFile(home / "\xD3\xCE\xCF\xB7.jad");
    EXPECT_NE(descriptor.find("MIDlet-Jar-URL: " + gbkName + "\r\n"), std::string::npos);
}

TEST(AppProcessTest, positionFileUntouchedWhenBoxNeverMoved) {
    TempHome home;
    const std::string file = home.MakeFolder("config/tarnex") + "/tarnex.dat";
    // Far off every screen: the box is shown elsewhere, but the user's position stays.
    const std::string farAway("\x40\x42\x0F\x00\x40\x42\x0F\x00", 8);
    ASSERT_TRUE(testing::WriteFile(file, farAway));
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_TRUE(testing::BuildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(RunApp(home.Path(), "game.jar"), 0);
    EXPECT_EQ(testing::ReadFile(file), farAway);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(AppProcessTest, versionAndUsage) {
    TempHome home;
    std::string out;
    EXPECT_EQ(RunApp(home.Path(), "--version", &out), 0);
    EXPECT_EQ(out, LoadString(kTextAppVersion) + "\n");
    EXPECT_EQ(RunApp(home.Path(), "--bogus"), 2);
    EXPECT_EQ(RunApp(home.Path(), "a.jar b.jar"), 2);
    EXPECT_FALSE(std::filesystem::exists(home / "config/tarnex/tarnex.dat"));
}

TEST(AppProcessTest, chineseWhateverTheLocale) {
    TempHome home;
    for (const std::string locale :
         {"LANGUAGE= LC_ALL=C ", "LANGUAGE=en LC_ALL= LANG=en_US.UTF-8 "}) {
        std::string out;
        EXPECT_EQ(RunApp(home.Path(), "--help", &out, locale), 0);
        EXPECT_TRUE(out.starts_with("用法：tarnex")) << locale << out;
        std::string err;
        EXPECT_EQ(RunApp(home.Path(), "missing.jar", nullptr, locale + kNoDisplay, &err), 1);
        EXPECT_EQ(err, "无法打开文件\t" + home / "missing.jar" + "\n") << locale;
    }
}

TEST(AppProcessTest, commandLineParsing) {
    using Action = CDescriptorApp::StartRequest::Action;
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::vector<const char*> arguments;
        Action action;
        std::string file;
    };
    const std::vector<Case> cases = {
        {{}, Action::Start, {}},
        {{"x"}, Action::Start, {}},
        {{""}, Action::Start, {}},
        {{"ab.jar"}, Action::Start, cwd + "/ab.jar"},
        {{"--", "-x.jar"}, Action::Start, cwd + "/-x.jar"},
        {{"/abs/g.jar"}, Action::Start, "/abs/g.jar"},
        {{"/abs/\xD3\xCE.jar"}, Action::Start, "/abs/\xD3\xCE.jar"},
        {{"--help"}, Action::Help, {}},
        {{"--json"}, Action::UsageError, {}},
        {{"a.jar", "b.jar"}, Action::UsageError, {}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"tarnex"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto request = CDescriptorApp::ParseCommandLine(int(argv.size()), argv.data());
        const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(request.action, c.action) << what;
        EXPECT_EQ(request.file, c.file) << what;
    }
}

}  // namespace
}  // namespace tarnex
