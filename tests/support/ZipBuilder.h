#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnex::testing {

// One entry of a fixture archive.
struct ZipEntrySpec {
    std::string name;
    std::string data;
    std::uint32_t externalAttributes = 0;
    std::uint32_t dosDateTime = 0x5A6B5C20;  // 2025-03-11 11:33:00
    bool deflate = true;
    // Raw entries hand `data` to the archive as it is (already compressed, or stored) and
    // declare the size and CRC below, which lets a fixture lie about either.
    bool raw = false;
    std::uint64_t declaredSize = 0;
    std::uint32_t declaredCrc = 0;
    // General-purpose flag bits set on the entry as they are (bit 0 claims encryption).
    std::uint32_t flags = 0;
    // Written with ZIP64 extra fields, as archivers do for large entries.
    bool zip64 = false;
    // The central record's "version made by": its high byte names the host, and host 3 (Unix)
    // says that the high 16 bits of the external attributes hold the file's mode.
    std::uint16_t versionMadeBy = 0;
};

// "Version made by" for an archive made on Unix, and the external attributes it gives a file of
// that mode (a folder: 0040755, a symbolic link: 0120777).
inline constexpr std::uint16_t kMadeOnUnix = 3 << 8 | 30;
constexpr std::uint32_t unixMode(std::uint32_t mode) {
    return mode << 16;
}

// A META-INF/MANIFEST.MF entry whose bytes go in as they are (stored, or already deflated) and
// whose size and CRC are declared as given, true or not.
ZipEntrySpec rawManifestEntry(std::string data, bool deflated, std::uint64_t declaredSize,
                              std::uint32_t declaredCrc);

// A raw deflate stream: one stored block of `good` bytes, then a block of the reserved type,
// which inflating rejects after the good bytes have come out.
std::string brokenDeflateStream(const std::string& good);
// The bytes compressed as a raw deflate stream, as ZIP archives store them.
std::string rawDeflate(const std::string& bytes);
// Rewrites the archive so that its central directory holds `copies` copies of its records, all
// pointing at the same entries; false when the file is not a plain archive.
bool repeatCentralDirectory(const std::string& path, int copies);
// Records `method` as the compression method of every entry, in both headers.
bool setCompressionMethod(const std::string& path, std::uint16_t method);
// Moves the archive's entries and central directory so that they start `offset` bytes into the
// file, which is left sparse before them; the records are rewritten to the new places, in ZIP64
// form wherever a place no longer fits 32 bits. False when the file is not a plain archive.
bool relocateArchive(const std::string& path, std::uint64_t offset);
// The CRC-32 of the bytes.
std::uint32_t crcOf(const std::string& bytes);

// Writes a real ZIP archive with minizip's zip half; false when minizip fails.
bool buildZip(const std::string& path, const std::vector<ZipEntrySpec>& entries);

// A small MIDlet suite: a class file, then META-INF/MANIFEST.MF holding `manifest`.
bool buildMidletSuite(const std::string& path, const std::string& manifest);

// `count` suites "s0.jar" ... in `folder`, each with a manifest of its own; gives their names.
std::vector<std::string> buildSuiteFolder(const std::string& folder, int count);
// Gives every suite of `names` in `folder` a descriptor of other bytes, so that the next run
// must replace each one.
void spoilDescriptors(const std::string& folder, const std::vector<std::string>& names);
// The names among `names` whose descriptor in `folder` is not exactly what the suite made by
// buildSuiteFolder must give (missing, or other bytes).
std::vector<std::string> wrongDescriptors(const std::string& folder,
                                          const std::vector<std::string>& names);

// Whole-file helpers for checking and patching fixtures.
// Bytes that do not compress (a fixed pseudo-random sequence): an archive of them is as large on
// the wire as on disk, and a download of it takes many writes.
std::string incompressibleBytes(std::size_t size);

std::string readFile(const std::string& path);
bool writeFile(const std::string& path, const std::string& bytes);
// Replaces every occurrence of `from` by `to` (same length) in the file; the number replaced.
int patchFile(const std::string& path, const std::string& from, const std::string& to);

}  // namespace tarnex::testing
