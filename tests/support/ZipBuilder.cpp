#include "ZipBuilder.h"

#include <minizip/zip.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace tarnex::testing {

bool BuildZip(const std::string& path, const std::vector<ZipEntrySpec>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        return false;
    }
    bool ok = true;
    for (const ZipEntrySpec& entry : entries) {
        zip_fileinfo info{};
        info.dosDate = entry.dosDateTime;
        info.external_fa = entry.externalAttributes;
        ok = ok &&
             zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0,
                                     nullptr, entry.deflate ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION,
                                     entry.raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                     Z_DEFAULT_STRATEGY, nullptr, 0, 0, entry.flags, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, entry.data.data(), unsigned(entry.data.size())) == ZIP_OK &&
             (entry.raw ? zipCloseFileInZipRaw64(zip, entry.declaredSize, entry.declaredCrc)
                        : zipCloseFileInZip(zip)) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

bool BuildMidletSuite(const std::string& path, const std::string& manifest) {
    return BuildZip(path, {{"hello/Hello.class", std::string("\xCA\xFE\xBA\xBE class bytes", 17)},
                           {"META-INF/MANIFEST.MF", manifest}});
}

ZipEntrySpec RawManifestEntry(std::string data, bool deflated, std::uint64_t declaredSize,
                              std::uint32_t declaredCrc) {
    ZipEntrySpec entry{"META-INF/MANIFEST.MF", std::move(data)};
    entry.deflate = deflated;
    entry.raw = true;
    entry.declaredSize = declaredSize;
    entry.declaredCrc = declaredCrc;
    return entry;
}

std::string BrokenDeflateStream(const std::string& good) {
    const auto length = static_cast<unsigned>(good.size());
    std::string stream;
    stream += '\x00';  // not the last block, stored
    stream += char(length & 0xFF);
    stream += char(length >> 8);
    stream += char(~length & 0xFF);
    stream += char((~length >> 8) & 0xFF);
    stream += good;
    stream += '\x07';  // the last block, of the reserved type 3
    stream += std::string(16, '\0');
    return stream;
}

std::string RawDeflate(const std::string& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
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

std::uint32_t Le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    }
    return value;
}

void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + std::size_t(i)] = char((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace

bool RepeatCentralDirectory(const std::string& path, int copies) {
    std::string bytes = ReadFile(path);
    constexpr std::size_t kEndRecordSize = 22;
    if (bytes.size() < kEndRecordSize) {
        return false;
    }
    const std::size_t end = bytes.size() - kEndRecordSize;
    if (Le(bytes, end, 4) != 0x06054b50) {
        return false;
    }
    const std::uint32_t entries = Le(bytes, end + 10, 2);
    const std::uint32_t size = Le(bytes, end + 12, 4);
    const std::uint32_t offset = Le(bytes, end + 16, 4);
    const std::string records = bytes.substr(offset, size);
    std::string endRecord = bytes.substr(end);
    PutLe(endRecord, 8, entries * std::uint32_t(copies), 2);
    PutLe(endRecord, 10, entries * std::uint32_t(copies), 2);
    PutLe(endRecord, 12, size * std::uint32_t(copies), 4);
    std::string rebuilt = bytes.substr(0, offset);
    for (int i = 0; i < copies; ++i) {
        rebuilt += records;
    }
    return WriteFile(path, rebuilt + endRecord);
}

bool SetCompressionMethod(const std::string& path, std::uint16_t method) {
    std::string bytes = ReadFile(path);
    // The method sits 8 bytes into a local header and 10 bytes into a central record.
    for (const auto& [signature, offset] :
         {std::pair{std::string("PK\x03\x04"), 8}, std::pair{std::string("PK\x01\x02"), 10}}) {
        for (auto at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 1)) {
            PutLe(bytes, at + std::size_t(offset), method, 2);
        }
    }
    return WriteFile(path, bytes);
}

std::uint32_t Crc32(const std::string& bytes) {
    return std::uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), unsigned(bytes.size())));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

int PatchFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string bytes = ReadFile(path);
    int replaced = 0;
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
        bytes.replace(at, from.size(), to);
        ++replaced;
    }
    WriteFile(path, bytes);
    return replaced;
}

}  // namespace tarnex::testing
