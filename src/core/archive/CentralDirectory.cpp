#include "core/archive/CentralDirectory.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "core/archive/JarEntryInfo.h"

namespace tarnex {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;           // "PK\5\6"
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;  // "PK\6\7"
constexpr std::uint32_t kRecordSignature = 0x02014b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kRecordSize = 46;
constexpr std::uint32_t kZip64ExtraId = 0x0001;
constexpr std::uint32_t kNoSize = 0xFFFFFFFF;
// The end record is looked for this far back from the end of the file, no further.
constexpr std::uint64_t kSearchBack = 0xFFFF;
constexpr std::size_t kBlockSize = 1024 * 1024;

// The searched end of the file; the last signature in it counts, and one at the very start of
// the file does not.
std::string_view searchWindow(const ArchiveBytes& archive) {
    const std::uint64_t back = std::min(archive.size(), kSearchBack);
    return archive.tail().substr(archive.tail().size() - std::size_t(back));
}

// Sixteen bytes, compared lane by lane.
using ByteLanes = unsigned char __attribute__((vector_size(16)));

ByteLanes lanesAt(std::string_view bytes, std::size_t at) {
    ByteLanes lanes;
    ::memcpy(&lanes, bytes.data() + at, sizeof lanes);
    return lanes;
}

bool anyLane(ByteLanes lanes) {
    std::uint64_t halves[2];
    ::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Where `signature` last starts in `window`, as rfind gives it. Every archive without a ZIP64
// end record is searched through to its start for one, so sixteen positions are looked at at
// once, by the signature's last two bytes, which a byte of compressed data rarely meets both of
// at once (its first byte, "P", begins every entry's header as well); only a block where both
// meet is compared position by position.
std::size_t lastSignature(std::string_view window, std::uint32_t signature) {
    if (window.size() < 4) {
        return std::string_view::npos;
    }
    const auto third = static_cast<unsigned char>(signature >> 16 & 0xFF);
    const auto fourth = static_cast<unsigned char>(signature >> 24 & 0xFF);
    constexpr std::size_t kLanes = sizeof(ByteLanes);
    // Positions before `end` may start a signature; a block covers the sixteen before it, whose
    // last bytes end with the window.
    std::size_t end = window.size() - 3;
    for (; end >= kLanes; end -= kLanes) {
        const std::size_t start = end - kLanes;
        const ByteLanes both =
            (lanesAt(window, start + 2) == third) & (lanesAt(window, start + 3) == fourth);
        if (!anyLane(both)) {
            continue;
        }
        for (std::size_t at = end; at-- > start;) {
            if (le32(window, at) == signature) {
                return at;
            }
        }
    }
    while (end-- > 0) {
        if (le32(window, end) == signature) {
            return end;
        }
    }
    return std::string_view::npos;
}

bool hasPlainExtraFields(std::string_view extra) {
    std::size_t at = 0;
    while (at < extra.size()) {
        if (extra.size() - at < 4 || le16(extra, at) == kZip64ExtraId) {
            return false;
        }
        at += 4 + le16(extra, at + 2);
    }
    return at == extra.size();
}

std::string_view cutName(std::string_view raw) {
    raw = raw.substr(0, std::min(raw.size(), JarEntryInfo::kMaxName));
    return raw.substr(0, raw.find('\0'));
}

// The record at the start of `bytes`, and its length; 0 when it is not of the plain kind.
std::size_t parseRecord(std::string_view bytes, std::uint64_t shift, CentralRecord& record) {
    if (bytes.size() < kRecordSize || le32(bytes, 0) != kRecordSignature) {
        return 0;
    }
    const std::size_t nameLength = le16(bytes, 28);
    const std::size_t extraLength = le16(bytes, 30);
    const std::size_t length = kRecordSize + nameLength + extraLength + le16(bytes, 32);
    if (length > bytes.size() ||
        !hasPlainExtraFields(bytes.substr(kRecordSize + nameLength, extraLength))) {
        return 0;
    }
    record.compressedSize = le32(bytes, 20);
    record.uncompressedSize = le32(bytes, 24);
    const std::uint32_t localHeader = le32(bytes, 42);
    if (record.compressedSize == kNoSize || record.uncompressedSize == kNoSize ||
        localHeader == kNoSize || le16(bytes, 34) == 0xFFFF) {
        return 0;
    }
    record.localHeader = shift + localHeader;
    record.versionMadeBy = le16(bytes, 4);
    record.flags = le16(bytes, 8);
    record.method = le16(bytes, 10);
    record.crc32 = le32(bytes, 16);
    record.externalAttributes = le32(bytes, 38);
    record.rawNameLength = std::uint32_t(nameLength);
    record.storedName = cutName(bytes.substr(kRecordSize, nameLength));
    return length;
}

// The layout the end record at `end` gives, with the shift its position implies; nothing when
// the record is of any uncommon kind.
std::optional<DirectoryLayout> layout(std::uint64_t end, std::uint64_t entries,
                                      std::uint64_t entriesHere, std::uint64_t size,
                                      std::uint64_t offset, bool oneDisk) {
    if (!oneDisk || entriesHere != entries || entries == 0 || offset > end || size > end - offset) {
        return std::nullopt;
    }
    const std::uint64_t shift = end - (offset + size);
    // A count of 0xFFFF says "at least that many" (writers cut larger counts to it): the
    // records then go on up to the end record.
    return DirectoryLayout{shift + offset, end, entries, shift, entries == 0xFFFF};
}

// A ZIP64 end record, found through its locator at `locator` in the searched window.
std::optional<DirectoryLayout> zip64Layout(const ArchiveBytes& archive, std::string_view locator) {
    constexpr std::size_t kLocatorSize = 20;
    constexpr std::size_t kRecordSize64 = 56;
    if (locator.size() < kLocatorSize || le32(locator, 4) != 0 || le32(locator, 16) != 1) {
        return std::nullopt;
    }
    const std::uint64_t at = le64(locator, 8);
    std::vector<char> scratch;
    std::string_view record;
    if (archive.view(at, kRecordSize64, scratch, record) != ArchiveBytes::Read::kWhole ||
        le32(record, 0) != 0x06064b50) {
        return std::nullopt;
    }
    return layout(at, le64(record, 32), le64(record, 24), le64(record, 40), le64(record, 48),
                  le32(record, 16) == 0 && le32(record, 20) == 0);
}

}  // namespace

std::string CentralRecord::name() const {
    std::string name(storedName);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::optional<DirectoryLayout> findDirectory(const ArchiveBytes& archive) {
    const std::string_view window = searchWindow(archive);
    // The ZIP64 end record, when its locator is there, is the one that counts.
    if (const std::size_t locator = lastSignature(window, kZip64LocatorSignature);
        locator != std::string_view::npos) {
        return locator == 0 && window.size() == archive.size()
                   ? std::nullopt
                   : zip64Layout(archive, window.substr(locator));
    }
    const std::size_t found = lastSignature(window, kEndSignature);
    if (found == std::string_view::npos) {
        return std::nullopt;
    }
    const std::uint64_t position = archive.size() - window.size() + found;
    const std::string_view record = window.substr(found);
    if (position == 0 || record.size() < kEndRecordSize) {
        return std::nullopt;
    }
    return layout(position, le16(record, 10), le16(record, 8), le32(record, 12), le32(record, 16),
                  le16(record, 4) == 0 && le16(record, 6) == 0);
}

WalkResult walkDirectory(const ArchiveBytes& archive, const DirectoryLayout& layout,
                         RecordVisitor& visitor) {
    std::vector<char> scratch;
    std::string_view block;
    std::uint64_t blockStart = layout.start;
    std::uint64_t at = layout.start;
    CentralRecord record;
    // A count cut to 0xFFFF stands for at least that many records; fewer is damage, for the
    // archive reader proper to judge.
    const auto cutCountHolds = [&](std::uint64_t records) {
        return !layout.untilEnd || records >= 0xFFFF;
    };
    std::uint64_t n = 0;
    for (; layout.untilEnd ? at < layout.end : n < layout.entries; ++n) {
        std::size_t length =
            parseRecord(block.substr(std::size_t(at - blockStart)), layout.shift, record);
        if (length == 0) {
            // Not whole in the block: read on from this record.
            const std::size_t wanted =
                std::size_t(std::min<std::uint64_t>(kBlockSize, layout.end - at));
            if (archive.view(at, wanted, scratch, block) != ArchiveBytes::Read::kWhole) {
                return WalkResult::kUnsure;
            }
            blockStart = at;
            length = parseRecord(block, layout.shift, record);
            if (length == 0) {
                return WalkResult::kUnsure;
            }
        }
        at += length;
        if (!cutCountHolds(n + 1) && at >= layout.end) {
            return WalkResult::kUnsure;
        }
        if (!visitor.visit(record)) {
            return cutCountHolds(n + 1) ? WalkResult::kEnded : WalkResult::kUnsure;
        }
    }
    return cutCountHolds(n) ? WalkResult::kWalked : WalkResult::kUnsure;
}

}  // namespace tarnex
