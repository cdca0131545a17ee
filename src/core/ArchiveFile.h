#pragma once

#include <minizip/ioapi.h>

namespace tarnex {

// File functions for minizip that read the archive in large blocks. Its own stdio functions
// seek and refill a small buffer for every central-directory record; these serve a whole walk
// of the directory from a few reads. Only reading is supported. The archive is read, not
// mapped, so an archive cut short while it is read gives a read error, not a crash.
// With `openFile` (a plain file, open for reading), minizip's open takes that descriptor, once,
// instead of opening the path again.
zlib_filefunc64_def BlockReadingFileFunctions(int* openFile = nullptr);

}  // namespace tarnex
