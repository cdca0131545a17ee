/*
 * Maps a request's decoded path to a Route and builds the encoded paths that pages and descriptors
 * carry, both on the "/s/NUMBER/" layout. routeOf takes "/" as the index. Any other path goes
 * through splitSuitePath, which reads the decimal number and asks the ServedSuites table for the
 * index that number belongs to. The rest of the path is then compared with the suite's raw archive
 * name, its descriptor name, "icon" or "notify". The builders percent-encode names because their
 * output goes out, while routeOf compares raw names because its input is already decoded.
 */
#include "cli/serve/Routes.h"

#include <charconv>

#include "core/descriptor/DescriptorName.h"
#include "core/text/PercentEncoding.h"

namespace tarnex::cli {
namespace {

std::string suiteFolder(std::size_t suite) {
    return "/s/" + std::to_string(suite) + "/";
}

// The suite's index in the table and what follows "/s/NUMBER/"; false when the path is no
// suite's.
bool splitSuitePath(std::string_view path, const ServedSuites& suites, std::size_t& suite,
                    std::string_view& rest) {
    constexpr std::string_view kPrefix = "/s/";
    if (!path.starts_with(kPrefix)) {
        return false;
    }
    path.remove_prefix(kPrefix.size());
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    const std::string_view number = path.substr(0, slash);
    std::size_t value = 0;
    // from_chars fails on an empty number ("/s//x"), a sign or a value past size_t, and stops
    // early on trailing bytes such as "7a", which the end check rejects.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // One spelling a number: "/s/07/" is nobody's.
    if (error != std::errc{} || end != number.data() + number.size() ||
        number != std::to_string(value)) {
        return false;
    }
    // A number is not an index: the table maps it, so a number that no suite in the current table
    // goes by finds nothing.
    const std::optional<std::size_t> index = suites.indexOf(value);
    if (!index) {
        return false;
    }
    suite = *index;
    // Whatever follows may hold further slashes; "/s/3/a/b" leaves "a/b", which then matches no
    // name unless the name holds one.
    rest = path.substr(slash + 1);
    return true;
}

}  // namespace

Route routeOf(std::string_view path, const ServedSuites& suites) {
    if (path == "/") {
        return {Route::Kind::kIndex, 0};
    }
    std::size_t suite = 0;
    std::string_view rest;
    if (!splitSuitePath(path, suites, suite, rest)) {
        // A default Route is kNothing, as is every path that falls through below.
        return {};
    }
    const std::string& name = suites[suite].name;
    if (rest == name) {
        return {Route::Kind::kArchive, suite};
    }
    if (rest == descriptorNameFor(name)) {
        return {Route::Kind::kDescriptor, suite};
    }
    if (rest == "icon") {
        return {Route::Kind::kIcon, suite};
    }
    if (rest == "notify") {
        return {Route::Kind::kNotify, suite};
    }
    return {};
}

std::string archivePath(std::size_t suite, const JobPath& jobPath) {
    return suiteFolder(suite) + percentEncode(jobPath.name);
}

std::string descriptorPath(std::size_t suite, const JobPath& jobPath) {
    return suiteFolder(suite) + percentEncode(descriptorNameFor(jobPath.name));
}

std::string iconPath(std::size_t suite) {
    return suiteFolder(suite) + "icon";
}

std::string notifyPath(std::size_t suite) {
    return suiteFolder(suite) + "notify";
}

}  // namespace tarnex::cli
