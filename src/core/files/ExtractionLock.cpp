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

bool IsPlainFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The lock file, never opened through a link: a link, or anything else but a plain file, found
// under its name is removed and the file made anew.
UniqueFd OpenLockFile(int folderFd) {
    constexpr int kFlags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd lockFile(::openat(folderFd, ExtractionSite::kLockFileName, kFlags, 0600));
    if (lockFile && IsPlainFile(lockFile.Get())) {
        return lockFile;
    }
    lockFile.Reset();
    if (::unlinkat(folderFd, ExtractionSite::kLockFileName, 0) != 0 && errno != ENOENT) {
        return UniqueFd{};
    }
    lockFile.Reset(::openat(folderFd, ExtractionSite::kLockFileName, kFlags, 0600));
    return lockFile && IsPlainFile(lockFile.Get()) ? std::move(lockFile) : UniqueFd{};
}

}  // namespace

bool ExtractionSite::HoldsFolderAtPath() const {
    struct stat atPath {};
    return m_folderFd && ::lstat(Folder().c_str(), &atPath) == 0 && atPath.st_dev == m_device &&
           atPath.st_ino == m_inode;
}

bool ExtractionSite::Open() {
    m_lockFile.Reset();
    if (LiesInMissingHome(Folder())) {
        m_folderFd.Reset();
        return false;
    }
    m_folderFd = OpenPrivateFolder(Folder());
    struct stat held {};
    if (m_folderFd && ::fstat(m_folderFd.Get(), &held) == 0) {
        m_device = held.st_dev;
        m_inode = held.st_ino;
        m_lockFile = OpenLockFile(m_folderFd.Get());
    }
    return bool(m_lockFile);
}

bool ExtractionSite::Lock() {
    if (LockFolder()) {
        return true;
    }
    // Where the cache lives must never make a good archive fail: a build chroot's HOME that does
    // not exist, a service user's unwritable one, a cache folder left by another user.
    if (m_fallback || !m_fallback.Create("tarnex-")) {
        return false;
    }
    m_lockFile.Reset();
    m_folderFd.Reset();
    return LockFolder();
}

bool ExtractionSite::LockFolder() {
    if (!HoldsFolderAtPath() && !Open()) {
        return false;
    }
    while (::flock(m_lockFile.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    if (!EmptyFolder(m_folderFd.Get(), kLockFileName)) {
        Unlock();
        return false;
    }
    return true;
}

void ExtractionSite::Unlock() {
    if (m_lockFile) {
        ::flock(m_lockFile.Get(), LOCK_UN);
    }
}

ExtractionLock::ExtractionLock(ExtractionSite& site) : m_site(site), m_locked(site.Lock()) {}

ExtractionLock::~ExtractionLock() {
    if (m_locked) {
        m_site.Unlock();
    }
}

}  // namespace tarnex
