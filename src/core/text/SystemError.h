#pragma once

#include <string>

#include "core/text/StringTable.h"

namespace tarnex {

// A system error (an errno value) as the user reads it, in the process's language: the common
// errors from the catalogue (their English texts are the C library's own words), any other in
// the system's words. Every reason and message that carries a system error takes its text here.
std::string systemErrorText(int error);
// The same, in the given language.
std::string systemErrorText(int error, Language language);

}  // namespace tarnex
