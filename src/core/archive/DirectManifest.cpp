#include "core/archive/DirectManifest.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>

#include "core/archive/JarReader.h"
#include "core/archive/ManifestRule.h"
#include "core/files/FixedPaths.h"
#include "core/text/AsciiCase.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

constexpr std::uint32_t kEncryptedFlag = 0x01;
constexpr std::uint32_t kSizesAfterDataFlag = 0x08;
constexpr std::uint32_t kReadOnlyAttribute = 0x01;
constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kDeflated = Z_DEFLATED;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kInputBlock = 256 * 1024;
constexpr std::uint32_t kNoSize = 0xFFFFFFFF;
constexpr std::size_t kMaxFileName = 255;

// Entries whose extraction does more than write one plain file (folders, read-only files,
// names the folder cannot hold as they are) are left to the extraction itself.
bool WritesPlainFile(const CentralRecord& record, EntryKind kind, const std::string& name) {
    const std::string_view flat = FlattenedName(name);
    return kind != EntryKind::Folder && !(record.externalAttributes & kReadOnlyAttribute) &&
           !flat.empty() && flat != "." && flat.size() <= kMaxFileName;
}

// Whether the local header agrees with the record, as the archive reader demands before it
// hands out an entry's data; where its data starts.
bool CheckLocalHeader(const ArchiveBytes& archive, const CentralRecord& record,
                      std::vector<char>& scratch, std::uint64_t& dataStart, bool& readError) {
    std::string_view header;
    const auto read = archive.View(record.localHeader, kLocalHeaderSize, scratch, header);
    readError = read == ArchiveBytes::Read::Error;
    if (read != ArchiveBytes::Read::Whole || Le32(header, 0) != kLocalSignature ||
        Le16(header, 8) != record.method) {
        return false;
    }
    const bool sizesLater = Le16(header, 6) & kSizesAfterDataFlag;
    auto agrees = [&](std::uint32_t local, std::uint64_t central, bool noSizeAllowed) {
        return sizesLater || (noSizeAllowed && local == kNoSize) || local == central;
    };
    if (!agrees(Le32(header, 14), record.crc32, false) ||
        !agrees(Le32(header, 18), record.compressedSize, true) ||
        !agrees(Le32(header, 22), record.uncompressedSize, true) ||
        Le16(header, 26) != record.rawNameLength) {
        return false;
    }
    dataStart = record.localHeader + kLocalHeaderSize + record.rawNameLength + Le16(header, 28);
    return true;
}

struct InflateEnder {
    void operator()(z_stream* stream) const {
        inflateEnd(stream);
        delete stream;
    }
};

enum class DataResult { Good, Damaged, ReadError };

// Inflates the stored bytes into `out`: good when the stream ends exactly at the end of the
// data and gives exactly the declared size.
DataResult Inflate(const ArchiveBytes& archive, std::uint64_t at, std::uint64_t length,
                   std::uint64_t declared, std::vector<char>& scratch, std::string& out) {
    std::unique_ptr<z_stream, InflateEnder> stream(new z_stream{});
    if (inflateInit2(stream.get(), -MAX_WBITS) != Z_OK) {
        return DataResult::Damaged;
    }
    out.resize(std::size_t(declared) + 1);  // one byte more shows data longer than declared
    stream->next_out = reinterpret_cast<unsigned char*>(out.data());
    stream->avail_out = uInt(out.size());
    while (true) {
        if (stream->avail_in == 0 && length > 0) {
            std::string_view block;
            const std::size_t wanted = std::size_t(std::min<std::uint64_t>(kInputBlock, length));
            const auto read = archive.View(at, wanted, scratch, block);
            if (read != ArchiveBytes::Read::Whole) {
                return read == ArchiveBytes::Read::Error ? DataResult::ReadError
                                                         : DataResult::Damaged;
            }
            stream->next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(block.data()));
            stream->avail_in = uInt(block.size());
            at += wanted;
            length -= wanted;
        }
        const int status = inflate(stream.get(), Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            const bool whole =
                stream->avail_in == 0 && length == 0 && stream->total_out == declared;
            out.resize(std::size_t(stream->total_out));
            return whole ? DataResult::Good : DataResult::Damaged;
        }
        if ((status != Z_OK && status != Z_BUF_ERROR) || stream->avail_out == 0 ||
            (stream->avail_in == 0 && length == 0)) {
            return DataResult::Damaged;
        }
    }
}

DataResult ReadStored(const ArchiveBytes& archive, std::uint64_t at, std::uint64_t length,
                      std::vector<char>& scratch, std::string& out) {
    std::string_view data;
    const auto read = archive.View(at, std::size_t(length), scratch, data);
    if (read != ArchiveBytes::Read::Whole) {
        return read == ArchiveBytes::Read::Error ? DataResult::ReadError : DataResult::Damaged;
    }
    out.assign(data);
    return DataResult::Good;
}

// Walks the directory as extraction does, checking every entry it would write.
class ManifestFinder : public RecordVisitor {
public:
    ManifestFinder(const ArchiveBytes& archive, DirectManifest& result)
        : m_archive(archive), m_result(result) {}

    bool Visit(const CentralRecord& record) override {
        // Turning "\" into "/" cannot make or break the manifest's file name: most names are
        // passed over without a copy.
        if (FindIgnoringAsciiCase(record.storedName, kManifestFileName) == std::string::npos) {
            return true;
        }
        const std::string name = record.Name();
        if (!IsExtractedEntry(name)) {
            return true;
        }
        const EntryKind kind = KindOfEntry(record.versionMadeBy, record.externalAttributes);
        if (const ReasonText refused = RefusedEntry(name, kind); refused != ReasonText::kNone) {
            return Fail(refused, name);
        }
        if (!WritesPlainFile(record, kind, name)) {
            return Stop(DirectManifest::Result::Unsure);
        }
        if (record.uncompressedSize > m_bytesLeft) {
            return Fail(ReasonText::kOverLimits, {});
        }
        m_bytesLeft -= record.uncompressedSize;
        return ReadEntry(record, name);
    }

    bool found = false;

private:
    bool Stop(DirectManifest::Result result) {
        m_result.result = result;
        return false;
    }
    bool Fail(ReasonText reason, std::string detail) {
        m_result.why = {reason, std::move(detail)};
        return Stop(DirectManifest::Result::Failed);
    }

    bool ReadEntry(const CentralRecord& record, const std::string& name) {
        if (record.flags & kEncryptedFlag) {
            return Fail(ReasonText::kEncrypted, name);
        }
        if (record.method != kStored && record.method != kDeflated) {
            return Fail(ReasonText::kUnsupportedMethod, name);
        }
        if (record.method == kStored && record.compressedSize != record.uncompressedSize) {
            return Fail(ReasonText::kDamagedData, name);
        }
        std::uint64_t dataStart = 0;
        bool readError = false;
        if (!CheckLocalHeader(m_archive, record, m_scratch, dataStart, readError)) {
            return readError ? Stop(DirectManifest::Result::Unsure)
                             : Fail(ReasonText::kDamagedData, name);
        }
        const DataResult data =
            record.method == kStored
                ? ReadStored(m_archive, dataStart, record.compressedSize, m_scratch, m_data)
                : Inflate(m_archive, dataStart, record.compressedSize, record.uncompressedSize,
                          m_scratch, m_data);
        if (data == DataResult::ReadError) {
            return Stop(DirectManifest::Result::Unsure);
        }
        if (data == DataResult::Damaged) {
            return Fail(ReasonText::kDamagedData, name);
        }
        if (crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const unsigned char*>(m_data.data()),
                    m_data.size()) != record.crc32) {
            return Fail(ReasonText::kCrcMismatch, name);
        }
        if (IsReadBackName(FlattenedName(name))) {
            m_result.manifest.swap(m_data);
            m_result.manifestEntries.push_back(name);
            found = true;
        }
        return true;
    }

    const ArchiveBytes& m_archive;
    DirectManifest& m_result;
    std::uint64_t m_bytesLeft = JarReader::kMaxManifestBytes;
    std::vector<char> m_scratch;
    std::string m_data;
};

class NameFinder : public RecordVisitor {
public:
    NameFinder(const std::vector<std::string>& wanted, std::string& found)
        : m_wanted(wanted.begin(), wanted.end()), m_found(found) {}

    bool Visit(const CentralRecord& record) override {
        // A stored name without "\" is the name itself.
        const bool plain = record.storedName.find('\\') == std::string_view::npos;
        if (plain ? m_wanted.contains(record.storedName) : m_wanted.contains(record.Name())) {
            m_found.append(record.Name()).push_back('\0');
        }
        return true;
    }

private:
    std::set<std::string, std::less<>> m_wanted;  // a handful of names
    std::string& m_found;
};

}  // namespace

DirectManifest ReadManifestDirectly(const ArchiveBytes& archive) {
    DirectManifest result;
    const std::optional<DirectoryLayout> layout = FindDirectory(archive);
    if (!layout) {
        return result;
    }
    result.layout = *layout;
    result.result = DirectManifest::Result::Read;
    ManifestFinder finder(archive, result);
    switch (WalkDirectory(archive, *layout, finder)) {
        case WalkResult::Unsure:
            result.result = DirectManifest::Result::Unsure;
            return result;
        case WalkResult::Ended:
            return result;  // the finder said why
        case WalkResult::Walked:
            break;
    }
    if (!finder.found) {
        result.result = DirectManifest::Result::NoManifest;
    }
    return result;
}

bool FindEntryNames(const ArchiveBytes& archive, const DirectoryLayout& layout,
                    const std::vector<std::string>& wanted, std::string& found) {
    found.clear();
    if (wanted.empty()) {
        return true;
    }
    NameFinder finder(wanted, found);
    return WalkDirectory(archive, layout, finder) == WalkResult::Walked;
}

}  // namespace tarnex
