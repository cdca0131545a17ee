/*
 * Thin read wrappers: one retries read(2) across signal interruptions, and the other loops pread
 * until the count or the end of the file.
 */
#include "core/files/ReadLoop.h"

#include <unistd.h>

#include <cerrno>

namespace tarnex {

ssize_t readRetrying(int fd, void* into, std::size_t count) {
    ssize_t n;
    do {
        n = ::read(fd, into, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool readFullyAt(int fd, char* into, std::size_t count, std::uint64_t offset, std::size_t& got) {
    got = 0;
    while (got < count) {
        // Reading at offset + got leaves the file position alone and carries on after a short
        // read.
        const ssize_t n = ::pread(fd, into + got, count - got, off_t(offset + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        // At the end of the file the result is still true, with got smaller than count.
        if (n == 0) {
            break;
        }
        got += std::size_t(n);
    }
    return true;
}

}  // namespace tarnex
