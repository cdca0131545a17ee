#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/descriptor/Manifest.h"
#include "core/text/Warning.h"

namespace tarnex {

// The attributes MIDP 2.0 requires of a suite's manifest; each one it lacks is warned of.
inline constexpr std::string_view kRequiredManifestAttributes[] = {
    "MIDlet-Name", "MIDlet-Version", "MIDlet-Vendor", "MicroEdition-Profile",
    "MicroEdition-Configuration"};

// What a converted manifest breaks of MIDP 2.0's rules, as messages for the user; none for a
// clean suite. `entryNames` are the archive's entries ("/"-separated), each ended by a NUL byte,
// for the icons and MIDlet classes that the manifest names. `manifestEntries` are the entries
// that were written as the manifest, in order; of more than one, the warning names the last,
// whose bytes were used.
std::vector<Warning> manifestWarnings(const ParsedManifest& manifest, std::string_view entryNames,
                                      const std::vector<std::string>& manifestEntries = {});

// The entries whose presence the warnings look up: all the names of the archive but these can
// be left out of `entryNames` without changing a warning.
std::vector<std::string> namedEntryPaths(const ParsedManifest& manifest);

}  // namespace tarnex
