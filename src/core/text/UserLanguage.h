#pragma once

#include <functional>

#include "core/text/StringTable.h"

namespace tarnex {

// Reads an environment variable: its value, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The language the user asks for through the locale variables, as gettext reads them: the
// message locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty. Under
// the "C" (or "POSIX") locale the texts are English and LANGUAGE is ignored; otherwise
// LANGUAGE, when set, is a list of languages in order of preference, and the first that has a
// catalogue wins (English when none has); without it the message locale's language decides.
// Simplified Chinese for any "zh" language, English for everything else.
Language languageFromEnvironment(const EnvironmentLookup& lookup);

// The same, from this process's environment.
Language userLanguage();

}  // namespace tarnex
