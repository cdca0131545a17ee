#include "core/files/ExtractionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/files/FixedPaths.h"
#include "core/files/PrivateFolder.h"

namespace tarnex {
namespace {

bool isPlainFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The lock file, never opened through a link: a link, or anything else but a plain file, found
// under its name is removed and the file made anew.
UniqueFd openLockFile(int folderFd) {
    constexpr int kFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd lockFile(::openat(folderFd, ExtractionSite::kLockFileName, kFlags, 0600));
    if (lockFile && isPlainFile(lockFile.get())) {
        return lockFile;
    }
    lockFile.reset();
    if (::unlinkat(folderFd, ExtractionSite::kLockFileName, 0) != 0 && errno != ENOENT) {
        return UniqueFd{};
    }
    lockFile.reset(::openat(folderFd, ExtractionSite::kLockFileName, kFlags, 0600));
    return lockFile && isPlainFile(lockFile.get()) ? std::move(lockFile) : UniqueFd{};
}

}  // namespace

bool ExtractionSite::holdsFolderAtPath() const {
    struct stat atPath {};
    return m_folderFd && ::lstat(folder().c_str(), &atPath) == 0 && atPath.st_dev == m_device &&
           atPath.st_ino == m_inode;
}

bool ExtractionSite::open() {
    m_lockFile.reset();
    if (liesInMissingHome(folder())) {
        m_folderFd.reset();
        return false;
    }
    m_folderFd = openPrivateFolder(folder());
    struct stat held {};
    if (m_folderFd && ::fstat(m_folderFd.get(), &held) == 0) {
        m_device = held.st_dev;
        m_inode = held.st_ino;
        m_lockFile = openLockFile(m_folderFd.get());
    }
    return bool(m_lockFile);
}

bool ExtractionSite::lock() {
    if (lockFolder()) {
        return true;
    }
    // Where the cache lives must never make a good archive fail: a build chroot's HOME that does
    // not exist, a service user's unwritable one, a cache folder left by another user.
    if (m_fallback || !m_fallback.create("tarnex-")) {
        return false;
    }
    m_lockFile.reset();
    m_folderFd.reset();
    return lockFolder();
}

bool ExtractionSite::lockFolder() {
    if (!holdsFolderAtPath() && !open()) {
        return false;
    }
    while (::flock(m_lockFile.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    if (!emptyFolder(m_folderFd.get(), kLockFileName)) {
        unlock();
        return false;
    }
    return true;
}

void ExtractionSite::unlock() {
    if (m_lockFile) {
        ::flock(m_lockFile.get(), LOCK_UN);
    }
}

ExtractionLock::ExtractionLock(ExtractionSite& site) : m_site(site), m_locked(site.lock()) {}

ExtractionLock::~ExtractionLock() {
    if (m_locked) {
        m_site.unlock();
    }
}

}  // namespace tarnex
