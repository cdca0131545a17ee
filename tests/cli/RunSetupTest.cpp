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

std::string conflict(std::string_view one, std::string_view other) {
    return formatString(kTextCliOptionsConflict, {one, other});
}

// The message a check refuses with; nothing when it passes, and then it gives no reason.
std::optional<std::string> refusalOf(const std::function<bool(Reason& why)>& check) {
    Reason why;
    if (check(why)) {
        EXPECT_FALSE(why) << why.message();
        return std::nullopt;
    }
    return why.message();
}

TEST(RunSetupTest, buildOptions_contradictionsAndOneArchiveOutputRefused) {
    testing::TempHome home;
    const std::string folder = home.makeFolder("jars");
    const std::string archive = folder + "/a.jar";
    ASSERT_TRUE(testing::buildMidletSuite(archive, "MIDlet-Name: A\r\n"));
    struct Case {
        const char* what;
        std::function<void(Options&)> set;
        std::optional<std::string> problem;
    };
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
             o.outputFile = "x.jad";
             o.paths = {folder};
         },
         oneArchive},
        {"output of a list",
         [](Options& o) {
             o.outputFile = "x.jad";
             o.pathLists = {"-"};
         },
         oneArchive},
    };
    for (const Case& c : cases) {
        Options options;
        options.paths = {archive};
        c.set(options);
        EXPECT_EQ(cli::checkBuildOptions(options), c.problem) << c.what;
    }
}

TEST(RunSetupTest, paths_noneOrAnEmptyOneRefusedUnlessListsMayBeEmpty) {
    const std::string none = loadString(kTextCliNoPath);
    const std::string empty = loadString(kTextCliEmptyPath);
    EXPECT_EQ(cli::checkPaths({}, false), none);
    EXPECT_EQ(cli::checkPaths({}, true), std::nullopt);
    EXPECT_EQ(cli::checkPaths({"a.jar", ""}, false), empty);
    EXPECT_EQ(cli::checkPaths({""}, true), empty);
    EXPECT_EQ(cli::checkPaths({"a.jar"}, false), std::nullopt);
}

// Every list is opened before any job: one that cannot be read refuses the run with the list's
// name and the system's words; the lists that can give their names in order.
TEST(RunSetupTest, pathLists_unreadableOneRefusedOthersReadInOrder) {
    testing::TempHome home;
    const std::string first = home / "first";
    const std::string second = home / "second";
    ASSERT_TRUE(testing::writeFile(first, "a.jar\n\nb.jar\n"));
    ASSERT_TRUE(testing::writeFile(second, "c.jar"));
    const std::string folder = home.makeFolder("folder");
    const auto refused = [](const std::string& list, int error) {
        return formatString(kTextCliPathList, {printableText(list), systemErrorText(error)});
    };
    for (const auto& [list, error] :
         {std::pair{home / "missing", ENOENT}, std::pair{folder, EISDIR}}) {
        Options options;
        options.pathLists = {first, list, second};
        cli::RunPaths paths(options);
        EXPECT_EQ(refusalOf([&](Reason& why) { return paths.openLists(why); }),
                  refused(list, error));
    }
    Options options;
    options.paths = {"x.jar"};
    options.pathLists = {first, second};
    cli::RunPaths paths(options);
    EXPECT_EQ(refusalOf([&](Reason& why) { return paths.openLists(why); }), std::nullopt);
    std::vector<std::string> names;
    while (const std::optional<std::string> name = paths.next({})) {
        names.push_back(*name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"x.jar", "a.jar", "b.jar", "c.jar"}));
    EXPECT_FALSE(paths.problem()) << paths.problem().message();
}

}  // namespace
}  // namespace tarnex
