// The window program as people start it: the built `tarnex`, run by an ordinary user (as root no
// web engine starts) under openbox on Xvfb (run-with-wm.sh), with its banner's web engine
// running. The window is looked at from outside, as the window manager sees it, through the X
// tools; the banner page comes from a server this test runs on 127.0.0.1.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "TempHome.h"

using tarnex::testing::ProgramRun;
using tarnex::testing::StartedProgram;
using tarnex::testing::TempHome;

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

// Serves the banner page, named with the marker the banner keeps, and notes when the page has
// loaded in the banner: its load handler asks for /loaded.
class BannerServer {
public:
    BannerServer() {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 16) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~BannerServer() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        close(m_socket);
    }
    BannerServer(const BannerServer&) = delete;
    BannerServer& operator=(const BannerServer&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    int loads() const { return m_loads; }

private:
    void serve() {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (poll(&waiting, 1, 100) <= 0) {
                continue;
            }
            const int client = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            std::string request;
            char buffer[4096];
            pollfd reading{client, POLLIN, 0};
            while (request.find("\r\n\r\n") == std::string::npos && poll(&reading, 1, 2000) > 0) {
                const ssize_t got = read(client, buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                request.append(buffer, std::size_t(got));
            }
            std::string body;
            if (request.rfind("GET /loaded", 0) == 0) {
                ++m_loads;
            } else {
                body =
                    "<html><head><title>HALVERTON_AD_HTML test</title></head>"
                    "<body onload=\"fetch('/loaded')\" style=\"background:#c0e0ff\">ad</body>"
                    "</html>";
            }
            const std::string response =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\n"
                "Content-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            [[maybe_unused]] const ssize_t written =
                write(client, response.data(), response.size());
            close(client);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_loads{0};
    std::thread m_thread;
};

ProgramRun tool(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"timeout", "10"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return tarnex::testing::runProgram(command);
}

// The value xwininfo gives after `label`, such as "Width:", for a window or for "root".
std::optional<int> windowNumber(const std::string& id, const std::string& label) {
    const ProgramRun info = tool(id == "root" ? std::vector<std::string>{"xwininfo", "-root"}
                                              : std::vector<std::string>{"xwininfo", "-id", id});
    if (info.status != 0) {
        return std::nullopt;
    }
    std::istringstream lines(info.out);
    for (std::string line; std::getline(lines, line);) {
        if (const auto at = line.find(label); at != std::string::npos) {
            return std::stoi(line.substr(at + label.size()));
        }
    }
    return std::nullopt;
}

// The program's visible windows that are large enough to be the main window (the drop box is
// a small square).
std::vector<std::string> mainWindows(pid_t pid) {
    std::vector<std::string> windows;
    std::istringstream ids(
        tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}).out);
    for (std::string id; ids >> id;) {
        if (windowNumber(id, "Width:").value_or(0) > 100) {
            windows.push_back(id);
        }
    }
    return windows;
}

bool waitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string netWmState(const std::string& id) {
    return tool({"xprop", "-id", id, "_NET_WM_STATE"}).out;
}

// Where the window's inside is on the screen.
std::string placeOf(const std::string& id) {
    return std::to_string(windowNumber(id, "Absolute upper-left X:").value_or(-1)) + "," +
           std::to_string(windowNumber(id, "Absolute upper-left Y:").value_or(-1)) + " " +
           std::to_string(windowNumber(id, "Width:").value_or(-1)) + "x" +
           std::to_string(windowNumber(id, "Height:").value_or(-1));
}

// The program under test: the built one, or the one a package installed when the package check
// names it.
std::string programUnderTest() {
    const char* installed = std::getenv("TARNEX_APP_UNDER_TEST");
    return installed && *installed ? installed : TARNEX_APP_PATH;
}

// One start of the window program, with the banner served here.
class WindowRun {
public:
    WindowRun(const BannerServer& server, std::vector<std::string> environment = {})
        : m_loadsBefore(server.loads()), m_server(server) {
        tarnex::testing::ProgramOptions options;
        environment.push_back("TARNEX_AD_HOST=" + server.host());
        options.environment = std::move(environment);
        m_program =
            std::make_unique<StartedProgram>(std::vector<std::string>{programUnderTest()}, options);
    }

    pid_t pid() const { return m_program->pid(); }

    // The main window, from the moment it is first visible.
    std::string waitForWindow() {
        std::vector<std::string> windows;
        waitFor([&] {
            windows = mainWindows(pid());
            return !windows.empty();
        });
        return windows.empty() ? std::string() : windows.front();
    }
    bool waitForBanner() const {
        return waitFor([&] { return m_server.loads() > m_loadsBefore; });
    }
    // The main window once the banner's page has loaded in it and a moment has passed; empty
    // when there is none.
    std::string waitForSettledWindow() {
        if (waitForWindow().empty() || !waitForBanner()) {
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::vector<std::string> windows = mainWindows(pid());
        return windows.empty() ? std::string() : windows.front();
    }
    // Closes the window through the window manager and waits for the program's end.
    ProgramRun closeByWindowManager(const std::string& id) {
        tool({"wmctrl", "-i", "-c", id});
        return m_program->wait(60000);
    }

private:
    int m_loadsBefore;
    const BannerServer& m_server;
    std::unique_ptr<StartedProgram> m_program;
};

class WindowStartTest : public ::testing::Test {
protected:
    TempHome m_home;
    BannerServer m_server;
};

TEST_F(WindowStartTest, firstStart_oneNativeWindowUntilTheBannerHasLoaded) {
    WindowRun run(m_server);
    const std::string first = run.waitForWindow();
    ASSERT_FALSE(first.empty());
    // Every unmapping or destruction of that window, as the X server reports it.
    StartedProgram watcher({"stdbuf", "-oL", "xev", "-id", first, "-event", "structure"});
    ASSERT_TRUE(run.waitForBanner());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(mainWindows(run.pid()), std::vector<std::string>{first});
    watcher.signal(SIGTERM);
    const ProgramRun watched = watcher.wait(10000);
    EXPECT_EQ(watched.out.find("UnmapNotify"), std::string::npos) << watched.out;
    EXPECT_EQ(watched.out.find("DestroyNotify"), std::string::npos) << watched.out;
    EXPECT_EQ(run.closeByWindowManager(first).status, 0);
}

TEST_F(WindowStartTest, closedMaximized_opensMaximized) {
    {
        WindowRun run(m_server);
        const std::string window = run.waitForSettledWindow();
        ASSERT_FALSE(window.empty());
        ASSERT_EQ(
            tool({"wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz"}).status,
            0);
        ASSERT_TRUE(waitFor(
            [&] { return netWmState(window).find("MAXIMIZED_HORZ") != std::string::npos; }));
        ASSERT_EQ(run.closeByWindowManager(window).status, 0);
    }
    WindowRun run(m_server);
    const std::string window = run.waitForSettledWindow();
    ASSERT_FALSE(window.empty());
    const std::string state = netWmState(window);
    EXPECT_NE(state.find("_NET_WM_STATE_MAXIMIZED_VERT"), std::string::npos) << state;
    EXPECT_NE(state.find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos) << state;
    EXPECT_EQ(run.closeByWindowManager(window).status, 0);
}

TEST_F(WindowStartTest, threeStartsAndCloses_leaveTheWindowWhereItWas) {
    std::vector<std::string> places;
    for (int start = 0; start < 4; ++start) {
        WindowRun run(m_server);
        const std::string window = run.waitForSettledWindow();
        ASSERT_FALSE(window.empty());
        places.push_back(placeOf(window));
        ASSERT_EQ(run.closeByWindowManager(window).status, 0);
    }
    // The first start places the window; the three after it find it where it was left.
    EXPECT_EQ(places, std::vector<std::string>(4, places.front()));
}

// Run on a 1280x800 screen at a scale of 2, in a Chinese locale (see CMakeLists.txt).
TEST_F(WindowStartTest, smallScreenAtTwiceTheScale_leastSizeFitsTheScreen) {
    WindowRun run(m_server, {"QT_SCALE_FACTOR=2", "LANG=zh_CN.UTF-8", "LC_ALL=zh_CN.UTF-8"});
    const std::string window = run.waitForSettledWindow();
    ASSERT_FALSE(window.empty());
    // "program specified minimum size: W by H" as the window manager reads it.
    const std::string hints = tool({"xprop", "-id", window, "WM_NORMAL_HINTS"}).out;
    const std::string label = "minimum size: ";
    const auto at = hints.find(label);
    ASSERT_NE(at, std::string::npos) << hints;
    int leastWidth = 0;
    int leastHeight = 0;
    std::string by;
    std::istringstream(hints.substr(at + label.size())) >> leastWidth >> by >> leastHeight;
    const std::optional<int> screenWidth = windowNumber("root", "Width:");
    const std::optional<int> screenHeight = windowNumber("root", "Height:");
    ASSERT_EQ(screenWidth, 1280);
    ASSERT_EQ(screenHeight, 800);
    // The free area, less the window manager's frame.
    EXPECT_LE(leastWidth, *screenWidth) << hints;
    EXPECT_LE(leastHeight, *screenHeight - 40) << hints;
    // And the window is whole on the screen.
    const int left = windowNumber(window, "Absolute upper-left X:").value_or(-1);
    const int width = windowNumber(window, "Width:").value_or(99999);
    EXPECT_GE(left, 0);
    EXPECT_LE(left + width, *screenWidth) << placeOf(window);
    EXPECT_EQ(run.closeByWindowManager(window).status, 0);
}

}  // namespace
