// The floor for tarnex-cli: the least a program can do for the same result. For every archive
// below the given folders (found as tarnex-cli finds them) it maps the archive into memory, runs
// minizip over the mapping, walks every central-directory record, keeps the last manifest entry
// (a name holding "MANIFEST.MF", ASCII case ignored) in memory, writes the descriptor to a
// temporary sibling and renames it over the old one, and prints the status line. No extraction
// folder, no lock, no checks beyond what minizip does.
#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/FolderScan.h"
#include "core/files/Paths.h"
#include "core/text/AsciiCase.h"

namespace {

// The archive file mapped read-only as a whole; position is the cursor minizip moves through
// mapRead and mapSeek, and it may stand past size.
struct Mapping {
    const char* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
};

// Returns nullptr, which makes unzOpen2_64 fail, when the file cannot be opened or stat'ed or is
// empty; the descriptor is closed right after mmap because the mapping outlives it.
voidpf ZCALLBACK mapOpen(voidpf, const void* filename, int) {
    const int fd = ::open(static_cast<const char*>(filename), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return nullptr;
    }
    void* data = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) {
        return nullptr;
    }
    return new Mapping{static_cast<const char*>(data), std::uint64_t(info.st_size), 0};
}

// Copies only what lies between position and size: with size 100 and position 90, a request for 30
// bytes yields 10, and any position at or past 100 yields 0.
uLong ZCALLBACK mapRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* map = static_cast<Mapping*>(stream);
    const std::uint64_t left = map->position < map->size ? map->size - map->position : 0;
    const uLong count = uLong(std::min<std::uint64_t>(size, left));
    std::memcpy(buffer, map->data + map->position, count);
    map->position += count;
    return count;
}

// Archives are only read, so a write reports no bytes taken.
uLong ZCALLBACK mapWrite(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK mapTell(voidpf, voidpf stream) {
    return static_cast<Mapping*>(stream)->position;
}

// The new position is stored unchecked; a position beyond size makes later reads return 0.
long ZCALLBACK mapSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* map = static_cast<Mapping*>(stream);
    const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? map->position
                               : origin == ZLIB_FILEFUNC_SEEK_END ? map->size
                                                                  : 0;
    map->position = base + offset;
    return 0;
}

// Undoes mapOpen: unmaps and frees the Mapping, reached through unzClose.
int ZCALLBACK mapClose(voidpf, voidpf stream) {
    auto* map = static_cast<Mapping*>(stream);
    ::munmap(const_cast<char*>(map->data), map->size);
    delete map;
    return 0;
}

int ZCALLBACK mapError(voidpf, voidpf) {
    return 0;
}

// The descriptor's bytes for one archive, or false.
bool convert(const std::string& path, std::string& manifest) {
    // The callback table minizip calls for every open, read, seek and close of this archive.
    zlib_filefunc64_def functions{&mapOpen, &mapRead,  &mapWrite, &mapTell,
                                  &mapSeek, &mapClose, &mapError, nullptr};
    unzFile archive = unzOpen2_64(path.c_str(), &functions);
    if (!archive) {
        return false;
    }
    bool found = false;
    bool ok = unzGoToFirstFile(archive) == UNZ_OK;
    // Every directory entry is visited; each match overwrites manifest, so the last match in
    // directory order wins, and a name such as "MANIFEST.MF.bak" matches too since only
    // containment is tested.
    for (; ok; ok = unzGoToNextFile(archive) == UNZ_OK) {
        char name[261];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            tarnex::findIgnoringAsciiCase(name, "MANIFEST.MF") == std::string::npos) {
            continue;
        }
        // Sized from the directory's uncompressed size; a read returning fewer or more bytes fails
        // the whole archive.
        manifest.resize(info.uncompressed_size);
        if (unzOpenCurrentFile(archive) != UNZ_OK ||
            unzReadCurrentFile(archive, manifest.data(), unsigned(manifest.size())) !=
                int(manifest.size()) ||
            unzCloseCurrentFile(archive) != UNZ_OK) {
            unzClose(archive);
            return false;
        }
        found = true;
    }
    unzClose(archive);
    return found;
}

// The stem ends at the name's first dot, so "game.v2.jar" gives "game.jad", and a name with no dot
// gives ".jad".
bool writeDescriptor(const std::string& folder, const std::string& name, std::uint64_t size,
                     const std::string& manifest) {
    const auto dot = name.find('.');
    const std::string stem = dot == std::string::npos ? std::string{} : name.substr(0, dot);
    const std::string target = tarnex::joinPath(folder, stem + ".jad");
    const std::string temporary = tarnex::joinPath(folder, ".floor.tmp");
    const std::string bytes = "MIDlet-Jar-Size: " + std::to_string(size) +
                              "\r\nMIDlet-Jar-URL: " + name + "\r\n" + manifest;
    // Every archive in the folder writes through the same ".floor.tmp", and the rename then
    // replaces the descriptor in one step.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    // The descriptor is closed before the rename, and a failed open or close leaves the target
    // untouched.
    return (fd >= 0 && ::close(fd) == 0) && written &&
           ::rename(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

// All folders are scanned before any conversion starts, and the one manifest string is reused for
// every archive.
int main(int argc, char** argv) {
    std::vector<std::string> archives;
    for (int i = 1; i < argc; ++i) {
        tarnex::scanFolder(tarnex::makeAbsolute(argv[i]),
                           [&](const std::string& path) { archives.push_back(path); });
    }
    std::string manifest;
    int failed = 0;
    for (const std::string& path : archives) {
        const tarnex::JobPath parts = tarnex::splitJobPath(path);
        struct stat info {};
        // The size written into the descriptor comes from this stat, taken before the archive is
        // read.
        const bool done =
            ::stat(path.c_str(), &info) == 0 && convert(path, manifest) &&
            writeDescriptor(parts.folder, parts.name, std::uint64_t(info.st_size), manifest);
        // The exit status is 1 when any archive failed, 0 otherwise, including when none was
        // found.
        failed += !done;
        std::printf("%s\t%s\n", done ? "done" : "failed", path.c_str());
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}
