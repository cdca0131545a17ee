#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/archive/ArchiveBytes.h"

namespace tarnex {

// Where the central directory of a plain archive lies, as its end record says.
struct DirectoryLayout {
    std::uint64_t start = 0;    // the first record, in the file
    std::uint64_t end = 0;      // where the end record starts
    std::uint64_t entries = 0;  // records in the directory
    std::uint64_t shift = 0;    // bytes in front of the archive (a self-extracting stub)
    bool untilEnd = false;      // the records end where the end record starts, not by count
};

// The layout of an archive whose end records are of the plain, common kind; nothing when they
// are anything else (ZIP64, several disks, counts that disagree, no end record, ...), for the
// archive reader proper to judge.
std::optional<DirectoryLayout> findDirectory(const ArchiveBytes& archive);

// One central-directory record. Its stored name is cut as the archive reader cuts it (at most
// 260 bytes, up to a NUL byte); name() gives it as that reader hands it out, every "\" turned
// into "/". Most records are looked at only for their name, so it is not copied unless asked.
struct CentralRecord {
    std::string_view storedName;
    std::string name() const;
    std::uint32_t rawNameLength = 0;
    std::uint32_t versionMadeBy = 0;
    std::uint32_t flags = 0;
    std::uint32_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint32_t externalAttributes = 0;
    std::uint64_t localHeader = 0;  // in the file, the shift added
};

class RecordVisitor {
public:
    virtual ~RecordVisitor() = default;
    // False ends the walk.
    virtual bool visit(const CentralRecord& record) = 0;
};

enum class WalkResult { kWalked, kEnded, kUnsure };

// Hands every record to the visitor in directory order, reading the directory in large blocks
// (or not at all when the kept end holds it). Unsure, before the visitor sees it, for a record
// of any uncommon kind: a bad signature, one that runs past the directory, ZIP64 fields.
WalkResult walkDirectory(const ArchiveBytes& archive, const DirectoryLayout& layout,
                         RecordVisitor& visitor);

}  // namespace tarnex
