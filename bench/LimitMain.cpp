// The physical limit of tarnex-cli's work, as the same work done with the least a program can
// do: for every archive given, and every archive below the given folders (found as tarnex-cli
// finds them), it opens the file, reads its end with one pread, the central directory with one
// more when the end does not hold it, finds the last entry whose file name is "MANIFEST.MF"
// (ASCII case ignored), reads its local header and data with one pread, inflates it and checks
// its CRC in memory, writes the descriptor to a temporary sibling, renames it over the old one
// and prints the status line. No checks beyond these, no warnings, no extraction folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/FolderScan.h"
#include "core/files/Paths.h"
#include "core/text/AsciiCase.h"

namespace {

constexpr std::size_t kTail = 64 * 1024;

std::uint32_t u16(const char* p) {
    return std::uint32_t(static_cast<unsigned char>(p[0])) |
           std::uint32_t(static_cast<unsigned char>(p[1])) << 8;
}
std::uint32_t u32(const char* p) {
    return u16(p) | u16(p + 2) << 16;
}

bool readAt(int fd, std::vector<char>& into, std::size_t length, std::uint64_t offset) {
    into.resize(length);
    return ::pread(fd, into.data(), length, off_t(offset)) == ssize_t(length);
}

// The manifest's bytes, or false.
bool readManifest(int fd, std::uint64_t size, std::string& manifest) {
    std::vector<char> tail;
    const std::size_t tailLength = std::size_t(std::min<std::uint64_t>(size, kTail));
    if (tailLength < 22 || !readAt(fd, tail, tailLength, size - tailLength)) {
        return false;
    }
    std::size_t end = tailLength - 22 + 1;
    while (end-- > 0 && std::memcmp(tail.data() + end, "PK\5\6", 4) != 0) {
    }
    if (end == std::size_t(-1)) {
        return false;
    }
    const std::uint64_t cdSize = u32(tail.data() + end + 12);
    const std::uint64_t cdOffset = u32(tail.data() + end + 16);
    const std::uint64_t tailStart = size - tailLength;
    // The directory in blocks of at most 1 MiB, each read once (or none, when the end holds it).
    constexpr std::size_t kBlock = 1024 * 1024;
    std::vector<char> block;
    const char* cd = nullptr;
    std::uint64_t cdStart = 0;
    std::size_t cdLength = 0;
    if (cdOffset >= tailStart && cdOffset + cdSize <= size) {
        cd = tail.data() + (cdOffset - tailStart);
        cdStart = cdOffset;
        cdLength = std::size_t(cdSize);
    }
    char found[46] = {};
    bool any = false;
    for (std::uint64_t at = cdOffset; at + 46 <= cdOffset + cdSize;) {
        if (at + 46 > cdStart + cdLength || at + 46 + u16(cd + (at - cdStart) + 28) +
                                                    u16(cd + (at - cdStart) + 30) +
                                                    u16(cd + (at - cdStart) + 32) >
                                                cdStart + cdLength) {
            cdLength = std::size_t(std::min<std::uint64_t>(kBlock, cdOffset + cdSize - at));
            if (!readAt(fd, block, cdLength, at)) {
                return false;
            }
            cd = block.data();
            cdStart = at;
        }
        const char* record = cd + (at - cdStart);
        const std::size_t nameLength = u16(record + 28);
        std::string_view name(record + 46, nameLength);
        const auto slash = name.find_last_of("/\\");
        if (slash != std::string_view::npos) {
            name.remove_prefix(slash + 1);
        }
        if (tarnex::equalsIgnoringAsciiCase(name, "MANIFEST.MF")) {
            std::memcpy(found, record, sizeof found);
            any = true;
        }
        at += 46 + nameLength + u16(record + 30) + u16(record + 32);
    }
    if (!any) {
        return false;
    }
    const std::uint32_t method = u16(found + 10);
    const std::uint32_t crc = u32(found + 16);
    const std::uint64_t packed = u32(found + 20);
    const std::uint64_t plain = u32(found + 24);
    const std::uint64_t local = u32(found + 42);
    // The local header's extra field is taken to be as long as the central one, plus slack.
    std::vector<char> data;
    const std::size_t guess = 30 + u16(found + 28) + u16(found + 30) + 64 + std::size_t(packed);
    if (!readAt(fd, data, std::size_t(std::min<std::uint64_t>(guess, size - local)), local)) {
        return false;
    }
    const std::size_t start = 30 + u16(data.data() + 26) + u16(data.data() + 28);
    if (start + packed > data.size() && !readAt(fd, data, start + packed, local)) {
        return false;
    }
    manifest.resize(plain);
    if (method == 0) {
        manifest.assign(data.data() + start, packed);
    } else {
        z_stream stream{};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(data.data() + start);
        stream.avail_in = uInt(packed);
        stream.next_out = reinterpret_cast<Bytef*>(manifest.data());
        stream.avail_out = uInt(plain);
        const int status = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        if (status != Z_STREAM_END) {
            return false;
        }
    }
    return crc32_z(0, reinterpret_cast<const Bytef*>(manifest.data()), manifest.size()) == crc;
}

bool convert(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        return false;
    }
    std::string manifest;
    const bool read = readManifest(fd, std::uint64_t(info.st_size), manifest);
    ::close(fd);
    if (!read) {
        return false;
    }
    const tarnex::JobPath parts = tarnex::splitJobPath(path);
    const std::string stem = parts.name.substr(0, parts.name.find('.'));
    const std::string descriptor = tarnex::joinPath(parts.folder, stem + ".jad");
    const std::string temporary = tarnex::joinPath(parts.folder, ".limit.tmp");
    const std::string text = "MIDlet-Jar-Size: " + std::to_string(info.st_size) +
                             "\r\nMIDlet-Jar-URL: " + parts.name + "\r\n" + manifest;
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = out >= 0 && ::write(out, text.data(), text.size()) == ssize_t(text.size());
    return (out >= 0 && ::close(out) == 0 && written) &&
           ::rename(temporary.c_str(), descriptor.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto tell = [](const std::string& path) {
        std::printf("%s\t%s\n", convert(path) ? "done" : "failed", path.c_str());
    };
    for (int i = 1; i < argc; ++i) {
        // A file is one archive, as tarnex-cli takes it; a folder is searched.
        struct stat info {};
        if (::stat(argv[i], &info) == 0 && !S_ISDIR(info.st_mode)) {
            tell(argv[i]);
            continue;
        }
        tarnex::scanFolder(argv[i], tell, [](const std::string&, int) {});
    }
    return 0;
}
