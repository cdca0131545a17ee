#include "ExtractionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>

#include "PrivateFolder.h"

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
    UniqueFd lockFile(::openat(folderFd, ExtractionLock::kLockFileName, kFlags, 0600));
    if (lockFile && IsPlainFile(lockFile.Get())) {
        return lockFile;
    }
    lockFile.Reset();
    if (::unlinkat(folderFd, ExtractionLock::kLockFileName, 0) != 0 && errno != ENOENT) {
        return UniqueFd{};
    }
    lockFile.Reset(::openat(folderFd, ExtractionLock::kLockFileName, kFlags, 0600));
    return lockFile && IsPlainFile(lockFile.Get()) ? std::move(lockFile) : UniqueFd{};
}

}  // namespace

ExtractionLock::ExtractionLock(const std::string& folder) {
    const UniqueFd folderFd = OpenPrivateFolder(folder);
    if (!folderFd) {
        return;
    }
    UniqueFd lockFile = OpenLockFile(folderFd.Get());
    if (!lockFile) {
        return;
    }
    while (::flock(lockFile.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return;
        }
    }
    if (EmptyFolder(folderFd.Get(), kLockFileName)) {
        m_lockFile = std::move(lockFile);
    }
}

}  // namespace tarnex
