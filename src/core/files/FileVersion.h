#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>

namespace tarnex {

// What tells one version of an open file from the next: a build that copies a new archive over
// the old one keeps the inode but changes the size or the change time. Timestamps move in the
// kernel's clock ticks, so two rewrites of the same size within one tick look alike; a real build
// takes far longer than a tick between two copies.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    mode_t mode = 0;  // type and permission bits, which a change of leaves the change time moved

    bool operator==(const FileVersion& other) const;
};

// The version of the open file `fd`, or nothing when it cannot be asked.
std::optional<FileVersion> fileVersion(int fd);
// The version a stat of the file gave.
FileVersion fileVersionOf(const struct stat& info);

}  // namespace tarnex
