#pragma once

#include <cstdint>

namespace tarnex::cli {

// What a request's Range header asks of a file of `size` bytes. Only one range of bytes is
// served as such; several ranges, another unit or a header that does not parse get the whole
// file, as HTTP lets a server answer.
struct ByteRange {
    enum class Kind { kWhole, kPart, kUnsatisfiable };
    Kind kind = Kind::kWhole;
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

// `header` is the Range header's value, or null when the request has none.
ByteRange byteRangeOf(const char* header, std::uint64_t size);

}  // namespace tarnex::cli
