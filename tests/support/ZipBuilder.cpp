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
             zipOpenNewFileInZip2(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  entry.deflate ? Z_DEFLATED : 0, Z_DEFAULT_COMPRESSION,
                                  entry.raw ? 1 : 0) == ZIP_OK &&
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
