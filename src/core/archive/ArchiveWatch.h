#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/files/FileVersion.h"
#include "core/files/UniqueFd.h"

namespace tarnex {

// Watches an open archive while a conversion reads it, so that one descriptor never mixes two
// versions of its archive: a build may copy a new archive over the old one (same inode, truncated,
// then written) while it is read. The watch keeps a descriptor of its own, since the reading may
// take over and close the one it was given.
class ArchiveWatch {
public:
    // `openedSize` is the size the caller measured when it opened the archive: its size line
    // states it, so a version of another size is a change already.
    ArchiveWatch(int archiveFile, const std::string& archivePath, std::uint64_t openedSize);

    // True while the archive is the version it was when it was opened.
    bool unchanged() const;
    // The archive, open on a descriptor of the watch's own.
    int fd() const { return m_file.get(); }
    // The archive's read bits as it was opened; the owner's alone when they are not known.
    mode_t readBits() const;

private:
    UniqueFd m_file;
    std::optional<FileVersion> m_version;
    bool m_sizeMoved = false;
};

// How often a conversion reads an archive that keeps changing under it before it gives up.
inline constexpr int kArchiveReadAttempts = 3;

// For tests: called with the archive's path after a conversion has opened it and noted its
// version, before it reads anything, so that a test can rewrite the archive at exactly that moment.
// Set it while no conversion runs; an empty function removes it.
void setArchiveOpenedHook(std::function<void(const std::string&)> hook);

}  // namespace tarnex
