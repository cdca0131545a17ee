/*
 * Notes an archive's version on a duplicate descriptor when a conversion opens it, so that
 * unchanged can later compare the file's current version against it. A size other than the one
 * measured at opening counts as a change from the start. The test hook runs after the noting and
 * before any read.
 */
#include "core/archive/ArchiveWatch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

namespace tarnex {
namespace {

std::function<void(const std::string&)>& archiveOpenedHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

}  // namespace

ArchiveWatch::ArchiveWatch(int archiveFile, const std::string& archivePath,
                           std::uint64_t openedSize)
    : m_file(::fcntl(archiveFile, F_DUPFD_CLOEXEC, 0)),
      m_version(m_file ? fileVersion(m_file.get()) : std::nullopt),
      m_sizeMoved(m_version && std::uint64_t(m_version->size) != openedSize) {
    if (const auto& hook = archiveOpenedHook()) {
        hook(archivePath);
    }
}

// Example: the archive is measured at 100 bytes when opened but noted at 120, so m_sizeMoved holds
// and the answer is false without looking again.
bool ArchiveWatch::unchanged() const {
    // A version that could not be noted cannot be compared: nothing is known to have changed.
    if (m_sizeMoved) {
        return false;
    }
    if (!m_version) {
        return true;
    }
    const std::optional<FileVersion> now = fileVersion(m_file.get());
    return now && *now == *m_version;
}

mode_t ArchiveWatch::readBits() const {
    return m_version ? m_version->mode & (S_IRUSR | S_IRGRP | S_IROTH) : S_IRUSR;
}

void setArchiveOpenedHook(std::function<void(const std::string&)> hook) {
    archiveOpenedHook() = std::move(hook);
}

}  // namespace tarnex
