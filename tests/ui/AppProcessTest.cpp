// The window program as a person or a script starts it: a separate process on the offscreen
// platform.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "DescriptorApp.h"
#include "TempHome.h"
#include "ZipBuilder.h"

namespace tarnex {
namespace {

using testing::TempHome;

// Runs tarnex in `folder`; `environment` may prefix the command (an env(1) call).
int RunApp(const std::string& folder, const std::string& arguments, std::string* out = nullptr,
           const std::string& environment = "") {
    const std::string command = "cd '" + folder + "' && " + environment + "timeout 60 '" +
                                TARNEX_APP_PATH + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    char block[1024];
    while (size_t count = fread(block, 1, sizeof block, pipe)) {
        if (out) {
            out->append(block, count);
        }
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AppProcessTest, commandLineArchive_convertsClosesAndSavesPosition) {
    TempHome home;
    ASSERT_TRUE(testing::BuildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(RunApp(home.Path(), "game.jar"), 0);
    EXPECT_TRUE(std::filesystem::exists(home / "game.jad"));
    EXPECT_EQ(testing::ReadFile(home / "config/tarnex/tarnex.dat"), std::string(8, '\0'));
}

TEST(AppProcessTest, withoutAnyDisplay_stillConverts) {
    TempHome home;
    ASSERT_TRUE(testing::BuildMidletSuite(home / "game.jar", "Manifest-Version: 1.0\r\n"));
    EXPECT_EQ(RunApp(home.Path(), "game.jar", nullptr,
                     "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "),
              0);
    EXPECT_TRUE(std::filesystem::exists(home / "game.jad"));
}

TEST(AppProcessTest, versionAndUsage) {
    TempHome home;
    std::string out;
    EXPECT_EQ(RunApp(home.Path(), "--version", &out), 0);
    EXPECT_EQ(out, "tarnex 1.0.0.1\n");
    EXPECT_EQ(RunApp(home.Path(), "--bogus"), 2);
    EXPECT_EQ(RunApp(home.Path(), "a.jar b.jar"), 2);
    EXPECT_FALSE(std::filesystem::exists(home / "config/tarnex/tarnex.dat"));
}

TEST(AppProcessTest, commandLineParsing) {
    using Action = CDescriptorApp::CommandLine::Action;
    const QString cwd = QString::fromStdString(std::filesystem::current_path().string());
    struct Case {
        QStringList arguments;
        Action action;
        QString file;
    };
    const std::vector<Case> cases = {
        {{}, Action::Start, {}},
        {{QStringLiteral("x")}, Action::Start, {}},
        {{QStringLiteral("ab.jar")}, Action::Start, cwd + QStringLiteral("/ab.jar")},
        {{QStringLiteral("--"), QStringLiteral("-x.jar")},
         Action::Start,
         cwd + QStringLiteral("/-x.jar")},
        {{QStringLiteral("/abs/g.jar")}, Action::Start, QStringLiteral("/abs/g.jar")},
        {{QStringLiteral("--help")}, Action::Help, {}},
    };
    for (const Case& c : cases) {
        const auto line =
            CDescriptorApp::ParseCommandLine(QStringList{QStringLiteral("tarnex")} + c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.file, c.file) << c.arguments.join(u' ').toStdString();
    }
}

}  // namespace
}  // namespace tarnex
