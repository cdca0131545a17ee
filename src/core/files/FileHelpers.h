#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/UniqueFd.h"

// File operations with the semantics the program was designed around: names in the extraction
// folder match without regard to ASCII case, and a file without its owner's write bit is
// read-only for everybody, root included.
namespace tarnex {

// Whether the path names an existing file that lacks its owner's write bit (a link is not
// followed).
bool IsReadOnly(const std::string& path);

// The path of the entry in `folder` whose name equals `name` ignoring ASCII case, the exact
// spelling preferred; empty when there is none.
std::string FindIgnoringCase(const std::string& folder, std::string_view name);

// Creates the file for writing, or empties it; never through a link.
UniqueFd OpenEmptied(const std::string& path);

// Creates `path` for writing, or empties the existing file of that name in any letter case
// (whose path is then returned in `actualPath`). Fails for a read-only file, a folder or a link:
// nothing is ever written through a link.
UniqueFd CreateAlways(const std::string& path, std::string& actualPath);

// The first `limit` bytes of a plain file (all of a shorter one); nothing when it does not open
// as a plain file or cannot be read.
std::optional<std::string> ReadPlainFile(const std::string& path, std::size_t limit);

// Writes all bytes, going on after short writes; false on any error.
bool WriteAll(int fd, const char* data, std::size_t size);
// Writes the parts one after another, in as few calls as the system allows; false on any error.
bool WriteAllParts(int fd, std::initializer_list<std::string_view> parts);

// The MS-DOS read-only attribute (0x01) removes every write bit; no other attribute bit is ever
// applied, and the owner keeps read access. Applied to a file that is open.
void ApplyDosAttributes(int fd, std::uint32_t attributes);

}  // namespace tarnex
