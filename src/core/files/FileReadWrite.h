#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/UniqueFd.h"

namespace tarnex {

// Creates the file for writing, or empties it; never through a link.
UniqueFd OpenEmptied(const std::string& path);

// The first `limit` bytes of a plain file (all of a shorter one); nothing when it does not open
// as a plain file or cannot be read.
std::optional<std::string> ReadPlainFile(const std::string& path, std::size_t limit);

// Writes all bytes, going on after short writes; false on any error.
bool WriteAll(int fd, const char* data, std::size_t size);
// Writes the parts one after another, in as few calls as the system allows; false on any error.
bool WriteAllParts(int fd, std::initializer_list<std::string_view> parts);

}  // namespace tarnex
