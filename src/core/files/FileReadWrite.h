#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/FileVersion.h"
#include "core/files/UniqueFd.h"

namespace tarnex {

// Creates the file for writing, or empties it; never through a link. `error` gets the system's
// error when it fails.
UniqueFd openEmptied(const std::string& path, int& error);

// What reading a small file gave: its bytes, or why there are none. A missing file is
// distinguished from one that is there and cannot be read, so that nobody is shown "missing" for a
// file they can see.
struct PlainFileRead {
    enum class Failure { kNone, kMissing, kNotPlainFile, kUnreadable };
    std::string bytes;
    Failure failure = Failure::kNone;
    int error = 0;                       // the system's error, for Missing and Unreadable
    std::optional<FileVersion> version;  // of the file read, when one was

    explicit operator bool() const { return failure == Failure::kNone; }
    // Why there are no bytes, in the process's language (see systemErrorText; "not a plain file"
    // for a folder or pipe).
    std::string errorText() const;
};

// The first `limit` bytes of a plain file (all of a shorter one). A link is followed, unless
// `followLink` is false: a link at the path then gives kNotPlainFile with the error ELOOP.
PlainFileRead readPlainFile(const std::string& path, std::size_t limit, bool followLink = true);
// The same, of `path` taken from the open folder `folderFd` (AT_FDCWD: the current folder).
PlainFileRead readPlainFileAt(int folderFd, const std::string& path, std::size_t limit,
                              bool followLink = true);

// Writes all bytes, going on after short writes; false on any error.
bool writeAll(int fd, const char* data, std::size_t size);
// Writes the parts one after another, in as few calls as the system allows; false on any error.
bool writeAllParts(int fd, std::initializer_list<std::string_view> parts);

}  // namespace tarnex
