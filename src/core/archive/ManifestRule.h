#pragma once

#include <string_view>

#include "core/archive/JarEntryInfo.h"
#include "core/text/TextId.h"

namespace tarnex {

// Which entries a conversion takes out of an archive and which one it reads back as the
// manifest. The extraction folder and the in-memory reading both follow these, so that they
// pick the same bytes.

// An entry that extraction writes out: its name holds "MANIFEST.MF", ASCII case ignored, and it
// stays inside the target folder (not absolute, no drive, no ".." component).
bool isExtractedEntry(std::string_view name);

// The name an extracted entry is written under when names are flattened: its last component.
std::string_view flattenedName(std::string_view name);

// Whether a flattened name is the one read back as the manifest ("MANIFEST.MF", ASCII case
// ignored). Of several such entries the last one written wins.
bool isReadBackName(std::string_view flattenedName);

// Why the extracted entry `name`, of that kind, cannot be taken; kNone when it can. The entry
// written where the manifest is read back must be a file: a folder there leaves no manifest to
// read, and a symbolic link would leave its target's name to be read as the manifest. Folders of
// any other name are made as folders, and other entries are written as they come.
ReasonText refusedEntry(std::string_view name, EntryKind kind);

}  // namespace tarnex
