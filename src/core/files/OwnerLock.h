#pragma once

#include <string>

#include "core/files/UniqueFd.h"

namespace tarnex {

// Files and folders that a run makes for a while (a descriptor's temporary sibling, a private
// extraction folder) live as long as their owner holds an advisory lock on them. A run killed
// halfway leaves them unlocked, and whoever finds one unlocked may remove it. Life is never
// judged by a process id in a name: ids repeat across PID namespaces (a run in a container sees
// none of the host's processes), so a live run's file would look abandoned.

// Takes the owner's lock on the freshly made `fd`, then checks that `path` still names it: a
// cleaner may have taken the file for abandoned between its making and the lock. False when it
// did (make another) or the lock cannot be had.
bool lockAsOwner(int fd, const std::string& path);
// The same for the file made as `name` in the open folder `folderFd`.
bool lockAsOwnerAt(int fd, int folderFd, const std::string& name);

// Whether this is the first time this process asks about `place`: a folder is searched for what
// killed runs left once a process, not once per file written there.
bool isFirstSearchOf(const std::string& place);

// Opens the entry `name` of the open folder without following a link and takes its lock without
// waiting. Gives the descriptor, lock held, when nobody holds it and the name still names that
// entry: the entry was left by a run that ended before removing it, and may be removed while
// the descriptor is held. No descriptor when the entry is in use or gone.
UniqueFd takeAbandoned(int folderFd, const char* name, bool isFolder);

// Whether the entry `name` of the open folder is still the file open as `fd`, looked at just
// before it is removed.
bool stillNamedBy(int folderFd, const char* name, int fd);

}  // namespace tarnex
