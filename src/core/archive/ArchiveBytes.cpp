#include "core/archive/ArchiveBytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/files/ReadLoop.h"

namespace tarnex {
namespace {

// All `count` bytes or failure: fewer means an error, or the file shrank while it was read.
bool ReadAt(int fd, char* into, std::size_t count, std::uint64_t offset) {
    std::size_t got = 0;
    return ReadFullyAt(fd, into, count, offset, got) && got == count;
}

}  // namespace

bool ArchiveBytes::ReadTail() {
    m_tail.resize(std::size_t(std::min<std::uint64_t>(m_size, kTailSize)));
    return ReadAt(m_fd, m_tail.data(), m_tail.size(), TailStart());
}

ArchiveBytes::Read ArchiveBytes::View(std::uint64_t offset, std::size_t length,
                                      std::vector<char>& scratch, std::string_view& view) const {
    if (offset > m_size || length > m_size - offset) {
        return Read::PastEnd;
    }
    if (offset >= TailStart()) {
        view = Tail().substr(std::size_t(offset - TailStart()), length);
        return Read::Whole;
    }
    if (scratch.size() < length) {
        scratch.resize(length);
    }
    if (!ReadAt(m_fd, scratch.data(), length, offset)) {
        return Read::Error;
    }
    view = {scratch.data(), length};
    return Read::Whole;
}

}  // namespace tarnex
