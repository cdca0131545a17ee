/*
 * Reads an archive with positioned reads only. readTail reads the kept end once, sized to the
 * smaller of the file and kTailSize. view then serves any range that starts inside that end as a
 * slice of it, and reads any earlier range into the caller's scratch. readTail must come first,
 * since tailStart depends on how much the kept end holds.
 */
#include "core/archive/ArchiveBytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/files/ReadLoop.h"

namespace tarnex {
namespace {

// All `count` bytes or failure: fewer means an error, or the file shrank while it was read.
bool readAt(int fd, char* into, std::size_t count, std::uint64_t offset) {
    std::size_t got = 0;
    return readFullyAt(fd, into, count, offset, got) && got == count;
}

}  // namespace

bool ArchiveBytes::readTail() {
    m_tail.resize(std::size_t(std::min<std::uint64_t>(m_size, kTailSize)));
    return readAt(m_fd, m_tail.data(), m_tail.size(), tailStart());
}

ArchiveBytes::Read ArchiveBytes::view(std::uint64_t offset, std::size_t length,
                                      std::vector<char>& scratch, std::string_view& view) const {
    // Written as a subtraction so that offset + length cannot overflow. An empty range at exactly
    // the end is allowed.
    if (offset > m_size || length > m_size - offset) {
        return Read::kPastEnd;
    }
    // A range that starts in the kept end lies wholly within it, because the check above bounds it
    // by the file, and the kept end reaches the file's end.
    if (offset >= tailStart()) {
        view = tail().substr(std::size_t(offset - tailStart()), length);
        return Read::kWhole;
    }
    if (scratch.size() < length) {
        scratch.resize(length);
    }
    if (!readAt(m_fd, scratch.data(), length, offset)) {
        return Read::kError;
    }
    view = {scratch.data(), length};
    return Read::kWhole;
}

}  // namespace tarnex
