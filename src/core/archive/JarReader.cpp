#include "core/archive/JarReader.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/archive/ArchiveFile.h"
#include "core/archive/EntryCopy.h"
#include "core/archive/ManifestRule.h"
#include "core/files/CaseInsensitiveNames.h"
#include "core/files/FileAttributes.h"
#include "core/files/FileReadWrite.h"
#include "core/files/FolderTree.h"
#include "core/files/Paths.h"
#include "core/text/AsciiCase.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

EntryKind KindOf(const JarEntryInfo& info) {
    return info.isLink ? EntryKind::Link : info.isFolder ? EntryKind::Folder : EntryKind::File;
}

// The target folder joined with a name, with one "/" between them.
std::string OutputPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : JoinPath(folder, name);
}

}  // namespace

void JarReader::ArchiveCloser::operator()(void* archive) const {
    unzClose(archive);
}

JarReader::~JarReader() {
    Close();
}

bool JarReader::Open(const char* path, Reason* why) {
    std::uint64_t size = 0;
    Reason opening;
    UniqueFd file = OpenArchiveFile(path ? path : "", size, opening);
    if (!file) {
        Close();
        return Fail(why, opening.text, std::move(opening.detail));
    }
    return Open(path, std::move(file), why);
}

bool JarReader::Open(const char* path, UniqueFd openFile, Reason* why) {
    if (!openFile) {
        return Open(path, why);
    }
    Close();
    const std::string absolute = path && *path ? MakeAbsolute(path) : std::string{};
    if (absolute.empty() || absolute.size() >= PATH_MAX) {
        return Fail(why, ReasonText::kCannotOpen, std::strerror(ENAMETOOLONG));
    }
    // Looked at before minizip takes the file: what a failure to open it means.
    const bool startsAsArchive = StartsWithLocalHeader(openFile.Get());
    int fd = openFile.Release();
    zlib_filefunc64_def functions = BlockReadingFileFunctions(&fd);
    unzFile archive = unzOpen2_64(absolute.c_str(), &functions);
    if (fd >= 0) {
        ::close(fd);  // minizip gave up before taking it
    }
    if (!archive) {
        return Fail(why, startsAsArchive ? ReasonText::kTruncated : ReasonText::kNotZip);
    }
    m_archive.reset(archive);
    m_manifestBytesLeft = kMaxManifestBytes;
    m_foldersLeft = kMaxFoldersCreated;
    return true;
}

bool JarReader::Close() {
    if (!m_archive) {
        return false;
    }
    const bool closed = unzClose(m_archive.release()) == UNZ_OK;
    return closed;
}

unsigned JarReader::GetEntryCount() const {
    unz_global_info64 global{};
    if (!m_archive || unzGetGlobalInfo64(m_archive.get(), &global) != UNZ_OK) {
        return 0;
    }
    return static_cast<unsigned>(std::min<ZPOS64_T>(global.number_entry, UINT_MAX));
}

bool JarReader::GoToFirstEntry() {
    return m_archive && unzGoToFirstFile(m_archive.get()) == UNZ_OK;
}

bool JarReader::GoToFirstListedEntry(Reason* why) {
    if (!m_archive || GetEntryCount() == 0) {
        return Fail(why, ReasonText::kNoEntries);
    }
    // The end record counts entries that the directory it points at does not hold: the archive
    // was cut short or damaged (minizip takes an end record that lacks its last fields).
    return GoToFirstEntry() || Fail(why, ReasonText::kTruncated);
}

bool JarReader::GoToNextEntry() {
    return m_archive && unzGoToNextFile(m_archive.get()) == UNZ_OK;
}

bool JarReader::GetEntryInfo(JarEntryInfo& info) const {
    if (!m_archive) {
        return false;
    }
    info = JarEntryInfo{};
    char name[JarEntryInfo::kMaxName + 1] = {};
    char comment[JarEntryInfo::kMaxComment + 1] = {};
    unz_file_info64 raw{};
    if (unzGetCurrentFileInfo64(m_archive.get(), &raw, name, JarEntryInfo::kMaxName, nullptr, 0,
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
    const EntryKind kind = KindOfEntry(info.versionMadeBy, info.externalAttributes);
    info.isFolder = kind == EntryKind::Folder;
    info.isLink = kind == EntryKind::Link;
    return true;
}

bool JarReader::ExtractCurrentEntry(const char* targetFolder, Reason* why) {
    if (!m_archive || !targetFolder) {
        return false;
    }
    // The name is looked at first: most entries are no manifest, and those touch no folder.
    JarEntryInfo info;
    GetEntryInfo(info);
    if (m_entryNames) {
        m_entryNames->append(info.name).push_back('\0');
    }
    if (!IsExtractedEntry(info.name)) {
        return true;
    }
    if (const ReasonText refused = RefusedEntry(info.name, KindOf(info));
        refused != ReasonText::kNone) {
        return Fail(why, refused, info.name);
    }
    const std::string folder = TrimFolderPath(targetFolder);
    if (folder != m_readyFolder) {
        if (!MakeFolderTree(folder, why)) {
            return false;
        }
        m_readyFolder = folder;
    }
    if (info.isFolder) {
        return MakeFolderTree(OutputPath(folder, info.name), why);
    }
    return ExtractFile(folder, info, why);
}

bool JarReader::MakeFolderTree(const std::string& folder, Reason* why) {
    if (CreateFolderTree(folder, &m_foldersLeft)) {
        return true;
    }
    return m_foldersLeft <= 0 ? Fail(why, ReasonText::kOverLimits)
                              : Fail(why, ReasonText::kManifestWrite, folder);
}

bool JarReader::ExtractFile(const std::string& folder, const JarEntryInfo& info, Reason* why) {
    if (info.uncompressedSize > m_manifestBytesLeft) {
        return Fail(why, ReasonText::kOverLimits);
    }
    m_manifestBytesLeft -= info.uncompressedSize;
    const std::string name(FlattenedName(info.name));
    std::string outputPath;
    int error = 0;
    UniqueFd output = CreateOutput(folder, name, outputPath, error);
    if (!output) {
        return Fail(why, ReasonText::kManifestWrite, outputPath + ": " + std::strerror(error));
    }
    if (!CopyEntryData(m_archive.get(), info, output.Get(), m_stopRequested, why)) {
        return false;
    }
    SetFileTimeFromDosDate(output.Get(), info.dosDateTime);
    ApplyDosAttributes(output.Get(), info.externalAttributes);
    if (m_manifestEntries && IsReadBackName(name)) {
        m_manifestEntries->push_back(info.name);
    }
    if (m_targetEmptied) {
        const std::string written(LastComponent(outputPath));
        std::erase_if(m_written, [&](const WrittenFile& file) { return file.name == written; });
        m_written.push_back({written, (info.externalAttributes & 0x01) != 0});
    }
    return output.Close() || Fail(why, ReasonText::kManifestWrite, std::strerror(errno));
}

UniqueFd JarReader::CreateOutput(const std::string& folder, const std::string& name,
                                 std::string& outputPath, int& error) {
    outputPath = OutputPath(folder, name);
    if (!m_targetEmptied) {
        return CreateAlways(outputPath, outputPath, error);
    }
    const auto same = std::find_if(
        m_written.begin(), m_written.end(),
        [&](const WrittenFile& file) { return EqualsIgnoringAsciiCase(file.name, name); });
    if (same != m_written.end()) {
        if (same->readOnly) {
            error = EACCES;
            return UniqueFd{};
        }
        outputPath = OutputPath(folder, same->name);
    }
    return OpenEmptied(outputPath, error);
}

bool JarReader::ReadManifest(std::string& manifest, Reason* why) {
    if (!GoToFirstListedEntry(why)) {
        return false;
    }
    bool found = false;
    do {
        JarEntryInfo info;
        if (!GetEntryInfo(info) || !IsExtractedEntry(info.name) ||
            !IsReadBackName(FlattenedName(info.name))) {
            continue;
        }
        if (const ReasonText refused = RefusedEntry(info.name, KindOf(info));
            refused != ReasonText::kNone) {
            return Fail(why, refused, info.name);
        }
        if (info.uncompressedSize > kMaxManifestBytes) {
            return Fail(why, ReasonText::kOverLimits);
        }
        if (!ReadEntryData(m_archive.get(), info, manifest, why)) {
            return false;
        }
        found = true;
    } while (GoToNextEntry());
    return found;
}

bool JarReader::ExtractAllEntries(const char* targetFolder, Reason* why) {
    m_readyFolder.clear();
    m_written.clear();
    if (!m_archive || !targetFolder) {
        return false;
    }
    if (!CreateFolderTree(targetFolder)) {
        return Fail(why, ReasonText::kManifestWrite, targetFolder);
    }
    if (!GoToFirstListedEntry(why)) {
        return false;
    }
    m_readyFolder = TrimFolderPath(targetFolder);
    do {
        if (!ExtractCurrentEntry(targetFolder, why)) {
            return false;
        }
        if (m_stopRequested && m_stopRequested->load(std::memory_order_relaxed)) {
            return Fail(why, ReasonText::kStopped);
        }
    } while (GoToNextEntry());
    // Failing to move on, at the end of the list or on a damaged directory, ends the walk well.
    return true;
}

}  // namespace tarnex
