#pragma once

#include <cstdint>
#include <string>

namespace tarnex {

// What an entry stands for.
enum class EntryKind { kFile, kFolder, kLink };

// An entry's kind from its central record. The MS-DOS attribute 0x10 marks a folder; an archive
// made on Unix (host 3 in the high byte of "version made by") keeps the file's mode in the high
// 16 bits of the external attributes, where a folder or a symbolic link shows by its type bits.
constexpr EntryKind kindOfEntry(std::uint32_t versionMadeBy, std::uint32_t externalAttributes) {
    constexpr std::uint32_t kUnixHost = 3;
    constexpr std::uint32_t kTypeBits = 0170000;
    constexpr std::uint32_t kFolderType = 0040000;
    constexpr std::uint32_t kLinkType = 0120000;
    constexpr std::uint32_t kDosFolderAttribute = 0x10;
    if (((versionMadeBy >> 8) & 0xFF) == kUnixHost) {
        const std::uint32_t type = (externalAttributes >> 16) & kTypeBits;
        if (type == kLinkType) {
            return EntryKind::kLink;
        }
        if (type == kFolderType) {
            return EntryKind::kFolder;
        }
    }
    return externalAttributes & kDosFolderAttribute ? EntryKind::kFolder : EntryKind::kFile;
}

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
    bool isFolder = false;                 // kindOfEntry says kFolder
    bool isLink = false;                   // kindOfEntry says kLink
};

}  // namespace tarnex
