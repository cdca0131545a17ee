// tarnex-cli serve as a phone meets it: the real program on 127.0.0.1, driven by curl and by a
// raw client for what curl will not send (malformed requests, a handset's HTTP/1.0). Every wait
// is bounded, and every server is killed when its test ends, whatever happened.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qrencode.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "HttpExchange.h"
#include "PatternMatch.h"
#include "ProgramRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"
#include "cli/serve/ListenAddress.h"
#include "cli/serve/QrCode.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::HttpResponse;
using testing::ProgramRun;
using testing::readFile;
using testing::TempHome;
namespace fs = std::filesystem;

constexpr int kWaitMs = 10000;
const std::vector<std::string> kEnglish = {"LANGUAGE=", "LC_ALL=C", "LANG="};

// A PNG image of the size, its pixels grey: signature, IHDR, one IDAT, IEND, each chunk with its
// CRC, as an image program writes it.
std::string pngImage(std::uint32_t width, std::uint32_t height) {
    const auto bigEndian = [](std::uint32_t value) {
        return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string typed = type + data;
        const auto crc = std::uint32_t(
            ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size())));
        return bigEndian(std::uint32_t(data.size())) + typed + bigEndian(crc);
    };
    // 8-bit greyscale rows, each after its filter byte 0.
    const std::string rows(std::size_t(height) * (width + 1), '\x80');
    std::string packed(::compressBound(uLong(rows.size())), '\0');
    uLongf packedSize = uLongf(packed.size());
    ::compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
               reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
    packed.resize(packedSize);
    return std::string("\x89PNG\r\n\x1A\n", 8) +
           chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\0\0\0\0", 5)) +
           chunk("IDAT", packed) + chunk("IEND", "");
}

const std::string kPng = pngImage(16, 16);
const std::string kGameManifest =
    "Manifest-Version: 1.0\r\nMIDlet-Name: Snake\r\nMIDlet-Vendor: Tarnex Tests\r\n"
    "MIDlet-Version: 1.2\r\nMIDlet-1: Snake, /icons/s.png, snake.Main\r\n"
    "MicroEdition-Profile: MIDP-2.0\r\nMicroEdition-Configuration: CLDC-1.1\r\n";
// A name from a Chinese Windows machine: 贪吃蛇 in GBK.
const std::string kGbkManifest =
    "MIDlet-Name: \xCC\xB0\xB3\xD4\xC9\xDF\r\nMIDlet-Vendor: Us\r\nMIDlet-Version: 2.0\r\n";

bool buildGame(const std::string& path) {
    testing::ZipEntrySpec data{"data/level.bin", testing::incompressibleBytes(300 * 1024)};
    data.deflate = false;
    return testing::buildZip(path, {{"META-INF/MANIFEST.MF", kGameManifest},
                                    {"snake/Main.class", "\xCA\xFE\xBA\xBE code"},
                                    {"icons/s.png", kPng},
                                    data});
}

// tarnex-cli serve, started with `arguments` after "serve", in the C locale; the first line it
// prints is the address to open.
class Server {
public:
    explicit Server(const std::vector<std::string>& arguments)
        : m_program(command(arguments), environment()) {
        m_url = m_program.readLine(kWaitMs).value_or("");
    }

    const std::string& url() const { return m_url; }
    std::optional<std::string> readLine() { return m_program.readLine(kWaitMs); }
    int port() const {
        const auto colon = m_url.rfind(':');
        return colon == std::string::npos ? 0 : std::atoi(m_url.c_str() + colon + 1);
    }
    // Ends it with `signal` and gives what it printed.
    ProgramRun stop(int signal = SIGTERM) {
        m_program.signal(signal);
        return m_program.wait(kWaitMs);
    }

private:
    static std::vector<std::string> command(const std::vector<std::string>& arguments) {
        std::vector<std::string> words = {TARNEX_CLI_PATH, "serve"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return words;
    }
    static testing::ProgramOptions environment() {
        testing::ProgramOptions options;
        options.environment = kEnglish;
        return options;
    }

    testing::StartedProgram m_program;
    std::string m_url;
};

// curl with the arguments; the response as it printed it (-i).
HttpResponse curl(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"curl", "-s", "-i", "--max-time", "10"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return testing::parseHttpResponse(testing::runProgram(words).out);
}

// The path of the link to the descriptor whose name is `descriptor` on the page.
std::string linkTo(const std::string& page, const std::string& descriptor) {
    const auto match = testing::firstMatch(page, "href=\"(/s/[0-9]+/" + descriptor + ")\"");
    return match ? (*match)[1] : std::string{};
}

std::string lineOf(const std::string& descriptor, const std::string& attribute) {
    const auto match = testing::firstMatch(descriptor, "(^|\n)" + attribute + ": ([^\r\n]*)\r?\n");
    return match ? (*match)[2] : std::string{};
}

// A folder of suites as a collector's looks: names of any encoding, one that is no archive,
// other files, a sub-folder, and a link that leads out of the folder.
struct SuiteFolder {
    TempHome home;
    std::string folder = home.makeFolder("suites");
    std::string outside = home.makeFolder("private");
    std::string game = folder + "/game.jar";
    std::string hashName = folder + "/\xE4\xB8\xAD\xE6\x96\x87 game#1.jar";  // "中文 game#1.jar"
    std::string gbkName = folder + "/\xD3\xCE\xCF\xB7.jar";                  // 游戏.jar in GBK

    SuiteFolder() {
        home.makeFolder("suites/sub");
        EXPECT_TRUE(buildGame(game));
        EXPECT_TRUE(testing::buildMidletSuite(hashName, kGbkManifest));
        EXPECT_TRUE(testing::buildMidletSuite(gbkName, "MIDlet-Version: 3.0\r\n"));
        EXPECT_TRUE(testing::buildMidletSuite(folder + "/sub/deep.jar", "MIDlet-Name: Deep\r\n"));
        EXPECT_TRUE(testing::writeFile(folder + "/broken.jar", "not an archive"));
        EXPECT_TRUE(testing::writeFile(folder + "/notes.txt", "private notes"));
        EXPECT_TRUE(testing::buildMidletSuite(outside + "/secret.jar", "MIDlet-Name: Secret\r\n"));
        fs::create_symlink(outside + "/secret.jar", folder + "/outside.jar");
    }
};

class ServeTest : public ::testing::Test {
protected:
    SuiteFolder suites;
};

TEST_F(ServeTest, index_listsEverySuiteForAPhone) {
    Server server({suites.folder});
    ASSERT_EQ(server.url().substr(0, 17), "http://127.0.0.1:");
    const HttpResponse index = curl({server.url()});
    EXPECT_EQ(index.status, 200);
    const std::string& page = index.body;
    EXPECT_TRUE(
        page.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html "
                         "PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\""))
        << page;
    EXPECT_LT(page.size(), 4096u);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("<p>5 suites</p>"), std::string::npos) << page;

    const std::string game = linkTo(page, "game\\.jad");
    ASSERT_FALSE(game.empty()) << page;
    const std::string number = game.substr(3, game.rfind('/') - 3);
    const std::string kilobytes = std::to_string((fs::file_size(suites.game) + 1023) / 1024);
    EXPECT_NE(page.find("<a href=\"/s/" + number + "/game.jad\"><img src=\"/s/" + number +
                        "/icon\" width=\"16\" height=\"16\" alt=\"\"/> Snake (game.jar)</a><br/>"
                        "Tarnex Tests, 1.2, " +
                        kilobytes + " KB</p>"),
              std::string::npos)
        << page;
    // Names in any encoding read as the window shows them; a name's "#" and space are encoded
    // in the link.
    EXPECT_FALSE(linkTo(page, "%E4%B8%AD%E6%96%87%20game%231\\.jad").empty()) << page;
    EXPECT_NE(page.find("\">贪吃蛇 (中文 game#1.jar)</a><br/>Us, 2.0, 1 KB</p>"), std::string::npos)
        << page;
    EXPECT_NE(page.find(">游戏.jar</a><br/>3.0, 1 KB</p>"), std::string::npos) << page;
    EXPECT_NE(page.find("<p>broken.jar<br/>cannot be installed: not a ZIP archive</p>"),
              std::string::npos)
        << page;
    // Only the suite with an icon shows one, and the icon is the archive's entry.
    EXPECT_EQ(std::count(page.begin(), page.end(), '<') - std::count(page.begin(), page.end(), '>'),
              0);
    EXPECT_EQ(page.find("<img", page.find("<img") + 1), std::string::npos) << page;
    const HttpResponse icon = curl({server.url() + "s/" + number + "/icon"});
    EXPECT_EQ(icon.status, 200);
    EXPECT_EQ(icon.header("content-type"), "image/png");
    EXPECT_EQ(icon.body, kPng);
    // Files that are no suite, and the link out of the folder, are not there.
    for (const char* absent : {"notes", "outside", "Secret", "secret"}) {
        EXPECT_EQ(page.find(absent), std::string::npos) << absent;
    }
    const ProgramRun run = server.stop();
    EXPECT_NE(run.err.find("tarnex-cli: " + suites.folder +
                           "/outside.jar: it leads outside the served folders"),
              std::string::npos)
        << run.err;
}

TEST_F(ServeTest, manySuites_pagesOfTenLinkedBothWays) {
    for (int i = 0; i < 17; ++i) {
        ASSERT_TRUE(testing::buildMidletSuite(
            suites.folder + "/sub/more" + std::to_string(i) + ".jar", "MIDlet-Name: More\r\n"));
    }
    Server server({suites.folder});
    const HttpResponse first = curl({server.url()});
    const HttpResponse second = curl({server.url() + "?page=2"});
    const HttpResponse third = curl({server.url() + "?page=3"});
    std::map<int, int> named;
    EXPECT_NE(first.body.find("<p>22 suites<br/>Page 1 of 3</p>"), std::string::npos);
    // Suites of one name stay apart by their file names.
    for (const HttpResponse* page : {&first, &second, &third}) {
        for (int i = 0; i < 17; ++i) {
            const std::string entry = "More (more" + std::to_string(i) + ".jar)</a>";
            if (page->body.find(entry) != std::string::npos) {
                ++named[i];
            }
        }
    }
    EXPECT_NE(first.body.find("<p><a href=\"/?page=2\">Next</a></p>"), std::string::npos);
    EXPECT_NE(first.body.find("<p><strong>1</strong> <a href=\"/?page=2\">2</a> <a "
                              "href=\"/?page=3\">3</a></p>"),
              std::string::npos)
        << first.body;
    EXPECT_NE(second.body.find("<p><a href=\"/?page=1\">1</a> <strong>2</strong> <a "
                               "href=\"/?page=3\">3</a></p>"),
              std::string::npos)
        << second.body;
    EXPECT_NE(second.body.find("<a href=\"/?page=1\">Previous</a> | <a href=\"/?page=3\">Next</a>"),
              std::string::npos)
        << second.body;
    EXPECT_NE(third.body.find("<p><a href=\"/?page=2\">Previous</a></p>"), std::string::npos);
    std::size_t links = 0;
    for (const HttpResponse* page : {&first, &second, &third}) {
        EXPECT_EQ(page->status, 200);
        EXPECT_LT(page->body.size(), 4096u);
        for (auto at = page->body.find("href=\"/s/"); at != std::string::npos;
             at = page->body.find("href=\"/s/", at + 1)) {
            ++links;
        }
    }
    EXPECT_EQ(links, 21u);  // every suite but the broken one, once
    EXPECT_EQ(named.size(), 17u);
    for (const char* page : {"0", "4", "x", "-1"}) {
        EXPECT_EQ(curl({server.url() + "?page=" + page}).status, 404) << page;
    }
}

// The descriptor is the one a conversion writes, with this server's absolute URLs, and its
// archive URL brings the archive; nothing is written into the folder.
TEST_F(ServeTest, descriptor_madeOnRequestWithServerUrls) {
    Server server({suites.folder});
    const std::string page = curl({server.url()}).body;
    struct Case {
        std::string archive, descriptorLink, encodedName, manifest;
    };
    const std::vector<Case> cases = {
        {suites.game, "game\\.jad", "game.jar", kGameManifest},
        {suites.hashName, "%E4%B8%AD%E6%96%87%20game%231\\.jad",
         "%E4%B8%AD%E6%96%87%20game%231.jar", kGbkManifest},
    };
    for (const Case& c : cases) {
        const std::string link = linkTo(page, c.descriptorLink);
        ASSERT_FALSE(link.empty()) << c.encodedName;
        const HttpResponse descriptor = curl({server.url() + link.substr(1)});
        EXPECT_EQ(descriptor.status, 200);
        EXPECT_EQ(descriptor.header("content-type"), "text/vnd.sun.j2me.app-descriptor");
        const std::string folderUrl = server.url() + link.substr(1, link.rfind('/'));
        EXPECT_EQ(descriptor.body, "MIDlet-Jar-Size: " + std::to_string(fs::file_size(c.archive)) +
                                       "\r\nMIDlet-Jar-URL: " + folderUrl + c.encodedName +
                                       "\r\nMIDlet-Install-Notify: " + folderUrl +
                                       "notify\r\nMIDlet-Delete-Notify: " + folderUrl +
                                       "notify\r\n" + c.manifest);
        const HttpResponse archive = curl({lineOf(descriptor.body, "MIDlet-Jar-URL")});
        EXPECT_EQ(archive.status, 200) << c.encodedName;
        EXPECT_EQ(archive.body, readFile(c.archive)) << c.encodedName;
    }
    for (const auto& entry : fs::recursive_directory_iterator(suites.folder)) {
        EXPECT_NE(entry.path().extension(), ".jad") << entry.path();
    }
}

// A descriptor that stands beside its archive is served as it is but for the lines the server
// states: the size of the archive its URL serves, the URL, the report addresses. One that names
// another archive is not this archive's.
TEST_F(ServeTest, descriptorBesideArchive_onlyServerLinesReplaced) {
    TempHome home;
    const std::string folder = home.makeFolder("dist");
    ASSERT_TRUE(testing::buildMidletSuite(folder + "/a.jar", "MIDlet-Name: A\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(folder + "/a.v2.jar", "MIDlet-Name: A2\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(
        folder + "/own.jar",
        "MIDlet-Name: Own\r\nMIDlet-Jar-URL: http://elsewhere/own.jar\r\nMIDlet-Vendor: Us\r\n"
        "MIDlet-Install-Notify: http://elsewhere/notify\r\nMIDlet-Jar-URL: own.jar\r\n"
        "MIDlet-Jar-Size: 904\r\nMIDlet-Delete-Notify: http://elsewhere/deleted\r\n"));
    const std::string size = std::to_string(fs::file_size(folder + "/a.jar"));
    const std::string beside =
        "MIDlet-Name: A\nMIDlet-Install-Notify: http://old/n\n"
        "MIDlet-Jar-Size: " +
        size +
        "\nMIDlet-Jar-URL: a.jar\n"
        "MIDlet-Description: a long\n  text\nMIDlet-Data-Size: 100\n";
    ASSERT_TRUE(testing::writeFile(folder + "/a.jad", beside));
    Server server({folder});
    const std::string page = curl({server.url()}).body;
    const std::string a = linkTo(page, "a\\.jad");
    ASSERT_FALSE(a.empty()) << page;
    const std::string base = server.url() + a.substr(1, a.rfind('/'));
    EXPECT_EQ(curl({server.url() + a.substr(1)}).body,
              "MIDlet-Name: A\nMIDlet-Jar-Size: " + size + "\nMIDlet-Jar-URL: " + base +
                  "a.jar\nMIDlet-Install-Notify: " + base + "notify\nMIDlet-Delete-Notify: " +
                  base + "notify\nMIDlet-Description: a long\n  text\nMIDlet-Data-Size: 100\n");
    // a.v2.jar shares the descriptor's name but not the descriptor.
    std::string otherLink;
    for (const testing::MatchGroups& link :
         testing::everyMatch(page, "href=\"(/s/[0-9]+/a\\.jad)\"")) {
        if (link[1] != a) {
            otherLink = link[1];
        }
    }
    ASSERT_FALSE(otherLink.empty()) << page;
    const std::string made = curl({server.url() + otherLink.substr(1)}).body;
    EXPECT_TRUE(made.starts_with(
        "MIDlet-Jar-Size: " + std::to_string(fs::file_size(folder + "/a.v2.jar")) + "\r\n"))
        << made;
    EXPECT_TRUE(made.ends_with("notify\r\nMIDlet-Name: A2\r\n")) << made;
    // A manifest's own size and URL lines would win with readers that take the last: only the
    // server's stay.
    const std::string own = linkTo(page, "own\\.jad");
    ASSERT_FALSE(own.empty()) << page;
    const std::string ownBase = server.url() + own.substr(1, own.rfind('/'));
    EXPECT_EQ(curl({server.url() + own.substr(1)}).body,
              "MIDlet-Jar-Size: " + std::to_string(fs::file_size(folder + "/own.jar")) +
                  "\r\nMIDlet-Jar-URL: " + ownBase + "own.jar\r\nMIDlet-Install-Notify: " +
                  ownBase + "notify\r\nMIDlet-Delete-Notify: " + ownBase +
                  "notify\r\nMIDlet-Name: Own\r\nMIDlet-Vendor: Us\r\n");
    // A size line that no longer fits the archive (it was rebuilt since) is served with the
    // size of the archive that its URL brings, once; the descriptor's other lines stay, and the
    // stale file is said.
    ASSERT_TRUE(testing::buildMidletSuite(folder + "/a.jar", "MIDlet-Name: A, rebuilt\r\n"));
    const std::string rebuilt = curl({server.url() + a.substr(1)}).body;
    const HttpResponse archive = curl({lineOf(rebuilt, "MIDlet-Jar-URL")});
    EXPECT_EQ(archive.body, readFile(folder + "/a.jar"));
    EXPECT_EQ(rebuilt, "MIDlet-Name: A\nMIDlet-Jar-Size: " + std::to_string(archive.body.size()) +
                           "\nMIDlet-Jar-URL: " + base + "a.jar\nMIDlet-Install-Notify: " + base +
                           "notify\nMIDlet-Delete-Notify: " + base +
                           "notify\nMIDlet-Description: a long\n  text\nMIDlet-Data-Size: 100\n");
    const ProgramRun run = server.stop();
    EXPECT_NE(run.err.find("tarnex-cli: warning: " + folder + "/a.jar: MIDlet-Jar-Size is " + size +
                           " but the archive has " +
                           std::to_string(fs::file_size(folder + "/a.jar")) + " bytes"),
              std::string::npos)
        << run.err;
}

TEST_F(ServeTest, archive_byteForByteWithHeadAndRanges) {
    Server server({suites.game});
    const std::string url = server.url() + "s/0/game.jar";
    const std::string bytes = readFile(suites.game);
    const std::string size = std::to_string(bytes.size());
    const HttpResponse whole = curl({url});
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.header("content-type"), "application/java-archive");
    EXPECT_EQ(whole.header("content-length"), size);
    EXPECT_EQ(whole.header("accept-ranges"), "bytes");
    EXPECT_TRUE(whole.body == bytes);
    const HttpResponse head = curl({"-I", url});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), size);
    EXPECT_TRUE(head.body.empty());

    struct Case {
        std::string range;
        int status;
        std::string contentRange, body;
    };
    const std::size_t n = bytes.size();
    const std::vector<Case> cases = {
        {"0-9", 206, "bytes 0-9/" + size, bytes.substr(0, 10)},
        {"100-", 206, "bytes 100-" + std::to_string(n - 1) + "/" + size, bytes.substr(100)},
        {"-5", 206, "bytes " + std::to_string(n - 5) + "-" + std::to_string(n - 1) + "/" + size,
         bytes.substr(n - 5)},
        {"10-" + std::to_string(n + 50), 206, "bytes 10-" + std::to_string(n - 1) + "/" + size,
         bytes.substr(10)},
        {size + "-", 416, "bytes */" + size, ""},
        {"0-1,5-6", 200, "", bytes},  // several ranges: the whole archive
        {"9-2", 200, "", bytes},      // no range at all
    };
    for (const Case& c : cases) {
        const HttpResponse part = curl({"-H", "Range: bytes=" + c.range, url});
        EXPECT_EQ(part.status, c.status) << c.range;
        EXPECT_EQ(part.header("content-range"), c.contentRange) << c.range;
        EXPECT_TRUE(part.body == c.body) << c.range;
    }
}

// Install and delete reports are answered and printed: status, path, the phone's User-Agent.
// A status phones do not send is said to be unknown; a report for no suite finds nothing.
TEST_F(ServeTest, installNotify_answeredAndPrinted) {
    Server server({suites.game});
    const std::string notify = server.url() + "s/0/notify";
    const std::string nokia = "Nokia6300/2.0 (05.00) Profile/MIDP-2.0 Configuration/CLDC-1.1";
    struct Case {
        std::string body, agent;
        int status;
    };
    const std::vector<Case> cases = {
        {"900 Success", nokia, 200},
        {"904 JAR Size Mismatch\n", "SonyEricssonK800i/R1KG", 200},
        {"  906 Invalid Descriptor\r\nmore\r\n", "Agent\twith\ttabs", 200},
        {"912 Deletion Notification", nokia, 200},
        {"999 Success", nokia, 200},
        {"899", nokia, 200},
        {"hello", nokia, 400},
        {"9000 Success", nokia, 400},
        {std::string(2048, '9'), nokia, 413},
    };
    for (const Case& c : cases) {
        const HttpResponse answer = curl({"-A", c.agent, "--data-binary", c.body, notify});
        EXPECT_EQ(answer.status, c.status) << c.body;
    }
    EXPECT_EQ(curl({notify}).status, 405);
    EXPECT_EQ(curl({notify}).header("allow"), "POST");
    for (const char* nobody : {"s/1/notify", "s/99/notify", "s/x/notify", "s/01/notify"}) {
        EXPECT_EQ(curl({"--data-binary", "900 Success", server.url() + nobody}).status, 404)
            << nobody;
    }
    const ProgramRun run = server.stop();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "900 Success\t" + suites.game + "\t" + nokia + "\n" +
                           "904 JAR Size Mismatch\t" + suites.game + "\tSonyEricssonK800i/R1KG\n" +
                           "906 Invalid Descriptor\t" + suites.game + "\tAgent\\twith\\ttabs\n" +
                           "912 Deletion Notification\t" + suites.game + "\t" + nokia + "\n" +
                           formatString(kTextServeUnknownStatus, {"999 Success"}) + "\t" +
                           suites.game + "\t" + nokia + "\n" +
                           formatString(kTextServeUnknownStatus, {"899"}) + "\t" + suites.game +
                           "\t" + nokia + "\n");
    EXPECT_EQ(formatString(kTextServeUnknownStatus, {"999 Success"}),
              "unknown status (999 Success)");
}

// No request reaches anything but the served suites: not by "..", nor encoded slashes, nor
// another suite's number, nor a link put in an archive's place after the start.
TEST_F(ServeTest, outsideTheSuites_nothingReachable) {
    Server server({suites.folder});
    const std::string page = curl({server.url()}).body;
    const std::string game = linkTo(page, "game\\.jad");
    ASSERT_FALSE(game.empty());
    const std::string suite = game.substr(0, game.rfind('/') + 1);  // "/s/N/"
    const std::vector<std::string> paths = {
        "/../private/secret.jar",
        "/s/../../private/secret.jar",
        suite + "../../private/secret.jar",
        suite + "..%2F..%2Fprivate%2Fsecret.jar",
        suite + "%2e%2e/%2e%2e/private/secret.jar",
        suite + "notes.txt",
        suite + "outside.jar",
        suite + "game.jar/",
        suite + "game.jar%00.txt",
        "/s/0" + suite.substr(2) + "game.jar",
        "/s/99/game.jar",
        "/s/-1/game.jar",
        "/notes.txt",
        "/suites/game.jar",
        "/private/secret.jar",
        "//etc/passwd",
        "/s/",
        "/s/0",
    };
    for (const std::string& path : paths) {
        const HttpResponse answer =
            testing::exchange(server.port(), "GET " + path + " HTTP/1.0\r\n\r\n", kWaitMs);
        EXPECT_GE(answer.status, 400) << path;
        EXPECT_LT(answer.status, 500) << path;
        EXPECT_EQ(answer.body.find("Secret"), std::string::npos) << path;
        EXPECT_EQ(answer.body.find("private notes"), std::string::npos) << path;
    }
    // The archive's place taken by a link out of the folder after the start.
    fs::remove(suites.game);
    fs::create_symlink(suites.outside + "/secret.jar", suites.game);
    EXPECT_EQ(curl({server.url() + suite.substr(1) + "game.jar"}).status, 404);
    EXPECT_EQ(curl({server.url() + suite.substr(1) + "game.jad"}).status, 404);
}

TEST_F(ServeTest, otherMethods_refusedAndServerGoesOn) {
    Server server({suites.game});
    struct Case {
        std::string method, path, allowed;
    };
    const std::vector<Case> cases = {
        {"PUT", "/s/0/game.jar", "GET, HEAD"},
        {"DELETE", "/s/0/game.jar", "GET, HEAD"},
        {"POST", "/", "GET, HEAD"},
        {"POST", "/s/0/game.jad", "GET, HEAD"},
        {"OPTIONS", "/", "GET, HEAD"},
        {"TRACE", "/", "GET, HEAD"},
        {"PATCH", "/s/0/notify", "POST"},
        {"PUT", "/s/0/notify", "POST"},
    };
    for (const Case& c : cases) {
        const HttpResponse answer = curl({"-X", c.method, server.url() + c.path.substr(1)});
        EXPECT_EQ(answer.status, 405) << c.method << " " << c.path;
        EXPECT_EQ(answer.header("allow"), c.allowed) << c.method << " " << c.path;
    }
    EXPECT_EQ(curl({server.url()}).status, 200);
}

TEST_F(ServeTest, hundredConcurrentDownloads_allByteExact) {
    Server server({suites.game});
    const std::string downloads = suites.home.makeFolder("downloads");
    std::vector<std::string> words = {"curl",           "-s", "--max-time", "60", "-Z",
                                      "--parallel-max", "100"};
    for (int i = 0; i < 100; ++i) {
        words.insert(words.end(), {"-o", downloads + "/" + std::to_string(i) + ".jar",
                                   server.url() + "s/0/game.jar"});
    }
    const ProgramRun run = testing::runProgram(words);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string bytes = readFile(suites.game);
    int exact = 0;
    for (int i = 0; i < 100; ++i) {
        exact += readFile(downloads + "/" + std::to_string(i) + ".jar") == bytes ? 1 : 0;
    }
    EXPECT_EQ(exact, 100);
}

// A malformed request gets 400 and its connection ends; a slow client holding a connection
// half-sent and the clients after it are served all the same.
TEST_F(ServeTest, malformedRequest_answered400WhileOthersServed) {
    Server server({suites.game});
    testing::RawConnection slow(server.port());
    ASSERT_TRUE(slow.send("GET /s/0/game.jad HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    const std::vector<std::string> malformed = {
        "GARBAGE / \r\n\r\n",
        "\x01\x02\x03 x y\r\n\r\n",
        "GET /\r\n\r\n",  // no version
        "GET / XTTP/1.1\r\nHost: a\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: a\r\nNo colon here\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: a\r\nContent-Length: x\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: a\r\nX: " + std::string(40000, 'x') + "\r\n\r\n",
    };
    for (const std::string& request : malformed) {
        const HttpResponse answer = testing::exchange(server.port(), request, kWaitMs);
        EXPECT_GE(answer.status, 400) << request.substr(0, 60);
        EXPECT_LT(answer.status, 500) << request.substr(0, 60);
        EXPECT_EQ(curl({server.url()}).status, 200) << request.substr(0, 60);
    }
    // A line that is no request at all has its connection closed; the server goes on.
    testing::RawConnection garbage(server.port());
    ASSERT_TRUE(garbage.send("GARBAGE\r\n\r\n"));
    EXPECT_EQ(garbage.readUntilClosed(kWaitMs), "");
    EXPECT_EQ(curl({server.url()}).status, 200);
    ASSERT_TRUE(slow.send("Connection: close\r\n\r\n"));
    const HttpResponse late = testing::parseHttpResponse(slow.readUntilClosed(kWaitMs));
    EXPECT_EQ(late.status, 200);
    EXPECT_TRUE(late.body.starts_with("MIDlet-Jar-Size: ")) << late.body;
}

// A MIDP 2.0 handset's browser: HTTP/1.0, its own User-Agent and Accept lines, no Host line.
// It gets what curl gets, the page as XHTML Mobile Profile.
TEST_F(ServeTest, phoneLikeClient_getsTheSameAnswers) {
    Server server({suites.game});
    const std::string phone =
        " HTTP/1.0\r\nUser-Agent: Nokia6300/2.0 (05.00) Profile/MIDP-2.0 "
        "Configuration/CLDC-1.1\r\nAccept: application/vnd.wap.xhtml+xml, "
        "text/vnd.sun.j2me.app-descriptor, application/java-archive, image/png, */*\r\n"
        "Accept-Charset: utf-8\r\nx-wap-profile: "
        "\"http://nds1.nds.nokia.com/uaprof/N6300r100.xml\"\r\n";
    const auto ask = [&](const std::string& method, const std::string& path,
                         const std::string& more = "") {
        return testing::exchange(server.port(), method + " " + path + phone + more + "\r\n",
                                 kWaitMs);
    };
    const HttpResponse index = ask("GET", "/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.header("content-type"), "application/vnd.wap.xhtml+xml; charset=utf-8");
    EXPECT_EQ(index.body, curl({server.url()}).body);
    const HttpResponse descriptor = ask("GET", "/s/0/game.jad");
    EXPECT_EQ(descriptor.status, 200);
    EXPECT_EQ(descriptor.header("content-type"), "text/vnd.sun.j2me.app-descriptor");
    EXPECT_EQ(descriptor.body, curl({server.url() + "s/0/game.jad"}).body);
    EXPECT_EQ(lineOf(descriptor.body, "MIDlet-Jar-URL"), server.url() + "s/0/game.jar");
    const std::string bytes = readFile(suites.game);
    const HttpResponse archive = ask("GET", "/s/0/game.jar");
    EXPECT_EQ(archive.status, 200);
    EXPECT_TRUE(archive.body == bytes);
    const HttpResponse head = ask("HEAD", "/s/0/game.jar");
    EXPECT_EQ(head.header("content-length"), std::to_string(bytes.size()));
    EXPECT_TRUE(head.body.empty());
    const HttpResponse part = ask("GET", "/s/0/game.jar", "Range: bytes=-4\r\n");
    EXPECT_EQ(part.status, 206);
    EXPECT_TRUE(part.body == bytes.substr(bytes.size() - 4));
    const HttpResponse posted = testing::exchange(
        server.port(), "POST /s/0/notify" + phone + "Content-Length: 11\r\n\r\n900 Success",
        kWaitMs);
    EXPECT_EQ(posted.status, 200);
    EXPECT_EQ(ask("GET", "/s/0/nothing").status, 404);
    const ProgramRun run = server.stop();
    EXPECT_NE(run.out.find("900 Success\t" + suites.game + "\tNokia6300/2.0"), std::string::npos)
        << run.out;
}

TEST_F(ServeTest, endSignals_endItCleanly) {
    for (const int signal : {SIGINT, SIGTERM}) {
        Server server({suites.game});
        ASSERT_EQ(curl({server.url()}).status, 200);
        const ProgramRun run = server.stop(signal);
        EXPECT_EQ(run.status, 0) << signal << run.err;
        // The start message, and how a phone would reach the server: nothing else.
        EXPECT_TRUE(run.err.starts_with(formatString(kTextServeListening, {"1"}) +
                                        "\ntarnex-cli: only this machine reaches 127.0.0.1:"))
            << signal << run.err;
        EXPECT_EQ(run.err.find("\ntarnex-cli:", run.err.find("reaches") + 1), std::string::npos)
            << signal << run.err;
    }
}

// A server whose HTTP library cannot be loaded ends at once, with the loader's own words where the
// system's would be.
TEST_F(ServeTest, httpLibraryUnloadable_cannotListenWithTheLoadersWords) {
    const std::string libraries = suites.home.makeFolder("libraries");
    ASSERT_TRUE(testing::writeFile(libraries + "/libmicrohttpd.so.12", "not a library"));
    const testing::CliRun run =
        testing::runCli(suites.home.path(), "serve --listen 127.0.0.1:8080 " + suites.game,
                        "export LD_LIBRARY_PATH=" + libraries);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "tarnex-cli: cannot listen on 127.0.0.1:8080: " + libraries +
                           "/libmicrohttpd.so.12: file too short\n");
    EXPECT_EQ(run.out, "");
}

// The address asked for is where it listens and what it prints; a port taken, a folder without
// suites and usage errors end it at once with a word on standard error.
TEST_F(ServeTest, listenAddressAndFailures) {
    Server first({suites.game});
    const std::string port = std::to_string(first.port());
    {
        // A port of its own, freed again, for the address asked for.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof any;
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
        ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&any), &length), 0);
        ::close(probe);
        const std::string free = std::to_string(ntohs(any.sin_port));
        Server second({"--listen", "127.0.0.1:" + free, suites.game});
        EXPECT_EQ(second.url(), "http://127.0.0.1:" + free + "/");
        EXPECT_EQ(curl({second.url()}).status, 200);
    }
    const std::string empty = suites.home.makeFolder("empty");
    const std::string tryHelp = "Try 'tarnex-cli serve --help' for more information.\n";
    struct Case {
        std::string arguments;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"--listen=127.0.0.1:" + port + " " + suites.game, 1,
         "tarnex-cli: cannot listen on 127.0.0.1:" + port + ": Address already in use\n"},
        {empty, 1, "tarnex-cli: no suites found in the folders given\n"},
        {"", 2, "tarnex-cli: serve needs a folder of suites\n" + tryHelp},
        {"--listen example.org:80 " + empty, 2,
         "tarnex-cli: --listen takes an IP address or localhost and a port (ADDR:PORT, or "
         "[ADDR]:PORT for IPv6), not 'example.org:80'\n" +
             tryHelp},
        {"--listen [localhost]:80 " + empty, 2,
         "tarnex-cli: --listen takes an IP address or localhost and a port (ADDR:PORT, or "
         "[ADDR]:PORT for IPv6), not '[localhost]:80'\n" +
             tryHelp},
        {"--listen 127.0.0.1:65536 " + empty, 2,
         "tarnex-cli: --listen takes an IP address or localhost and a port (ADDR:PORT, or "
         "[ADDR]:PORT for IPv6), not '127.0.0.1:65536'\n" +
             tryHelp},
        {"--jobs 2 " + empty, 2, "tarnex-cli: unknown option '--jobs'\n" + tryHelp},
        {"''", 2, "tarnex-cli: an empty PATH is not an archive or a folder\n" + tryHelp},
    };
    for (const Case& c : cases) {
        const testing::CliRun run = testing::runCli(suites.home.path(), "serve " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
}

// Archives and descriptors carry validators, and the conditional headers are answered as HTTP
// says: a resumed download of an archive rebuilt since gets the whole new archive, never its
// tail spliced onto the old one's head.
TEST_F(ServeTest, validators_conditionalRequestsAndResumesAcrossARebuild) {
    // Changed long enough ago for its date to name it alone: 2024-03-05 06:07:08 UTC.
    constexpr std::time_t kChanged = 1709618828;
    const timespec times[2] = {{kChanged, 0}, {kChanged, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, suites.game.c_str(), times, 0), 0);
    Server server({suites.game});
    const std::string url = server.url() + "s/0/game.jar";
    const std::string bytes = readFile(suites.game);
    const HttpResponse whole = curl({url});
    const std::string etag = whole.header("etag");
    const std::string date = "Tue, 05 Mar 2024 06:07:08 GMT";
    EXPECT_EQ(whole.status, 200);
    EXPECT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << etag;
    EXPECT_EQ(whole.header("last-modified"), date);
    EXPECT_EQ(curl({"-I", url}).header("etag"), etag);

    struct Case {
        std::vector<std::string> headers;
        int status;
    };
    const std::string earlier = "Tue, 05 Mar 2024 06:07:07 GMT";
    const std::vector<Case> cases = {
        {{"If-None-Match: " + etag}, 304},
        {{"If-None-Match: \"other\", W/" + etag}, 304},  // compared weakly
        {{"If-None-Match: *"}, 304},
        {{"If-None-Match: \"other\""}, 200},
        {{"If-Modified-Since: " + date}, 304},
        {{"If-Modified-Since: Tuesday, 05-Mar-24 06:07:08 GMT"}, 304},
        {{"If-Modified-Since: Tue Mar  5 06:07:08 2024"}, 304},
        {{"If-Modified-Since: " + earlier}, 200},
        {{"If-Modified-Since: yesterday"}, 200},
        {{"If-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT"}, 200},  // not yet: no date
        {{"If-Modified-Since: Tue, 05 Mar 2024 06:07:61 GMT"}, 200},
        {{"If-None-Match: \"other\"", "If-Modified-Since: " + date}, 200},  // the tag decides
        {{"If-Match: " + etag}, 200},
        {{"If-Match: *"}, 200},
        {{"If-Match: \"other\""}, 412},
        {{"If-Match: W/" + etag}, 412},  // compared strongly
        {{"If-Unmodified-Since: " + earlier}, 412},
        {{"If-Unmodified-Since: " + date}, 200},
        {{"Range: bytes=100-", "If-Range: " + etag}, 206},
        {{"Range: bytes=100-", "If-Range: " + date}, 206},
        {{"Range: bytes=100-", "If-Range: \"older\""}, 200},
        {{"Range: bytes=100-", "If-Range: W/" + etag}, 200},
        {{"Range: bytes=100-", "If-Range: " + earlier}, 200},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        for (const std::string& header : c.headers) {
            words.insert(words.end(), {"-H", header});
        }
        words.push_back(url);
        const HttpResponse answer = curl(words);
        EXPECT_EQ(answer.status, c.status) << c.headers.front();
        if (c.status == 304) {
            EXPECT_TRUE(answer.body.empty()) << c.headers.front();
            EXPECT_EQ(answer.header("etag"), etag) << c.headers.front();
        } else if (c.status == 200) {
            EXPECT_TRUE(answer.body == bytes) << c.headers.front();
            EXPECT_EQ(answer.header("etag"), etag) << c.headers.front();
        } else if (c.status == 206) {
            EXPECT_TRUE(answer.body == bytes.substr(100)) << c.headers.front();
        }
    }

    // The suite rebuilt as build tools write it, a new file renamed into place: a phone that
    // resumes the old version gets all of the new one, with its new tag.
    const std::string next = suites.folder + "/game.jar.new";
    ASSERT_TRUE(testing::buildMidletSuite(next, "MIDlet-Name: Snake, rebuilt\r\n"));
    fs::rename(next, suites.game);
    const std::string rebuilt = readFile(suites.game);
    for (const std::string& ifRange : {etag, date}) {
        const HttpResponse resumed =
            curl({"-H", "Range: bytes=100-", "-H", "If-Range: " + ifRange, url});
        EXPECT_EQ(resumed.status, 200) << ifRange;
        EXPECT_TRUE(resumed.body == rebuilt) << ifRange;
        EXPECT_EQ(resumed.header("content-range"), "") << ifRange;
        EXPECT_NE(resumed.header("etag"), etag) << ifRange;
    }
    EXPECT_EQ(curl({"-H", "If-None-Match: " + etag, url}).status, 200);
    EXPECT_EQ(curl({"-H", "If-Match: " + etag, url}).status, 412);

    // A descriptor's tag follows its bytes: the same bytes, the same tag, until the archive
    // changes.
    const std::string descriptorUrl = server.url() + "s/0/game.jad";
    const HttpResponse descriptor = curl({descriptorUrl});
    const std::string descriptorTag = descriptor.header("etag");
    EXPECT_FALSE(descriptorTag.empty());
    EXPECT_FALSE(descriptor.header("last-modified").empty());
    const HttpResponse unchanged = curl({"-H", "If-None-Match: " + descriptorTag, descriptorUrl});
    EXPECT_EQ(unchanged.status, 304);
    EXPECT_TRUE(unchanged.body.empty());
    EXPECT_EQ(curl({"-H", "If-Match: \"other\"", descriptorUrl}).status, 412);
    ASSERT_TRUE(testing::buildMidletSuite(suites.game, "MIDlet-Name: Snake, again\r\n"));
    const HttpResponse changed = curl({"-H", "If-None-Match: " + descriptorTag, descriptorUrl});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(lineOf(changed.body, "MIDlet-Jar-Size"), std::to_string(fs::file_size(suites.game)));
}

// A request's Host must name the server; the URLs in a descriptor are the server's own, never
// bytes of the request. A page in a browser on this machine cannot reach the suites under a
// name it controls; a malformed Host is refused.
TEST_F(ServeTest, host_mustNameTheServer) {
    using namespace std::string_literals;
    Server server({suites.game});
    const std::string port = std::to_string(server.port());
    const std::string own = server.url() + "s/0/";
    struct Case {
        std::string request;  // the lines after the request line
        int status;
    };
    const std::vector<Case> cases = {
        {"Host: 127.0.0.1:" + port + "\r\n", 200},
        {"Host: 127.0.0.1\r\n", 200},
        {"Host: LocalHost:" + port + "\r\n", 200},
        {"", 200},  // a phone's HTTP/1.0 without Host: the server's own address
        {"Host: evil.example\r\n", 421},
        {"Host: evil.example:" + port + "\r\n", 421},
        {"Host: 127.0.0.1:" + std::to_string(server.port() == 1 ? 2 : 1) + "\r\n", 421},
        {"Host: 127.1:" + port + "\r\n", 421},
        {"Host: [::1]:" + port + "\r\n", 421},  // it listens on IPv4 only
        {"Host: [::1\r\n", 400},
        {"Host: 127.0.0.1:99999\r\n", 400},
        {"Host: 127.0.0.1:\r\n", 400},
        {"Host: user@127.0.0.1:" + port + "\r\n", 400},
        {"Host: 127.0.0.1:" + port + "/x\r\n", 400},
        {"Host: \r\n", 400},
        {"Host: 127.0.0.1:" + port + "\r\nHost: evil.example\r\n", 400},
        // libmicrohttpd ends a header's value at a NUL: what comes before it must name the
        // server, and what follows it never reaches a URL.
        {"Host: evil.example\0\r\n"s, 421},
        {"Host: 127.0.0.1\0.evil.example\r\n"s, 200},
    };
    for (const std::string path : {"/s/0/game.jad", "/", "/s/0/game.jar"}) {
        for (const Case& c : cases) {
            const HttpResponse answer = testing::exchange(
                server.port(), "GET " + path + " HTTP/1.0\r\n" + c.request + "\r\n", kWaitMs);
            EXPECT_EQ(answer.status, c.status) << path << " " << c.request;
            EXPECT_EQ(answer.body.find("evil"), std::string::npos) << path << " " << c.request;
            if (c.status == 200 && path == "/s/0/game.jad") {
                EXPECT_EQ(lineOf(answer.body, "MIDlet-Jar-URL"), own + "game.jar") << c.request;
                EXPECT_EQ(lineOf(answer.body, "MIDlet-Install-Notify"), own + "notify");
            }
        }
    }
    // HTTP/1.1 requires a Host; a report under another name is not taken either.
    EXPECT_EQ(
        testing::exchange(server.port(), "GET / HTTP/1.1\r\nConnection: close\r\n\r\n", kWaitMs)
            .status,
        400);
    EXPECT_EQ(curl({"-H", "Host: evil.example", "--data-binary", "900 Success",
                    server.url() + "s/0/notify"})
                  .status,
              421);
    EXPECT_EQ(server.stop().out, "");
}

// Listening on every address, the server's address is the one a connection came in on: on
// 127.0.0.1 that one, never the wildcard, nor another address of the machine.
TEST_F(ServeTest, host_everyAddressListenedOn_theConnectionsOwn) {
    Server server({"--listen", "0.0.0.0:0", suites.game});
    ASSERT_GT(server.port(), 0) << server.url();
    const std::string port = std::to_string(server.port());
    const std::string own = "http://127.0.0.1:" + port + "/s/0/";
    struct Case {
        std::string host;
        int status;
    };
    const std::vector<Case> cases = {
        {"", 200},
        {"Host: 127.0.0.1:" + port + "\r\n", 200},
        {"Host: 0.0.0.0:" + port + "\r\n", 421},
        {"Host: 192.0.2.7:" + port + "\r\n", 421},
        {"Host: evil.example:" + port + "\r\n", 421},
    };
    for (const Case& c : cases) {
        const HttpResponse answer = testing::exchange(
            server.port(), "GET /s/0/game.jad HTTP/1.0\r\n" + c.host + "\r\n", kWaitMs);
        EXPECT_EQ(answer.status, c.status) << c.host;
        if (c.status == 200) {
            EXPECT_EQ(lineOf(answer.body, "MIDlet-Jar-URL"), own + "game.jar") << c.host;
        }
    }
}

// --url names the address phones reach the server at (a forwarded port, a name): descriptors
// use it, and a Host may name it besides the server's own address.
TEST_F(ServeTest, publicUrl_usedForPhonesAndChecked) {
    Server server({"--url", "http://Phones.Example:8080/", suites.game});
    const std::string port = std::to_string(server.port());
    const std::string phones = "http://phones.example:8080/s/0/";
    const std::string own = server.url() + "s/0/";
    struct Case {
        std::string host;
        int status;
        std::string base;
    };
    const std::vector<Case> cases = {
        {"", 200, phones},
        {"Host: phones.example:8080\r\n", 200, phones},
        {"Host: PHONES.EXAMPLE:8080\r\n", 200, phones},
        {"Host: 127.0.0.1:" + port + "\r\n", 200, own},
        {"Host: phones.example:9090\r\n", 421, ""},
        {"Host: other.example:8080\r\n", 421, ""},
    };
    for (const Case& c : cases) {
        const HttpResponse answer = testing::exchange(
            server.port(), "GET /s/0/game.jad HTTP/1.0\r\n" + c.host + "\r\n", kWaitMs);
        EXPECT_EQ(answer.status, c.status) << c.host;
        if (c.status == 200) {
            EXPECT_EQ(lineOf(answer.body, "MIDlet-Jar-URL"), c.base + "game.jar") << c.host;
            EXPECT_EQ(lineOf(answer.body, "MIDlet-Delete-Notify"), c.base + "notify") << c.host;
        }
    }
    server.stop();

    const std::string tryHelp = "Try 'tarnex-cli serve --help' for more information.\n";
    for (const std::string bad :
         {"https://phones.example/", "http://", "http:///", "phones.example:8080",
          "ftp://phones.example/", "http://phones.example/prefix/", "http://phones.example:0/",
          "http://phones.example:65536/", "http://me@phones.example/", "http://phones.example/?a",
          "http://[::1/", "http://a b/"}) {
        const testing::CliRun run =
            testing::runCli(suites.home.path(), "serve --url '" + bad + "' " + suites.game);
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.err, formatString(kTextServeBadUrl, {bad}) + "\n" + tryHelp) << bad;
    }
    EXPECT_EQ(formatString(kTextServeBadUrl, {"x"}),
              "tarnex-cli: --url takes the http address phones reach the server at "
              "(http://HOST[:PORT]/), not 'x'");
}

// Polls the index until `holds` says yes of it, for a few seconds at most: a change in the
// folder shows within a second.
bool indexComesTo(const std::string& url, const std::function<bool(const std::string&)>& holds,
                  std::string& page) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        page = curl({url}).body;
        if (holds(page)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

bool contains(const std::string& page, const std::string& text) {
    return page.find(text) != std::string::npos;
}

// Archives added, replaced by a rename over them (as builds do) and removed while serving
// show on the page and in the routes, in the folder and in folders made after the start; a
// suite keeps its address through a replacement, and a removed one's address leads nowhere.
TEST_F(ServeTest, liveFolder_addedReplacedRemovedShowWithoutRestart) {
    Server server({suites.folder});
    std::string page = curl({server.url()}).body;
    const std::string game = linkTo(page, "game\\.jad");
    ASSERT_FALSE(game.empty()) << page;
    const std::string gameFolder = server.url() + game.substr(1, game.rfind('/'));

    ASSERT_TRUE(testing::buildMidletSuite(suites.folder + "/fresh.jar", "MIDlet-Name: Fresh\r\n"));
    ASSERT_TRUE(indexComesTo(
        server.url(), [](const std::string& p) { return contains(p, "Fresh (fresh.jar)"); }, page))
        << page;
    const std::string fresh = linkTo(page, "fresh\\.jad");
    ASSERT_FALSE(fresh.empty()) << page;
    const HttpResponse descriptor = curl({server.url() + fresh.substr(1)});
    EXPECT_EQ(descriptor.status, 200);
    EXPECT_EQ(curl({lineOf(descriptor.body, "MIDlet-Jar-URL")}).body,
              readFile(suites.folder + "/fresh.jar"));

    // Folders made while serving, and one made in them.
    const std::string later = suites.home.makeFolder("suites/later/deeper");
    ASSERT_TRUE(testing::buildMidletSuite(later + "/deep2.jar", "MIDlet-Name: Deeper\r\n"));
    EXPECT_TRUE(indexComesTo(
        server.url(), [](const std::string& p) { return contains(p, "Deeper (deep2.jar)"); }, page))
        << page;

    // A build writes its new archive beside the old one and renames it over.
    ASSERT_TRUE(
        testing::buildMidletSuite(suites.folder + "/game.jar.part", "MIDlet-Name: Snake II\r\n"));
    fs::rename(suites.folder + "/game.jar.part", suites.game);
    EXPECT_TRUE(indexComesTo(
        server.url(), [](const std::string& p) { return contains(p, "Snake II (game.jar)"); },
        page))
        << page;
    EXPECT_EQ(linkTo(page, "game\\.jad"), game) << page;
    EXPECT_EQ(curl({gameFolder + "game.jar"}).body, readFile(suites.game));

    fs::remove(suites.folder + "/fresh.jar");
    EXPECT_TRUE(indexComesTo(
        server.url(), [](const std::string& p) { return !contains(p, "fresh.jar"); }, page))
        << page;
    EXPECT_EQ(curl({server.url() + fresh.substr(1)}).status, 404);
    EXPECT_EQ(curl({server.url() + fresh.substr(1, fresh.rfind('/')) + "fresh.jar"}).status, 404);
    // An archive put back under a name it had comes back at its old address.
    ASSERT_TRUE(testing::buildMidletSuite(suites.folder + "/fresh.jar", "MIDlet-Name: Again\r\n"));
    EXPECT_TRUE(indexComesTo(
        server.url(), [](const std::string& p) { return contains(p, "Again (fresh.jar)"); }, page))
        << page;
    EXPECT_EQ(linkTo(page, "fresh\\.jad"), fresh) << page;
    // What was left out at the start is told once, not again at every change.
    const ProgramRun run = server.stop();
    const std::string outside = suites.folder + "/outside.jar: it leads outside";
    EXPECT_EQ(run.err.find(outside, run.err.find(outside) + 1), std::string::npos) << run.err;
}

// A served archive given by its own path: a rename over it shows too.
TEST_F(ServeTest, liveArchive_renameOverTheGivenArchiveShows) {
    Server server({suites.game});
    ASSERT_TRUE(testing::buildMidletSuite(suites.folder + "/next.tmp", "MIDlet-Name: Next\r\n"));
    fs::rename(suites.folder + "/next.tmp", suites.game);
    std::string page;
    EXPECT_TRUE(indexComesTo(
        server.url(), [](const std::string& p) { return contains(p, "Next (game.jar)"); }, page))
        << page;
    EXPECT_EQ(curl({server.url() + "s/0/game.jar"}).body, readFile(suites.game));
}

// Pages, descriptors and archives asked for many at once while archives come and go: every
// answer is whole, and the server goes on.
TEST_F(ServeTest, liveFolder_requestsWhileTheFolderChurns) {
    Server server({suites.folder});
    const std::string game = linkTo(curl({server.url()}).body, "game\\.jad");
    ASSERT_FALSE(game.empty());
    const std::string downloads = suites.home.makeFolder("downloads");
    std::vector<std::string> words = {"curl", "-s", "--max-time",    "60", "-Z", "--parallel-max",
                                      "20",   "-w", "%{http_code}\n"};
    for (int i = 0; i < 60; ++i) {
        const std::string path = i % 3 == 0   ? ""
                                 : i % 3 == 1 ? game.substr(1)
                                              : game.substr(1, game.rfind('/')) + "game.jar";
        words.insert(words.end(), {"-o", downloads + "/" + std::to_string(i), server.url() + path});
    }
    testing::StartedProgram client(words);
    for (int round = 0; round < 20; ++round) {
        const std::string name = suites.folder + "/churn" + std::to_string(round % 4) + ".jar";
        if (fs::exists(name)) {
            fs::remove(name);
        } else {
            ASSERT_TRUE(testing::buildMidletSuite(name, "MIDlet-Name: Churn\r\n"));
        }
    }
    const ProgramRun run = client.wait(60000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 60) << run.out << run.err;
    EXPECT_EQ(run.out.find_first_not_of("200\n"), std::string::npos) << run.out;
    const std::string archive = readFile(suites.game);
    for (int i = 2; i < 60; i += 3) {
        EXPECT_TRUE(readFile(downloads + "/" + std::to_string(i)) == archive) << i;
    }
    // Each name was made three times and removed twice: all four are there in the end.
    std::string page;
    EXPECT_TRUE(indexComesTo(
        server.url(),
        [](const std::string& p) {
            return contains(p, "Churn (churn0.jar)") && contains(p, "Churn (churn1.jar)") &&
                   contains(p, "Churn (churn2.jar)") && contains(p, "Churn (churn3.jar)");
        },
        page))
        << page;
    EXPECT_EQ(curl({server.url()}).status, 200);
}

// Icons are drawn at a handset's size, at most 32 pixels either way, in their own shape; an
// icon whose header names no size is not shown.
TEST(ServeIconTest, icons_scaledToAHandsetKeepingTheirShape) {
    TempHome home;
    const std::string folder = home.makeFolder("icons");
    struct Case {
        std::string name;
        std::string png;
        std::string shown;  // the img's size attributes; empty: no img
    };
    std::string headless = pngImage(20, 20);
    headless.replace(12, 4, "IHDX");
    const std::vector<Case> cases = {
        {"small", pngImage(16, 16), "width=\"16\" height=\"16\""},
        {"exact", pngImage(32, 32), "width=\"32\" height=\"32\""},
        {"large", pngImage(64, 64), "width=\"32\" height=\"32\""},
        {"wide", pngImage(100, 50), "width=\"32\" height=\"16\""},
        {"tall", pngImage(20, 40), "width=\"16\" height=\"32\""},
        {"odd", pngImage(48, 33), "width=\"32\" height=\"22\""},
        {"sliver", pngImage(1000, 3), "width=\"32\" height=\"1\""},
        {"narrow", pngImage(24, 30), "width=\"24\" height=\"30\""},
        {"headless", headless, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testing::buildZip(
            folder + "/" + c.name + ".jar",
            {{"META-INF/MANIFEST.MF", "MIDlet-Name: " + c.name + "\r\nMIDlet-Icon: /i.png\r\n"},
             {"i.png", c.png}}));
    }
    Server server({folder});
    const std::string page = curl({server.url()}).body;
    for (const Case& c : cases) {
        // The icon's group either takes part with a whole <img> or stays empty.
        const auto match =
            testing::firstMatch(page, "<p><a href=\"(/s/[0-9]+/)" + c.name +
                                          "\\.jad\">(<img [^>]*>)? ?" + c.name + " \\(");
        ASSERT_TRUE(match) << c.name << page;
        if (c.shown.empty()) {
            EXPECT_EQ((*match)[2], "") << c.name;
            continue;
        }
        EXPECT_EQ((*match)[2], "<img src=\"" + (*match)[1] + "icon\" " + c.shown + " alt=\"\"/>")
            << c.name;
        EXPECT_EQ(curl({server.url() + (*match)[1].substr(1) + "icon"}).body, c.png) << c.name;
    }
}

// Hundreds of suites: every page is reached from the first in a few steps by its number, and
// each page stays small for a handset's browser.
TEST(ServePagesTest, hundredsOfSuites_pageNumbersReachEveryPage) {
    TempHome home;
    const std::string folder = home.makeFolder("many");
    ASSERT_EQ(testing::buildSuiteFolder(folder, 295).size(), 295u);
    Server server({folder});
    const HttpResponse middle = curl({server.url() + "?page=15"});
    EXPECT_NE(middle.body.find(
                  "<p><a href=\"/?page=1\">1</a> .. <a href=\"/?page=10\">10</a> .. "
                  "<a href=\"/?page=12\">12</a> <a href=\"/?page=13\">13</a> "
                  "<a href=\"/?page=14\">14</a> <strong>15</strong> <a href=\"/?page=16\">16</a> "
                  "<a href=\"/?page=17\">17</a> <a href=\"/?page=18\">18</a> .. "
                  "<a href=\"/?page=20\">20</a> .. <a href=\"/?page=30\">30</a></p>"),
              std::string::npos)
        << middle.body;
    // Following page numbers from the first page, breadth first.
    std::map<int, int> steps = {{1, 0}};
    std::vector<int> queue = {1};
    for (std::size_t next = 0; next < queue.size() && next < 40; ++next) {
        const HttpResponse page = curl({server.url() + "?page=" + std::to_string(queue[next])});
        ASSERT_EQ(page.status, 200) << queue[next];
        EXPECT_LT(page.body.size(), 4096u) << queue[next];
        for (const testing::MatchGroups& number :
             testing::everyMatch(page.body, "href=\"/\\?page=([0-9]+)\"")) {
            const int linked = std::stoi(number[1]);
            if (steps.emplace(linked, steps[queue[next]] + 1).second) {
                queue.push_back(linked);
            }
        }
    }
    EXPECT_EQ(steps.size(), 30u);
    for (const auto& [page, count] : steps) {
        EXPECT_LE(count, 4) << page;
    }
}

// "localhost" is 127.0.0.1; on a loopback address the start message tells how a phone would
// reach the server: --listen 0.0.0.0 with the same port, and this machine's network addresses,
// loopback and link-local ones left out.
TEST_F(ServeTest, localhost_acceptedAndTellsHowAPhoneReachesIt) {
    Server first({suites.game});
    const std::string port = std::to_string(first.port());
    first.stop();
    for (const std::string spelling : {"localhost:", "LocalHost:"}) {
        Server server({"--listen", spelling + port, suites.game});
        EXPECT_EQ(server.url(), "http://127.0.0.1:" + port + "/") << spelling;
        EXPECT_EQ(curl({server.url()}).status, 200) << spelling;
        const ProgramRun run = server.stop();
        const std::vector<std::string> lan =
            cli::networkAddresses(std::uint16_t(first.port()), false);
        std::string expected = formatString(kTextServeListening, {"1"}) + "\n";
        if (lan.empty()) {
            expected += "tarnex-cli: only this machine reaches 127.0.0.1:" + port +
                        ", and it has no network address a phone could reach\n";
        } else {
            expected += "tarnex-cli: only this machine reaches 127.0.0.1:" + port +
                        "; for a phone on its network, serve with --listen 0.0.0.0:" + port +
                        " and open one of these on the phone:\n";
            for (const std::string& url : lan) {
                EXPECT_EQ(url.find("http://127."), std::string::npos) << url;
                EXPECT_EQ(url.find("http://169.254."), std::string::npos) << url;
                EXPECT_EQ(url.find("[fe80:"), std::string::npos) << url;
                expected += "  " + url + "\n";
            }
        }
        EXPECT_EQ(run.err, expected) << spelling;
        EXPECT_EQ(run.out, "") << spelling;  // the address, read above, alone
    }
}

// The modules a drawn code shows: its lines read back, two modules a character.
std::vector<std::vector<bool>> modulesOf(const std::vector<std::string>& lines) {
    std::vector<std::vector<bool>> rows;
    for (std::string line : lines) {
        const std::string start = "\x1B[30;107m";
        const std::string end = "\x1B[0m";
        EXPECT_TRUE(line.starts_with(start) && line.ends_with(end)) << line;
        line = line.substr(start.size(), line.size() - start.size() - end.size());
        std::vector<bool> top;
        std::vector<bool> bottom;
        for (std::size_t at = 0; at < line.size();) {
            const std::string one = line.substr(at, line[at] == ' ' ? 1 : 3);
            at += one.size();
            const bool upper = one == "\u2588" || one == "\u2580";
            const bool lower = one == "\u2588" || one == "\u2584";
            EXPECT_TRUE(upper || lower || one == " ") << one;
            top.push_back(upper);
            bottom.push_back(lower);
        }
        rows.push_back(top);
        rows.push_back(bottom);
    }
    return rows;
}

// libqrencode's own modules for the text, with the quiet zone around them.
std::vector<std::vector<bool>> expectedModules(const std::string& text) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), &QRcode_free);
    const int side = code->width + 2 * cli::kQrQuietZone;
    std::vector<std::vector<bool>> rows(std::size_t(side + side % 2),
                                        std::vector<bool>(std::size_t(side), false));
    for (int row = 0; row < code->width; ++row) {
        for (int column = 0; column < code->width; ++column) {
            rows[std::size_t(row + cli::kQrQuietZone)][std::size_t(column + cli::kQrQuietZone)] =
                (code->data[row * code->width + column] & 1) != 0;
        }
    }
    return rows;
}

// --qr draws each address a phone can open as a QR code below it: dark on light whatever the
// terminal's colours, a quiet zone around it; a loopback address gets none.
TEST_F(ServeTest, qr_drawsEachReachableAddress) {
    Server server({"--listen", "0.0.0.0", "--qr", suites.game});
    const ProgramRun run = server.stop();
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = {server.url()};  // read as it started
    for (std::size_t at = 0; at < run.out.size();) {
        const std::size_t end = run.out.find('\n', at);
        lines.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    cli::ListenAddress any = *cli::parseListenAddress("0.0.0.0");
    any.setPort(std::uint16_t(server.port()));
    std::size_t line = 0;
    int codes = 0;
    for (const std::string& url : cli::addressesToOpen(any)) {
        ASSERT_LT(line, lines.size());
        EXPECT_EQ(lines[line++], url);
        if (cli::isLoopbackUrl(url)) {
            continue;
        }
        const std::vector<std::vector<bool>> expected = expectedModules(url);
        const std::size_t count = expected.size() / 2;
        ASSERT_LE(line + count, lines.size()) << url;
        const std::vector<std::string> drawn(lines.begin() + std::ptrdiff_t(line),
                                             lines.begin() + std::ptrdiff_t(line + count));
        EXPECT_EQ(modulesOf(drawn), expected) << url;
        line += count;
        ++codes;
    }
    EXPECT_EQ(line, lines.size()) << run.out;
    if (codes == 0) {
        GTEST_SKIP() << "this machine has no network address to draw";
    }
}

// Drawn lines read back give the encoder's modules, the quiet zone around them light.
TEST(ServeQrTest, qrCodeLines_matchTheEncoderWithAQuietZone) {
    for (const std::string text : {"http://192.168.1.20:8080/", "http://[fd00::2]:65535/"}) {
        Reason why;
        const auto lines = cli::qrCodeLines(text, why);
        ASSERT_TRUE(lines) << why.message();
        EXPECT_EQ(modulesOf(*lines), expectedModules(text)) << text;
    }
}

TEST(ServeHelpTest, helpTellsOfServe) {
    TempHome home;
    const testing::CliRun main = testing::runCli(home.path(), "--help");
    EXPECT_EQ(main.status, 0);
    EXPECT_NE(main.out.find("tarnex-cli serve [--listen ADDR[:PORT]] FOLDER..."),
              std::string::npos);
    const testing::CliRun serve = testing::runCli(home.path(), "serve --help");
    EXPECT_EQ(serve.status, 0);
    EXPECT_EQ(serve.out, loadString(kTextServeUsage));
    // "serve" names the command only as the first argument: elsewhere it is a path.
    ASSERT_TRUE(testing::buildMidletSuite(home / "serve", "MIDlet-Name: S\r\n"));
    const testing::CliRun path = testing::runCli(home.path(), "-- serve");
    EXPECT_EQ(path.status, 0) << path.err;
    EXPECT_EQ(path.out, loadString(JobStatus::kDone) + "\tserve\n");
}

}  // namespace
}  // namespace tarnex
