// tarnex-cli --json: typed records that any JSON reader takes, with every byte of a path kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CliRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::TempHome;

// The bytes in base64 as coreutils writes them.
std::string Base64(const TempHome& home, const std::string& bytes) {
    // Each call overwrites the same bytes.bin. -w0 keeps the encoding on one line with no trailing
    // wrap, so it can be pasted straight into an expected JSON string.
    const std::string file = home / "bytes.bin";
    testing::WriteFile(file, bytes);
    return testing::RunProgram({"base64", "-w0", file}).out;
}

// Adds no escaping, so it only suits catalogue texts that the JSON carries verbatim.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

TEST(CliJsonTest, conversions_typedRecordsThenSummary) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/\xD3\xCE.v21.jar", "MIDlet-Name: Y\r\n"));
    const std::string missingPath = "/nonexist";
    // printf's octal escapes produce the same two bytes as the file name, so the argument reaches
    // the program without passing through any encoding.
    const CliRun run =
        RunCli(work, "--json " + missingPath + " \"$(printf '\\323\\316.v21.jar')\"");
    // The cannot-open job alone makes the exit status 1, even though the other job succeeds.
    EXPECT_EQ(run.status, 1) << run.err;
    // The two paths differ in length by 4 bytes: their base64 end in different paddings.
    const std::string path = work + "/\xD3\xCE.v21.jar";
    // The expected descriptor name drops the ".v21" version part of the archive name.
    const std::string descriptor = work + "/\xD3\xCE.jad";
    // Four missing attributes plus the missing MIDlet-1 warning make the 5 warnings counted in the
    // summary.
    const std::string warnings =
        Quoted(FormatString(kWarnMissing, {"MIDlet-Version"})) + "," +
        Quoted(FormatString(kWarnMissing, {"MIDlet-Vendor"})) + "," +
        Quoted(FormatString(kWarnMissing, {"MicroEdition-Profile"})) + "," +
        Quoted(FormatString(kWarnMissing, {"MicroEdition-Configuration"})) + "," +
        Quoted(LoadString(kWarnNoMidlet1));
    // A path that is valid UTF-8 is a plain string, while the other becomes an object holding
    // base64 bytes. Reason and descriptor are null where there is none. The summary lists every
    // status key, including those with a count of 0.
    EXPECT_EQ(run.out,
              "{\"type\":\"conversion\",\"path\":\"/nonexist\",\"status\":\"cannot-open\","
              "\"statusText\":" +
                  Quoted(LoadString(JobStatus::kCannotOpen)) +
                  ",\"reason\":\"cannot open: No such file or directory\",\"warnings\":[],"
                  "\"descriptor\":null}\n"
                  "{\"type\":\"conversion\",\"path\":{\"bytes\":\"" +
                  Base64(home, path) + "\"},\"status\":\"done\",\"statusText\":" +
                  Quoted(LoadString(JobStatus::kDone)) + ",\"reason\":null,\"warnings\":[" +
                  warnings + "],\"descriptor\":{\"bytes\":\"" + Base64(home, descriptor) +
                  "\"}}\n"
                  "{\"type\":\"summary\",\"mode\":\"convert\",\"jobs\":2,\"statuses\":"
                  "{\"cannot-open\":1,\"done\":1,\"invalid\":0},\"warnings\":5,\"errors\":0,"
                  "\"exitStatus\":1}\n");
}

TEST(CliJsonTest, textNotUtf8_writtenAsBytesInItsArray) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    // The complete manifest gives no warnings of its own, so the only warnings come from the icon
    // whose name is not UTF-8.
    const std::string manifest =
        std::string(testing::kCompleteManifest) + "MIDlet-Icon: \xFF.png\r\n";
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/a.jar", manifest));
    const CliRun run = RunCli(work, "--json a.jar");
    const std::string warnings = "\"warnings\":[{\"bytes\":\"" +
                                 Base64(home, FormatString(kWarnIconMissing, {"\xFF.png"})) +
                                 "\"}," + Quoted(LoadString(kWarnNotUtf8)) + "]";
    // Uses find, so only the warnings array is checked: the formatted icon warning is written as
    // bytes, followed by a separate plain-string warning.
    EXPECT_NE(run.out.find(warnings), std::string::npos) << run.out;
}

TEST(CliJsonTest, checks_verdictFindingsAndDescriptorOnlyWhereCompared) {
    TempHome home;
    const std::string work = home.MakeFolder("work");
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/a.jar", testing::kCompleteManifest));
    ASSERT_TRUE(testing::BuildMidletSuite(work + "/b.jar", "MIDlet-Name: B\r\n"));
    // A plain conversion first writes a.jad, so the check finds a.jar consistent and b.jar without
    // a descriptor.
    ASSERT_EQ(RunCli(work, "a.jar").status, 0);
    // --quiet drops the consistent record. Only b.jar's record, with its extra findings array, and
    // the summary remain.
    const CliRun run = RunCli(work, "--check --json --quiet a.jar b.jar");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "{\"type\":\"check\",\"path\":\"" + work +
                           "/b.jar\",\"status\":\"missing\",\"statusText\":" +
                           Quoted(LoadString(kCheckMissing)) +
                           ",\"reason\":null,\"warnings\":[],\"descriptor\":null,\"findings\":[" +
                           Quoted(FormatString(kFindNoDescriptor, {work + "/b.jad"})) +
                           "]}\n"
                           "{\"type\":\"summary\",\"mode\":\"check\",\"jobs\":2,\"statuses\":"
                           "{\"cannot-open\":0,\"consistent\":1,\"inconsistent\":0,\"missing\":1},"
                           "\"warnings\":0,\"findings\":1,\"errors\":0,\"exitStatus\":1}\n");
}

TEST(CliJsonTest, unreadableFolder_errorRecordCounted) {
    // Permission bits do not stop root from reading the folder, so the error could never occur.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    TempHome home;
    const std::string work = home.MakeFolder("work");
    home.MakeFolder("work/locked");
    // With mode 0 the folder cannot be listed. The mode is restored before any check runs.
    chmod((work + "/locked").c_str(), 0);
    const CliRun run = RunCli(work, "--json .");
    chmod((work + "/locked").c_str(), 0700);
    EXPECT_EQ(run.status, 1);
    // No archive was found, so jobs is 0. The error record still counts in "errors" and makes the
    // exit status 1.
    EXPECT_EQ(run.out, "{\"type\":\"error\",\"error\":\"unreadable-folder\",\"path\":\"" + work +
                           "/locked\",\"reason\":\"Permission denied\"}\n"
                           "{\"type\":\"summary\",\"mode\":\"convert\",\"jobs\":0,\"statuses\":"
                           "{\"cannot-open\":0,\"done\":0,\"invalid\":0},\"warnings\":0,"
                           "\"errors\":1,\"exitStatus\":1}\n");
}

}  // namespace
}  // namespace tarnex
