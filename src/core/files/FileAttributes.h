#pragma once

#include <cstdint>
#include <string>

namespace tarnex {

// A file without its owner's write bit is read-only for everybody, root included: the program
// never writes into it.

// Whether the path names an existing file that lacks its owner's write bit (a link is not
// followed).
bool isReadOnly(const std::string& path);

// Whether the path names a folder, links followed; the empty path names the root.
bool isFolder(const std::string& path);

// The MS-DOS read-only attribute (0x01) removes every write bit; no other attribute bit is ever
// applied, and the owner keeps read access. Applied to a file that is open.
void applyDosAttributes(int fd, std::uint32_t attributes);

}  // namespace tarnex
