// What the README tells build systems to do, run as it is written there.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "CliRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"

namespace tarnex {
namespace {

using testing::CliRun;
using testing::readFile;
using testing::TempHome;
namespace fs = std::filesystem;

// The fenced block that follows `marker` in the README, without its fences; empty when there is
// none.
std::string readmeBlock(const std::string& marker) {
    const std::string readme = readFile(TARNEX_SOURCE_DIR "/README.md");
    const std::size_t at = readme.find(marker);
    const std::size_t open = readme.find("```", at);
    const std::size_t start = readme.find('\n', open);
    const std::size_t end = readme.find("\n```", start);
    if (at == std::string::npos || open == std::string::npos || end == std::string::npos) {
        return {};
    }
    return readme.substr(start + 1, end - start);
}

// The README's make rule, in a Makefile of its own, with tarnex-cli found in PATH as an
// installed one is: the target is made, lines added to it by hand are kept, and an archive newer
// than its unchanged descriptor leaves make nothing to do once the rule has run.
TEST(CliReadmeTest, makeRule_runsAsWritten) {
    const std::string rule = readmeBlock("<!-- make-rule -->");
    ASSERT_TRUE(rule.starts_with("%.jad: %.jar\n")) << rule;
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::writeFile(work + "/Makefile", rule));
    const std::string manifest =
        "MIDlet-Name: Hello\r\nMIDlet-Version: 1.0.2\r\nMIDlet-Vendor: Us\r\n"
        "MIDlet-1: Hello, , hello.Hello\r\nMicroEdition-Profile: MIDP-2.0\r\n"
        "MicroEdition-Configuration: CLDC-1.1\r\n";
    const std::string jar = work + "/hello-1.0.2.jar";
    const std::string jad = work + "/hello-1.0.2.jad";
    ASSERT_TRUE(testing::buildMidletSuite(jar, manifest));
    const std::string program = TARNEX_CLI_PATH;
    const std::string make = "export PATH='" + program.substr(0, program.rfind('/')) +
                             "':\"$PATH\" && " + testing::kCLocale + " make ";
    const std::string head = "MIDlet-Jar-Size: " + std::to_string(fs::file_size(jar)) +
                             "\r\nMIDlet-Jar-URL: hello-1.0.2.jar\r\n";
    // The archive made after the descriptor, as a build that packs it again makes it; both in
    // the past, as a run of make finds them.
    const auto archiveNewer = [&] {
        const auto now = fs::file_time_type::clock::now();
        fs::last_write_time(jad, now - std::chrono::seconds(20));
        fs::last_write_time(jar, now - std::chrono::seconds(10));
    };

    CliRun run = testing::runShell(work, make + "hello-1.0.2.jad");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readFile(jad), head + manifest);
    EXPECT_EQ(testing::runShell(work, make + "-q hello-1.0.2.jad").status, 0);

    const std::string own = "MIDlet-Install-Notify: https://example.com/installed\r\n";
    ASSERT_TRUE(testing::writeFile(jad, readFile(jad) + own));
    for (int round = 0; round < 2; ++round) {
        archiveNewer();
        EXPECT_EQ(testing::runShell(work, make + "-q hello-1.0.2.jad").status, 1) << round;
        run = testing::runShell(work, make + "hello-1.0.2.jad");
        EXPECT_EQ(run.status, 0) << round << ": " << run.out << run.err;
        EXPECT_EQ(readFile(jad), head + manifest + own) << round;
        // The second round leaves the descriptor's bytes as they were.
        EXPECT_EQ(testing::runShell(work, make + "-q hello-1.0.2.jad").status, 0) << round;
    }
}

}  // namespace
}  // namespace tarnex
