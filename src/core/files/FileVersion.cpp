/*
 * Builds and compares a file's identity and change stamps, so that a file rewritten in place can
 * be told from the one read before. fileVersion and fileVersionOf both fill the version from a
 * stat, and operator== is the test.
 */
#include "core/files/FileVersion.h"

#include <sys/stat.h>

namespace tarnex {
namespace {

bool sameTime(const timespec& left, const timespec& right) {
    // Both seconds and nanoseconds are compared, so two changes within the same second still
    // differ.
    return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
}

}  // namespace

bool FileVersion::operator==(const FileVersion& other) const {
    // The mode is left out of the test; a change to it moves the change time, which is compared.
    return device == other.device && inode == other.inode && size == other.size &&
           sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

std::optional<FileVersion> fileVersion(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::nullopt;
    }
    return fileVersionOf(info);
}

FileVersion fileVersionOf(const struct stat& info) {
    // st_mtim and st_ctim carry nanoseconds, which sameTime then compares in full.
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, info.st_mode};
}

}  // namespace tarnex
