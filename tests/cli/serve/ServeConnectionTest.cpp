// tarnex-cli serve's connections: clients that hold them as long as they can, the end of the
// server while phones download, and the descriptors it keeps between requests. The real program
// on 127.0.0.1, raw sockets for the slow clients, curl for the installs and downloads. Every wait
// is bounded, and every server is killed when its test ends, whatever happened.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "HttpExchange.h"
#include "ProgramRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::ProgramRun;
using testing::readFile;
using testing::TempHome;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kWaitMs = 10000;

// A suite `size` bytes large, or a little more.
bool buildSuite(const std::string& path, std::size_t size) {
    testing::ZipEntrySpec data{"data/level.bin", testing::incompressibleBytes(size)};
    data.deflate = false;
    return testing::buildZip(
        path, {{"META-INF/MANIFEST.MF",
                "Manifest-Version: 1.0\r\nMIDlet-Name: Snake\r\nMIDlet-Vendor: Tarnex Tests\r\n"
                "MIDlet-Version: 1.2\r\nMIDlet-1: Snake, , snake.Main\r\n"},
               data});
}

// tarnex-cli serve on a folder, in the C locale; the first line it prints is its address.
class Server {
public:
    explicit Server(const std::string& folder)
        : m_program({TARNEX_CLI_PATH, "serve", folder}, environment()) {
        const std::string url = m_program.readLine(kWaitMs).value_or("");
        m_url = url;
        const auto colon = url.rfind(':');
        m_port = colon == std::string::npos ? 0 : std::atoi(url.c_str() + colon + 1);
    }

    const std::string& url() const { return m_url; }
    int port() const { return m_port; }
    void signal(int signal) { m_program.signal(signal); }
    ProgramRun wait() { return m_program.wait(kWaitMs); }

private:
    static testing::ProgramOptions environment() {
        testing::ProgramOptions options;
        options.environment = {"LANGUAGE=", "LC_ALL=C", "LANG="};
        return options;
    }

    testing::StartedProgram m_program;
    std::string m_url;
    int m_port = 0;
};

// Many connections that each send the start of a request and then one byte of a header every
// five seconds, never its end, as a client does that wants to hold the server; each one closed
// is opened again at its next byte. They come from the loopback addresses given, in turn, and
// are driven by a thread of their own until the object goes.
class DripClients {
public:
    DripClients(int port, int count, const std::vector<std::string>& addresses)
        : m_port(port), m_clients(std::size_t(count)) {
        const auto start = Clock::now();
        for (std::size_t i = 0; i < m_clients.size(); ++i) {
            m_clients[i].address = addresses[i % addresses.size()];
            // Spread over the interval, so that bytes come all the time.
            m_clients[i].next =
                start + std::chrono::milliseconds(kInterval) * std::int64_t(i) / count;
            open(m_clients[i]);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~DripClients() {
        m_stop = true;
        m_thread.join();
        for (Client& client : m_clients) {
            if (client.fd >= 0) {
                ::close(client.fd);
            }
        }
    }
    DripClients(const DripClients&) = delete;
    DripClients& operator=(const DripClients&) = delete;

    // How many connections the server ended after they had sent at least two bytes past the
    // start of their request: held, and let go.
    int endedWhileDripping() const { return m_endedWhileDripping; }

private:
    static constexpr auto kInterval = 5s;

    struct Client {
        std::string address;
        int fd = -1;
        bool connected = false;
        int dripped = 0;
        Clock::time_point next;
    };

    void open(Client& client) {
        client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        client.connected = false;
        client.dripped = 0;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, client.address.c_str(), &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(std::uint16_t(m_port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (client.fd < 0 ||
            ::bind(client.fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0 ||
            (::connect(client.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
             errno != EINPROGRESS)) {
            shut(client);
        }
    }

    void shut(Client& client) {
        if (client.fd >= 0) {
            ::close(client.fd);
        }
        client.fd = -1;
    }

    static bool send(Client& client, std::string_view bytes) {
        return ::send(client.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    void run() {
        std::vector<pollfd> polled;
        std::vector<Client*> owners;
        while (!m_stop) {
            polled.clear();
            owners.clear();
            for (Client& client : m_clients) {
                if (client.fd >= 0) {
                    polled.push_back({client.fd, short(client.connected ? POLLIN : POLLOUT), 0});
                    owners.push_back(&client);
                }
            }
            ::poll(polled.data(), polled.size(), 100);
            for (std::size_t i = 0; i < polled.size(); ++i) {
                Client& client = *owners[i];
                if (polled[i].revents == 0) {
                    continue;
                }
                if (!client.connected) {
                    int error = 0;
                    socklen_t length = sizeof error;
                    ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                    client.connected =
                        error == 0 && send(client, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Drip: ");
                    if (!client.connected) {
                        shut(client);
                    }
                    continue;
                }
                // Whatever comes back, an answer or the end, the server has let it go.
                char buffer[512];
                if (::recv(client.fd, buffer, sizeof buffer, 0) >= 0 || errno != EAGAIN) {
                    m_endedWhileDripping += client.dripped >= 2 ? 1 : 0;
                    shut(client);
                }
            }
            const auto now = Clock::now();
            for (Client& client : m_clients) {
                if (client.next > now) {
                    continue;
                }
                client.next += kInterval;
                if (client.fd < 0) {
                    open(client);
                } else if (client.connected) {
                    client.dripped += send(client, "a") ? 1 : 0;
                }
            }
        }
    }

    const int m_port;
    std::vector<Client> m_clients;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_endedWhileDripping = 0;
    std::thread m_thread;
};

// The test's own limit on open files, raised for a thousand connections.
void raiseOpenFiles() {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
}

// While a thousand connections drip, phones install all the same: descriptor then archive,
// each install in a few seconds, and the dripping connections are let go. From one address,
// its bound on connections leaves the server's other connections to the others; spread over
// eight, under that bound, the installs come from one of the dripping addresses and it is the
// request deadline and the room for thousands of connections that keep the server free.
TEST(ServeConnectionTest, thousandDrippingConnections_installsGoOn) {
    raiseOpenFiles();
    struct Case {
        std::vector<std::string> dripFrom;
        std::string installFrom;
    };
    const std::vector<Case> cases = {
        {{"127.0.0.1"}, "127.0.0.2"},
        {{"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7",
          "127.0.0.8"},
         "127.0.0.1"},
    };
    TempHome home;
    const std::string folder = home.makeFolder("suites");
    const std::string archive = folder + "/game.jar";
    ASSERT_TRUE(buildSuite(archive, 200 * 1024));
    const std::string bytes = readFile(archive);
    for (const Case& c : cases) {
        Server server(folder);
        ASSERT_NE(server.port(), 0);
        const auto start = Clock::now();
        const DripClients drip(server.port(), 1000, c.dripFrom);
        std::this_thread::sleep_for(2s);
        // Installs go on for longer than the deadline of the dripping connections' requests.
        int installs = 0;
        while (Clock::now() - start < 15s) {
            const auto begun = Clock::now();
            const std::string descriptor =
                testing::runProgram({"curl", "-s", "-f", "--max-time", "10", "--interface",
                                     c.installFrom, server.url() + "s/0/game.jad"})
                    .out;
            const std::string got =
                testing::runProgram({"curl", "-s", "-f", "--max-time", "10", "--interface",
                                     c.installFrom, server.url() + "s/0/game.jar"})
                    .out;
            const auto took = Clock::now() - begun;
            EXPECT_TRUE(descriptor.starts_with("MIDlet-Jar-Size: " + std::to_string(bytes.size())))
                << c.installFrom << ": " << descriptor;
            EXPECT_TRUE(got == bytes) << c.installFrom << ": " << got.size() << " bytes";
            EXPECT_LT(took, 3s) << c.installFrom << " install " << installs;
            ++installs;
            std::this_thread::sleep_for(500ms);
        }
        EXPECT_GE(installs, 5) << c.installFrom;
        EXPECT_GE(drip.endedWhileDripping(), 100) << c.installFrom;
    }
}

// The first Ctrl+C: new connections are refused, the download on its way ends whole, and the
// server ends by itself. A second Ctrl+C ends it at once, the download cut short.
TEST(ServeConnectionTest, interrupt_downloadFinishesUnlessInterruptedAgain) {
    TempHome home;
    const std::string folder = home.makeFolder("suites");
    const std::string archive = folder + "/big.jar";
    // Larger than what the system's socket buffers hold, so that the server still sends when
    // it is interrupted; at the client's rate it takes about four seconds.
    ASSERT_TRUE(buildSuite(archive, 32 * 1024 * 1024));
    const std::string bytes = readFile(archive);
    struct Case {
        bool again;
        int status;
    };
    for (const Case c : {Case{false, 0}, Case{true, 128 + SIGINT}}) {
        Server server(folder);
        ASSERT_NE(server.port(), 0);
        const std::string saved = home.path() + "/download.jar";
        fs::remove(saved);
        testing::StartedProgram download(
            {"curl", "-s", "--limit-rate", "8M", "-o", saved, server.url() + "s/0/big.jar"});
        for (int i = 0; i < 500 && (!fs::exists(saved) || fs::file_size(saved) == 0); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(fs::exists(saved));
        server.signal(SIGINT);
        bool refused = false;
        for (int i = 0; i < 100 && !refused; ++i) {
            refused = !testing::RawConnection(server.port()).connected();
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(refused) << c.again;
        if (c.again) {
            server.signal(SIGINT);
        }
        const ProgramRun run = server.wait();
        const ProgramRun fetched = download.wait(30000);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.again) {
            EXPECT_NE(fetched.status, 0);
            EXPECT_LT(fs::file_size(saved), bytes.size());
        } else {
            // The wait is said, with the downloads it waits for.
            EXPECT_NE(run.err.find(formatString(kTextServeFinishing, {"1"})), std::string::npos)
                << run.err;
            EXPECT_EQ(fetched.status, 0) << fetched.err;
            EXPECT_TRUE(readFile(saved) == bytes) << fs::file_size(saved) << " bytes";
        }
    }
}

// A descriptor kept from an earlier request is never served once its files have changed: the
// archive rewritten in place at the same size, a descriptor beside it put there, changed and
// taken away, the archive replaced by a link out of the folder. Each change is left to settle
// first, so that the descriptor before it was kept.
TEST(ServeConnectionTest, keptDescriptor_followsEveryChange) {
    TempHome home;
    const std::string folder = home.makeFolder("suites");
    const std::string outside = home.makeFolder("private");
    const std::string archive = folder + "/a.jar";
    const std::string beside = folder + "/a.jad";
    ASSERT_TRUE(testing::buildMidletSuite(archive, "MIDlet-Name: A\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(home.path() + "/b.jar", "MIDlet-Name: B\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(outside + "/secret.jar", "MIDlet-Name: S\r\n"));
    const std::string rewritten = readFile(home.path() + "/b.jar");
    ASSERT_EQ(rewritten.size(), fs::file_size(archive));
    Server server(folder);
    const std::string url = server.url() + "s/0/a.jad";
    struct Case {
        std::string change;
        std::function<void()> make;
        int status;
        std::string name;  // the MIDlet-Name line's value served
    };
    const std::vector<Case> cases = {
        {"as built", [] {}, 200, "A"},
        {"rewritten in place", [&] { testing::writeFile(archive, rewritten); }, 200, "B"},
        {"descriptor beside",
         [&] { testing::writeFile(beside, "MIDlet-Name: C\r\nMIDlet-Jar-URL: a.jar\r\n"); }, 200,
         "C"},
        {"descriptor changed",
         [&] { testing::writeFile(beside, "MIDlet-Name: D\r\nMIDlet-Jar-URL: a.jar\r\n"); }, 200,
         "D"},
        {"descriptor removed", [&] { fs::remove(beside); }, 200, "B"},
        {"link outside",
         [&] {
             fs::remove(archive);
             fs::create_symlink(outside + "/secret.jar", archive);
         },
         404, ""},
    };
    for (const Case& c : cases) {
        c.make();
        std::this_thread::sleep_for(1100ms);
        for (int time = 0; time < 2; ++time) {
            const ProgramRun run = testing::runProgram(
                {"curl", "-s", "--max-time", "10", "-w", "\n%{http_code}", url});
            const std::string status = run.out.substr(run.out.rfind('\n') + 1);
            EXPECT_EQ(status, std::to_string(c.status)) << c.change << " " << time;
            if (c.status == 200) {
                EXPECT_NE(run.out.find("MIDlet-Name: " + c.name + "\r\n"), std::string::npos)
                    << c.change << " " << time << ": " << run.out;
            }
            EXPECT_EQ(run.out.find("MIDlet-Name: S"), std::string::npos) << c.change;
        }
    }
}

}  // namespace
}  // namespace tarnex
