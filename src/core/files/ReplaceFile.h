#pragma once

#include <sys/stat.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/FileVersion.h"

namespace tarnex {

enum class ReplaceStatus {
    kReplaced,
    kUnchanged,         // the file already held exactly these bytes: it was left as it was
    kReadOnly,          // a plain file without its owner's write bit
    kNotPlainFile,      // a folder, a named pipe, a socket or a device at the path
    kCannotCreate,      // a folder we may not write in
    kWriteFailed,       // created, but writing failed (a full disk); the old file is still whole
    kChangedMeanwhile,  // the file is no longer the one read before (see StillAsRead)
};

// The file a replacement must still find at its name just before it renames the new one over
// it: the version that was read to make the new content (an update keeps lines of it), or no
// file when none was there. Another program's save in between is then never lost.
struct StillAsRead {
    std::optional<FileVersion> version;  // nothing: there was no file
};

// How a replacement went, with the system's error number of the call that failed (0 when none).
struct ReplaceResult {
    ReplaceStatus status = ReplaceStatus::kReplaced;
    int error = 0;

    bool written() const {
        return status == ReplaceStatus::kReplaced || status == ReplaceStatus::kUnchanged;
    }
};

// Writes `parts` one after another as the whole new content of `path`. The bytes go to a fresh
// file beside it that is renamed over the old one, so a failure at any point leaves the old file
// as it was. A file that already holds these bytes is not touched at all (same inode, same time).
// A read-only file that would change is refused, as is anything at the path that is neither a
// plain file nor a link: a folder, a named pipe, a socket, a device. A plain file keeps its owner
// and group where the caller may give them (root), and its mode, except write access for group
// or others that the umask would not give; a link at the path is replaced by a plain file and
// lends nothing. Temporary files that a killed run of the program left in the folder are removed
// on the way. The new file's read bits are at most `readBits` (the owner always reads it): a
// copy of another file's content is readable by no one who may not read that file.
ReplaceResult replaceFile(const std::string& path, std::initializer_list<std::string_view> parts,
                          mode_t readBits = S_IRUSR | S_IRGRP | S_IROTH,
                          const StillAsRead* asRead = nullptr);

// A folder held open, and its path as given (which names it in messages and keeps apart the
// folders searched for what killed runs left).
struct OpenFolder {
    int fd = -1;
    std::string path;
};

// replaceFile of the entry `name` of a folder held open: every look, write, rename and removal
// goes through the folder's descriptor, so a folder swapped for a link after it was opened
// changes nothing, and nothing is written anywhere else.
ReplaceResult replaceFileAt(const OpenFolder& folder, const std::string& name,
                            std::initializer_list<std::string_view> parts,
                            mode_t readBits = S_IRUSR | S_IRGRP | S_IROTH,
                            const StillAsRead* asRead = nullptr);

// For tests of a full disk or a failing device, which no folder a test can make gives at will:
// while `error` is not 0, every replacement that would write fails with that error where its
// bytes are written, after its temporary file was made, as a write the system refused would.
// 0 ends it. Any thread may call it.
void failReplacementWritesForTesting(int error);

// For tests of another program saving the file meanwhile: called with the name just before a
// replacement that must find the file as read looks at it. Set it while no replacement runs; an
// empty function removes it.
void runBeforeRenamingForTesting(std::function<void(const std::string&)> hook);

// For tests of two cleaners at once: called with the folder and the name of a temporary file
// that a killed run left, once it has been taken and before it is removed.
void runBeforeRemovingAbandonedForTesting(std::function<void(int, const char*)> hook);

}  // namespace tarnex
