#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace tarnex {

// One read(2), made again when a signal interrupted it before any byte came: what read returns
// otherwise (a count, 0 at the end, -1 with errno).
ssize_t readRetrying(int fd, void* into, std::size_t count);

// Reads up to `count` bytes at `offset` without moving the file position, going on after short
// reads until `count` bytes or the end of the file; `got` says how many came. False on an error
// (errno says which), with the bytes read before it counted in `got`.
bool readFullyAt(int fd, char* into, std::size_t count, std::uint64_t offset, std::size_t& got);

}  // namespace tarnex
