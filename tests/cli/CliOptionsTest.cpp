// tarnex-cli's options as GNU programs read them, and the pipeline options: lists of paths,
// quiet and strict runs, a folder for the descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "CliRun.h"
#include "TempHome.h"
#include "TestPki.h"
#include "ZipBuilder.h"
#include "core/descriptor/DescriptorName.h"
#include "core/files/UniqueFd.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::CliRun;
using testing::runCli;
using testing::TempHome;
namespace fs = std::filesystem;

// Builds the exact standard error expected for a refused command line: the refusal text formatted
// with the option, a line break, the pointer to help and a final line break. The passphrase cases
// pass an empty option, so no option name appears at all.
std::string refusalText(int text, const std::string& option) {
    return formatString(text, {option}) + "\n" + loadString(kTextCliTryHelp) + "\n";
}

// Each refusal exits with status 2, prints nothing on standard output and prints exactly two lines
// on standard error. Bundled short options are read one by one, so in "-qx" the known q passes and
// x is named. A value after '=' is cut off before the option is named. "--out" is ambiguous
// because it is a prefix of both --output and --output-dir.
TEST(CliOptionsTest, refusedOptions_oneLineAndWhereHelpIs) {
    TempHome home;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--frobnicate x.jar", refusalText(kTextCliUnknownOption, "--frobnicate")},
        {"--frob=1 x.jar", refusalText(kTextCliUnknownOption, "--frob")},
        {"-x x.jar", refusalText(kTextCliUnknownOption, "-x")},
        {"-qx x.jar", refusalText(kTextCliUnknownOption, "-x")},
        {"--json -xq x.jar", refusalText(kTextCliUnknownOption, "-x")},
        {"--json=yes x.jar", refusalText(kTextCliUnwantedArgument, "--json")},
        {"--qu=yes x.jar", refusalText(kTextCliUnwantedArgument, "--qu")},
        {"x.jar --output-dir", refusalText(kTextCliMissingArgument, "--output-dir")},
        {"x.jar -d", refusalText(kTextCliMissingArgument, "-d")},
        {"x.jar --files-from", refusalText(kTextCliMissingArgument, "--files-from")},
        {"--out x x.jar", refusalText(kTextCliAmbiguousOption, "--out")},  // --output too
        // Echoed as escapes, as names are.
        {"\"$(printf -- '--a\\302\\205\\377')\" x.jar",
         refusalText(kTextCliUnknownOption, "--a\\302\\205\\377")},
        {"-j \"$(printf '4\\342\\200\\250')\" x.jar",
         refusalText(kTextCliBadJobs, "4\\342\\200\\250")},
        {"", loadString(kTextCliNoPath) + "\n" + loadString(kTextCliTryHelp) + "\n"},
    };
    // The arguments go through a shell, which is why the printf substitutions turn into raw bytes
    // before the program sees them.
    for (const auto& [arguments, err] : cases) {
        const CliRun run = runCli(home.path(), arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_EQ(run.err, err) << arguments;
    }
}

// Help and version win over everything else on the line and exit 0. They win over a path given
// before them, over a quiet flag bundled with them, and over an unknown option after them:
// "--version --frob" prints the version, not a refusal.
TEST(CliOptionsTest, helpAndVersion_shortLongAndAbbreviated) {
    TempHome home;
    const std::string help = loadString(kTextCliUsage) + loadString(kTextCliServeHelp);
    const std::string version = loadString(kTextCliVersion) + "\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-h", help},    {"--help", help},    {"--he", help},         {"x.jar -h", help},
        {"-V", version}, {"--vers", version}, {"-qV x.jar", version}, {"--version --frob", version},
    };
    for (const auto& [arguments, out] : cases) {
        const CliRun run = runCli(home.path(), arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        EXPECT_EQ(run.out, out) << arguments;
    }
}

// Display columns of one line of UTF-8: East Asian characters take two.
std::size_t columns(const std::string& line) {
    // Counts columns by lead byte only. ASCII counts one, leads of three- and four-byte sequences
    // count two, two-byte leads count one, and continuation bytes (0x80 to 0xBF) count nothing.
    // For example "中", which is E4 B8 AD, gives 2+0+0 = 2.
    std::size_t columns = 0;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        columns += byte < 0x80 ? 1 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    }
    return columns;
}

// The words of a text, split at blanks, line breaks and the punctuation of either language.
std::vector<std::string> words(std::string text) {
    // Each mark, full-width or ASCII, becomes a space, so a verdict followed by a comma or a colon
    // still comes out as a whole word. The inner loop ends because a space is never one of the
    // marks.
    for (const char* mark : {"，", "、", "（", "）", "：", ",", "(", ")", ":", "\n"}) {
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
            text.replace(at, std::strlen(mark), " ");
        }
    }
    std::vector<std::string> words;
    // Reading with >> skips runs of whitespace, so marks that stood side by side leave no empty
    // words.
    std::istringstream stream(text);
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// The help is run under the C locale and under a Chinese UTF-8 locale. Only lines that end in a
// line break are measured against 80 columns.
TEST(CliOptionsTest, help_fitsEightyColumnsAndNamesTheVerdictsAsPrinted) {
    TempHome home;
    const std::pair<std::string, Language> locales[] = {
        {testing::kCLocale, Language::kEnglish},
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=zh_CN.UTF-8", Language::kSimplifiedChinese}};
    for (const auto& [locale, language] : locales) {
        const CliRun run = runCli(home.path(), "--help", "true", locale);
        ASSERT_FALSE(run.out.empty());
        std::size_t start = 0;
        for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = run.out.substr(start, end - start);
            EXPECT_LE(columns(line), 80u) << line;
        }
        for (const char* option :
             {"--check", "--json", "--quiet", "--strict", "--files-from", "--null", "--follow",
              "--output-dir", "--passphrase-file", "--passphrase-fd", "--passphrase-env", "--help",
              "--version", "--output", "--whole-stem", "--update", "--url-prefix", "--attribute"}) {
            EXPECT_NE(run.out.find(option), std::string::npos) << option;
        }
        // --check's description lists the verdicts in the words it prints them in.
        const std::size_t check = run.out.find("--check");
        const std::vector<std::string> described =
            words(run.out.substr(check, run.out.find("--output-dir", check) - check));
        for (const int verdict :
             {kCheckConsistent, kCheckMissing, kCheckInconsistent, kCheckCannotOpen}) {
            EXPECT_NE(std::find(described.begin(), described.end(), loadString(verdict, language)),
                      described.end())
                << loadString(verdict, language) << " in\n"
                << run.out;
        }
    }
}

// home is declared before work and members are initialised in declaration order, so the folder is
// made inside a home that already exists.
struct Suites {
    TempHome home;
    std::string work = home.makeFolder("work");
    // The line of an archive named relative to `work`, where the runs start: as it was given.
    std::string line(int text, const std::string& name) const {
        return loadString(text) + "\t" + name + "\n";
    }
    // Lets job statuses and check verdicts share the same line format through their text number.
    std::string line(JobStatus status, const std::string& name) const {
        return line(int(status), name);
    }
};

// The names cover a space, bytes that are not UTF-8 (D3 CE) and an embedded line break. In
// lines.txt the empty line is skipped, and the last name "new" is read even without a final line
// break.
TEST(CliOptionsTest, filesFrom_namesKeptByteForByteInOrder) {
    Suites s;
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/a b.jar", "Name: a\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/\xD3\xCE.jar", "Name: y\r\n"));
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/new\nline.jar", "Name: n\r\n"));
    ASSERT_TRUE(testing::writeFile(s.work + "/lines.txt", "a b.jar\n\n\xD3\xCE.jar\nnew"));
    // The length 21 takes in the literal's closing NUL, so the list ends with a NUL terminator
    // just as it begins with a name holding a line break.
    ASSERT_TRUE(
        testing::writeFile(s.work + "/nuls.txt", std::string("new\nline.jar\0a b.jar", 21)));
    struct Case {
        std::string arguments;
        int status;
        std::string out;
    };
    // In the third case the path after "--" is reported first, then the two lists in the order
    // given. -0 applies to every list, wherever it appears, so lines.txt is read as one name
    // holding its own line breaks, and that name cannot be opened.
    const std::vector<Case> cases = {
        {"--files-from lines.txt", 1,
         s.line(JobStatus::kDone, "a b.jar") + s.line(JobStatus::kDone, "\\323\\316.jar") +
             s.line(JobStatus::kCannotOpen, "new")},
        // A line break in a name is kept; such a name cannot be written in a descriptor. The
        // report shows it, and bytes that are not UTF-8, as escapes.
        {"-0 --files-from=- <nuls.txt", 1,
         s.line(JobStatus::kInvalidJar, "new\\nline.jar") + s.line(JobStatus::kDone, "a b.jar")},
        {"--null --files-from nuls.txt --files-from lines.txt -- \"$(printf '\\323\\316.jar')\"", 1,
         s.line(JobStatus::kDone, "\\323\\316.jar") +
             s.line(JobStatus::kInvalidJar, "new\\nline.jar") +
             s.line(JobStatus::kDone, "a b.jar") +
             s.line(JobStatus::kCannotOpen, "a b.jar\\n\\n\\323\\316.jar\\nnew")},
        {"--files-from - </dev/null", 0, ""},  // nothing found is nothing to do
    };
    // The runs start in work, so every name is relative to it and is echoed back exactly as
    // listed.
    for (const Case& c : cases) {
        const CliRun run = runCli(s.work, c.arguments);
        EXPECT_EQ(run.out, c.out) << c.arguments;
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.err;
    }
}

// Waits, a while at most, until the file is there and holds `text`; the run it waits for would
// otherwise never end.
bool comesToHold(const std::string& path, const std::string& text) {
    // Polls at most 3000 times, 10 ms apart, which is about thirty seconds. It returns as soon as
    // the file exists and contains the text.
    for (int i = 0; i < 3000; ++i) {
        if (fs::exists(path) && testing::readFile(path).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A list that a running program writes (a watcher of a folder): each name is converted, and its
// line let out, while the list is still open and before the next name is written.
TEST(CliOptionsTest, filesFromPipe_eachNameConvertedAsItsLineArrives) {
    Suites s;
    const std::vector<std::string> names = {"a.jar", "b.jar", "c.jar"};
    for (const std::string& name : names) {
        ASSERT_TRUE(testing::buildMidletSuite(
            s.work + "/" + name, testing::kCompleteManifest + ("Name: " + name + "\r\n")));
    }
    // The option sets run in this order on purpose. "-j 2 --check" checks descriptors that the "-j
    // 1" and "-j 2" runs already wrote beside the archives.
    for (const std::string options : {"-j 1", "-j 2", "-j 2 --check", "-0 -j 1", "-0 -j 2"}) {
        const char separator = options.starts_with("-0") ? '\0' : '\n';
        const bool check = options.ends_with("--check");
        int ends[2];
        // O_CLOEXEC keeps the write end out of the child. If the child held a copy, its standard
        // input would never see end of file and the run could not finish. dup2 gives the new
        // standard input a descriptor without that flag, so it survives exec.
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        const UniqueFd listEnd(ends[0]);
        UniqueFd writeEnd(ends[1]);
        testing::ProgramOptions start = testing::inFolder(s.work);
        start.environment = {"LANGUAGE", "LC_ALL=C"};
        // beforeExec runs in the child before exec and puts the pipe's read end on standard input,
        // which is where "--files-from -" reads.
        start.beforeExec = [&listEnd] { ::dup2(listEnd.get(), STDIN_FILENO); };
        // exec replaces the shell, so wait() reports the program's own status. The report goes to
        // out.txt so it can be polled while the run is still going.
        testing::StartedProgram run(testing::shellCommand("exec '" TARNEX_CLI_PATH "' " + options +
                                                          " --files-from - >out.txt"),
                                    start);
        ASSERT_TRUE(run.started());
        std::string expected;
        for (const std::string& name : names) {
            const std::string line =
                check ? s.line(kCheckConsistent, name) : s.line(JobStatus::kDone, name);
            const std::string entry = name + separator;
            // Each name is written together with its separator, the last one included, and only
            // after the previous name has produced its results.
            ASSERT_EQ(::write(writeEnd.get(), entry.data(), entry.size()), ssize_t(entry.size()));
            // Before the list goes on, or ends: the run that waits for its end never gets here.
            if (!check) {
                // Without --check, the descriptor must already hold the archive's manifest line
                // before the next name is written. With two jobs, this shows the program does not
                // hold a name back while it waits for another.
                ASSERT_TRUE(comesToHold(s.work + "/" + descriptorNameFor(name), "Name: " + name))
                    << options << ": " << name;
            }
            ASSERT_TRUE(comesToHold(s.work + "/out.txt", line)) << options << ": " << name;
            expected += line;
        }
        // Closing the write end is the list's end of file. Only after that can the run exit and be
        // waited for.
        writeEnd.close();
        const testing::ProgramRun ended = run.wait();
        EXPECT_EQ(ended.status, 0) << options << ": " << ended.err;
        // out.txt is compared as a whole, so there can be no duplicate, missing or reordered
        // lines.
        EXPECT_EQ(testing::readFile(s.work + "/out.txt"), expected) << options;
    }
}

// The list is named after a.jar, yet no a.jad appears: the list is read, and fails with status 2,
// before any job starts. The error only has to start with the path-list text, since the reason
// follows it.
TEST(CliOptionsTest, filesFromUnreadable_usageFailureBeforeAnyJob) {
    Suites s;
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/a.jar", "Name: a\r\n"));
    for (const std::string list : {"missing.txt", "."}) {
        const CliRun run = runCli(s.work, "a.jar --files-from " + list);
        EXPECT_EQ(run.status, 2) << list;
        EXPECT_EQ(run.out, "") << list;
        EXPECT_TRUE(run.err.starts_with(formatString(kTextCliPathList, {list, ""})))
            << list << ": " << run.err;
        EXPECT_FALSE(fs::exists(s.work + "/a.jad")) << list;
    }
}

// A passphrase is never taken from the command line: whatever spelling would reach such an
// option is refused before anything is read, and the text after it appears nowhere.
TEST(CliOptionsTest, passphraseOnTheCommandLine_refusedWithoutShowingIt) {
    Suites s;
    ASSERT_TRUE(testing::makeTestPki(s.home.makeFolder("work/pki")));
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/x.jar", testing::kCompleteManifest));
    const std::string secret = "Tr0ub4dor-and-3";
    const std::string refused = refusalText(kTextCliPassphraseArgument, "");
    const std::string badFd = refusalText(kTextCliBadPassphraseFd, "");
    const std::string badVariable = refusalText(kTextCliBadPassphraseEnv, "");
    // Abbreviations such as "--pass" and "--p" are refused as the passphrase option itself.
    // "--passphrase-" is ambiguous among the source options instead. In the last case the secret
    // is taken as a variable name, and the unset-variable reason does not echo that name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--passphrase SECRET x.jar", refused},
        {"--passphrase=SECRET x.jar", refused},
        {"x.jar --passphrase", refused},
        {"--passphras SECRET x.jar", refused},
        {"--pass=SECRET x.jar", refused},
        {"--p SECRET x.jar", refused},
        {"--sign pki/bundle.p12 --passphrase SECRET x.jar", refused},
        {"--sign=pki/bundle.p12 --json --passphrase=SECRET x.jar", refused},
        {"--passphrase-file pki/passphrase.txt --passphrase SECRET x.jar", refused},
        // Where only a passphrase's source goes, a passphrase given by mistake is not shown.
        {"--sign pki/bundle.p12 --passphrase-fd SECRET x.jar", badFd},
        {"--sign pki/bundle.p12 --passphrase-fd=-1 x.jar", badFd},
        {"--sign pki/bundle.p12 --passphrase-env 'v=SECRET' x.jar", badVariable},
        {"--sign pki/bundle.p12 --passphrase-env= x.jar", badVariable},
        {"--passphrase- SECRET x.jar", refusalText(kTextCliAmbiguousOption, "--passphrase-")},
        {"--sign pki/bundle.p12 --passphrase-env SECRET x.jar",
         formatString(kTextCliCannotSign, {loadString(ReasonText::kSignPassphraseVariableUnset)}) +
             "\n"},
    };
    // The pair is copied rather than bound by reference so that its arguments can be edited.
    // SECRET, six bytes long, is replaced at its first occurrence by the real secret before the
    // run.
    for (auto [arguments, err] : cases) {
        if (const auto at = arguments.find("SECRET"); at != std::string::npos) {
            arguments.replace(at, 6, secret);
        }
        const CliRun run = runCli(s.work, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
        EXPECT_EQ(run.err, err) << arguments;
        // Beyond the exact match, the secret must not occur anywhere on standard error.
        EXPECT_EQ(run.err.find(secret), std::string::npos) << arguments;
        EXPECT_FALSE(fs::exists(s.work + "/x.jad")) << arguments;
    }
}

// The passphrase from an open file descriptor (its first line, the rest of the stream left for
// a list of paths) or from an environment variable, beside --passphrase-file.
TEST(CliOptionsTest, passphraseFromDescriptorOrEnvironment_unlocksTheKey) {
    Suites s;
    ASSERT_TRUE(testing::makeTestPki(s.home.makeFolder("work/pki")));
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/x.jar", testing::kCompleteManifest));
    const std::string cli = "LANGUAGE= LC_ALL=C '" TARNEX_CLI_PATH "' ";
    // GOOD holds the passphrase, WRONG a different one, and EMPTY is set but empty. All three are
    // exported for the program run in the same shell command.
    const std::string variables =
        "export GOOD='correct horse battery' WRONG='incorrect horse' EMPTY= && ";
    const auto cannotSign = [](ReasonText reason, const std::string& detail) {
        return formatString(kTextCliCannotSign, {formatString(reason, {detail})}) + "\n";
    };
    const std::string bundle = "--sign pki/bundle.p12 ";
    const std::string key = "--sign pki/signer-encrypted.key --certificate pki/chain.pem ";
    struct Case {
        std::string command;
        int status;
        std::string err;
    };
    // In the piped case, the first line is the passphrase with its CRLF ending removed, and the
    // rest of the same input is the list of paths. With env GOOD followed by fd 0 from /dev/null,
    // the fd is read last and gives an empty passphrase, which is wrong.
    const std::vector<Case> cases = {
        {cli + bundle + "--passphrase-fd 3 x.jar 3<pki/passphrase.txt", 0, ""},
        {cli + key + "--passphrase-fd=0 x.jar <pki/passphrase.txt", 0, ""},
        {"printf 'correct horse battery\\r\\nx.jar\\n' | " + cli + bundle +
             "--passphrase-fd 0 --files-from -",
         0, ""},
        {variables + cli + bundle + "--passphrase-env GOOD x.jar", 0, ""},
        {variables + cli + key + "--passphrase-env=GOOD x.jar", 0, ""},
        // The last source named is the one read.
        {variables + cli + bundle + "--passphrase-file pki/none.txt --passphrase-env GOOD x.jar", 0,
         ""},
        {variables + cli + bundle + "--passphrase-env GOOD --passphrase-fd 0 x.jar </dev/null", 2,
         cannotSign(ReasonText::kSignWrongPassphrase, "pki/bundle.p12")},
        {variables + cli + bundle + "--passphrase-env WRONG x.jar", 2,
         cannotSign(ReasonText::kSignWrongPassphrase, "pki/bundle.p12")},
        {variables + cli + key + "--passphrase-env EMPTY x.jar", 2,
         cannotSign(ReasonText::kSignWrongPassphrase, "pki/signer-encrypted.key")},
        {cli + bundle + "--passphrase-env UNSET_FOR_THIS_TEST x.jar", 2,
         cannotSign(ReasonText::kSignPassphraseVariableUnset, "")},
        {cli + bundle + "--passphrase-fd 9 x.jar", 2,
         cannotSign(ReasonText::kSignReadPassphraseFd, "9: Bad file descriptor")},
        {cli + bundle + "--passphrase-fd 3 x.jar 3<pki", 2,
         cannotSign(ReasonText::kSignReadPassphraseFd, "3: Is a directory")},
        {cli + "--passphrase-fd 0 x.jar", 2,
         formatString(kTextCliNeedsSign, {"--passphrase-fd"}) + "\n"},
        {variables + cli + "--passphrase-env GOOD x.jar", 2,
         formatString(kTextCliNeedsSign, {"--passphrase-env"}) + "\n"},
    };
    for (const Case& c : cases) {
        // The old descriptor is removed before each case, so its existence afterwards reflects
        // that case alone.
        fs::remove(s.work + "/x.jad");
        // The variable is unset whatever the surrounding environment holds, so the unset-variable
        // case always applies.
        const CliRun run = testing::runShell(s.work, "unset UNSET_FOR_THIS_TEST && " + c.command);
        EXPECT_EQ(run.status, c.status) << c.command << ": " << run.err;
        EXPECT_EQ(run.err, c.err) << c.command;
        EXPECT_EQ(run.err.find("correct horse"), std::string::npos) << c.command;
        EXPECT_EQ(fs::exists(s.work + "/x.jad"), c.status == 0) << c.command;
        if (c.status == 0) {
            EXPECT_EQ(run.out, s.line(JobStatus::kDone, "x.jar")) << c.command;
            // A signature attribute in the descriptor shows that the key really was unlocked, not
            // just that the run succeeded.
            EXPECT_NE(testing::readFile(s.work + "/x.jad").find("\r\nMIDlet-Jar-RSA-SHA1: "),
                      std::string::npos)
                << c.command;
        }
    }
}

// plain.jar lacks MIDlet attributes. It is still reported done, but --strict turns its warning
// into status 1. Quiet drops the done lines but keeps failures, including a check's cannot-open
// line. With "--quiet --strict" only bad.jar's line is printed, even though plain.jar also makes
// the run fail.
TEST(CliOptionsTest, quietAndStrict_lineAndExitStatus) {
    Suites s;
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/good.jar", testing::kCompleteManifest));
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/plain.jar", "Manifest-Version: 1.0\r\n"));
    ASSERT_TRUE(testing::writeFile(s.work + "/bad.jar", "not an archive"));
    struct Case {
        std::string arguments;
        int status;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"good.jar", 0, s.line(JobStatus::kDone, "good.jar")},
        {"--strict good.jar", 0, s.line(JobStatus::kDone, "good.jar")},
        {"plain.jar", 0, s.line(JobStatus::kDone, "plain.jar")},
        {"--strict plain.jar", 1, s.line(JobStatus::kDone, "plain.jar")},
        {"-q good.jar plain.jar", 0, ""},
        {"--quiet --strict good.jar bad.jar plain.jar", 1,
         s.line(JobStatus::kInvalidJar, "bad.jar")},
        {"--check -q good.jar missing.jar", 1, s.line(kCheckCannotOpen, "missing.jar")},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(s.work, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.arguments;
    }
    // Quiet keeps the reasons and warnings: a strict failure says why.
    const CliRun run = runCli(s.work, "-q --strict plain.jar");
    EXPECT_NE(
        run.err.find(formatString(kTextCliWarning, {"plain.jar", loadString(kWarnNoMidlet1)})),
        std::string::npos)
        << run.err;
}

// The folder "sub" given as a path is searched for archives. a.v1.jar gets the descriptor a.jad,
// written in the output folder. The URL is the bare file name rather than a path from the output
// folder, and it follows the size and precedes the manifest. A trailing slash and the abbreviation
// "--output-d" are both accepted.
TEST(CliOptionsTest, outputDir_descriptorsThereUrlUnchanged) {
    Suites s;
    s.home.makeFolder("work/sub");
    const std::string out = s.home.makeFolder("out");
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/sub/a.v1.jar", testing::kCompleteManifest));
    const std::string size = std::to_string(fs::file_size(s.work + "/sub/a.v1.jar"));
    for (const std::string& arguments :
         {std::string("-d ../out sub"), "--output-dir=" + out + "/ sub/a.v1.jar",
          std::string("--output-d ../out sub")}) {
        fs::remove(out + "/a.jad");
        const CliRun run = runCli(s.work, arguments);
        EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
        EXPECT_EQ(run.out, s.line(JobStatus::kDone, "sub/a.v1.jar")) << arguments;
        EXPECT_EQ(testing::readFile(out + "/a.jad"), "MIDlet-Jar-Size: " + size +
                                                         "\r\nMIDlet-Jar-URL: a.v1.jar\r\n" +
                                                         testing::kCompleteManifest)
            << arguments;
        EXPECT_FALSE(fs::exists(s.work + "/sub/a.jad")) << arguments;
    }
    // A check with the same -d finds the descriptor in out. Without -d it looks beside the
    // archive, finds nothing and exits 1.
    EXPECT_EQ(runCli(s.work, "--check -d ../out sub").status, 0);
    EXPECT_EQ(runCli(s.work, "--check sub").status, 1);  // none beside the archive
}

// A missing folder, a regular file and an empty string (the shell's '') are all refused with
// status 2, before a.jar is read and before any descriptor is written.
TEST(CliOptionsTest, outputDirNotAFolder_usageFailureBeforeAnyJob) {
    Suites s;
    ASSERT_TRUE(testing::buildMidletSuite(s.work + "/a.jar", "Name: a\r\n"));
    for (const std::string folder : {"missing", "a.jar", "''"}) {
        const CliRun run = runCli(s.work, "-d " + folder + " a.jar");
        EXPECT_EQ(run.status, 2) << folder;
        EXPECT_EQ(run.out, "") << folder;
        EXPECT_FALSE(run.err.empty()) << folder;
        EXPECT_FALSE(fs::exists(s.work + "/a.jad")) << folder;
    }
}

}  // namespace
}  // namespace tarnex
