#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/serve/ServedSuites.h"
#include "core/files/Paths.h"

namespace tarnex::cli {

// What a request's path names. Every suite lives under "/s/NUMBER/", NUMBER being the one it
// goes by (ServedSuites::number), `suite` its index in the table: its archive under its own
// name, its descriptor under the descriptor's name, its icon and the address its install reports
// go to. Anything else is nothing.
struct Route {
    enum class Kind { kIndex, kArchive, kDescriptor, kIcon, kNotify, kNothing };
    Kind kind = Kind::kNothing;
    std::size_t suite = 0;
};

// `path` is the request's path, percent-decoded.
Route routeOf(std::string_view path, const ServedSuites& suites);

// The paths of a suite's pieces, percent-encoded, as they go into pages and descriptors; `suite`
// is the number the suite goes by.
std::string archivePath(std::size_t suite, const JobPath& jobPath);
std::string descriptorPath(std::size_t suite, const JobPath& jobPath);
std::string iconPath(std::size_t suite);
std::string notifyPath(std::size_t suite);

}  // namespace tarnex::cli
