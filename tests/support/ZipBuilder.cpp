/*
 * Builds ZIP fixtures for tests and then edits them by hand. buildZip writes real archives through
 * minizip from ZipEntrySpec values, and the suite helpers build MIDlet suites and check the .jad
 * descriptors beside them. The rewriting helpers read a whole file with readFile, patch bytes of
 * the end record and the central records with the little-endian helpers, and write the file back.
 * They expect a plain archive whose end record is its last 22 bytes, with no archive comment.
 * rawDeflate and brokenDeflateStream make compressed data for raw entries, whose size and CRC the
 * caller declares.
 */
#include "ZipBuilder.h"

#include <minizip/zip.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace tarnex::testing {

bool buildZip(const std::string& path, const std::vector<ZipEntrySpec>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    // ok turns false at the first failing entry; after that the && chain skips every minizip call
    // for later entries, but the archive is still closed below.
    bool ok = true;
    for (const ZipEntrySpec& entry : entries) {
        zip_fileinfo info{};
        info.dosDate = entry.dosDateTime;
        info.external_fa = entry.externalAttributes;
        // With raw set, minizip writes the bytes as they are, and the raw close records
        // declaredSize and declaredCrc instead of computed values. Method 0 means stored, and
        // -MAX_WBITS asks for deflate with no zlib header.
        ok = ok &&
             zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                     nullptr, entry.deflate ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION,
                                     entry.raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                     Z_DEFAULT_STRATEGY, nullptr, 0, entry.versionMadeBy,
                                     entry.flags, entry.zip64 ? 1 : 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, entry.data.data(), unsigned(entry.data.size())) == ZIP_OK &&
             (entry.raw ? zipCloseFileInZipRaw64(zip, entry.declaredSize, entry.declaredCrc)
                        : zipCloseFileInZip(zip)) == ZIP_OK;
    }
    // zipClose runs first, so the file is finished even after a failed entry; the result is false
    // if either the close or any entry failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool buildMidletSuite(const std::string& path, const std::string& manifest) {
    return buildZip(path, {{"hello/Hello.class", std::string("\xCA\xFE\xBA\xBE class bytes", 17)},
                           {"META-INF/MANIFEST.MF", manifest}});
}

ZipEntrySpec rawManifestEntry(std::string data, bool deflated, std::uint64_t declaredSize,
                              std::uint32_t declaredCrc) {
    // Name and data come from aggregate initialization; the other fields keep their defaults, so a
    // raw manifest keeps the default date and attributes.
    ZipEntrySpec entry{"META-INF/MANIFEST.MF", std::move(data)};
    entry.deflate = deflated;
    entry.raw = true;
    entry.declaredSize = declaredSize;
    entry.declaredCrc = declaredCrc;
    return entry;
}

// good must be at most 65535 bytes, the most that one stored block holds, because only its low 16
// bits are written as the length.
std::string brokenDeflateStream(const std::string& good) {
    const auto length = static_cast<unsigned>(good.size());
    std::string stream;
    stream += '\x00';  // not the last block, stored
    // LEN, then NLEN as its one's complement, each little-endian; for 5 good bytes this gives 05
    // 00 FA FF.
    stream += char(length & 0xFF);
    stream += char(length >> 8);
    stream += char(~length & 0xFF);
    stream += char((~length >> 8) & 0xFF);
    stream += good;
    stream += '\x07';  // the last block, of the reserved type 3
    stream += std::string(16, '\0');
    return stream;
}

std::string rawDeflate(const std::string& bytes) {
    z_stream stream{};
    // Negative window bits give a raw stream with no zlib header or checksum, which is the form
    // ZIP entries store.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the largest output possible for this input, so one deflate call with
    // Z_FINISH fits it all, and the string is then cut to total_out.
    std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = unsigned(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = unsigned(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

namespace {

// Reads `width` bytes little-endian from `at`, highest byte first; for example, bytes 50 4B 05 06
// give 0x06054B50, the end record's signature.
std::uint32_t le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    }
    return value;
}

// The inverse of le: overwrites `width` existing bytes with the low bytes of value, lowest first,
// so the string must already reach at + width.
void putLe(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace

bool repeatCentralDirectory(const std::string& path, int copies) {
    std::string bytes = readFile(path);
    constexpr std::size_t kEndRecordSize = 22;
    if (bytes.size() < kEndRecordSize) {
        return false;
    }
    // Any archive comment or ZIP64 end record moves the signature away from this spot, and the
    // function returns false.
    const std::size_t end = bytes.size() - kEndRecordSize;
    if (le(bytes, end, 4) != 0x06054b50) {
        return false;
    }
    // End record offsets 10, 12 and 16 hold the total entry count, the directory size and the
    // directory start.
    const std::uint32_t entries = le(bytes, end + 10, 2);
    const std::uint32_t size = le(bytes, end + 12, 4);
    const std::uint32_t offset = le(bytes, end + 16, 4);
    const std::string records = bytes.substr(offset, size);
    std::string endRecord = bytes.substr(end);
    // The counts at 8 and 10 and the size at 12 are multiplied; for example, 2 records of 100
    // bytes copied 3 times give 6 entries and 300 bytes. The start stays at offset, so every copy
    // points at the same local headers.
    putLe(endRecord, 8, entries * std::uint32_t(copies), 2);
    putLe(endRecord, 10, entries * std::uint32_t(copies), 2);
    putLe(endRecord, 12, size * std::uint32_t(copies), 4);
    // The bytes before the directory are kept, and anything between the directory and the end
    // record is dropped.
    std::string rebuilt = bytes.substr(0, offset);
    for (int i = 0; i < copies; ++i) {
        rebuilt += records;
    }
    return writeFile(path, rebuilt + endRecord);
}

bool setCompressionMethod(const std::string& path, std::uint16_t method) {
    std::string bytes = readFile(path);
    // The method sits 8 bytes into a local header and 10 bytes into a central record.
    for (const auto& [signature, offset] :
         {std::pair{std::string("PK\x03\x04"), 8}, std::pair{std::string("PK\x01\x02"), 10}}) {
        // Each occurrence of the signature anywhere in the file is patched, and the search resumes
        // one byte past each match.
        for (auto at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 1)) {
            putLe(bytes, at + std::size_t(offset), method, 2);
        }
    }
    return writeFile(path, bytes);
}

namespace {

// Eight bytes little-endian, the width of ZIP64 fields.
std::string le64(std::uint64_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) {
        bytes[std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// The central records with their local header offsets moved by `offset`; a place past 32 bits
// becomes 0xFFFFFFFF with a ZIP64 extra field that holds it.
std::string movedRecords(const std::string& records, std::uint64_t offset) {
    std::string moved;
    // Records are walked while 46 fixed bytes remain and the central signature matches; each
    // length adds the name, extra and comment lengths at 28, 30 and 32.
    for (std::size_t at = 0; at + 46 <= records.size() && le(records, at, 4) == 0x02014b50;) {
        const std::size_t length =
            46 + le(records, at + 28, 2) + le(records, at + 30, 2) + le(records, at + 32, 2);
        std::string record = records.substr(at, length);
        // Offset 42 holds the local header's place; for example, an offset of 0x100000000 plus
        // 0x20 gives 0x100000020, which does not fit, so the ZIP64 branch runs. 0xFFFFFFFF itself
        // also goes there because it is the marker.
        const std::uint64_t place = offset + le(record, 42, 4);
        if (place < 0xFFFFFFFF) {
            putLe(record, 42, std::uint32_t(place), 4);
        } else {
            putLe(record, 42, 0xFFFFFFFF, 4);
            // Offset 6, the version needed, becomes 45. The extra field (id 1, 8 data bytes) goes
            // after the existing extras and before the comment, and the extra length grows by its
            // 12 bytes.
            putLe(record, 6, 45, 2);
            const std::size_t extraEnd = 46 + le(record, 28, 2) + le(record, 30, 2);
            record.insert(extraEnd, std::string("\x01\x00\x08\x00", 4) + le64(place));
            putLe(record, 30, le(record, 30, 2) + 12, 2);
        }
        moved += record;
        at += length;
    }
    return moved;
}

}  // namespace

bool relocateArchive(const std::string& path, std::uint64_t offset) {
    const std::string bytes = readFile(path);
    constexpr std::size_t kEndRecordSize = 22;
    if (bytes.size() < kEndRecordSize ||
        le(bytes, bytes.size() - kEndRecordSize, 4) != 0x06054b50) {
        return false;
    }
    const std::size_t end = bytes.size() - kEndRecordSize;
    const std::uint32_t entries = le(bytes, end + 10, 2);
    // The directory is read at the start and size the end record gives, then rebased by offset.
    const std::string records =
        movedRecords(bytes.substr(le(bytes, end + 16, 4), le(bytes, end + 12, 4)), offset);
    const std::string entryBytes = bytes.substr(0, le(bytes, end + 16, 4));
    // The directory follows the unchanged entry bytes, so it lands at offset plus their length.
    const std::uint64_t directoryAt = offset + entryBytes.size();
    std::string tail = records;
    std::string endRecord = bytes.substr(end);
    // The size can grow here, by 12 bytes for each record that got a ZIP64 field.
    putLe(endRecord, 12, std::uint32_t(records.size()), 4);
    if (directoryAt >= 0xFFFFFFFF) {
        // The ZIP64 end record and its locator, then the classic end record pointing at them.
        const std::uint64_t zip64EndAt = directoryAt + records.size();
        // After the signature: a size of 44 (the bytes after that field), both versions 45, two
        // zero disk numbers, both entry counts, the directory size and its start. The locator then
        // names disk 0, the record's place and 1 disk in total.
        std::string zip64End = std::string("PK\x06\x06", 4) + le64(44) +
                               std::string("\x2d\x00\x2d\x00", 4) + std::string(8, '\0') +
                               le64(entries) + le64(entries) + le64(records.size()) +
                               le64(directoryAt);
        tail += zip64End + std::string("PK\x06\x07", 4) + std::string(4, '\0') + le64(zip64EndAt) +
                std::string("\x01\x00\x00\x00", 4);
        // This marker tells readers to take the directory start from the ZIP64 record.
        putLe(endRecord, 16, 0xFFFFFFFF, 4);
    } else {
        putLe(endRecord, 16, std::uint32_t(directoryAt), 4);
    }
    // Truncating, then seeking to offset before writing, leaves the first offset bytes as a hole
    // that reads as zeros, so a large offset costs little disk space.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.seekp(std::streamoff(offset));
    const std::string rest = entryBytes + tail + endRecord;
    out.write(rest.data(), std::streamsize(rest.size()));
    return bool(out);
}

// zlib's CRC-32 started from 0, which is the value ZIP headers carry.
std::uint32_t crcOf(const std::string& bytes) {
    return std::uint32_t(
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), unsigned(bytes.size())));
}

// A file that cannot be read gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// After each replacement the search resumes one byte past the match start, so with `to` as long as
// `from` the count equals the number of matches.
int patchFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string bytes = readFile(path);
    int replaced = 0;
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
        bytes.replace(at, from.size(), to);
        ++replaced;
    }
    writeFile(path, bytes);
    return replaced;
}

namespace {

// The suite's file name serves as its MIDlet-Name. wrongDescriptors expects these same lines at
// the end of each descriptor.
std::string suiteManifest(const std::string& name) {
    return "Manifest-Version: 1.0\r\nMIDlet-Name: " + name + "\r\n";
}

}  // namespace

std::vector<std::string> buildSuiteFolder(const std::string& folder, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        // Names run s0.jar, s1.jar, and so on; any failed build makes the whole result empty.
        names.push_back("s" + std::to_string(i) + ".jar");
        if (!buildMidletSuite(folder + "/" + names.back(), suiteManifest(names.back()))) {
            return {};
        }
    }
    return names;
}

void spoilDescriptors(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // The descriptor takes the stem before the first dot, so s3.jar gives s3.jad holding
        // "old".
        writeFile(folder + "/" + name.substr(0, name.find('.')) + ".jad", "old");
    }
}

std::vector<std::string> wrongDescriptors(const std::string& folder,
                                          const std::vector<std::string>& names) {
    std::vector<std::string> wrong;
    for (const std::string& name : names) {
        const std::string archive = readFile(folder + "/" + name);
        // The expected text is the archive's byte size, its name as the URL, then the manifest
        // lines, all ending in CRLF; a 300-byte s0.jar expects "MIDlet-Jar-Size: 300".
        const std::string expected = "MIDlet-Jar-Size: " + std::to_string(archive.size()) +
                                     "\r\nMIDlet-Jar-URL: " + name + "\r\n" + suiteManifest(name);
        const std::string stem = name.substr(0, name.find('.'));
        // An empty archive counts as wrong even when a descriptor matches, since readFile gives
        // empty bytes for a missing suite.
        if (archive.empty() || readFile(folder + "/" + stem + ".jad") != expected) {
            wrong.push_back(name);
        }
    }
    return wrong;
}

// Applies xorshift steps (13, 17, 5) from a fixed seed and keeps the low byte each time, so a
// given size always yields the same bytes.
std::string incompressibleBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    return bytes;
}

}  // namespace tarnex::testing
