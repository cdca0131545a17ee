#pragma once

#include <string>
#include <string_view>

namespace tarnex::cli {

// The bytes as a JSON string, quotes included. UTF-8 passes as it is; control characters (the
// C1 controls and U+2028/U+2029 among them), '"' and '\' are escaped. A byte that is not part
// of well-formed UTF-8 becomes \udcXX (XX its value); texts that may hold such bytes go through
// jsonBytes instead.
std::string jsonString(std::string_view bytes);

// The bytes as a JSON value that every reader takes and that gives them back whole: a string
// when they are UTF-8, else {"bytes":"<base64>"} (a lone \udcXX escape is refused by strict
// readers and turned into U+FFFD by others).
std::string jsonBytes(std::string_view bytes);

// The bytes in base64 (RFC 4648, with padding).
std::string base64(std::string_view bytes);

}  // namespace tarnex::cli
