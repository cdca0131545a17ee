#pragma once

#include <minizip/ioapi.h>

#include <cstdint>
#include <string>

#include "core/files/UniqueFd.h"
#include "core/text/Reason.h"

namespace tarnex {

// File functions for minizip that read the archive in large blocks. Its own stdio functions
// seek and refill a small buffer for every central-directory record; these serve a whole walk
// of the directory from a few reads. Only reading is supported. The archive is read, not
// mapped, so an archive cut short while it is read gives a read error, not a crash.
// With `openFile` (a plain file, open for reading), minizip's open takes that descriptor, once,
// instead of opening the path again.
zlib_filefunc64_def blockReadingFileFunctions(int* openFile = nullptr);

// The archive opened for reading, and its size; nothing when it does not open as a plain file,
// with the reason in `why`. Opened without blocking, so that a named pipe given as an archive
// cannot hang a pass.
UniqueFd openArchiveFile(const std::string& path, std::uint64_t& size, Reason& why);

// Whether the open file starts with a ZIP local header ("PK\3\4"), as an archive whose first
// entry is where it belongs does. Such a file that does not open as an archive was cut short or
// damaged; any other is no archive at all.
bool startsWithLocalHeader(int fd);

// Whether the open file is a ZIP archive of no entries at all: nothing but an end record ("PK\5\6",
// every count and size 0) and its comment. minizip does not open one (it never looks for the end
// record at the very start of a file), though it is a well-formed archive.
bool isEmptyArchive(int fd);

}  // namespace tarnex
