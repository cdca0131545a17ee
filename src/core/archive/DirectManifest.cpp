/*
 * Reads a JAR's manifest straight from the central directory and local headers of a plainly
 * laid-out archive. readManifestDirectly finds the layout and walks it with ManifestFinder. That
 * finder skips records whose stored name lacks the manifest file name. It checks each remaining
 * candidate as extraction would (refusal, kind, size budget, encryption, method, local header,
 * data, CRC) and keeps the data of a read-back one. Read errors and uncommon entries give kUnsure
 * rather than a failure, while bad data gives kFailed with a reason. findEntryNames walks the same
 * layout with NameFinder.
 */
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
// Compressed input is read in chunks of this size, so a large entry never needs all its bytes in
// scratch at once.
constexpr std::size_t kInputBlock = 256 * 1024;
constexpr std::uint32_t kNoSize = 0xFFFFFFFF;
constexpr std::size_t kMaxFileName = 255;

// Entries whose extraction does more than write one plain file (folders, read-only files,
// names the folder cannot hold as they are) are left to the extraction itself.
bool writesPlainFile(const CentralRecord& record, EntryKind kind, const std::string& name) {
    const std::string_view flat = flattenedName(name);
    return kind != EntryKind::kFolder && !(record.externalAttributes & kReadOnlyAttribute) &&
           !flat.empty() && flat != "." && flat.size() <= kMaxFileName;
}

// Whether the local header agrees with the record, as the archive reader demands before it
// hands out an entry's data; where its data starts.
bool checkLocalHeader(const ArchiveBytes& archive, const CentralRecord& record,
                      std::vector<char>& scratch, std::uint64_t& dataStart, bool& readError) {
    std::string_view header;
    // All 30 fixed bytes are needed. A header that would run past the file gives kPastEnd, which
    // counts as damage rather than a read error.
    const auto read = archive.view(record.localHeader, kLocalHeaderSize, scratch, header);
    readError = read == ArchiveBytes::Read::kError;
    if (read != ArchiveBytes::Read::kWhole || le32(header, 0) != kLocalSignature ||
        le16(header, 8) != record.method) {
        return false;
    }
    // With the data-descriptor flag the header's CRC and sizes may be left unset, so none of them
    // is compared. Method and name length must still match.
    const bool sizesLater = le16(header, 6) & kSizesAfterDataFlag;
    auto agrees = [&](std::uint32_t local, std::uint64_t central, bool noSizeAllowed) {
        // Only the sizes may hold the ZIP64 marker locally. Example: a local compressed size of
        // kNoSize against a central 1200 still agrees, but a CRC never does.
        return sizesLater || (noSizeAllowed && local == kNoSize) || local == central;
    };
    if (!agrees(le32(header, 14), record.crc32, false) ||
        !agrees(le32(header, 18), record.compressedSize, true) ||
        !agrees(le32(header, 22), record.uncompressedSize, true) ||
        le16(header, 26) != record.rawNameLength) {
        return false;
    }
    // Example: a header at 1000 with a 20-byte name and 8 bytes of local extra gives data at 1000
    // + 30 + 20 + 8 = 1058. The local extra length can differ from the central one, so it is read
    // from the header.
    dataStart = record.localHeader + kLocalHeaderSize + record.rawNameLength + le16(header, 28);
    return true;
}

struct InflateEnder {
    void operator()(z_stream* stream) const {
        inflateEnd(stream);
        delete stream;
    }
};

enum class DataResult { kGood, kDamaged, kReadError };

// Inflates the stored bytes into `out`: good when the stream ends exactly at the end of the
// data and gives exactly the declared size.
DataResult inflate(const ArchiveBytes& archive, std::uint64_t at, std::uint64_t length,
                   std::uint64_t declared, std::vector<char>& scratch, std::string& out) {
    // The deleter ends the inflate state and frees it on every return below.
    std::unique_ptr<z_stream, InflateEnder> stream(new z_stream{});
    // Negative window bits select raw deflate data with no zlib header, as ZIP entries store it.
    if (inflateInit2(stream.get(), -MAX_WBITS) != Z_OK) {
        return DataResult::kDamaged;
    }
    // Example: a declared 100 gives room for 101 bytes. If inflate fills all of them, avail_out
    // reaches 0 and the loop reports damage.
    out.resize(std::size_t(declared) + 1);  // one byte more shows data longer than declared
    stream->next_out = reinterpret_cast<unsigned char*>(out.data());
    stream->avail_out = uInt(out.size());
    while (true) {
        // Input is refilled only once the previous chunk is used up, because view may reuse
        // scratch and so overwrite the bytes inflate still points at.
        if (stream->avail_in == 0 && length > 0) {
            std::string_view block;
            const std::size_t wanted = std::size_t(std::min<std::uint64_t>(kInputBlock, length));
            const auto read = archive.view(at, wanted, scratch, block);
            if (read != ArchiveBytes::Read::kWhole) {
                return read == ArchiveBytes::Read::kError ? DataResult::kReadError
                                                          : DataResult::kDamaged;
            }
            stream->next_in = reinterpret_cast<unsigned char*>(const_cast<char*>(block.data()));
            stream->avail_in = uInt(block.size());
            at += wanted;
            length -= wanted;
        }
        const int status = inflate(stream.get(), Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            // The data is whole only when no compressed byte is left unread, in the chunk or in
            // the entry's range, and exactly the declared count came out.
            const bool whole =
                stream->avail_in == 0 && length == 0 && stream->total_out == declared;
            out.resize(std::size_t(stream->total_out));
            return whole ? DataResult::kGood : DataResult::kDamaged;
        }
        // Z_BUF_ERROR only means no progress this round. It becomes damage once all input is
        // spent. A full output buffer means more data than declared.
        if ((status != Z_OK && status != Z_BUF_ERROR) || stream->avail_out == 0 ||
            (stream->avail_in == 0 && length == 0)) {
            return DataResult::kDamaged;
        }
    }
}

DataResult readStored(const ArchiveBytes& archive, std::uint64_t at, std::uint64_t length,
                      std::vector<char>& scratch, std::string& out) {
    std::string_view data;
    // For stored entries the caller has already checked that both sizes are equal. A range past
    // the file's end is reported as damage.
    const auto read = archive.view(at, std::size_t(length), scratch, data);
    if (read != ArchiveBytes::Read::kWhole) {
        return read == ArchiveBytes::Read::kError ? DataResult::kReadError : DataResult::kDamaged;
    }
    out.assign(data);
    return DataResult::kGood;
}

// A relaxed load is enough, because only the flag's own value is read, once per record.
bool isSet(const std::atomic<bool>* flag) {
    return flag && flag->load(std::memory_order_relaxed);
}

// Walks the directory as extraction does, checking every entry it would write.
class ManifestFinder : public RecordVisitor {
public:
    ManifestFinder(const ArchiveBytes& archive, DirectManifest& result,
                   const std::atomic<bool>* stopRequested)
        : m_archive(archive), m_result(result), m_stopRequested(stopRequested) {}

    bool visit(const CentralRecord& record) override {
        if (isSet(m_stopRequested)) {
            return fail(ReasonText::kStopped);
        }
        // Turning "\" into "/" cannot make or break the manifest's file name: most names are
        // passed over without a copy.
        if (findIgnoringAsciiCase(record.storedName, kManifestFileName) == std::string::npos) {
            return true;
        }
        const std::string name = record.name();
        if (!isExtractedEntry(name)) {
            return true;
        }
        const EntryKind kind = kindOfEntry(record.versionMadeBy, record.externalAttributes);
        if (const ReasonText refused = refusedEntry(name, kind); refused != ReasonText::kNone) {
            return fail(refused, name);
        }
        // Entries that need more than a plain file write make the walk unsure, so the general
        // reader decides on them.
        if (!writesPlainFile(record, kind, name)) {
            return stop(DirectManifest::Result::kUnsure);
        }
        // The budget is shared by every candidate. Example: with 1000 bytes left, entries of 600
        // and 500 bytes fail on the second.
        if (record.uncompressedSize > m_bytesLeft) {
            return fail(ReasonText::kOverLimits);
        }
        m_bytesLeft -= record.uncompressedSize;
        return readEntry(record, name);
    }

    bool found = false;

private:
    // Returning false ends the walk. readManifestDirectly keeps the result set here unless
    // walkDirectory judges the walk unsure, which turns the result into kUnsure.
    bool stop(DirectManifest::Result result) {
        m_result.result = result;
        return false;
    }
    template <typename... Details>
    bool fail(ReasonText reason, Details&&... details) {
        m_result.why = makeReason(reason, std::forward<Details>(details)...);
        return stop(DirectManifest::Result::kFailed);
    }

    bool readEntry(const CentralRecord& record, const std::string& name) {
        if (record.flags & kEncryptedFlag) {
            return fail(ReasonText::kEncrypted, name);
        }
        if (record.method != kStored && record.method != kDeflated) {
            return fail(ReasonText::kUnsupportedMethod, name);
        }
        if (record.method == kStored && record.compressedSize != record.uncompressedSize) {
            return fail(ReasonText::kDamagedData, name);
        }
        std::uint64_t dataStart = 0;
        bool readError = false;
        if (!checkLocalHeader(m_archive, record, m_scratch, dataStart, readError)) {
            // A read error on the header says nothing about the archive's contents, so the walk
            // stops unsure instead of failing.
            return readError ? stop(DirectManifest::Result::kUnsure)
                             : fail(ReasonText::kDamagedData, name);
        }
        const DataResult data =
            record.method == kStored
                ? readStored(m_archive, dataStart, record.compressedSize, m_scratch, m_data)
                : inflate(m_archive, dataStart, record.compressedSize, record.uncompressedSize,
                          m_scratch, m_data);
        if (data == DataResult::kReadError) {
            return stop(DirectManifest::Result::kUnsure);
        }
        if (data == DataResult::kDamaged) {
            return fail(ReasonText::kDamagedData, name);
        }
        // crc32_z(0, nullptr, 0) gives zlib's starting CRC value.
        if (crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const unsigned char*>(m_data.data()),
                    m_data.size()) != record.crc32) {
            return fail(ReasonText::kCrcMismatch, name);
        }
        // Every candidate is checked, but only a read-back name is kept. A later one is swapped in
        // over an earlier, and each such name is listed.
        if (isReadBackName(flattenedName(name))) {
            m_result.manifest.swap(m_data);
            m_result.manifestEntries.push_back(name);
            found = true;
        }
        return true;
    }

    const ArchiveBytes& m_archive;
    DirectManifest& m_result;
    const std::atomic<bool>* m_stopRequested;
    std::uint64_t m_bytesLeft = JarReader::kMaxManifestBytes;
    // One buffer, reused by every header and data read of the walk.
    std::vector<char> m_scratch;
    std::string m_data;
};

// Collects, in directory order, the reader's form of each record name that is in the wanted set,
// each followed by a NUL. A name stored twice appears twice.
class NameFinder : public RecordVisitor {
public:
    NameFinder(const std::vector<std::string>& wanted, std::string& found,
               const std::atomic<bool>* stopRequested)
        : m_wanted(wanted.begin(), wanted.end()), m_found(found), m_stopRequested(stopRequested) {}

    bool visit(const CentralRecord& record) override {
        if (isSet(m_stopRequested)) {
            return false;
        }
        // A stored name without "\" is the name itself.
        const bool plain = record.storedName.find('\\') == std::string_view::npos;
        // The transparent comparator finds a string_view without building a string. Names with "\"
        // are converted first, so they match in their "/" form.
        if (plain ? m_wanted.contains(record.storedName) : m_wanted.contains(record.name())) {
            m_found.append(record.name()).push_back('\0');
        }
        return true;
    }

private:
    std::set<std::string, std::less<>> m_wanted;  // a handful of names
    std::string& m_found;
    const std::atomic<bool>* m_stopRequested;
};

}  // namespace

Reason noManifestReason(std::uint64_t bytesBefore) {
    if (bytesBefore == 0) {
        return {ReasonText::kNoManifest, {}};
    }
    return {ReasonText::kNoManifestAfterBytes, {std::to_string(bytesBefore)}};
}

// The stub length before the archive, taken from its end record. It is 0 when the tail cannot be
// read or the layout is uncommon, the same as having no stub.
std::uint64_t bytesBeforeZipData(int fd, std::uint64_t size) {
    ArchiveBytes archive(fd, size);
    if (!archive.readTail()) {
        return 0;
    }
    const std::optional<DirectoryLayout> layout = findDirectory(archive);
    return layout ? layout->shift : 0;
}

DirectManifest readManifestDirectly(const ArchiveBytes& archive,
                                    const std::atomic<bool>* stopRequested) {
    DirectManifest result;
    const std::optional<DirectoryLayout> layout = findDirectory(archive);
    if (!layout) {
        // Without a plain layout the result is returned as constructed, with no layout set.
        return result;
    }
    result.layout = *layout;
    // kRead is the verdict unless the finder ends the walk or the walk turns out unsure.
    result.result = DirectManifest::Result::kRead;
    ManifestFinder finder(archive, result, stopRequested);
    switch (walkDirectory(archive, *layout, finder)) {
        case WalkResult::kUnsure:
            result.result = DirectManifest::Result::kUnsure;
            return result;
        case WalkResult::kEnded:
            return result;  // the finder said why
        case WalkResult::kWalked:
            break;
    }
    // A full walk with no read-back name found means no manifest; a rejected candidate would have
    // ended the walk first.
    if (!finder.found) {
        result.result = DirectManifest::Result::kNoManifest;
    }
    return result;
}

bool findEntryNames(const ArchiveBytes& archive, const DirectoryLayout& layout,
                    const std::vector<std::string>& wanted, std::string& found,
                    const std::atomic<bool>* stopRequested) {
    found.clear();
    // An empty wanted list needs no walk and succeeds with nothing found.
    if (wanted.empty()) {
        return true;
    }
    NameFinder finder(wanted, found, stopRequested);
    // A stop request or an uncertain record makes this false, and found then holds only the names
    // seen so far.
    return walkDirectory(archive, layout, finder) == WalkResult::kWalked;
}

}  // namespace tarnex
