#include "core/archive/EntryCopy.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "core/files/FileReadWrite.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

constexpr std::uint32_t kEncryptedFlag = 0x01;
constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kDeflated = Z_DEFLATED;
constexpr unsigned kBlockSize = 64 * 1024;

// Checks and writes inflated bytes as they come: never more than declared, CRC kept running.
class CheckedOutput {
public:
    // Bytes go to the file `fd`, or, with `into`, to the end of that text.
    CheckedOutput(int fd, std::uint64_t declaredSize, std::string* into = nullptr)
        : m_fd(fd), m_into(into), m_declaredSize(declaredSize) {}

    bool Write(const unsigned char* data, std::size_t size) {
        if (size > m_declaredSize - m_written) {
            return false;
        }
        m_written += size;
        m_crc = crc32_z(m_crc, data, size);
        if (m_into) {
            m_into->append(reinterpret_cast<const char*>(data), size);
            return true;
        }
        if (!WriteAll(m_fd, reinterpret_cast<const char*>(data), size)) {
            m_writeError = errno;
            return false;
        }
        return true;
    }
    bool SizeMatches() const { return m_written == m_declaredSize; }
    bool CrcMatches(std::uint32_t declaredCrc) const { return m_crc == declaredCrc; }
    int WriteError() const { return m_writeError; }

private:
    int m_fd;
    std::string* m_into;
    std::uint64_t m_declaredSize;
    std::uint64_t m_written = 0;
    uLong m_crc = crc32_z(0, nullptr, 0);
    int m_writeError = 0;
};

struct InflateEnder {
    void operator()(z_stream* stream) const {
        inflateEnd(stream);
        delete stream;
    }
};

bool StopRequested(const std::atomic<bool>* stopRequested) {
    return stopRequested && stopRequested->load(std::memory_order_relaxed);
}

// Reads the raw (still compressed) bytes block by block and hands each to `consume`.
template <typename Consume>
bool ReadRawBlocks(unzFile archive, const std::atomic<bool>* stopRequested, Consume&& consume) {
    auto block = std::make_unique<unsigned char[]>(kBlockSize);
    while (!StopRequested(stopRequested)) {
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
    return false;
}

bool CopyStored(unzFile archive, CheckedOutput& output, const std::atomic<bool>* stopRequested) {
    return ReadRawBlocks(archive, stopRequested, [&](const unsigned char* data, unsigned size) {
        return output.Write(data, size);
    });
}

bool CopyDeflated(unzFile archive, CheckedOutput& output, const std::atomic<bool>* stopRequested) {
    std::unique_ptr<z_stream, InflateEnder> stream(new z_stream{});
    if (inflateInit2(stream.get(), -MAX_WBITS) != Z_OK) {
        return false;
    }
    auto out = std::make_unique<unsigned char[]>(kBlockSize);
    bool ended = false;
    const bool read =
        ReadRawBlocks(archive, stopRequested, [&](const unsigned char* data, unsigned size) {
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
                if (!output.Write(out.get(), kBlockSize - stream->avail_out)) {
                    return false;
                }
                if (status == Z_BUF_ERROR && stream->avail_in == 0) {
                    break;  // wants the next block
                }
                if (status != Z_OK && status != Z_STREAM_END) {
                    return false;
                }
                ended = status == Z_STREAM_END;
            } while (!ended && (stream->avail_in > 0 || stream->avail_out == 0));
            return stream->avail_in == 0;
        });
    return read && ended;
}

}  // namespace

namespace {

bool Copy(unzFile archive, const JarEntryInfo& info, CheckedOutput& output,
          const std::atomic<bool>* stopRequested, Reason* why) {
    if (info.flags & kEncryptedFlag) {
        return Fail(why, ReasonText::kEncrypted, info.name);
    }
    if (info.compressionMethod != kStored && info.compressionMethod != kDeflated) {
        return Fail(why, ReasonText::kUnsupportedMethod, info.name);
    }
    if (info.compressionMethod == kStored && info.compressedSize != info.uncompressedSize) {
        return Fail(why, ReasonText::kDamagedData, info.name);
    }
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK) {
        return Fail(why, ReasonText::kDamagedData, info.name);
    }
    const bool copied = info.compressionMethod == kStored
                            ? CopyStored(archive, output, stopRequested)
                            : CopyDeflated(archive, output, stopRequested);
    const bool closed = unzCloseCurrentFile(archive) == UNZ_OK;
    if (StopRequested(stopRequested)) {
        return Fail(why, ReasonText::kStopped);
    }
    if (output.WriteError()) {
        return Fail(why, ReasonText::kManifestWrite, std::strerror(output.WriteError()));
    }
    if (!copied || !closed || !output.SizeMatches()) {
        return Fail(why, ReasonText::kDamagedData, info.name);
    }
    return output.CrcMatches(info.crc32) || Fail(why, ReasonText::kCrcMismatch, info.name);
}

}  // namespace

bool CopyEntryData(unzFile archive, const JarEntryInfo& info, int outputFd,
                   const std::atomic<bool>* stopRequested, Reason* why) {
    CheckedOutput output(outputFd, info.uncompressedSize);
    return Copy(archive, info, output, stopRequested, why);
}

bool ReadEntryData(unzFile archive, const JarEntryInfo& info, std::string& data, Reason* why) {
    data.clear();
    CheckedOutput output(-1, info.uncompressedSize, &data);
    return Copy(archive, info, output, nullptr, why);
}

}  // namespace tarnex
