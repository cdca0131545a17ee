// tarnex-cli in build pipelines: descriptors updated rather than rewritten, a deployment URL,
// attributes of the descriptor alone, descriptors named as the build names them, and archives
// named on each line as the user gave them.
#include <gtest/gtest.h>

#include <filesystem>

#include "CaseName.h"
#include "CliRun.h"
#include "TestPki.h"
#include "ZipBuilder.h"
#include "core/descriptor/DescriptorName.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::CliRun;
using testing::readFile;
using testing::runCli;
using testing::TempHome;
namespace fs = std::filesystem;

constexpr const char* kManifest =
    "MIDlet-Name: Hello\r\nMIDlet-Version: 1.0.2\r\nMIDlet-Vendor: Us\r\n"
    "MIDlet-1: Hello, , hello.Hello\r\nMicroEdition-Profile: MIDP-2.0\r\n"
    "MicroEdition-Configuration: CLDC-1.1\r\n\r\n";
// The manifest as it stands before lines of the descriptor's own: no blank line after it.
constexpr const char* kManifestLines =
    "MIDlet-Name: Hello\r\nMIDlet-Version: 1.0.2\r\nMIDlet-Vendor: Us\r\n"
    "MIDlet-1: Hello, , hello.Hello\r\nMicroEdition-Profile: MIDP-2.0\r\n"
    "MicroEdition-Configuration: CLDC-1.1\r\n";

// A folder with a suite, hello-1.0.2.jar, as a Maven-style build names it.
struct Build {
    TempHome home;
    std::string work = home.makeFolder("work");
    std::string jar = work + "/hello-1.0.2.jar";
    bool ready = testing::buildMidletSuite(jar, kManifest);

    std::string head(const std::string& url = "hello-1.0.2.jar") const {
        return "MIDlet-Jar-Size: " + std::to_string(fs::file_size(jar)) +
               "\r\nMIDlet-Jar-URL: " + url + "\r\n";
    }
};

std::string warningLine(const std::string& path, const std::string& warning) {
    return formatString(kTextCliWarning, {path, warning}) + "\n";
}

// A row of the update table: the descriptor there before the run, the options, and what the
// descriptor and the errors then hold.
struct UpdateCase {
    std::string what;
    std::string before;  // the descriptor there before the run; empty: none
    std::string options;
    std::string after;      // what follows the manifest's lines
    bool signatureDropped;  // the only error line: the warning that a signature was dropped
};

// Each row of a table runs alone, in a build folder of its own.
class CliBuildTest : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(CliBuildTest, update_keepsTheDescriptorsOwnLinesAfterTheManifest) {
    const UpdateCase& c = GetParam();
    Build b;
    ASSERT_TRUE(b.ready);
    const std::string err =
        c.signatureDropped ? warningLine("hello-1.0.2.jar", loadString(kWarnSignatureDropped)) : "";
    const std::string descriptor = b.work + "/hello-1.jad";
    if (!c.before.empty()) {
        ASSERT_TRUE(testing::writeFile(descriptor, c.before));
    }
    const CliRun run = runCli(b.work, c.options + " hello-1.0.2.jar");
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.err, err) << c.what;
    EXPECT_EQ(readFile(descriptor),
              b.head() + (c.after.empty() ? kManifest : kManifestLines + c.after))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, CliBuildTest,
    ::testing::ValuesIn(std::vector<UpdateCase>{
        {"no descriptor yet: the usual one", "", "--update", "", false},
        {"own lines kept in their order; size, URL and the manifest's own come fresh",
         "MIDlet-Jar-Size: 1\r\nMIDlet-Jar-URL: http://old/hello.jar\r\nMIDlet-Name: Old\r\n"
         "MIDlet-Install-Notify: http://example.com/installed\r\nmidlet-version: 0.9\r\n"
         "MIDlet-Delete-Confirm: Really?\r\n",
         "--update",
         "MIDlet-Install-Notify: http://example.com/installed\r\nMIDlet-Delete-Confirm: "
         "Really?\r\n",
         false},
        {"LF line ends, a continuation line and blank lines",
         "X-Long: first\n second\n\nX-Short: 2\n\n", "--update",
         "X-Long: first\r\n second\r\nX-Short: 2\r\n", false},
        {"a continuation line with no line before it goes: it would continue the manifest's",
         " stray\r\nA: 1\r\n", "--update", "A: 1\r\n", false},
        {"a signature dropped with a warning, the lines around it kept",
         "A: 1\r\nMIDlet-Certificate-1-1: MIIB\r\nMIDlet-Jar-RSA-SHA1: AAAA\r\nB: 2\r\n",
         "--update", "A: 1\r\nB: 2\r\n", true},
        {"--attribute replaces a kept line where it stands", "A: 1\r\nB: 2\r\nA: 3\r\n",
         "--update --attribute A=9", "A: 9\r\nB: 2\r\n", false},
        {"--attribute adds after the kept lines", "B: 2\r\n", "--update --attribute C=3 -j 2",
         "B: 2\r\nC: 3\r\n", false},
        {"without --update the descriptor is written afresh", "A: 1\r\nB: 2\r\n", "", "", false},
        {"without --update an --attribute still goes in", "A: 1\r\n",
         "--attribute MIDlet-Data-Size=1024 --attribute X=a=b",
         "MIDlet-Data-Size: 1024\r\nX: a=b\r\n", false}}),
    [](const ::testing::TestParamInfo<UpdateCase>& row) {
        return testing::caseName(row.param.what);
    });

TEST(CliBuildTest, update_ownLinesStandBeforeANewSignature) {
    Build b;
    ASSERT_TRUE(b.ready);
    ASSERT_TRUE(testing::makeTestPki(b.home.makeFolder("work/pki")));
    const std::string descriptor = b.work + "/hello-1.jad";
    // Signed again, the own lines stand before the new signature, which the check verifies.
    ASSERT_TRUE(testing::writeFile(descriptor, "A: 1\r\nMIDlet-Jar-RSA-SHA1: AAAA\r\n"));
    const CliRun signedRun = runCli(
        b.work, "--update --sign pki/signer.key --certificate pki/chain.pem hello-1.0.2.jar");
    EXPECT_EQ(signedRun.status, 0) << signedRun.err;
    EXPECT_EQ(signedRun.err, "");
    const std::string signedDescriptor = readFile(descriptor);
    EXPECT_TRUE(signedDescriptor.starts_with(b.head() + kManifestLines +
                                             "A: 1\r\n"
                                             "MIDlet-Certificate-1-1: "))
        << signedDescriptor;
    EXPECT_EQ(signedDescriptor.find("AAAA"), std::string::npos);
    EXPECT_EQ(runCli(b.work, "--check --trust pki/root.pem --strict hello-1.0.2.jar").status, 0);
}

// A descriptor that is a link is not read: whoever planted it would have the file it leads to
// copied into a descriptor anybody may read.
TEST(CliBuildTest, update_neverReadsThroughALink) {
    Build b;
    ASSERT_TRUE(b.ready);
    ASSERT_TRUE(testing::writeFile(b.home / "secret", "Password: hunter2\r\n"));
    fs::create_symlink(b.home / "secret", b.work + "/hello-1.jad");
    const CliRun run = runCli(b.work, "--update hello-1.0.2.jar");
    EXPECT_EQ(run.status, 1);
    // The archive is fine: the descriptor in its place is what could not be written.
    EXPECT_EQ(run.out, loadString(JobStatus::kCannotWrite) + "\thello-1.0.2.jar\n");
    EXPECT_NE(run.err.find(formatString(ReasonText::kUpdateLink, {"hello-1.jad"})),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_symlink(b.work + "/hello-1.jad"));
    EXPECT_EQ(readFile(b.home / "secret"), "Password: hunter2\r\n");
}

// The folder given with -d (or the one --output names) is opened once, without following a link
// at its end, and written only through: its owner swapping it for a link to a folder only root
// may write, between two archives of a run fed by a watcher, sends nothing there.
TEST(CliBuildTest, outputFolderSwappedForALink_nothingWrittenElsewhere) {
    Build b;
    ASSERT_TRUE(b.ready);
    ASSERT_TRUE(testing::buildMidletSuite(b.work + "/second.jar", kManifest));
    b.home.makeFolder("work/out");
    const std::string secret = b.home.makeFolder("secret");
    ASSERT_TRUE(testing::writeFile(secret + "/second.jad", "theirs"));
    // The second path is handed over only once the first descriptor stands, and the folder has
    // been swapped by then.
    const CliRun run = testing::runShell(
        b.work, "mkfifo paths && { " + testing::kCLocale +
                    " '" TARNEX_CLI_PATH
                    "' -d out --files-from paths >log 2>&1 & } && exec 3>paths && "
                    "echo hello-1.0.2.jar >&3 && "
                    "for i in $(seq 600); do [ -e out/hello-1.jad ] && break; sleep 0.05; done && "
                    "mv out out.real && ln -s ../secret out && echo second.jar >&3 && "
                    "exec 3>&- && wait && cat log");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(fs::exists(b.work + "/out.real/hello-1.jad"));
    EXPECT_TRUE(fs::exists(b.work + "/out.real/second.jad")) << run.out;
    EXPECT_EQ(readFile(secret + "/second.jad"), "theirs");
    EXPECT_EQ(std::distance(fs::directory_iterator(secret), fs::directory_iterator{}), 1);

    // A folder that is a link when the run starts is refused before any archive is read.
    for (const std::string arguments : {"-d out hello-1.0.2.jar", "-o out/x.jad hello-1.0.2.jar"}) {
        const CliRun refused = runCli(b.work, arguments);
        EXPECT_EQ(refused.status, 2) << arguments;
        EXPECT_EQ(refused.out, "") << arguments;
        EXPECT_NE(refused.err.find("out"), std::string::npos) << refused.err;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(secret), fs::directory_iterator{}), 1);
}

TEST(CliBuildTest, urlPrefix_encodesTheNameAndTheCheckAcceptsIt) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    struct Case {
        std::string name;
        std::string encoded;
    };
    const std::vector<Case> cases = {
        {"game.jar", "game.jar"},
        {"my game#1.jar", "my%20game%231.jar"},
        {"100%.jar", "100%25.jar"},
        {"what?.jar", "what%3F.jar"},
        {"a+b&c=d~(e)!.jar", "a+b&c=d~(e)!.jar"},
        {"\xD3\xCE.jar", "%D3%CE.jar"},          // GBK: its own bytes
        {"游戏.jar", "%E6%B8%B8%E6%88%8F.jar"},  // UTF-8
        {"tab\tdel\x7F.jar", "tab%09del%7F.jar"},
    };
    for (const Case& c : cases) {
        const std::string jar = work + "/" + c.name;
        ASSERT_TRUE(testing::buildMidletSuite(jar, kManifest)) << c.name;
        const std::string descriptor = work + "/" + descriptorNameFor(c.name);
        const std::string quoted = "'" + c.name + "'";
        const CliRun run = runCli(work, "--url-prefix https://example.com/ota/ " + quoted);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(readFile(descriptor), "MIDlet-Jar-Size: " + std::to_string(fs::file_size(jar)) +
                                            "\r\nMIDlet-Jar-URL: https://example.com/ota/" +
                                            c.encoded + "\r\n" + kManifest)
            << c.name;
        const CliRun check = runCli(work, "--check " + quoted);
        EXPECT_EQ(check.status, 0) << c.name << ": " << check.out;
        // A URL whose last segment is another archive's is a finding.
        ASSERT_EQ(testing::patchFile(descriptor, c.encoded + "\r\n", "other.jar\r\n"), 1) << c.name;
        EXPECT_EQ(runCli(work, "--check " + quoted).status, 1) << c.name;
        fs::remove(descriptor);
    }
}

TEST(CliBuildTest, attributeAndUrlPrefix_refusedBeforeAnyArchive) {
    Build b;
    ASSERT_TRUE(b.ready);
    const std::string seventy(70, 'a');
    struct Case {
        std::string options;
        std::string err;  // the message; empty: the run goes ahead
    };
    const std::vector<Case> cases = {
        {"--attribute Foo=bar", ""},
        {"--attribute Foo=", ""},
        {"--attribute 9_a-B=x", ""},
        {"--attribute " + seventy + "=x", ""},
        {"--attribute " + seventy + "a=x", formatString(kTextCliBadAttribute, {seventy + "a=x"})},
        {"--attribute Foo", formatString(kTextCliBadAttribute, {"Foo"})},
        {"--attribute =x", formatString(kTextCliBadAttribute, {"=x"})},
        {"--attribute -Foo=x", formatString(kTextCliBadAttribute, {"-Foo=x"})},
        {"--attribute 'Fo o=x'", formatString(kTextCliBadAttribute, {"Fo o=x"})},
        {"--attribute Fo:o=x", formatString(kTextCliBadAttribute, {"Fo:o=x"})},
        {"--attribute \"$(printf 'Fo\\no=x')\"", formatString(kTextCliBadAttribute, {"Fo\\no=x"})},
        {"--attribute \"$(printf 'Foo=a\\rb')\"",
         formatString(kTextCliAttributeLineBreak, {"Foo"})},
        {"--attribute \"$(printf 'Foo=a\\nMIDlet-Jar-Size: 1')\"",
         formatString(kTextCliAttributeLineBreak, {"Foo"})},
        {"--attribute MIDlet-Jar-URL=x", formatString(kTextCliAttributeOwn, {"MIDlet-Jar-URL"})},
        {"--attribute midlet-jar-size=1", formatString(kTextCliAttributeOwn, {"midlet-jar-size"})},
        {"--attribute MIDlet-Certificate-1-1=x",
         formatString(kTextCliAttributeOwn, {"MIDlet-Certificate-1-1"})},
        {"--attribute MIDlet-Jar-RSA-SHA1=x",
         formatString(kTextCliAttributeOwn, {"MIDlet-Jar-RSA-SHA1"})},
        {"--url-prefix \"$(printf 'http://a/\\r\\nX: y/')\"", loadString(kTextCliBadUrlPrefix)},
        {"--url-prefix \"$(printf 'http://a/\\tb/')\"", loadString(kTextCliBadUrlPrefix)},
    };
    for (const Case& c : cases) {
        fs::remove(b.work + "/hello-1.jad");
        const CliRun run = runCli(b.work, c.options + " hello-1.0.2.jar");
        if (c.err.empty()) {
            EXPECT_EQ(run.status, 0) << c.options << ": " << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 2) << c.options;
        EXPECT_EQ(run.out, "") << c.options;
        EXPECT_EQ(run.err, c.err + "\n" + loadString(kTextCliTryHelp) + "\n") << c.options;
        EXPECT_FALSE(fs::exists(b.work + "/hello-1.jad")) << c.options;
    }
    // An attribute the manifest holds too is written, with a warning: the descriptor then has
    // two values.
    const CliRun twice = runCli(b.work, "--attribute MIDlet-Vendor=Them hello-1.0.2.jar");
    EXPECT_EQ(twice.status, 0);
    EXPECT_EQ(twice.err, warningLine("hello-1.0.2.jar",
                                     formatString(kWarnAttributeInManifest, {"MIDlet-Vendor"})));
}

TEST(CliBuildTest, wholeStemAndOutput_nameTheDescriptor) {
    Build b;
    ASSERT_TRUE(b.ready);
    b.home.makeFolder("work/out");
    struct Case {
        std::string options;
        std::string descriptor;  // where the descriptor is written, relative to work
    };
    const std::vector<Case> cases = {
        {"", "hello-1.jad"},
        {"--whole-stem", "hello-1.0.2.jad"},
        {"--whole-stem -d out", "out/hello-1.0.2.jad"},
        {"-j 2 --whole-stem -d out/", "out/hello-1.0.2.jad"},
        {"-o out/hello.jad", "out/hello.jad"},
        {"--output=other.jad", "other.jad"},
    };
    for (const Case& c : cases) {
        for (const char* name : {"hello-1.jad", "hello-1.0.2.jad", "out/hello-1.0.2.jad",
                                 "out/hello.jad", "other.jad"}) {
            fs::remove(b.work + "/" + name);
        }
        const CliRun run = runCli(b.work, c.options + " hello-1.0.2.jar");
        EXPECT_EQ(run.status, 0) << c.options << ": " << run.err;
        EXPECT_EQ(run.out, loadString(JobStatus::kDone) + "\thello-1.0.2.jar\n") << c.options;
        EXPECT_EQ(readFile(b.work + "/" + c.descriptor), b.head() + kManifest) << c.options;
        std::size_t descriptors = 0;
        for (const auto& entry : fs::recursive_directory_iterator(b.work)) {
            descriptors += entry.path().extension() == ".jad" ? 1 : 0;
        }
        EXPECT_EQ(descriptors, 1u) << c.options;
        // The check reads where the conversion wrote.
        const CliRun check = runCli(b.work, "--check " + c.options + " hello-1.0.2.jar");
        EXPECT_EQ(check.status, 0) << c.options << ": " << check.out;
    }

    // "-": the descriptor is standard output, and nothing else is.
    fs::remove(b.work + "/other.jad");
    const CliRun toOutput = runCli(b.work, "-o - --attribute A=1 hello-1.0.2.jar");
    EXPECT_EQ(toOutput.status, 0) << toOutput.err;
    EXPECT_EQ(toOutput.out, b.head() + kManifestLines + "A: 1\r\n");
    EXPECT_FALSE(fs::exists(b.work + "/hello-1.jad"));
    ASSERT_TRUE(testing::writeFile(b.work + "/bad.jar", "not an archive"));
    const CliRun badToOutput = runCli(b.work, "-o - bad.jar");
    EXPECT_EQ(badToOutput.status, 1);
    EXPECT_EQ(badToOutput.out, "");
    EXPECT_EQ(badToOutput.err,
              formatString(kTextCliReason, {"bad.jar", loadString(ReasonText::kNotZip)}) + "\n");
}

// The rules that keep a run from overwriting an archive, or a descriptor it wrote for another
// archive, hold however the descriptor is named.
TEST(CliBuildTest, wholeStemAndOutput_nameClashAndSelfOverwriteRefused) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    for (const char* name : {"a.jar", "a.JAR", "b.1.jar", "b.2.jar", "game.jad"}) {
        ASSERT_TRUE(testing::buildMidletSuite(work + "/" + name, kManifest));
    }
    const std::string archive = readFile(work + "/game.jad");
    struct Case {
        std::string arguments;
        std::string out;
        std::string reason;  // of the one job that fails
    };
    const std::string done = loadString(JobStatus::kDone) + "\t";
    const std::string invalid = loadString(JobStatus::kInvalidJar) + "\t";
    const std::vector<Case> cases = {
        {"--whole-stem a.jar a.JAR", done + "a.jar\n" + invalid + "a.JAR\n",
         formatString(ReasonText::kDescriptorTaken, {"a.jar"})},
        {"-j 2 --whole-stem a.jar a.JAR", done + "a.jar\n" + invalid + "a.JAR\n",
         formatString(ReasonText::kDescriptorTaken, {"a.jar"})},
        {"--whole-stem b.1.jar b.2.jar", done + "b.1.jar\n" + done + "b.2.jar\n", ""},
        {"--whole-stem game.jad", invalid + "game.jad\n",
         loadString(ReasonText::kDescriptorIsArchive)},
        {"-o ./a.jar a.jar", invalid + "a.jar\n", loadString(ReasonText::kDescriptorIsArchive)},
    };
    for (const Case& c : cases) {
        for (const char* name : {"a.jad", "b.1.jad", "b.2.jad"}) {
            fs::remove(work + "/" + name);
        }
        const CliRun run = runCli(work, c.arguments);
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.arguments << ": " << run.err;
        EXPECT_EQ(readFile(work + "/game.jad"), archive) << c.arguments;
    }
}

TEST(CliBuildTest, optionsThatCannotGoTogether_usageErrorBeforeAnyArchive) {
    Build b;
    ASSERT_TRUE(b.ready);
    ASSERT_TRUE(testing::writeFile(b.work + "/list.txt", "hello-1.0.2.jar\n"));
    const std::string oneArchive = loadString(kTextCliOutputOneArchive);
    const auto conflict = [](const char* one, const char* other) {
        return formatString(kTextCliOptionsConflict, {one, other});
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-o x.jad hello-1.0.2.jar hello-1.0.2.jar", oneArchive},
        {"-o x.jad .", oneArchive},
        {"-o x.jad --files-from list.txt", oneArchive},
        {"-o x.jad --files-from list.txt hello-1.0.2.jar", oneArchive},
        {"-o x.jad -d . hello-1.0.2.jar", conflict("--output", "--output-dir")},
        {"-o - --json hello-1.0.2.jar", conflict("--json", "--output -")},
        {"-o - --update hello-1.0.2.jar", conflict("--update", "--output -")},
        {"-o - --check hello-1.0.2.jar", conflict("--check", "--output -")},
        {"--check --update hello-1.0.2.jar", conflict("--update", "--check")},
        {"--check --url-prefix http://a/ hello-1.0.2.jar", conflict("--url-prefix", "--check")},
        {"--check --attribute A=1 hello-1.0.2.jar", conflict("--attribute", "--check")},
    };
    for (const auto& [arguments, problem] : cases) {
        const CliRun run = runCli(b.work, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_EQ(run.err, problem + "\n" + loadString(kTextCliTryHelp) + "\n") << arguments;
        EXPECT_FALSE(fs::exists(b.work + "/x.jad")) << arguments;
        EXPECT_FALSE(fs::exists(b.work + "/hello-1.jad")) << arguments;
    }
}

// Each line and record names the archive as it was given, a relative path relative, as GNU
// tools name files; a folder's archives are named by the folder as given.
TEST(CliBuildTest, pathsAsGiven_inLinesRecordsAndFindings) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    home.makeFolder("work/w/sub");
    home.makeFolder("work/out");
    ASSERT_TRUE(testing::buildMidletSuite(work + "/w/a.jar", kManifest));
    ASSERT_TRUE(testing::buildMidletSuite(work + "/w/sub/b.jar", kManifest));
    struct Case {
        std::string arguments;
        std::vector<std::string> paths;        // in the lines, in order
        std::vector<std::string> descriptors;  // named in the JSON records
    };
    const std::vector<Case> cases = {
        {"w/a.jar", {"w/a.jar"}, {"w/a.jad"}},
        {"./w/a.jar", {"./w/a.jar"}, {"./w/a.jad"}},
        {"w//a.jar", {"w//a.jar"}, {"w//a.jad"}},
        {"w/sub/../a.jar", {"w/sub/../a.jar"}, {"w/sub/../a.jad"}},
        {"w", {"w/a.jar", "w/sub/b.jar"}, {"w/a.jad", "w/sub/b.jad"}},
        {"w/", {"w/a.jar", "w/sub/b.jar"}, {"w/a.jad", "w/sub/b.jad"}},
        {"./w//", {"./w/a.jar", "./w/sub/b.jar"}, {"./w/a.jad", "./w/sub/b.jad"}},
        {"-d out w/sub/b.jar", {"w/sub/b.jar"}, {"out/b.jad"}},
        {"-d out/ w/sub/b.jar", {"w/sub/b.jar"}, {"out/b.jad"}},
        {work + "/w/a.jar", {work + "/w/a.jar"}, {work + "/w/a.jad"}},
    };
    for (const Case& c : cases) {
        std::string lines;
        std::string checkLines;
        std::string records;
        for (std::size_t i = 0; i < c.paths.size(); ++i) {
            lines += loadString(JobStatus::kDone) + "\t" + c.paths[i] + "\n";
            checkLines += loadString(kCheckConsistent) + "\t" + c.paths[i] + "\n";
            records += "{\"type\":\"conversion\",\"path\":\"" + c.paths[i] +
                       "\",\"status\":\"done\",\"statusText\":\"" + loadString(JobStatus::kDone) +
                       "\",\"reason\":null,\"warnings\":[],\"descriptor\":\"" + c.descriptors[i] +
                       "\"}\n";
        }
        for (const char* descriptor : {"/w/a.jad", "/w/sub/b.jad", "/out/b.jad"}) {
            fs::remove(work + descriptor);
        }
        EXPECT_EQ(runCli(work, "--check " + c.arguments).status, 1) << c.arguments;
        const CliRun run = runCli(work, c.arguments);
        EXPECT_EQ(run.out, lines) << c.arguments;
        const CliRun check = runCli(work, "--check " + c.arguments);
        EXPECT_EQ(check.out, checkLines) << c.arguments;
        const CliRun json = runCli(work, "--json " + c.arguments);
        EXPECT_TRUE(json.out.starts_with(records)) << c.arguments << ": " << json.out;
    }
    // A finding names the descriptor as the archive was named.
    fs::remove(work + "/w/a.jad");
    EXPECT_EQ(runCli(work, "--check w/a.jar").out,
              loadString(kCheckMissing) + "\tw/a.jar\n  " +
                  formatString(kFindNoDescriptor, {"w/a.jad"}) + "\n");
    EXPECT_EQ(runCli(work + "/w", "--check a.jar").out,
              loadString(kCheckMissing) + "\ta.jar\n  " +
                  formatString(kFindNoDescriptor, {"a.jad"}) + "\n");
}

// OpenSSL's libcrypto is loaded by a run that signs, reads roots to trust or meets a signed
// descriptor, and by no other: loading it would cost most of what one archive's process takes.
// libmicrohttpd is loaded by the server alone.
TEST(CliBuildTest, libcrypto_loadedOnlyToSignOrCheckASignature) {
    Build b;
    ASSERT_TRUE(b.ready);
    ASSERT_TRUE(testing::makeTestPki(b.home.makeFolder("work/pki")));
    struct Case {
        std::string arguments;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"hello-1.0.2.jar", false},
        {"--check hello-1.0.2.jar", false},  // an unsigned descriptor
        {"-j 2 --json --update --whole-stem --url-prefix http://a/ --attribute A=1 .", false},
        {"--sign pki/signer.key --certificate pki/chain.pem hello-1.0.2.jar", true},
        {"--check hello-1.0.2.jar", true},  // now signed
        // An unsigned descriptor, but roots to trust are read.
        {"--check --whole-stem --trust pki/root.pem hello-1.0.2.jar", true},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(b.work, c.arguments, "export LD_DEBUG=files");
        EXPECT_EQ(run.err.find("libcrypto.so") != std::string::npos, c.loads) << c.arguments;
        // Nor does any of them load the server's HTTP library and the TLS libraries under it.
        EXPECT_EQ(run.err.find("libmicrohttpd"), std::string::npos) << c.arguments;
        EXPECT_NE(run.out, "") << c.arguments;
    }
}

// Without the signing module, signing and signature checks fail and say why; everything else
// works as it does with it.
TEST(CliBuildTest, signingModuleMissing_onlySigningAndSignaturesFail) {
    Build b;
    ASSERT_TRUE(b.ready);
    ASSERT_TRUE(testing::makeTestPki(b.home.makeFolder("work/pki")));
    ASSERT_EQ(runCli(b.work,
                     "--sign pki/signer.key --certificate pki/chain.pem --whole-stem "
                     "hello-1.0.2.jar")
                  .status,
              0);
    const std::string alone = b.home.makeFolder("alone") + "/tarnex-cli";
    fs::copy_file(TARNEX_CLI_PATH, alone);
    const auto runAlone = [&](const std::string& arguments) {
        return testing::runShell(b.work, testing::kCLocale + " '" + alone + "' " + arguments);
    };
    const CliRun converted = runAlone("hello-1.0.2.jar");
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(readFile(b.work + "/hello-1.jad"), b.head() + kManifest);
    const std::string unavailable = formatString(ReasonText::kSigningUnavailable, {""});
    const CliRun signing = runAlone("--sign pki/signer.key --certificate pki/chain.pem x.jar");
    EXPECT_EQ(signing.status, 2);
    EXPECT_TRUE(signing.err.starts_with(formatString(kTextCliCannotSign, {unavailable})))
        << signing.err;
    const CliRun check = runAlone("--check --whole-stem hello-1.0.2.jar");
    EXPECT_EQ(check.status, 1);
    EXPECT_TRUE(check.out.starts_with(loadString(kCheckInconsistent) + "\thello-1.0.2.jar\n  " +
                                      unavailable))
        << check.out;
    EXPECT_EQ(runAlone("--check hello-1.0.2.jar").status, 0);  // hello-1.jad: unsigned
}

}  // namespace
}  // namespace tarnex
