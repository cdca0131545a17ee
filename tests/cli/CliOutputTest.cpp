// tarnex-cli when its standard output cannot take the report: the run fails and says so, and
// no file of the user's takes the place of the lost output.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "CliRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::BrokenOutput;
using testing::CliRun;
using testing::runCli;
using testing::runCliBroken;
using testing::TempHome;

TEST(CliOutputTest, lostOutput_exitsOneWithTheReason) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    // Its warnings go first on standard error, so the write error is never the run's first line.
    ASSERT_TRUE(testing::buildMidletSuite(work + "/a.jar", "Name: a\r\n"));
    const std::string archive = testing::readFile(work + "/a.jar");
    const std::string descriptor = "MIDlet-Jar-Size: " + std::to_string(archive.size()) +
                                   "\r\nMIDlet-Jar-URL: a.jar\r\nName: a\r\n";
    const std::string writeError = formatString(kTextCliWriteError, {""});
    struct Case {
        BrokenOutput output;
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {BrokenOutput::kClosed, {"a.jar"}, "Bad file descriptor"},
        {BrokenOutput::kFull, {"a.jar"}, "No space left on device"},
        {BrokenOutput::kFull, {"--json", "a.jar"}, "No space left on device"},
        {BrokenOutput::kFull, {"--help"}, "No space left on device"},
        {BrokenOutput::kClosed, {"--check", "a.jar"}, "Bad file descriptor"},
        {BrokenOutput::kClosed, {"--version"}, "Bad file descriptor"},
        {BrokenOutput::kPipeWithoutReader, {"a.jar"}, "Broken pipe"},
        {BrokenOutput::kPipeWithoutReader, {"--check", "--json", "a.jar"}, "Broken pipe"},
    };
    for (const Case& c : cases) {
        const std::string name = c.arguments.front() + " " + std::to_string(int(c.output));
        const CliRun run = runCliBroken(work, c.arguments, c.output);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_TRUE(("\n" + run.err).ends_with("\n" + writeError + c.reason + "\n"))
            << name << run.err;
        // Neither the archive nor its descriptor ever stands in for a closed output.
        EXPECT_EQ(testing::readFile(work + "/a.jar"), archive) << name;
        EXPECT_EQ(testing::readFile(work + "/a.jad"), descriptor) << name;
    }
}

TEST(CliOutputTest, namesAndValuesThatWouldHide_escapedInTextAndJson) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    // A name with a C1 control (NEL), a line separator and a byte that is not UTF-8, whose
    // version value holds a paragraph separator; and a text file with a separator in its name.
    const std::string odd = "a\xC2\x85\xE2\x80\xA8\xFF游戏.jar";
    const std::string bad = "b\xE2\x80\xA9.jar";
    ASSERT_TRUE(testing::buildMidletSuite(work + "/" + odd, "MIDlet-Version: 1\xE2\x80\xA9-2\r\n"));
    ASSERT_TRUE(testing::writeFile(work + "/" + bad, "not an archive"));
    const std::string arguments =
        "\"$(printf 'a\\302\\205\\342\\200\\250\\377游戏.jar')\" \"$(printf "
        "'b\\342\\200\\251.jar')\"";
    const std::string oddShown = "a\\302\\205\\342\\200\\250\\377游戏.jar";
    const std::string badShown = "b\\342\\200\\251.jar";
    const std::string versionWarning = formatString(kWarnBadVersion, {"1\\342\\200\\251-2"});
    const auto hidesNothing = [](const std::string& text) {
        for (const char* hidden :
             {"\xC2\x85", "\xC2\x9B", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xFF"}) {
            if (text.find(hidden) != std::string::npos) {
                return false;
            }
        }
        return true;
    };

    const CliRun text = runCli(work, arguments);
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_EQ(text.out, loadString(JobStatus::kDone) + "\t" + oddShown + "\n" +
                            loadString(JobStatus::kInvalidJar) + "\t" + badShown + "\n");
    EXPECT_NE(text.err.find(formatString(kTextCliWarning, {oddShown, versionWarning}) + "\n"),
              std::string::npos)
        << text.err;
    EXPECT_NE(text.err.find(
                  formatString(kTextCliReason, {badShown, loadString(ReasonText::kNotZip)}) + "\n"),
              std::string::npos)
        << text.err;
    EXPECT_TRUE(hidesNothing(text.err)) << text.err;

    // JSON keeps every character but writes these as escapes.
    const CliRun json = runCli(work, "--json " + arguments);
    EXPECT_NE(json.out.find("\"MIDlet-Version 1\\u2029-2 "), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"path\":\"b\\u2029.jar\""), std::string::npos) << json.out;
    EXPECT_TRUE(hidesNothing(json.out)) << json.out;

    // A check quotes the descriptor's value, here with a C1 control sequence that would clear
    // the screen.
    ASSERT_TRUE(testing::buildMidletSuite(work + "/c.jar", "MIDlet-Name: G\r\n"));
    ASSERT_TRUE(testing::writeFile(work + "/c.jad",
                                   "MIDlet-Jar-URL: c.jar\r\nMIDlet-Name: X\xC2\x9B[2JY\r\n"));
    const CliRun check = runCli(work, "--check c.jar");
    EXPECT_NE(
        check.out.find(
            "  " + formatString(kFindAttributeDiffers, {"MIDlet-Name", "X\\302\\233[2JY", "G"}) +
            "\n"),
        std::string::npos)
        << check.out;
    EXPECT_TRUE(hidesNothing(check.out)) << check.out;
}

// `bytes` read in `codeset`, as UTF-8; "(not <codeset>)" when they are not text of that set.
std::string decoded(const std::string& bytes, const char* codeset) {
    const iconv_t converter = ::iconv_open("UTF-8", codeset);
    std::string text(bytes.size() * 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* out = text.data();
    std::size_t outLeft = text.size();
    const bool whole = ::iconv(converter, &in, &inLeft, &out, &outLeft) != std::size_t(-1);
    ::iconv_close(converter);
    text.resize(text.size() - outLeft);
    return whole ? text : std::string("(not ") + codeset + ")";
}

// A file the C library cannot open for reading, with an error the catalogue has no text for:
// a Unix socket (ENXIO).
bool makeSocketFile(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Under a Chinese locale of another character set than UTF-8 (GBK on a Chinese Windows
// machine's neighbour), what people read is in that set, as gettext and ls write it, and the C
// library's own words for an error come in the user's language; JSON is UTF-8 in any locale.
TEST(CliOutputTest, localeCharacterSet_textsFollowItJsonStaysUtf8) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(makeSocketFile(work + "/游戏.jar"));
    const std::string out = "无法打开文件\t游戏.jar\n";
    const std::string err = "tarnex-cli: 游戏.jar: 无法打开：没有那个设备或地址\n";
    struct Case {
        std::string locale;
        const char* codeset;
    };
    const std::vector<Case> cases = {
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LC_CTYPE= LANG=zh_CN.GBK", "GBK"},
        {"LANGUAGE= LC_ALL=zh_CN.GBK", "GBK"},
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LC_CTYPE= LANG=zh_CN.UTF-8", "UTF-8"},
    };
    for (const Case& c : cases) {
        const CliRun text = runCli(work, "游戏.jar", "true", c.locale);
        EXPECT_EQ(text.status, 1) << c.locale;
        EXPECT_EQ(decoded(text.out, c.codeset), out) << c.locale;
        EXPECT_EQ(decoded(text.err, c.codeset), err) << c.locale;

        const CliRun json = runCli(work, "--json 游戏.jar", "true", c.locale);
        EXPECT_NE(
            json.out.find(
                "\"path\":\"游戏.jar\",\"status\":\"cannot-open\","
                "\"statusText\":\"无法打开文件\",\"reason\":\"无法打开：没有那个设备或地址\""),
            std::string::npos)
            << c.locale << json.out;
    }
    // The C locale's output stays the bytes scripts parse, in English.
    const CliRun plain = runCli(work, "游戏.jar");
    EXPECT_EQ(plain.err, "tarnex-cli: 游戏.jar: cannot open: No such device or address\n");
}

}  // namespace
}  // namespace tarnex
