/*
 * Creates and checks a user-only folder and empties it without following links. listNames reads
 * raw directory records straight from an already open descriptor. removeEntry unlinks an entry,
 * or, when it is a folder, opens it with O_NOFOLLOW, opens its mode, empties it recursively and
 * removes it. emptyFolder runs removeEntry over every name but one. Removal stops at the first
 * entry that cannot go.
 */
#include "core/files/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/files/FolderTree.h"
#include "core/files/Paths.h"

namespace tarnex {
namespace {

constexpr mode_t kPrivateMode = 0700;

// The names in the open folder, "." and ".." left out. Read straight from the descriptor (from
// its start), so that listing a folder a pass holds open costs no further descriptors.
bool listNames(int folderFd, std::vector<std::string>& names) {
    // getdents64 continues from the descriptor's current position, so a descriptor that was
    // already read would otherwise list nothing.
    if (::lseek(folderFd, 0, SEEK_SET) != 0) {
        return false;
    }
    alignas(dirent64) char buffer[16 * 1024];
    while (true) {
        // Each call fills the buffer with whole records and returns the bytes used, or 0 at the
        // end; d_reclen steps from one record to the next.
        const ssize_t length = ::getdents64(folderFd, buffer, sizeof buffer);
        if (length < 0) {
            return false;
        }
        if (length == 0) {
            return true;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
            at += entry->d_reclen;
        }
    }
}

bool removeEntry(int folderFd, const std::string& name, int depth) {
    // A name that is already gone counts as removed.
    if (::unlinkat(folderFd, name.c_str(), 0) == 0 || errno == ENOENT) {
        return true;
    }
    // Unlinking a folder without AT_REMOVEDIR fails with EISDIR on Linux, or with EPERM on some
    // systems; only these two errors go on to the folder case.
    if (errno != EISDIR && errno != EPERM) {
        return false;
    }
    // A folder: emptied first, opened without following a link, and made writable so that a
    // folder an archive left without write bits cannot stay.
    constexpr int kMaxDepth = 256;
    UniqueFd child(
        ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The depth limit bounds the recursion: a tree nested deeper than 256 levels fails.
    if (!child || depth >= kMaxDepth) {
        return false;
    }
    ::fchmod(child.get(), kPrivateMode);
    std::vector<std::string> names;
    if (!listNames(child.get(), names)) {
        return false;
    }
    for (const std::string& inner : names) {
        if (!removeEntry(child.get(), inner, depth + 1)) {
            return false;
        }
    }
    // The folder is empty by now, which AT_REMOVEDIR requires.
    return ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

UniqueFd openPrivateFolder(const std::string& folder) {
    const JobPath parts = splitJobPath(folder);
    // The parent is empty for a bare name or a folder in the root ("/x" gives ""), and then no
    // parents are made.
    if (!parts.folder.empty() && !createFolderTree(parts.folder)) {
        return UniqueFd{};
    }
    // An existing entry is accepted here; the checks after the open decide whether it can be used.
    if (::mkdir(folder.c_str(), kPrivateMode) != 0 && errno != EEXIST) {
        return UniqueFd{};
    }
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    // O_NOFOLLOW makes the open fail on a link, and the owner must be the effective user.
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return UniqueFd{};
    }
    // The mode changes only when it differs: 0755, or any set special bit, becomes 0700.
    if ((info.st_mode & 07777) != kPrivateMode && ::fchmod(fd.get(), kPrivateMode) != 0) {
        return UniqueFd{};
    }
    return fd;
}

bool emptyFolder(int folderFd, std::string_view keep) {
    std::vector<std::string> names;
    if (!listNames(folderFd, names)) {
        return false;
    }
    // The first failure stops the loop and leaves the later entries in place.
    for (const std::string& name : names) {
        if (name != keep && !removeEntry(folderFd, name, 0)) {
            return false;
        }
    }
    return true;
}

}  // namespace tarnex
