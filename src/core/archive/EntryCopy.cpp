/*
 * Copies one entry's data out of a minizip archive and does every check itself instead of relying
 * on minizip. copy() turns away encrypted entries, methods other than stored or deflated, and
 * stored entries whose two sizes differ, then opens the entry raw. It passes the compressed blocks
 * through copyStored or copyDeflated into a CheckedOutput, which caps the bytes at the declared
 * size, keeps a running CRC-32, and sends them to a file or to a string. After closing the entry,
 * copy() picks one reason in a fixed order: stop, write error, damaged data, CRC.
 */
#include "core/archive/EntryCopy.h"

#include <zlib.h>

#include <cerrno>
#include <memory>
#include <string>

#include "core/files/FileReadWrite.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex {
namespace {

// Bit 0 of the general-purpose flags marks an encrypted entry.
constexpr std::uint32_t kEncryptedFlag = 0x01;
constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kDeflated = Z_DEFLATED;
// Raw reads and inflated output both use blocks of this size, so each write to CheckedOutput is at
// most 64 KiB.
constexpr unsigned kBlockSize = 64 * 1024;

// Checks and writes inflated bytes as they come: never more than declared, CRC kept running.
class CheckedOutput {
public:
    // Bytes go to the file `fd`, or, with `into`, to the end of that text.
    CheckedOutput(int fd, std::uint64_t declaredSize, std::string* into = nullptr)
        : m_fd(fd), m_into(into), m_declaredSize(declaredSize) {}

    bool write(const unsigned char* data, std::size_t size) {
        // m_written never passes m_declaredSize, so this difference is the room left and cannot
        // wrap. With 100 declared and 90 written, a 20-byte block is refused before anything of it
        // is counted or written.
        if (size > m_declaredSize - m_written) {
            return false;
        }
        m_written += size;
        // The CRC covers every counted byte, including a block that then fails to reach the file.
        m_crc = crc32_z(m_crc, data, size);
        if (m_into) {
            m_into->append(reinterpret_cast<const char*>(data), size);
            return true;
        }
        if (!writeAll(m_fd, reinterpret_cast<const char*>(data), size)) {
            // Kept so that copy() can tell a failed write apart from damaged data after the entry
            // has been closed.
            m_writeError = errno;
            return false;
        }
        return true;
    }
    bool sizeMatches() const { return m_written == m_declaredSize; }
    bool crcMatches(std::uint32_t declaredCrc) const { return m_crc == declaredCrc; }
    int writeError() const { return m_writeError; }

private:
    int m_fd;
    std::string* m_into;
    std::uint64_t m_declaredSize;
    std::uint64_t m_written = 0;
    // A CRC over no bytes gives the starting value zlib expects for a running CRC.
    uLong m_crc = crc32_z(0, nullptr, 0);
    int m_writeError = 0;
};

// Frees zlib's inflate state and then the z_stream, so each return from copyDeflated releases
// both.
struct InflateEnder {
    void operator()(z_stream* stream) const {
        inflateEnd(stream);
        delete stream;
    }
};

bool isStopRequested(const std::atomic<bool>* stopRequested) {
    return stopRequested && stopRequested->load(std::memory_order_relaxed);
}

// Reads the raw (still compressed) bytes block by block and hands each to `consume`.
template <typename Consume>
bool readRawBlocks(unzFile archive, const std::atomic<bool>* stopRequested, Consume&& consume) {
    auto block = std::make_unique<unsigned char[]>(kBlockSize);
    while (!isStopRequested(stopRequested)) {
        // The entry is open raw, so these are compressed bytes. A negative count is a read error
        // and 0 is the end of the entry's data.
        const int count = unzReadCurrentFile(archive, block.get(), kBlockSize);
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        if (!consume(block.get(), unsigned(count))) {
            return false;
        }
    }
    // The loop ends here only when a stop was seen, and a stopped read counts as failed.
    return false;
}

bool copyStored(unzFile archive, CheckedOutput& output, const std::atomic<bool>* stopRequested) {
    return readRawBlocks(archive, stopRequested, [&](const unsigned char* data, unsigned size) {
        return output.write(data, size);
    });
}

bool copyDeflated(unzFile archive, CheckedOutput& output, const std::atomic<bool>* stopRequested) {
    std::unique_ptr<z_stream, InflateEnder> stream(new z_stream{});
    // A negative window size selects raw deflate with no zlib header or trailer, which is how ZIP
    // stores the data.
    if (inflateInit2(stream.get(), -MAX_WBITS) != Z_OK) {
        return false;
    }
    auto out = std::make_unique<unsigned char[]>(kBlockSize);
    // The copy succeeds only if the stream reached Z_STREAM_END and every raw byte was used.
    bool ended = false;
    const bool read =
        readRawBlocks(archive, stopRequested, [&](const unsigned char* data, unsigned size) {
            if (ended) {
                return false;  // bytes after the end of the deflate stream
            }
            stream->next_in = const_cast<unsigned char*>(data);
            stream->avail_in = size;
            // Until the block is used up and zlib holds no more output back.
            do {
                stream->next_out = out.get();
                stream->avail_out = kBlockSize;
                const int status = inflate(stream.get(), Z_NO_FLUSH);
                // What came out before any error is written: a failed copy leaves its part.
                if (!output.write(out.get(), kBlockSize - stream->avail_out)) {
                    return false;
                }
                // No input is left and no progress is possible. This is not an error, it only
                // means the next block is needed.
                if (status == Z_BUF_ERROR && stream->avail_in == 0) {
                    break;  // wants the next block
                }
                if (status != Z_OK && status != Z_STREAM_END) {
                    return false;
                }
                ended = status == Z_STREAM_END;
            } while (!ended && (stream->avail_in > 0 || stream->avail_out == 0));
            // Input left after Z_STREAM_END is data past the stream's end, so the block fails.
            return stream->avail_in == 0;
        });
    // A read that used every raw byte but never reached the stream's end means the deflate data
    // was cut short.
    return read && ended;
}

}  // namespace

namespace {

bool copy(unzFile archive, const JarEntryInfo& info, CheckedOutput& output,
          const std::atomic<bool>* stopRequested, Reason* why) {
    if (info.flags & kEncryptedFlag) {
        return fail(why, ReasonText::kEncrypted, info.name);
    }
    if (info.compressionMethod != kStored && info.compressionMethod != kDeflated) {
        return fail(why, ReasonText::kUnsupportedMethod, info.name);
    }
    // Storing leaves the length unchanged, so a stored entry whose two sizes differ is damaged.
    if (info.compressionMethod == kStored && info.compressedSize != info.uncompressedSize) {
        return fail(why, ReasonText::kDamagedData, info.name);
    }
    int method = 0;
    int level = 0;
    // The last argument, 1, opens the entry raw: minizip hands back compressed bytes and does not
    // inflate or check the CRC itself. method and level are not used.
    if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK) {
        return fail(why, ReasonText::kDamagedData, info.name);
    }
    const bool copied = info.compressionMethod == kStored
                            ? copyStored(archive, output, stopRequested)
                            : copyDeflated(archive, output, stopRequested);
    // The entry is closed before any reason is chosen, so it is closed on every path once it has
    // been opened.
    const bool closed = unzCloseCurrentFile(archive) == UNZ_OK;
    // A stop comes first, so a stopped copy reports kStopped and not the damage its partial output
    // would show.
    if (isStopRequested(stopRequested)) {
        return fail(why, ReasonText::kStopped);
    }
    if (output.writeError()) {
        return fail(why, ReasonText::kManifestWrite, systemErrorText(output.writeError()));
    }
    if (!copied || !closed || !output.sizeMatches()) {
        return fail(why, ReasonText::kDamagedData, info.name);
    }
    // The CRC is compared only once the size has been found right.
    return output.crcMatches(info.crc32) || fail(why, ReasonText::kCrcMismatch, info.name);
}

}  // namespace

bool copyEntryData(unzFile archive, const JarEntryInfo& info, int outputFd,
                   const std::atomic<bool>* stopRequested, Reason* why) {
    CheckedOutput output(outputFd, info.uncompressedSize);
    return copy(archive, info, output, stopRequested, why);
}

bool readEntryData(unzFile archive, const JarEntryInfo& info, std::string& data, Reason* why) {
    data.clear();
    CheckedOutput output(-1, info.uncompressedSize, &data);
    // No stop flag is passed, so reading into memory cannot be stopped.
    return copy(archive, info, output, nullptr, why);
}

}  // namespace tarnex
