#pragma once

#include <string>
#include <string_view>

namespace tarnex {

// Any text that carries names and values from outside (a path, a reason, a warning, a
// User-Agent) as one line that hides nothing, much as ls -b shows names: a backslash and every
// ASCII control (a line break, a tab, ...) are written as backslash escapes; so is, in octal,
// every byte that is not part of well-formed UTF-8 ("\377") and every byte of a C1 control or of
// U+2028 or U+2029 ("\302\205", "\342\200\250"). Every other character, Chinese as much as
// ASCII, stays as it is. Every such text either program shows goes through here.
std::string printableText(std::string_view text);

}  // namespace tarnex
