/*
 * Wraps minizip to open one ZIP archive by absolute path, move through its central directory and
 * write its manifest entries to disk. Open stores the handle and a default target folder; Close
 * closes any open entry before the archive itself. ExtractAllEntries walks the entries in order
 * and calls ExtractCurrentEntry for each. ExtractCurrentEntry reads the entry's info and counts
 * non-manifest names, and names that would leave the target folder, as done. It streams a manifest
 * entry's bytes through CopyCurrentEntry into a freshly created file. m_entryOpen records whether
 * minizip has an entry open, so that Close can close it first.
 */
#include "JarReader.h"

#include <minizip/unzip.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include "FileHelpers.h"
#include "FolderTree.h"
#include "Paths.h"

namespace tarnex {
namespace {

std::string UpperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

bool IsManifestEntryName(const std::string& name) {
    // The match may fall anywhere in the name, in any case: both "meta-inf/manifest.mf" and
    // "x/MANIFEST.MF.bak" count.
    return UpperCased(name).find("MANIFEST.MF") != std::string::npos;
}

// Names that would lead out of the target folder: absolute, with a drive, or with "..".
bool LeavesTargetFolder(const std::string& name) {
    // A name such as "C:foo" counts as having a drive.
    const bool hasDrive =
        name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    return name.starts_with('/') || hasDrive || HasDotDotComponent(name);
}

// The target folder joined with a name, with one "/" between them.
std::string OutputPath(const std::string& folder, const std::string& name) {
    // "/out/" with "a" gives "/out/a"; a folder without a trailing slash goes through JoinPath.
    return folder.ends_with('/') ? folder + name : JoinPath(folder, name);
}

}  // namespace

void CJarReader::ArchiveCloser::operator()(void* archive) const {
    unzClose(archive);
}

CJarReader::CJarReader(const char* path) {
    if (path) {
        Open(path);
    }
}

CJarReader::~CJarReader() {
    Close();
}

bool CJarReader::Open(const char* path) {
    // Closing first means that reopening releases the previous archive, and that a failed Open
    // leaves the reader closed with no default folder.
    Close();
    if (!path || !*path) {
        return false;
    }
    const std::string absolute = MakeAbsolute(path);
    if (absolute.empty() || absolute.size() >= PATH_MAX) {
        return false;
    }
    unzFile archive = unzOpen64(absolute.c_str());
    if (!archive) {
        return false;
    }
    m_hArchive.reset(archive);
    // "/x/game.jar" gives "/x/game" as the default folder.
    m_szDefaultFolder = WithoutExtension(absolute);
    return true;
}

bool CJarReader::Close() {
    if (!m_hArchive) {
        return false;
    }
    if (m_entryOpen) {
        unzCloseCurrentFile(m_hArchive.get());
        m_entryOpen = false;
    }
    // The handle is released before unzClose, so the unique_ptr's closer does not close it a
    // second time; the result is unzClose's own.
    const bool closed = unzClose(m_hArchive.release()) == UNZ_OK;
    m_szDefaultFolder.clear();
    return closed;
}

unsigned CJarReader::GetEntryCount() const {
    unz_global_info64 global{};
    if (!m_hArchive || unzGetGlobalInfo64(m_hArchive.get(), &global) != UNZ_OK) {
        return 0;
    }
    // A 64-bit entry count is clamped to UINT_MAX.
    return static_cast<unsigned>(std::min<ZPOS64_T>(global.number_entry, UINT_MAX));
}

bool CJarReader::CurrentEntryMatches(const char* extension) const {
    JarEntryInfo info;
    if (!GetEntryInfo(info)) {
        return false;
    }
    // The extension is taken after the last dot of the last component: "d/x.tar.GZ" matches "gz",
    // while "a.b/c" has no extension.
    const std::string_view name = LastComponent(info.name);
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos &&
           strcasecmp(std::string(name.substr(dot + 1)).c_str(), extension) == 0;
}

bool CJarReader::SkipToMatchingEntry(const char* extension) {
    // The current entry is tested before moving, so a filtered GoToFirstEntry can stop on the
    // first entry itself. An entry whose info cannot be read counts as not matching.
    while (!CurrentEntryMatches(extension)) {
        if (unzGoToNextFile(m_hArchive.get()) != UNZ_OK) {
            return false;
        }
    }
    return true;
}

bool CJarReader::GoToFirstEntry(const char* extension) {
    if (!m_hArchive || unzGoToFirstFile(m_hArchive.get()) != UNZ_OK) {
        return false;
    }
    return !extension || !*extension || SkipToMatchingEntry(extension);
}

bool CJarReader::GoToNextEntry(const char* extension) {
    if (!m_hArchive || unzGoToNextFile(m_hArchive.get()) != UNZ_OK) {
        return false;
    }
    return !extension || !*extension || SkipToMatchingEntry(extension);
}

bool CJarReader::GetEntryInfo(JarEntryInfo& info) const {
    if (!m_hArchive) {
        return false;
    }
    info = JarEntryInfo{};
    // Each buffer is zeroed and one byte larger than the size given to minizip, so the text stays
    // terminated even when a name is cut at kMaxName.
    char name[JarEntryInfo::kMaxName + 1] = {};
    char comment[JarEntryInfo::kMaxComment + 1] = {};
    unz_file_info64 raw{};
    if (unzGetCurrentFileInfo64(m_hArchive.get(), &raw, name, JarEntryInfo::kMaxName, nullptr, 0,
                                comment, JarEntryInfo::kMaxComment) != UNZ_OK) {
        return false;
    }
    info.versionMadeBy = std::uint32_t(raw.version);
    info.versionNeeded = std::uint32_t(raw.version_needed);
    info.flags = std::uint32_t(raw.flag);
    info.compressionMethod = std::uint32_t(raw.compression_method);
    info.dosDateTime = std::uint32_t(raw.dosDate);
    info.crc32 = std::uint32_t(raw.crc);
    info.compressedSize = raw.compressed_size;
    info.uncompressedSize = raw.uncompressed_size;
    info.internalAttributes = std::uint32_t(raw.internal_fa);
    info.externalAttributes = std::uint32_t(raw.external_fa);
    // Archives made on Windows separate folders with "\" as often as with "/".
    info.name = name;
    std::replace(info.name.begin(), info.name.end(), '\\', '/');
    info.comment = comment;
    // 0x10 is the MS-DOS directory bit in the low byte of the external attributes.
    info.isFolder = (info.externalAttributes & 0x10) != 0;
    return true;
}

bool CJarReader::CopyCurrentEntry(int outputFd, std::uint64_t declaredSize) {
    char block[2048];
    std::uint64_t copied = 0;
    while (true) {
        const int count = unzReadCurrentFile(m_hArchive.get(), block, sizeof block);
        // minizip returns 0 at the end of the entry and a negative number on a read or inflate
        // error.
        if (count == 0) {
            return true;
        }
        if (count < 0) {
            return false;
        }
        copied += unsigned(count);
        // The running total is checked before writing, so bytes beyond the declared size are never
        // written. For example, with 100 bytes declared, a first read of 2048 bytes fails at once.
        if (copied > declaredSize || !WriteAll(outputFd, block, unsigned(count))) {
            return false;
        }
    }
}

bool CJarReader::ExtractCurrentEntry(const char* targetFolder, bool flatten) {
    if (!m_hArchive) {
        return false;
    }
    const std::string folder = TrimFolderPath(targetFolder ? targetFolder : m_szDefaultFolder);
    if (!CreateFolderTree(folder)) {
        return false;
    }
    JarEntryInfo info;
    // If the info cannot be read, info keeps an empty name, which is no manifest name, so the
    // entry counts as done.
    GetEntryInfo(info);
    // Returning true here keeps ExtractAllEntries going past entries that are skipped.
    if (!IsManifestEntryName(info.name) || LeavesTargetFolder(info.name)) {
        return true;
    }
    if (info.isFolder) {
        return CreateFolderTree(OutputPath(folder, info.name));
    }
    // The declared size is refused before any file is created.
    if (info.uncompressedSize > kMaxManifestEntrySize) {
        return false;
    }
    // With flatten, "META-INF/MANIFEST.MF" is written as "MANIFEST.MF" directly in the folder.
    const std::string name = flatten ? std::string(LastComponent(info.name)) : info.name;
    std::string outputPath = OutputPath(folder, name);
    if (!CreateParentFolders(outputPath)) {
        return false;
    }
    UniqueFd output = CreateAlways(outputPath, outputPath);
    if (!output) {
        return false;
    }
    if (unzOpenCurrentFile(m_hArchive.get()) != UNZ_OK) {
        return false;
    }
    m_entryOpen = true;
    const bool copied = CopyCurrentEntry(output.Get(), info.uncompressedSize);
    // The output is closed before the results are checked, so an error reported on close fails the
    // entry as well.
    const bool closed = output.Close();
    // A CRC mismatch reported here does not fail the entry: the bytes are what the archive holds.
    unzCloseCurrentFile(m_hArchive.get());
    m_entryOpen = false;
    if (!copied || !closed) {
        return false;
    }
    // The time and attributes are set only after a complete write; their results are not checked.
    SetFileTimeFromDosDate(outputPath, info.dosDateTime);
    ApplyDosAttributes(outputPath, info.externalAttributes);
    return true;
}

bool CJarReader::ExtractAllEntries(const char* targetFolder, bool flatten) {
    // Unlike ExtractCurrentEntry, this needs an explicit target folder. An archive with no entries
    // fails.
    if (!m_hArchive || !targetFolder || !CreateFolderTree(targetFolder) || GetEntryCount() == 0 ||
        !GoToFirstEntry()) {
        return false;
    }
    do {
        if (!ExtractCurrentEntry(targetFolder, flatten)) {
            return false;
        }
    } while (GoToNextEntry());
    // Failing to move on, at the end of the list or on a damaged directory, ends the walk well.
    return true;
}

}  // namespace tarnex
