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
using testing::runCli;
using testing::TempHome;

// The bytes in base64 as coreutils writes them.
std::string base64(const TempHome& home, const std::string& bytes) {
    // The bytes go through a file in the temporary home because they may not be valid text. The
    // -w0 flag keeps the encoding on one unwrapped line, as the JSON records hold it.
    const std::string file = home / "bytes.bin";
    testing::writeFile(file, bytes);
    return testing::runProgram({"base64", "-w0", file}).out;
}

// The text is wrapped in quotes exactly as it stands, with no escaping added.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A warning's record: its code and its text.
std::string warning(const std::string& code, const std::string& text) {
    // `text` is already a JSON value, either a quoted string or a {"bytes":...} object, so it goes
    // in without quotes.
    return "{\"code\":\"" + code + "\",\"text\":" + text + "}";
}

TEST(CliJsonTest, conversions_typedRecordsThenSummary) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    // The name begins with two bytes that do not form valid UTF-8. Its record must therefore give
    // the path as a base64 "bytes" object, not as a string.
    ASSERT_TRUE(testing::buildMidletSuite(work + "/\xD3\xCE.v21.jar", "MIDlet-Name: Y\r\n"));
    const std::string missingPath = "/nonexist";
    // printf's octal escapes produce the same two bytes as the hex escapes above, so the shell
    // passes the real file name.
    const CliRun run =
        runCli(work, "--json " + missingPath + " \"$(printf '\\323\\316.v21.jar')\"");
    // The exit status is 1 because one of the two jobs cannot open its archive.
    EXPECT_EQ(run.status, 1) << run.err;
    // The two paths differ in length by 4 bytes: their base64 end in different paddings.
    const std::string path = "\xD3\xCE.v21.jar";
    const std::string descriptor = "\xD3\xCE.jad";
    // The manifest gives only MIDlet-Name. That yields four missing-attribute warnings in this
    // order, then no-midlet-1: five in all, matching the summary count.
    const std::string warnings =
        warning("missing-attribute", quoted(formatString(kWarnMissing, {"MIDlet-Version"}))) + "," +
        warning("missing-attribute", quoted(formatString(kWarnMissing, {"MIDlet-Vendor"}))) + "," +
        warning("missing-attribute", quoted(formatString(kWarnMissing, {"MicroEdition-Profile"}))) +
        "," +
        warning("missing-attribute",
                quoted(formatString(kWarnMissing, {"MicroEdition-Configuration"}))) +
        "," + warning("no-midlet-1", quoted(loadString(kWarnNoMidlet1)));
    // One record is written per job, in argument order, and the summary comes last. The
    // plain-ASCII path stays a string. Reason holds the system error text, and statuses lists
    // every status, zeros included, in sorted key order.
    EXPECT_EQ(run.out,
              "{\"type\":\"conversion\",\"path\":\"/nonexist\",\"status\":\"cannot-open\","
              "\"statusText\":" +
                  quoted(loadString(JobStatus::kCannotOpen)) +
                  ",\"reason\":\"cannot open: No such file or directory\",\"warnings\":[],"
                  "\"descriptor\":null}\n"
                  "{\"type\":\"conversion\",\"path\":{\"bytes\":\"" +
                  base64(home, path) + "\"},\"status\":\"done\",\"statusText\":" +
                  quoted(loadString(JobStatus::kDone)) + ",\"reason\":null,\"warnings\":[" +
                  warnings + "],\"descriptor\":{\"bytes\":\"" + base64(home, descriptor) +
                  "\"}}\n"
                  "{\"type\":\"summary\",\"mode\":\"convert\",\"jobs\":2,\"statuses\":"
                  "{\"cannot-open\":1,\"cannot-write\":0,\"done\":1,\"invalid\":0},\"warnings\":5,"
                  "\"errors\":0,"
                  "\"exitStatus\":1}\n");
}

// A descriptor that could not be written is no fault of the archive: its own status, in the
// line, in the record and in the summary, and the run fails. An archive without a manifest fails
// it too.
TEST(CliJsonTest, descriptorNotWritten_ownStatusAndRunFails) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/kept.jar", "MIDlet-Name: Y\r\n"));
    ASSERT_TRUE(testing::writeFile(work + "/kept.jad", "kept"));
    // Mode 0444 makes overwriting the existing descriptor fail. The last check confirms its
    // contents were left untouched.
    ASSERT_EQ(::chmod((work + "/kept.jad").c_str(), 0444), 0);
    // This archive has no manifest entry, so the job ends with the invalid-jar status.
    ASSERT_TRUE(testing::buildZip(work + "/bare.jar", {{"hello/Main.class", "code"}}));

    // Without --json, each line is the status text, a tab, then the path.
    const CliRun text = runCli(work, "kept.jar bare.jar");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, loadString(JobStatus::kCannotWrite) + "\tkept.jar\n" +
                            loadString(JobStatus::kInvalidJar) + "\tbare.jar\n");
    const CliRun json = runCli(work, "--json kept.jar bare.jar");
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("\"status\":\"cannot-write\",\"statusText\":" +
                            quoted(loadString(JobStatus::kCannotWrite))),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"cannot-open\":0,\"cannot-write\":1,\"done\":0,\"invalid\":1}"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(testing::readFile(work + "/kept.jad"), "kept");
}

TEST(CliJsonTest, textNotUtf8_writtenAsBytesInItsArray) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    // 0xFF never occurs in valid UTF-8, so the icon name makes the manifest not UTF-8.
    const std::string manifest =
        std::string(testing::kCompleteManifest) + "MIDlet-Icon: \xFF.png\r\n";
    ASSERT_TRUE(testing::buildMidletSuite(work + "/a.jar", manifest));
    const CliRun run = runCli(work, "--json a.jar");
    // The icon-missing text contains the 0xFF byte, so it is written as bytes. The not-utf-8
    // warning's own text stays a plain string.
    const std::string warnings =
        "\"warnings\":[" +
        warning(
            "icon-missing",
            "{\"bytes\":\"" + base64(home, formatString(kWarnIconMissing, {"\xFF.png"})) + "\"}") +
        "," + warning("not-utf-8", quoted(loadString(kWarnNotUtf8))) + "]";
    EXPECT_NE(run.out.find(warnings), std::string::npos) << run.out;
}

// Programs read a warning by its code, which is the same in every language; the text is for
// people and carries no "warning: " of its own, in a conversion as in a check.
TEST(CliJsonTest, warnings_sameCodesInEveryLanguageTextsWithoutPrefix) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    // A MIDP-1.0 suite without a vendor, whose descriptor gives another version.
    ASSERT_TRUE(testing::buildMidletSuite(work + "/old.jar",
                                          "MIDlet-Name: Old\r\nMIDlet-Version: 1.0\r\n"
                                          "MicroEdition-Profile: MIDP-1.0\r\n"));
    // The lambda collects every warning code in order of appearance. For each {"code":" it takes
    // the text up to the next quote, then resumes searching one byte past that match.
    const auto codes = [](const std::string& out) {
        std::vector<std::string> found;
        const std::string key = "{\"code\":\"";
        for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
            const auto start = at + key.size();
            found.push_back(out.substr(start, out.find('"', start) - start));
        }
        return found;
    };
    const std::vector<std::string> conversionCodes = {"missing-attribute", "missing-attribute",
                                                      "no-midlet-1"};
    const std::vector<std::string> checkCodes = {"midp1-value-differs", "missing-attribute",
                                                 "missing-attribute"};
    // Clearing LANGUAGE, LC_ALL and LC_MESSAGES lets LANG choose translated messages. The codes
    // must still match those from the C locale.
    for (const std::string& locale :
         {testing::kCLocale, std::string("LANGUAGE= LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8")}) {
        const CliRun conversion = runCli(work, "--json old.jar", "true", locale);
        EXPECT_EQ(codes(conversion.out), conversionCodes) << locale << conversion.out;
        // MIDlet-Version 1.1 is appended to the descriptor left by the conversion. It now
        // disagrees with the manifest's 1.0, which the check reports as midp1-value-differs.
        ASSERT_TRUE(testing::writeFile(
            work + "/old.jad", testing::readFile(work + "/old.jad") + "MIDlet-Version: 1.1\r\n"));
        const CliRun check = runCli(work, "--check --json old.jar", "true", locale);
        EXPECT_EQ(codes(check.out), checkCodes) << locale << check.out;
        for (const std::string& out : {conversion.out, check.out}) {
            // Both the English and the Chinese word for "warning" are checked, so a translated
            // prefix cannot slip through.
            for (const char* prefix : {"\"text\":\"warning", "\"text\":\"警告"}) {
                EXPECT_EQ(out.find(prefix), std::string::npos) << locale << out;
            }
        }
    }
}

TEST(CliJsonTest, checks_verdictFindingsAndDescriptorOnlyWhereCompared) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/a.jar", testing::kCompleteManifest));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/b.jar", "MIDlet-Name: B\r\n"));
    // Converting a.jar first writes a.jad, so a.jar checks as consistent. b.jar has no descriptor
    // and checks as missing.
    ASSERT_EQ(runCli(work, "a.jar").status, 0);
    const CliRun run = runCli(work, "--check --json --quiet a.jar b.jar");
    EXPECT_EQ(run.status, 1) << run.err;
    // With --quiet, only b.jar's record is printed, yet the summary still counts both jobs. Its
    // descriptor is null because nothing was compared.
    EXPECT_EQ(run.out,
              "{\"type\":\"check\",\"path\":\"b.jar\",\"status\":\"missing\","
              "\"statusText\":" +
                  quoted(loadString(kCheckMissing)) +
                  ",\"reason\":null,\"warnings\":[],\"descriptor\":null,\"findings\":[" +
                  quoted(formatString(kFindNoDescriptor, {"b.jad"})) +
                  "]}\n"
                  "{\"type\":\"summary\",\"mode\":\"check\",\"jobs\":2,\"statuses\":"
                  "{\"cannot-open\":0,\"consistent\":1,\"inconsistent\":0,\"missing\":1},"
                  "\"warnings\":0,\"findings\":1,\"errors\":0,\"exitStatus\":1}\n");
}

TEST(CliJsonTest, unreadableFolder_errorRecordCounted) {
    // Permission bits do not stop root, so the locked folder would be read and the expected error
    // would never occur.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    TempHome home;
    const std::string work = home.makeFolder("work");
    home.makeFolder("work/locked");
    // The mode is restored to 0700 straight after the run, before any check, so the folder is
    // readable again however the checks turn out.
    chmod((work + "/locked").c_str(), 0);
    const CliRun run = runCli(work, "--json .");
    chmod((work + "/locked").c_str(), 0700);
    EXPECT_EQ(run.status, 1);
    // The walk of "." reports the locked folder as an error record rather than a job. It counts
    // one error and zero jobs, and the run exits with 1.
    EXPECT_EQ(run.out,
              "{\"type\":\"error\",\"error\":\"unreadable-folder\",\"path\":"
              "\"./locked\",\"reason\":\"Permission denied\"}\n"
              "{\"type\":\"summary\",\"mode\":\"convert\",\"jobs\":0,\"statuses\":"
              "{\"cannot-open\":0,\"cannot-write\":0,\"done\":0,\"invalid\":0},\"warnings\":0,"
              "\"errors\":1,\"exitStatus\":1}\n");
}

}  // namespace
}  // namespace tarnex
