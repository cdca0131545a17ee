// tarnex-cli when its standard output cannot take the report: the run fails and says so, and
// no file of the user's takes the place of the lost output.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::BrokenOutput;
using testing::CliRun;
using testing::RunCliBroken;
using testing::TempHome;

TEST(CliOutputTest, lostOutput_exitsOneWithTheReason) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    // Its warnings go first on standard error, so the write error is never the run's first line.
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/a.jar", "Name: a\r\n"));
    const std::string archive = testing::ReadFile(work + "/a.jar");
    const std::string descriptor = "MIDlet-Jar-Size: " + std::to_string(archive.size()) +
                                   "\r\nMIDlet-Jar-URL: a.jar\r\nName: a\r\n";
    const std::string writeError = FormatString(kTextCliWriteError, {""});
    struct Case {
        BrokenOutput output;
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {BrokenOutput::Closed, {"a.jar"}, "Bad file descriptor"},
        {BrokenOutput::Full, {"a.jar"}, "No space left on device"},
        {BrokenOutput::Full, {"--json", "a.jar"}, "No space left on device"},
        {BrokenOutput::Full, {"--help"}, "No space left on device"},
        {BrokenOutput::Closed, {"--check", "a.jar"}, "Bad file descriptor"},
        {BrokenOutput::Closed, {"--version"}, "Bad file descriptor"},
        {BrokenOutput::PipeWithoutReader, {"a.jar"}, "Broken pipe"},
        {BrokenOutput::PipeWithoutReader, {"--check", "--json", "a.jar"}, "Broken pipe"},
    };
    for (const Case& c : cases) {
        const std::string name = c.arguments.front() + " " + std::to_string(int(c.output));
        const CliRun run = RunCliBroken(work, c.arguments, c.output);
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_TRUE(("\n" + run.err).ends_with("\n" + writeError + c.reason + "\n"))
            << name << run.err;
        // Neither the archive nor its descriptor ever stands in for a closed output.
        EXPECT_EQ(testing::ReadFile(work + "/a.jar"), archive) << name;
        EXPECT_EQ(testing::ReadFile(work + "/a.jad"), descriptor) << name;
    }
}

}  // namespace
}  // namespace tarnex
