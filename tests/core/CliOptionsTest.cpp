// tarnex-cli's options as GNU programs read them, and the pipeline options: lists of paths,
// quiet and strict runs, a folder for the descriptors.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::CliRun;
using testing::RunCli;
using testing::TempHome;
namespace fs = std::filesystem;

// The expected standard error for a refused command line is the formatted message, then the line
// pointing to help, each ending in a newline.
std::string Refused(int text, const std::string& option) {
    return FormatString(text, {option}) + "\n" + LoadString(kTextCliTryHelp) + "\n";
}

TEST(CliOptionsTest, refusedOptions_oneLineAndWhereHelpIs) {
    TempHome home;
    // As getopt reports them: "-qx" names only -x because -q is known, "--frob=1" names the option
    // without its value, and "--qu" is taken as an abbreviation of --quiet.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--frobnicate x.jar", Refused(kTextCliUnknownOption, "--frobnicate")},
        {"--frob=1 x.jar", Refused(kTextCliUnknownOption, "--frob")},
        {"-x x.jar", Refused(kTextCliUnknownOption, "-x")},
        {"-qx x.jar", Refused(kTextCliUnknownOption, "-x")},
        {"--json -xq x.jar", Refused(kTextCliUnknownOption, "-x")},
        {"--json=yes x.jar", Refused(kTextCliUnwantedArgument, "--json")},
        {"--qu=yes x.jar", Refused(kTextCliUnwantedArgument, "--qu")},
        {"x.jar --output-dir", Refused(kTextCliMissingArgument, "--output-dir")},
        {"x.jar -d", Refused(kTextCliMissingArgument, "-d")},
        {"x.jar --files-from", Refused(kTextCliMissingArgument, "--files-from")},
        // Echoed as escapes, as names are.
        {"\"$(printf -- '--a\\302\\205\\377')\" x.jar",
         Refused(kTextCliUnknownOption, "--a\\302\\205\\377")},
        {"-j \"$(printf '4\\342\\200\\250')\" x.jar", Refused(kTextCliBadJobs, "4\\342\\200\\250")},
        {"", LoadString(kTextCliNoPath) + "\n" + LoadString(kTextCliTryHelp) + "\n"},
    };
    for (const auto& [arguments, err] : cases) {
        const CliRun run = RunCli(home.Path(), arguments);
        // Every refused command line exits 2 and writes nothing to standard output.
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_EQ(run.err, err) << arguments;
    }
}

TEST(CliOptionsTest, helpAndVersion_shortLongAndAbbreviated) {
    TempHome home;
    const std::string help = LoadString(kTextCliUsage);
    const std::string version = LoadString(kTextCliVersion) + "\n";
    // Help and version win over paths and over a later unknown option, as "--version --frob"
    // shows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-h", help},    {"--help", help},    {"--he", help},         {"x.jar -h", help},
        {"-V", version}, {"--vers", version}, {"-qV x.jar", version}, {"--version --frob", version},
    };
    for (const auto& [arguments, out] : cases) {
        const CliRun run = RunCli(home.Path(), arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        EXPECT_EQ(run.out, out) << arguments;
    }
}

// Display columns of one line of UTF-8: East Asian characters take two.
std::size_t Columns(const std::string& line) {
    // Counts by lead byte: ASCII counts 1, lead bytes from 0xC0 to 0xDF count 1, lead bytes from
    // 0xE0 up count 2, and continuation bytes count 0. A three-byte character therefore counts 2 +
    // 0 + 0 = 2.
    std::size_t columns = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        columns += byte < 0x80 ? 1 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    }
    return columns;
}

TEST(CliOptionsTest, help_fitsEightyColumns) {
    TempHome home;
    const CliRun run = RunCli(home.Path(), "--help");
    ASSERT_FALSE(run.out.empty());
    std::size_t start = 0;
    // Splits on '\n'. A last line without a trailing newline is not measured.
    for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = run.out.substr(start, end - start);
        EXPECT_LE(Columns(line), 80u) << line;
    }
    for (const char* option : {"--check", "--json", "--quiet", "--strict", "--files-from", "--null",
                               "--output-dir", "--help", "--version"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

// home is declared before work because work's initializer calls home.MakeFolder. Reordering these
// members would use home before it is constructed.
struct Suites {
    TempHome home;
    std::string work = home.MakeFolder("work");
    // The plain report line: status text, a tab, then the path under work.
    std::string Line(int text, const std::string& name) const {
        return LoadString(text) + "\t" + work + "/" + name + "\n";
    }
    std::string Line(JobStatus status, const std::string& name) const {
        return Line(int(status), name);
    }
};

TEST(CliOptionsTest, filesFrom_namesKeptByteForByteInOrder) {
    Suites s;
    ASSERT_TRUE(testing::BuildMidletSuite(s.work + "/a b.jar", "Name: a\r\n"));
    ASSERT_TRUE(testing::BuildMidletSuite(s.work + "/\xD3\xCE.jar", "Name: y\r\n"));
    ASSERT_TRUE(testing::BuildMidletSuite(s.work + "/new\nline.jar", "Name: n\r\n"));
    // The empty line is skipped. The last line, "new", has no newline but is still read, and as no
    // such file exists it reports cannot-open.
    ASSERT_TRUE(testing::WriteFile(s.work + "/lines.txt", "a b.jar\n\n\xD3\xCE.jar\nnew"));
    ASSERT_TRUE(
        testing::WriteFile(s.work + "/nuls.txt", std::string("new\nline.jar\0a b.jar", 21)));
    struct Case {
        std::string arguments;
        int status;
        std::string out;
    };
    // The third case shows that paths given on the command line come before listed ones, that
    // lists are read in the order given, and that under --null all of lines.txt is one name
    // containing line breaks.
    const std::vector<Case> cases = {
        {"--files-from lines.txt", 1,
         s.Line(JobStatus::kDone, "a b.jar") + s.Line(JobStatus::kDone, "\\323\\316.jar") +
             s.Line(JobStatus::kCannotOpen, "new")},
        // A line break in a name is kept; such a name cannot be written in a descriptor. The
        // report shows it, and bytes that are not UTF-8, as escapes.
        {"-0 --files-from=- <nuls.txt", 1,
         s.Line(JobStatus::kInvalidJar, "new\\nline.jar") + s.Line(JobStatus::kDone, "a b.jar")},
        {"--null --files-from nuls.txt --files-from lines.txt -- \"$(printf '\\323\\316.jar')\"", 1,
         s.Line(JobStatus::kDone, "\\323\\316.jar") +
             s.Line(JobStatus::kInvalidJar, "new\\nline.jar") +
             s.Line(JobStatus::kDone, "a b.jar") +
             s.Line(JobStatus::kCannotOpen, "a b.jar\\n\\n\\323\\316.jar\\nnew")},
        {"--files-from - </dev/null", 0, ""},  // nothing found is nothing to do
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(s.work, c.arguments);
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.err;
    }
}

TEST(CliOptionsTest, filesFromUnreadable_usageFailureBeforeAnyJob) {
    Suites s;
    ASSERT_TRUE(testing::BuildMidletSuite(s.work + "/a.jar", "Name: a\r\n"));
    // Both a missing file and a folder count as unreadable lists.
    for (const std::string list : {"missing.txt", "."}) {
        const CliRun run = RunCli(s.work, "a.jar --files-from " + list);
        EXPECT_EQ(run.status, 2) << list;
        EXPECT_EQ(run.out, "") << list;
        // The reason is formatted as empty, so only the message prefix is compared and the
        // system's wording is left out.
        EXPECT_TRUE(run.err.starts_with(FormatString(kTextCliPathList, {list, ""})))
            << list << ": " << run.err;
        // No a.jad proves the failure came before a.jar was converted.
        EXPECT_FALSE(fs::exists(s.work + "/a.jad")) << list;
    }
}

TEST(CliOptionsTest, quietAndStrict_lineAndExitStatus) {
    Suites s;
    ASSERT_TRUE(testing::BuildMidletSuite(s.work + "/good.jar", testing::kCompleteManifest));
    // A manifest with only Manifest-Version converts, but with warnings. --strict alone turns
    // those warnings into exit status 1.
    ASSERT_TRUE(testing::BuildMidletSuite(s.work + "/plain.jar", "Manifest-Version: 1.0\r\n"));
    ASSERT_TRUE(testing::WriteFile(s.work + "/bad.jar", "not an archive"));
    struct Case {
        std::string arguments;
        int status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"good.jar", 0, s.Line(JobStatus::kDone, "good.jar")},
        {"--strict good.jar", 0, s.Line(JobStatus::kDone, "good.jar")},
        {"plain.jar", 0, s.Line(JobStatus::kDone, "plain.jar")},
        {"--strict plain.jar", 1, s.Line(JobStatus::kDone, "plain.jar")},
        {"-q good.jar plain.jar", 0, ""},
        {"--quiet --strict good.jar bad.jar plain.jar", 1,
         s.Line(JobStatus::kInvalidJar, "bad.jar")},
        {"--check -q good.jar missing.jar", 1, s.Line(kCheckCannotOpen, "missing.jar")},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(s.work, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.arguments;
    }
    // Quiet keeps the reasons and warnings: a strict failure says why.
    const CliRun run = RunCli(s.work, "-q --strict plain.jar");
    EXPECT_NE(run.err.find(FormatString(kTextCliWarning,
                                        {s.work + "/plain.jar", LoadString(kWarnNoMidlet1)})),
              std::string::npos)
        << run.err;
}

TEST(CliOptionsTest, outputDir_descriptorsThereUrlUnchanged) {
    Suites s;
    s.home.MakeFolder("work/sub");
    const std::string out = s.home.MakeFolder("out");
    ASSERT_TRUE(testing::BuildMidletSuite(s.work + "/sub/a.v1.jar", testing::kCompleteManifest));
    const std::string size = std::to_string(fs::file_size(s.work + "/sub/a.v1.jar"));
    // The short option with a relative folder, the long form with an absolute folder and a
    // trailing slash, and an abbreviation, each given a folder or a single archive.
    for (const std::string& arguments :
         {std::string("-d ../out sub"), "--output-dir=" + out + "/ sub/a.v1.jar",
          std::string("--out ../out sub")}) {
        // Removing the descriptor between runs makes each run write it afresh.
        fs::remove(out + "/a.jad");
        const CliRun run = RunCli(s.work, arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        EXPECT_EQ(run.out, s.Line(JobStatus::kDone, "sub/a.v1.jar")) << arguments;
        // The URL stays the archive's bare name even though the descriptor lies in another folder.
        // The ".v1" part is dropped from the descriptor's name.
        EXPECT_EQ(testing::ReadFile(out + "/a.jad"), "MIDlet-Jar-Size: " + size +
                                                         "\r\nMIDlet-Jar-URL: a.v1.jar\r\n" +
                                                         testing::kCompleteManifest)
            << arguments;
        EXPECT_FALSE(fs::exists(s.work + "/sub/a.jad")) << arguments;
    }
    // --check needs the same -d to find the descriptors it compares.
    EXPECT_EQ(RunCli(s.work, "--check -d ../out sub").status, 0);
    EXPECT_EQ(RunCli(s.work, "--check sub").status, 1);  // none beside the archive
}

TEST(CliOptionsTest, outputDirNotAFolder_usageFailureBeforeAnyJob) {
    Suites s;
    ASSERT_TRUE(testing::BuildMidletSuite(s.work + "/a.jar", "Name: a\r\n"));
    // "''" gives the option an empty folder name through the shell.
    for (const std::string folder : {"missing", "a.jar", "''"}) {
        const CliRun run = RunCli(s.work, "-d " + folder + " a.jar");
        EXPECT_EQ(run.status, 2) << folder;
        EXPECT_EQ(run.out, "") << folder;
        EXPECT_FALSE(run.err.empty()) << folder;
        EXPECT_FALSE(fs::exists(s.work + "/a.jad")) << folder;
    }
}

}  // namespace
}  // namespace tarnex
