/*
 * A run's temporary entries are claimed with advisory flock locks: the owner takes a blocking
 * exclusive lock and then checks that the name still leads to the same device and inode. A cleaner
 * instead tries the lock without waiting and takes the entry only when nobody holds it.
 * isFirstSearchOf keeps one mutex-guarded set for the whole process, so each place is searched
 * once.
 */
#include "core/files/OwnerLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <set>

namespace tarnex {
namespace {

bool sameEntry(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace

bool isFirstSearchOf(const std::string& place) {
    static std::mutex mutex;
    static std::set<std::string> searched;
    const std::lock_guard lock(mutex);
    // insert's second member is true only the first time a place is added; every later ask for it
    // gives false.
    return searched.insert(place).second;
}

bool lockAsOwner(int fd, const std::string& path) {
    return lockAsOwnerAt(fd, AT_FDCWD, path);
}

bool lockAsOwnerAt(int fd, int folderFd, const std::string& name) {
    // Waits until the lock is free; an interrupting signal retries, and any other error fails.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // The lock alone proves nothing if a cleaner unlinked the name before it was taken, because
    // the lock would then guard a file no name leads to.
    return stillNamedBy(folderFd, name.c_str(), fd);
}

UniqueFd takeAbandoned(int folderFd, const char* name, bool isFolder) {
    const int kind = isFolder ? O_RDONLY | O_DIRECTORY : O_RDONLY;
    // O_NONBLOCK keeps the open from waiting when a FIFO sits under the name.
    UniqueFd fd(::openat(folderFd, name, kind | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd && !isFolder && errno == EACCES) {
        // A sibling whose owner kept its mode without read access: locking needs no reading.
        fd.reset(::openat(folderFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    }
    // LOCK_NB fails at once when a live owner holds the lock.
    if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 ||
        !stillNamedBy(folderFd, name, fd.get())) {
        return UniqueFd{};
    }
    return fd;
}

bool stillNamedBy(int folderFd, const char* name, int fd) {
    struct stat held {};
    struct stat atName {};
    // The name is looked at without following a link, so a link planted there never matches the
    // held file's device and inode.
    return ::fstat(fd, &held) == 0 &&
           ::fstatat(folderFd, name, &atName, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(held, atName);
}

}  // namespace tarnex
