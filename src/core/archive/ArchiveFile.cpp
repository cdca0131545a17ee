#include "core/archive/ArchiveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/files/ReadLoop.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// One open archive: the file, where minizip stands in it, and the block last read.
struct BlockFile {
    int fd = -1;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    std::uint64_t blockStart = 0;
    std::size_t blockLength = 0;
    bool failed = false;
    // The true local header offset of the central record read last, when that record keeps it
    // in a ZIP64 extra field (see Seek).
    std::optional<std::uint64_t> zip64LocalOffset;
    std::unique_ptr<char[]> block = takeSpareBlock();

    ~BlockFile() { spareBlock = std::move(block); }

    // One block kept from the last archive of this thread: a pass opens thousands.
    static thread_local std::unique_ptr<char[]> spareBlock;
    static std::unique_ptr<char[]> takeSpareBlock() {
        return spareBlock ? std::move(spareBlock) : std::make_unique<char[]>(kBlockSize);
    }
};

thread_local std::unique_ptr<char[]> BlockFile::spareBlock;

voidpf ZCALLBACK openBlockFile(voidpf opaque, const void* filename, int mode) {
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    int* openFile = static_cast<int*>(opaque);
    const int fd = openFile && *openFile >= 0 ? std::exchange(*openFile, -1)
                                              : ::open(static_cast<const char*>(filename),
                                                       O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return nullptr;
    }
    auto* file = new BlockFile;
    file->fd = fd;
    file->size = std::uint64_t(info.st_size);
    return file;
}

uLong ZCALLBACK readBlockFile(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<BlockFile*>(stream);
    char* into = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size && file->position < file->size) {
        const std::uint64_t at = file->position;
        if (at >= file->blockStart && at < file->blockStart + file->blockLength) {
            const std::size_t offset = std::size_t(at - file->blockStart);
            const std::size_t count =
                std::min<std::size_t>(size - done, file->blockLength - offset);
            std::memcpy(into + done, file->block.get() + offset, count);
            done += count;
            file->position += count;
            continue;
        }
        std::size_t got = 0;
        if (size - done >= kBlockSize) {
            // Large reads (entry data) go straight into minizip's buffer.
            const std::size_t wanted =
                std::size_t(std::min<std::uint64_t>(size - done, file->size - at));
            if (!readFullyAt(file->fd, into + done, wanted, at, got)) {
                file->failed = true;
            }
            done += got;
            file->position += got;
            break;
        }
        // Blocks sit at multiples of their size, so that minizip's backward search for the
        // end of the central directory and its forward walk of the records both hit them.
        const std::uint64_t blockStart = at - at % kBlockSize;
        const std::size_t wanted =
            std::size_t(std::min<std::uint64_t>(kBlockSize, file->size - blockStart));
        if (!readFullyAt(file->fd, file->block.get(), wanted, blockStart, got)) {
            file->failed = true;
            break;
        }
        file->blockStart = blockStart;
        file->blockLength = got;
        if (blockStart + got <= at) {
            break;  // the file is shorter than it was: minizip sees a short read
        }
    }
    return uLong(done);
}

uLong ZCALLBACK writeBlockFile(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK tellBlockFile(voidpf, voidpf stream) {
    return static_cast<BlockFile*>(stream)->position;
}

constexpr std::uint64_t kZip64Mark = 0xFFFFFFFF;
constexpr std::uint64_t kLocalSignature = 0x04034b50;  // "PK\3\4"

std::uint64_t littleEndian(const unsigned char* bytes, int width) {
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// Reads `count` bytes at `at` through the block cache, leaving minizip's position as it was.
bool peek(BlockFile* file, std::uint64_t at, unsigned char* into, std::size_t count) {
    const std::uint64_t position = std::exchange(file->position, at);
    const bool read = readBlockFile(nullptr, file, into, uLong(count)) == count;
    file->position = position;
    return read;
}

// The local header offset that the central record at `at` keeps in its ZIP64 extra field, when
// its 32-bit field says so; nothing for any other record.
std::optional<std::uint64_t> zip64LocalOffset(BlockFile* file, std::uint64_t at) {
    unsigned char record[46];
    if (!peek(file, at, record, sizeof record) || littleEndian(record + 42, 4) != kZip64Mark) {
        return std::nullopt;
    }
    const std::size_t nameLength = std::size_t(littleEndian(record + 28, 2));
    std::vector<unsigned char> extra(std::size_t(littleEndian(record + 30, 2)));
    if (!peek(file, at + 46 + nameLength, extra.data(), extra.size())) {
        return std::nullopt;
    }
    for (std::size_t field = 0; field + 4 <= extra.size();) {
        const std::uint64_t id = littleEndian(&extra[field], 2);
        const std::size_t length = std::size_t(littleEndian(&extra[field + 2], 2));
        if (id == 0x0001) {
            // The 64-bit values stand in this order, each only where its 32-bit field is full.
            std::size_t at64 = field + 4;
            at64 += littleEndian(record + 24, 4) == kZip64Mark ? 8 : 0;  // uncompressed size
            at64 += littleEndian(record + 20, 4) == kZip64Mark ? 8 : 0;  // compressed size
            if (at64 + 8 > field + 4 + length || at64 + 8 > extra.size()) {
                return std::nullopt;
            }
            return littleEndian(&extra[at64], 8);
        }
        field += 4 + length;
    }
    return std::nullopt;
}

// minizip 1.1 never reads a local header offset from a ZIP64 extra field (on 64-bit systems its
// test for a full 32-bit field never holds), so it seeks to 0xFFFFFFFF plus what lies before the
// archive for such an entry. Each seek to a central record notes that record's true offset, and
// seeks at or past 0xFFFFFFFF are then taken relative to it, which lands where the entry is.
std::uint64_t zip64Place(BlockFile* file, std::uint64_t target) {
    unsigned char signature[4];
    if (peek(file, target, signature, sizeof signature) &&
        littleEndian(signature, 4) == 0x02014b50) {
        file->zip64LocalOffset = zip64LocalOffset(file, target);
        return target;
    }
    if (file->zip64LocalOffset && target >= kZip64Mark) {
        return *file->zip64LocalOffset + (target - kZip64Mark);
    }
    return target;
}

long ZCALLBACK seekBlockFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<BlockFile*>(stream);
    std::uint64_t base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = file->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = file->size;
            break;
        default:
            return -1;
    }
    file->position = zip64Place(file, base + offset);
    return 0;
}

int ZCALLBACK closeBlockFile(voidpf, voidpf stream) {
    auto* file = static_cast<BlockFile*>(stream);
    const int result = ::close(file->fd);
    delete file;
    return result;
}

int ZCALLBACK errorOfBlockFile(voidpf, voidpf stream) {
    return static_cast<BlockFile*>(stream)->failed ? 1 : 0;
}

}  // namespace

UniqueFd openArchiveFile(const std::string& path, std::uint64_t& size, Reason& why) {
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0) {
        why = {ReasonText::kCannotOpen, {systemErrorText(errno)}};
        return UniqueFd{};
    }
    if (!S_ISREG(info.st_mode)) {
        why = {ReasonText::kNotPlainFile, {}};
        return UniqueFd{};
    }
    size = std::uint64_t(info.st_size);
    return file;
}

bool startsWithLocalHeader(int fd) {
    char start[4];
    std::size_t got = 0;
    return readFullyAt(fd, start, sizeof start, 0, got) && got == sizeof start &&
           littleEndian(reinterpret_cast<const unsigned char*>(start), 4) == kLocalSignature;
}

bool isEmptyArchive(int fd) {
    constexpr std::size_t kEndRecordSize = 22;
    constexpr std::uint32_t kEndSignature = 0x06054b50;
    unsigned char end[kEndRecordSize];
    std::size_t got = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0 ||
        !readFullyAt(fd, reinterpret_cast<char*>(end), sizeof end, 0, got) || got != sizeof end ||
        littleEndian(end, 4) != kEndSignature) {
        return false;
    }
    // Disk numbers, entry counts, the directory's size and offset: all 0.
    for (std::size_t at = 4; at < 20; ++at) {
        if (end[at] != 0) {
            return false;
        }
    }
    return std::uint64_t(info.st_size) == kEndRecordSize + littleEndian(end + 20, 2);
}

zlib_filefunc64_def blockReadingFileFunctions(int* openFile) {
    return {&openBlockFile, &readBlockFile,  &writeBlockFile,   &tellBlockFile,
            &seekBlockFile, &closeBlockFile, &errorOfBlockFile, openFile};
}

}  // namespace tarnex
