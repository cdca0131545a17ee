// The checks tarnex-cli makes of its options before any archive is read, in-process: which
// combinations it refuses, and with which message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "cli/RunPaths.h"
#include "cli/RunSetup.h"
#include "core/text/PrintableText.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex {
namespace {

using cli::Options;

// Builds the exact refusal text for two options that cannot be given together. It fills
// kTextCliOptionsConflict with the two names in the order the check reports them; for example,
// conflict("--update", "--check") is what --check with --update must produce.
std::string conflict(std::string_view one, std::string_view other) {
    return formatString(kTextCliOptionsConflict, {one, other});
}

// The message a check refuses with; nothing when it passes, and then it gives no reason.
std::optional<std::string> refusalOf(const std::function<bool(Reason& why)>& check) {
    // The reason starts out empty, and a check fills it in only when it refuses, so its message is
    // the whole refusal text the cases compare.
    Reason why;
    if (check(why)) {
        // A passing check must leave the reason empty; any stray reason is streamed into the
        // failure message so it shows which text leaked.
        EXPECT_FALSE(why) << why.message();
        return std::nullopt;
    }
    return why.message();
}

// Every case starts from options that name one real archive and then applies one change.
// checkBuildOptions must either pass, which is nullopt, or refuse with exactly the expected text.
TEST(RunSetupTest, buildOptions_contradictionsAndOneArchiveOutputRefused) {
    testing::TempHome home;
    const std::string folder = home.makeFolder("jars");
    const std::string archive = folder + "/a.jar";
    // Builds a real suite with a one-attribute manifest, so that both the archive path and the
    // folder that holds it exist on disk.
    ASSERT_TRUE(testing::buildMidletSuite(archive, "MIDlet-Name: A\r\n"));
    struct Case {
        const char* what;
        std::function<void(Options&)> set;
        std::optional<std::string> problem;
    };
    // Loaded once; all three cases where --output would have to cover more than one archive expect
    // this same text.
    const std::string oneArchive = loadString(kTextCliOutputOneArchive);
    const std::vector<Case> cases = {
        {"plain", [](Options&) {}, std::nullopt},
        {"check and update", [](Options& o) { o.check = o.update = true; },
         conflict("--update", "--check")},
        {"check and prefix", [](Options& o) { o.check = true, o.urlPrefix = "http://x/"; },
         conflict("--url-prefix", "--check")},
        {"check and attribute",
         [](Options& o) {
             o.check = true;
             o.attributes.emplace_back("A", "b");
         },
         conflict("--attribute", "--check")},
        {"output and output-dir", [](Options& o) { o.outputFile = "x.jad", o.outputFolder = "d"; },
         conflict("--output", "--output-dir")},
        {"output to stdout and json", [](Options& o) { o.outputFile = "-", o.json = true; },
         conflict("--json", "--output -")},
        {"output to stdout and check", [](Options& o) { o.outputFile = "-", o.check = true; },
         conflict("--check", "--output -")},
        {"output to stdout and update", [](Options& o) { o.outputFile = "-", o.update = true; },
         conflict("--update", "--output -")},
        {"output of one archive", [](Options& o) { o.outputFile = "x.jad"; }, std::nullopt},
        {"output of two", [&](Options& o) { o.outputFile = "x.jad", o.paths.push_back(archive); },
         oneArchive},
        {"output of a folder",
         [&](Options& o) {
             // The folder replaces the archive path: a folder is refused with --output even though
             // it holds a single archive.
             o.outputFile = "x.jad";
             o.paths = {folder};
         },
         oneArchive},
        {"output of a list",
         [](Options& o) {
             o.outputFile = "x.jad";
             // A single path list, here named "-", is enough to refuse --output, even with no
             // other path.
             o.pathLists = {"-"};
         },
         oneArchive},
    };
    for (const Case& c : cases) {
        Options options;
        // The paths are set before the case's change runs, so a case can add to them or replace
        // them. "output of two" pushes the same archive again, and the two equal entries are
        // refused like two archives.
        options.paths = {archive};
        c.set(options);
        EXPECT_EQ(refusalOf([&](Reason& why) { return cli::checkBuildOptions(options, why); }),
                  c.problem)
            << c.what;
    }
}

TEST(RunSetupTest, paths_noneOrAnEmptyOneRefusedUnlessListsMayBeEmpty) {
    const std::string none = loadString(kTextCliNoPath);
    const std::string empty = loadString(kTextCliEmptyPath);
    // Takes the paths by value so that each call can pass a braced list. The second argument says
    // whether path lists were given and may supply the names.
    const auto checkPaths = [](std::vector<std::string> paths, bool fromLists) {
        return refusalOf([&](Reason& why) { return cli::checkPaths(paths, fromLists, why); });
    };
    // With no lists, no paths at all is refused with kTextCliNoPath, while the same empty vector
    // passes when lists may fill it.
    EXPECT_EQ(checkPaths({}, false), none);
    EXPECT_EQ(checkPaths({}, true), std::nullopt);
    // An empty path is refused whether or not lists were given, and even when a good path comes
    // before it.
    EXPECT_EQ(checkPaths({"a.jar", ""}, false), empty);
    EXPECT_EQ(checkPaths({""}, true), empty);
    EXPECT_EQ(checkPaths({"a.jar"}, false), std::nullopt);
}

// A folder for descriptors that cannot be one refuses the run with the folder as given and the
// system's words; one that can is taken without the "/" at its end, the root as it is.
TEST(RunSetupTest, outputFolder_refusedWithTheFolderAndTheSystemsWords) {
    testing::TempHome home;
    const std::string folder = home.makeFolder("out");
    const std::string file = home / "file";
    ASSERT_TRUE(testing::writeFile(file, "x"));
    // The name holds a line break, so the expected message runs it through printableText. The
    // folder is never created, which gives ENOENT.
    const std::string odd = home / "out\nnot";
    struct Case {
        std::string given;
        std::optional<std::string> problem;  // nothing: taken
        std::string folder;                  // as taken
    };
    const auto refused = [](const std::string& given, int error) {
        return formatString(kTextCliOutputFolder, {printableText(given), systemErrorText(error)});
    };
    // A trailing "/" is stripped from a real folder, but "/" alone is kept. A missing folder gives
    // ENOENT, and a regular file or the empty string gives ENOTDIR.
    const std::vector<Case> cases = {
        {folder + "/", std::nullopt, folder},
        {"/", std::nullopt, "/"},
        {home / "missing", refused(home / "missing", ENOENT), ""},
        {file, refused(file, ENOTDIR), ""},
        {"", refused("", ENOTDIR), ""},
        {odd + "\n", refused(odd + "\n", ENOENT), ""},
    };
    for (const Case& c : cases) {
        // Starts empty and must still be empty after a refusal; only an accepted folder is written
        // to it.
        std::string taken;
        EXPECT_EQ(
            refusalOf([&](Reason& why) { return cli::prepareOutputFolder(c.given, taken, why); }),
            c.problem)
            << c.given;
        EXPECT_EQ(taken, c.folder) << c.given;
    }
}

// The folder is held without following a link at its end: a link there refuses the run (the
// system takes it for no folder).
TEST(RunSetupTest, heldOutputFolder_aLinkOrAMissingFolderRefused) {
    testing::TempHome home;
    const std::string folder = home.makeFolder("out");
    const std::string link = home / "link";
    // The link points at the real folder, so only the link itself, not its target, can make
    // holdOutputFolder refuse.
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    UniqueFd fd;
    EXPECT_EQ(refusalOf([&](Reason& why) { return cli::holdOutputFolder(folder, fd, why); }),
              std::nullopt);
    // After success the handle holds an open descriptor of the folder.
    EXPECT_TRUE(fd);
    for (const auto& [path, error] : {std::pair{link, ENOTDIR}, std::pair{home / "gone", ENOENT}}) {
        // A lambda may not capture a structured binding before clang 16.
        const std::string& held = path;
        EXPECT_EQ(refusalOf([&](Reason& why) { return cli::holdOutputFolder(held, fd, why); }),
                  formatString(kTextCliOutputFolder, {printableText(path), systemErrorText(error)}))
            << path;
        // The handle is reused from the successful call, so this checks that a refusal also leaves
        // it empty rather than keeping the earlier descriptor.
        EXPECT_FALSE(fd) << path;
    }
}

// Every list is opened before any job: one that cannot be read refuses the run with the list's
// name and the system's words; the lists that can give their names in order.
TEST(RunSetupTest, pathLists_unreadableOneRefusedOthersReadInOrder) {
    testing::TempHome home;
    const std::string first = home / "first";
    const std::string second = home / "second";
    // The first list has a blank line between its two names; the expected names show that blank
    // lines are skipped.
    ASSERT_TRUE(testing::writeFile(first, "a.jar\n\nb.jar\n"));
    ASSERT_TRUE(testing::writeFile(second, "c.jar"));
    const std::string folder = home.makeFolder("folder");
    const auto refused = [](const std::string& list, int error) {
        return formatString(kTextCliPathList, {printableText(list), systemErrorText(error)});
    };
    // The unreadable list sits between two good ones, and the refusal names that list. A folder as
    // a list gives EISDIR.
    for (const auto& [list, error] :
         {std::pair{home / "missing", ENOENT}, std::pair{folder, EISDIR}}) {
        Options options;
        options.pathLists = {first, list, second};
        cli::RunPaths paths(options);
        EXPECT_EQ(refusalOf([&](Reason& why) { return paths.openLists(why); }),
                  refused(list, error));
    }
    Options options;
    // A path given directly comes before every name read from the lists, and the lists are read in
    // the order they were given.
    options.paths = {"x.jar"};
    options.pathLists = {first, second};
    cli::RunPaths paths(options);
    EXPECT_EQ(refusalOf([&](Reason& why) { return paths.openLists(why); }), std::nullopt);
    std::vector<std::string> names;
    // next returns nothing once the paths and all the lists are used up.
    while (const std::optional<std::string> name = paths.next({})) {
        names.push_back(*name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"x.jar", "a.jar", "b.jar", "c.jar"}));
    // Reading every list to its end must leave no problem behind.
    EXPECT_FALSE(paths.problem()) << paths.problem().message();
}

// A usage error is a reason that names the refused option as the user wrote it and, for a value
// it refuses, the value made printable; a passphrase given by mistake is never put in it.
TEST(RunSetupTest, usageErrors_nameTheOptionAsWrittenAndNeverAPassphrase) {
    struct Case {
        std::vector<std::string> arguments;
        ReasonText text;
        std::vector<std::string> details;
    };
    // "--out" is refused as ambiguous, which matches both --output and --output-dir, the two
    // options of the first test. The passphrase cases carry no details at all, and "0\n" comes
    // back escaped as "0\\n".
    const std::vector<Case> cases = {
        {{"--bogus", "a.jar"}, ReasonText::kCliUnknownOption, {"--bogus"}},
        {{"-j"}, ReasonText::kCliMissingArgument, {"-j"}},
        {{"--quiet=1"}, ReasonText::kCliUnwantedArgument, {"--quiet"}},
        {{"--out", "x"}, ReasonText::kCliAmbiguousOption, {"--out"}},
        {{"--pass", "secret"}, ReasonText::kCliPassphraseArgument, {}},
        {{"--passphrase=secret"}, ReasonText::kCliPassphraseArgument, {}},
        {{"--jobs", "0\n"}, ReasonText::kCliBadJobs, {"0\\n"}},
        {{"--passphrase-fd", "secret"}, ReasonText::kCliBadPassphraseFd, {}},
        {{"--passphrase-env", "A=secret"}, ReasonText::kCliBadPassphraseEnv, {}},
        {{"--attribute", "=x"}, ReasonText::kCliBadAttribute, {"=x"}},
        {{"--attribute", "A=b\nc"}, ReasonText::kCliAttributeLineBreak, {"A"}},
        {{"--attribute", "MIDlet-Jar-Size=1"}, ReasonText::kCliAttributeOwn, {"MIDlet-Jar-Size"}},
        {{"--url-prefix", "http://x/\t"}, ReasonText::kCliBadUrlPrefix, {}},
    };
    for (const Case& c : cases) {
        // argv[0] is the program name, as parseOptions expects from a real command line.
        std::vector<std::string> arguments = {"tarnex-cli"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            // Each pointer points into a string in arguments, which is not changed again, so the
            // pointers stay valid through the parse.
            argv.push_back(argument.data());
        }
        // The terminating null pointer matches the conventional argv layout.
        argv.push_back(nullptr);
        const Options options = cli::parseOptions(int(arguments.size()), argv.data());
        const std::string what = c.arguments.front();
        EXPECT_EQ(options.action, Options::Action::kUsageError) << what;
        EXPECT_EQ(options.problem.text, c.text) << what;
        EXPECT_EQ(options.problem.details, c.details) << what;
        // The whole rendered message is searched, not only the details, so the passphrase value
        // cannot reach the text by any route.
        EXPECT_EQ(options.problem.message().find("secret"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace tarnex
