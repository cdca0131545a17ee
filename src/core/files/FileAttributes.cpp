/*
 * Reads and sets the permission bits behind the program's read-only rule. The two queries stat a
 * path, and applyDosAttributes turns an archive's DOS read-only flag into cleared write bits on an
 * open file.
 */
#include "core/files/FileAttributes.h"

#include <sys/stat.h>

namespace tarnex {

bool isReadOnly(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.empty() ? "/" : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void applyDosAttributes(int fd, std::uint32_t attributes) {
    constexpr std::uint32_t kDosReadOnly = 0x01;
    struct stat info {};
    // Nothing changes unless the 0x01 bit is set and the open file can be stat'ed.
    if (!(attributes & kDosReadOnly) || ::fstat(fd, &info) != 0) {
        return;
    }
    // For example, 0644 gives 0444 and 0200 gives 0400: write bits go, owner read is added, and
    // the setuid, setgid and sticky bits are then dropped.
    const mode_t mode = (info.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) | S_IRUSR;
    ::fchmod(fd, mode & ~mode_t(S_ISUID | S_ISGID | S_ISVTX));
}

}  // namespace tarnex
