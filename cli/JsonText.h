#pragma once

#include <string>
#include <string_view>

namespace tarnex::cli {

// The bytes as a JSON string, quotes included. UTF-8 passes as it is; control characters, '"'
// and '\' are escaped; each byte that is not part of well-formed UTF-8 becomes \udcXX (XX its
// value), as Python's "surrogateescape" writes it, so that no byte of a path is lost.
std::string JsonString(std::string_view bytes);

}  // namespace tarnex::cli
