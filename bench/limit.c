// The limit tarnex-cli's conversion is measured against: the same work and nothing else, in C
// over libc and zlib alone, so that starting it costs what starting any small program costs (a
// program linked to the core and libstdc++ takes markedly longer just to start, and tarnex-cli's
// ratios against it would read low). For every archive given, and every archive below the given
// folders (a name holding ".jar" in any case, hidden entries left out, in name order, as tarnex-cli
// finds them), it opens the file, reads its end with one pread (and the ZIP64 end record when the
// end points to one), the central directory in blocks of at most 1 MiB (none when the end holds
// it), finds the last entry whose file name is "MANIFEST.MF" (ASCII case ignored), reads its local
// header and data with one pread, inflates it and checks its CRC in memory, writes the
// descriptor (size line, URL line, the manifest's bytes) to a temporary sibling, renames it over
// the old one and prints the status line; a descriptor that already holds exactly those bytes is
// left alone, as tarnex-cli leaves it. No checks beyond these, no warnings, no extraction
// folder; an entry whose own sizes need ZIP64 (none in the benchmarks' suites) fails.
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <zlib.h>

enum { kTail = 64 * 1024, kBlock = 1024 * 1024, kCentral = 46, kLocal = 30 };

// Buffers kept for the whole run: an archive costs no allocation unless it needs more room.
typedef struct {
    unsigned char* bytes;
    size_t capacity;
} Buffer;

static unsigned char tailBytes[kTail];
static Buffer blockBuffer;
static Buffer dataBuffer;
static Buffer manifestBuffer;
static Buffer heldBuffer;

static uint32_t u16(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}
static uint32_t u32(const unsigned char* p) {
    return u16(p) | u16(p + 2) << 16;
}
static uint64_t u64(const unsigned char* p) {
    return (uint64_t)u32(p) | (uint64_t)u32(p + 4) << 32;
}

static int reserve(Buffer* buffer, size_t length) {
    if (length <= buffer->capacity) {
        return 1;
    }
    unsigned char* grown = realloc(buffer->bytes, length);
    if (grown == NULL) {
        return 0;
    }
    buffer->bytes = grown;
    buffer->capacity = length;
    return 1;
}

static int readAt(int fd, unsigned char* into, size_t length, uint64_t offset) {
    return pread(fd, into, length, (off_t)offset) == (ssize_t)length;
}

static int readInto(int fd, Buffer* buffer, size_t length, uint64_t offset) {
    return reserve(buffer, length) && readAt(fd, buffer->bytes, length, offset);
}

// The manifest's bytes and length, or 0.
static int readManifest(int fd, uint64_t size, const unsigned char** manifest, size_t* length) {
    const size_t tailLength = size < kTail ? (size_t)size : kTail;
    if (tailLength < 22 || !readAt(fd, tailBytes, tailLength, size - tailLength)) {
        return 0;
    }
    const uint64_t tailStart = size - tailLength;
    size_t end = tailLength - 22 + 1;
    while (end-- > 0 && memcmp(tailBytes + end, "PK\5\6", 4) != 0) {
    }
    if (end == (size_t)-1) {
        return 0;
    }
    uint64_t cdSize = u32(tailBytes + end + 12);
    uint64_t cdOffset = u32(tailBytes + end + 16);
    if (cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
        // ZIP64: the locator just before the end gives where the larger end record lies.
        unsigned char record[56];
        if (end < 20 || memcmp(tailBytes + end - 20, "PK\6\7", 4) != 0) {
            return 0;
        }
        const uint64_t at = u64(tailBytes + end - 20 + 8);
        if (at >= tailStart && at + sizeof record <= size) {
            memcpy(record, tailBytes + (at - tailStart), sizeof record);
        } else if (at + sizeof record > size || !readAt(fd, record, sizeof record, at)) {
            return 0;
        }
        if (memcmp(record, "PK\6\6", 4) != 0) {
            return 0;
        }
        cdSize = u64(record + 40);
        cdOffset = u64(record + 48);
    }
    if (cdOffset > size || cdSize > size - cdOffset) {
        return 0;
    }
    const uint64_t cdEnd = cdOffset + cdSize;
    const unsigned char* cd = NULL;
    uint64_t cdStart = 0;
    size_t cdLength = 0;
    if (cdOffset >= tailStart) {
        cd = tailBytes + (cdOffset - tailStart);
        cdStart = cdOffset;
        cdLength = (size_t)cdSize;
    }
    unsigned char found[kCentral] = {0};
    int any = 0;
    for (uint64_t at = cdOffset; at + kCentral <= cdEnd;) {
        const uint64_t held = cdStart + cdLength;
        if (cd == NULL || at + kCentral > held ||
            at + kCentral + u16(cd + (at - cdStart) + 28) + u16(cd + (at - cdStart) + 30) +
                    u16(cd + (at - cdStart) + 32) >
                held) {
            cdLength = cdEnd - at < kBlock ? (size_t)(cdEnd - at) : kBlock;
            if (!readInto(fd, &blockBuffer, cdLength, at)) {
                return 0;
            }
            cd = blockBuffer.bytes;
            cdStart = at;
        }
        const unsigned char* record = cd + (at - cdStart);
        if (memcmp(record, "PK\1\2", 4) != 0) {
            return 0;
        }
        const size_t nameLength = u16(record + 28);
        const size_t recordLength = kCentral + nameLength + u16(record + 30) + u16(record + 32);
        if (at + recordLength > cdStart + cdLength) {
            return 0;
        }
        const unsigned char* name = record + kCentral;
        // The file name: what follows the last separator.
        size_t base = nameLength;
        while (base > 0 && name[base - 1] != '/' && name[base - 1] != '\\') {
            --base;
        }
        if (nameLength - base == 11 &&
            strncasecmp((const char*)name + base, "MANIFEST.MF", 11) == 0) {
            memcpy(found, record, sizeof found);
            any = 1;
        }
        at += recordLength;
    }
    if (!any) {
        return 0;
    }
    const uint32_t method = u16(found + 10);
    const uint32_t crc = u32(found + 16);
    const uint64_t packed = u32(found + 20);
    const uint64_t plain = u32(found + 24);
    const uint64_t local = u32(found + 42);
    if (packed == 0xFFFFFFFF || plain == 0xFFFFFFFF || local == 0xFFFFFFFF || local >= size ||
        (method != 0 && method != 8) || packed > size) {
        return 0;
    }
    // The local header's extra field is taken to be as long as the central one, plus slack.
    const uint64_t guess = kLocal + u16(found + 28) + u16(found + 30) + 64 + packed;
    const size_t first = (size_t)(guess < size - local ? guess : size - local);
    if (first < kLocal || !readInto(fd, &dataBuffer, first, local) ||
        memcmp(dataBuffer.bytes, "PK\3\4", 4) != 0) {
        return 0;
    }
    const size_t start = kLocal + u16(dataBuffer.bytes + 26) + u16(dataBuffer.bytes + 28);
    if (start + packed > first) {
        if (local + start + packed > size ||
            !readInto(fd, &dataBuffer, start + (size_t)packed, local)) {
            return 0;
        }
    }
    if (method == 0) {
        if (packed != plain) {
            return 0;
        }
        *manifest = dataBuffer.bytes + start;
    } else {
        if (!reserve(&manifestBuffer, (size_t)plain + 1)) {
            return 0;
        }
        z_stream stream;
        memset(&stream, 0, sizeof stream);
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            return 0;
        }
        stream.next_in = dataBuffer.bytes + start;
        stream.avail_in = (uInt)packed;
        stream.next_out = manifestBuffer.bytes;
        stream.avail_out = (uInt)plain + 1;
        const int status = inflate(&stream, Z_FINISH);
        const uLong out = stream.total_out;
        inflateEnd(&stream);
        if (status != Z_STREAM_END || out != plain) {
            return 0;
        }
        *manifest = manifestBuffer.bytes;
    }
    *length = (size_t)plain;
    return crc32_z(0, *manifest, *length) == crc;
}

// Whether the descriptor already holds exactly these bytes: tarnex-cli then leaves it alone.
static int holdsExactly(const char* descriptor, const char* head, size_t headLength,
                        const unsigned char* manifest, size_t manifestLength) {
    struct stat info;
    const size_t total = headLength + manifestLength;
    if (lstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        (uint64_t)info.st_size != total || !reserve(&heldBuffer, total + 1)) {
        return 0;
    }
    const int fd = open(descriptor, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const ssize_t length = read(fd, heldBuffer.bytes, total + 1);
    close(fd);
    return length == (ssize_t)total && memcmp(heldBuffer.bytes, head, headLength) == 0 &&
           memcmp(heldBuffer.bytes + headLength, manifest, manifestLength) == 0;
}

static int convert(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat info;
    const unsigned char* manifest = NULL;
    size_t manifestLength = 0;
    const int read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                     readManifest(fd, (uint64_t)info.st_size, &manifest, &manifestLength);
    close(fd);
    if (!read) {
        return 0;
    }
    // The archive's folder (with its "/") and file name; the descriptor's stem ends at the
    // name's first dot.
    const char* slash = strrchr(path, '/');
    const char* name = slash != NULL ? slash + 1 : path;
    const size_t folderLength = (size_t)(name - path);
    const char* dot = strchr(name, '.');
    const size_t stemLength = dot != NULL ? (size_t)(dot - name) : strlen(name);
    char descriptor[PATH_MAX];
    char temporary[PATH_MAX];
    if (snprintf(descriptor, sizeof descriptor, "%.*s%.*s.jad", (int)folderLength, path,
                 (int)stemLength, name) >= (int)sizeof descriptor ||
        snprintf(temporary, sizeof temporary, "%.*s.limit.tmp", (int)folderLength, path) >=
            (int)sizeof temporary) {
        return 0;
    }
    char head[PATH_MAX + 64];
    const int headLength =
        snprintf(head, sizeof head, "MIDlet-Jar-Size: %lld\r\nMIDlet-Jar-URL: %s\r\n",
                 (long long)info.st_size, name);
    if (headLength < 0 || headLength >= (int)sizeof head) {
        return 0;
    }
    const size_t total = (size_t)headLength + manifestLength;
    if (holdsExactly(descriptor, head, (size_t)headLength, manifest, manifestLength)) {
        return 1;
    }
    struct iovec parts[2] = {{head, (size_t)headLength}, {(void*)manifest, manifestLength}};
    const int out = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        return 0;
    }
    const int written = writev(out, parts, 2) == (ssize_t)total;
    return close(out) == 0 && written && rename(temporary, descriptor) == 0;
}

static void tell(const char* path) {
    printf("%s\t%s\n", convert(path) ? "done" : "failed", path);
}

// A name holding ".jar", in any case, after its first character.
static int namesArchive(const char* name) {
    for (const char* at = name + 1; at[0] != '\0'; ++at) {
        if (strncasecmp(at, ".jar", 4) == 0) {
            return 1;
        }
    }
    return 0;
}

static int visible(const struct dirent* entry) {
    return entry->d_name[0] != '.';
}

static int byName(const struct dirent** a, const struct dirent** b) {
    return strcmp((*a)->d_name, (*b)->d_name);
}

// The archives below `folder`, in name order; links, to folders and files alike, are left alone
// as tarnex-cli leaves them without -L.
static void scan(const char* folder) {
    struct dirent** entries = NULL;
    const int count = scandir(folder, &entries, visible, byName);
    if (count < 0) {
        return;
    }
    const size_t folderLength = strlen(folder);
    const int joined = folderLength > 0 && folder[folderLength - 1] == '/';
    for (int i = 0; i < count; ++i) {
        char path[PATH_MAX];
        if (snprintf(path, sizeof path, "%s%s%s", folder, joined ? "" : "/", entries[i]->d_name) <
            (int)sizeof path) {
            int isFolder = entries[i]->d_type == DT_DIR;
            int isFile = entries[i]->d_type == DT_REG;
            struct stat info;
            if (entries[i]->d_type == DT_UNKNOWN && lstat(path, &info) == 0) {
                isFolder = S_ISDIR(info.st_mode);
                isFile = S_ISREG(info.st_mode);
            }
            if (isFolder) {
                scan(path);
            } else if (isFile && namesArchive(entries[i]->d_name)) {
                tell(path);
            }
        }
        free(entries[i]);
    }
    free(entries);
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // A file is one archive, as tarnex-cli takes it; a folder is searched.
        struct stat info;
        if (stat(argv[i], &info) == 0 && S_ISDIR(info.st_mode)) {
            scan(argv[i]);
        } else {
            tell(argv[i]);
        }
    }
    return 0;
}
