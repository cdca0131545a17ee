#pragma once

#include <cstdint>
#include <string>

namespace tarnex {

// One archive entry as the central directory describes it.
struct JarEntryInfo {
    static constexpr std::size_t kMaxName = 260;
    static constexpr std::size_t kMaxComment = 255;

    std::string name;     // stored name, at most kMaxName bytes, every "\" turned into "/"
    std::string comment;  // at most kMaxComment bytes
    std::uint32_t versionMadeBy = 0;
    std::uint32_t versionNeeded = 0;
    std::uint32_t flags = 0;
    std::uint32_t compressionMethod = 0;  // 0 stored, 8 deflated
    std::uint32_t dosDateTime = 0;        // MS-DOS date in the high 16 bits, time in the low 16
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;  // 64-bit so that a zip64 entry's size is not cut short
    std::uint64_t uncompressedSize = 0;
    std::uint32_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;  // MS-DOS attribute bits in the low byte
    bool isFolder = false;                 // MS-DOS folder attribute 0x10
};

}  // namespace tarnex
