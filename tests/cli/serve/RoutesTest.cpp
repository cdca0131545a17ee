// What a request's path reaches: the page, or one of a served suite's pieces under the number
// the suite goes by, and nothing else. The paths go through the decoding the server gives them
// ("%00" kept as written) and are routed in this process, one case a row, over a table of real
// archives in a temporary folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "cli/serve/Routes.h"
#include "cli/serve/ServedSuites.h"
#include "core/text/PercentEncoding.h"

namespace tarnex::cli {
namespace {

using Kind = Route::Kind;

const std::string kManifest = "Manifest-Version: 1.0\r\nMIDlet-Name: Routed\r\n";
// The suites, in the order given to the search: their indexes in the table.
const std::vector<std::string> kSuiteNames = {"game.jar", "my game 1.2.jar", "100%.jar"};
// Two archives numbered before the table is made: the suites go by 2, 3 and 4, so that a number
// no suite goes by (0, 1, 5) differs from every index.
constexpr std::size_t kFirstNumber = 2;

struct RouteCase {
    std::string name;
    std::string path;  // as the request writes it, percent-encoded
    Kind kind;
    std::size_t suite = 0;  // index in the table, for a suite's piece
};

class RoutesTest : public ::testing::TestWithParam<RouteCase> {
protected:
    static void SetUpTestSuite() {
        tableHome = std::make_unique<testing::TempHome>();
        const std::string folder = tableHome->makeFolder("jars");
        std::vector<std::string> paths;
        for (const std::string& name : kSuiteNames) {
            paths.push_back(folder + "/" + name);
            ASSERT_TRUE(testing::buildMidletSuite(paths.back(), kManifest));
        }
        SuiteNumbers numbers;
        for (std::size_t i = 0; i < kFirstNumber; ++i) {
            numbers.numberOf(folder + "/gone-" + std::to_string(i) + ".jar");
        }
        const ServedSuites::Reports reports{
            [](const std::string& unread, int) { ADD_FAILURE() << "unreadable " << unread; },
            [](const std::string& left, const Reason&) { ADD_FAILURE() << "left out " << left; }};
        table = std::make_unique<ServedSuites>(ServedSuites::find(paths, reports, numbers));
    }
    static void TearDownTestSuite() {
        table.reset();
        tableHome.reset();
    }

    // As the server routes a request: its path decoded first.
    static Route route(const std::string& path) {
        return routeOf(percentDecode(path, EncodedNul::kKept), *table);
    }

    static std::unique_ptr<testing::TempHome> tableHome;
    static std::unique_ptr<ServedSuites> table;
};

std::unique_ptr<testing::TempHome> RoutesTest::tableHome;
std::unique_ptr<ServedSuites> RoutesTest::table;

TEST_P(RoutesTest, routeOf) {
    const RouteCase& c = GetParam();
    ASSERT_EQ(table->size(), kSuiteNames.size());
    const Route route = RoutesTest::route(c.path);
    EXPECT_EQ(route.kind, c.kind) << c.path;
    if (c.kind != Kind::kNothing && c.kind != Kind::kIndex) {
        EXPECT_EQ(route.suite, c.suite) << c.path;
        EXPECT_EQ((*table)[route.suite].name, kSuiteNames[c.suite]);
    }
}

RouteCase nothing(std::string name, std::string path) {
    return {std::move(name), std::move(path), Kind::kNothing, 0};
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RoutesTest,
    ::testing::Values(
        RouteCase{"index", "/", Kind::kIndex, 0},
        // Every piece of a suite, under its number.
        RouteCase{"archive", "/s/2/game.jar", Kind::kArchive, 0},
        RouteCase{"descriptor", "/s/2/game.jad", Kind::kDescriptor, 0},
        RouteCase{"icon", "/s/2/icon", Kind::kIcon, 0},
        RouteCase{"notify", "/s/2/notify", Kind::kNotify, 0},
        RouteCase{"otherSuitesArchive", "/s/3/my%20game%201.2.jar", Kind::kArchive, 1},
        RouteCase{"otherSuitesDescriptor", "/s/3/my%20game%201.jad", Kind::kDescriptor, 1},
        RouteCase{"otherSuitesIcon", "/s/4/icon", Kind::kIcon, 2},
        // Percent-encoding: any byte may be written encoded, in either case; a "%" that no two
        // hex digits follow is itself.
        RouteCase{"nameWithBlanksUnencoded", "/s/3/my game 1.2.jar", Kind::kArchive, 1},
        RouteCase{"letterEncoded", "/s/2/gam%65.jar", Kind::kArchive, 0},
        RouteCase{"numberEncoded", "/s/%32/game.jar", Kind::kArchive, 0},
        RouteCase{"slashesEncoded", "%2Fs%2F2%2Ficon", Kind::kIcon, 0},
        RouteCase{"percentEncoded", "/s/4/100%25.jar", Kind::kArchive, 2},
        RouteCase{"percentEncodedLowerCase", "/s/4/100%25.jad", Kind::kDescriptor, 2},
        RouteCase{"percentAlone", "/s/4/100%.jar", Kind::kArchive, 2},
        nothing("encodedNulAfterTheName", "/s/2/game.jar%00"),
        nothing("encodedNulInTheName", "/s/2/game%00.jar"),
        nothing("encodedTwice", "/s/2/gam%2565.jar"),
        // A suite's pieces under another suite's number, or in another case.
        nothing("otherSuitesName", "/s/2/my%20game%201.2.jar"),
        nothing("nameInOtherCase", "/s/2/GAME.JAR"),
        nothing("descriptorInOtherCase", "/s/2/game.JAD"), nothing("iconInOtherCase", "/s/2/Icon"),
        nothing("descriptorOfTheWholeStem", "/s/3/my%20game%201.2.jad"),
        // Going up or around: never resolved.
        nothing("dotDotToAnotherSuite", "/s/3/../2/game.jar"),
        nothing("dotDotEncoded", "/s/3/%2E%2E/2/game.jar"),
        nothing("dotDotInTheName", "/s/2/../game.jar"), nothing("dotSegment", "/s/2/./game.jar"),
        nothing("doubleSlash", "/s/2//game.jar"), nothing("leadingDoubleSlash", "//s/2/game.jar"),
        // Trailing junk.
        nothing("slashAfterTheName", "/s/2/game.jar/"),
        nothing("letterAfterTheName", "/s/2/game.jarx"),
        nothing("queryAfterTheName", "/s/2/game.jar?x=1"), nothing("iconWithMore", "/s/2/icon/x"),
        nothing("notifyWithMore", "/s/2/notify2"),
        // Numbers no suite goes by, written otherwise, or out of range.
        nothing("numberNoSuiteHas", "/s/0/game.jar"), nothing("numberAfterTheLast", "/s/5/icon"),
        nothing("indexInsteadOfNumber", "/s/1/my%20game%201.2.jar"),
        nothing("leadingZero", "/s/02/icon"), nothing("plusSign", "/s/+2/icon"),
        nothing("minusSign", "/s/-2/icon"), nothing("blankBefore", "/s/%202/icon"),
        nothing("hexadecimal", "/s/0x2/icon"),
        nothing("largestNumber", "/s/18446744073709551615/icon"),
        nothing("numberOverflows", "/s/18446744073709551618/icon"), nothing("noNumber", "/s//icon"),
        // Not a suite's path at all.
        nothing("empty", ""), nothing("suiteFolderWithoutPiece", "/s/2/"),
        nothing("suiteNumberWithoutSlash", "/s/2"), nothing("suitesFolder", "/s/"),
        nothing("suitesFolderInCapitals", "/S/2/icon"), nothing("noLeadingSlash", "s/2/icon"),
        nothing("indexPage", "/index.html"), nothing("indexEncoded", "%2F%2F")),
    [](const ::testing::TestParamInfo<RouteCase>& row) { return row.param.name; });

// The paths the server writes into pages and descriptors lead back to their suite's pieces.
TEST_F(RoutesTest, writtenPaths_routeBackToTheirSuite) {
    for (std::size_t index = 0; index < table->size(); ++index) {
        const std::size_t number = table->number(index);
        EXPECT_EQ(number, kFirstNumber + index);
        const JobPath& suite = (*table)[index];
        const Route archive = route(archivePath(number, suite));
        const Route descriptor = route(descriptorPath(number, suite));
        const Route icon = route(iconPath(number));
        const Route notify = route(notifyPath(number));
        EXPECT_EQ(archive.kind, Kind::kArchive) << archivePath(number, suite);
        EXPECT_EQ(descriptor.kind, Kind::kDescriptor) << descriptorPath(number, suite);
        EXPECT_EQ(icon.kind, Kind::kIcon);
        EXPECT_EQ(notify.kind, Kind::kNotify);
        for (const Route& piece : {archive, descriptor, icon, notify}) {
            EXPECT_EQ(piece.suite, index);
        }
    }
}

}  // namespace
}  // namespace tarnex::cli
