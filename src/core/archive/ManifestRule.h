#pragma once

#include <string_view>

namespace tarnex {

// Which entries a conversion takes out of an archive and which one it reads back as the
// manifest. The extraction folder and the in-memory reading both follow these, so that they
// pick the same bytes.

// An entry that extraction writes out: its name holds "MANIFEST.MF", ASCII case ignored, and it
// stays inside the target folder (not absolute, no drive, no ".." component).
bool IsExtractedEntry(std::string_view name);

// The name an extracted entry is written under when names are flattened: its last component.
std::string_view FlattenedName(std::string_view name);

// Whether a flattened name is the one read back as the manifest ("MANIFEST.MF", ASCII case
// ignored). Of several such entries the last one written wins.
bool IsReadBackName(std::string_view flattenedName);

}  // namespace tarnex
