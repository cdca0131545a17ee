/*
 * Wraps a minizip archive handle in order to extract only the entries isExtractedEntry picks into
 * a target folder, and to read single entries into memory. open() has to succeed before anything
 * else works. It resets two budgets, manifest bytes and folders created, which every later
 * extraction from that open draws on. extractAllEntries makes the target, then walks the directory
 * and hands each entry to extractCurrentEntry. That method records the name, refuses what
 * refusedEntry rejects, makes folders, and passes files to extractFile, which copies through
 * copyEntryData. When the target was emptied, m_written remembers the files written, so a later
 * name differing only in ASCII case reuses the earlier spelling.
 */
#include "core/archive/JarReader.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <climits>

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
#include "core/text/SystemError.h"

namespace tarnex {
namespace {

// The two flags come from kindOfEntry in getEntryInfo, so at most one of them is true.
EntryKind kindOf(const JarEntryInfo& info) {
    return info.isLink ? EntryKind::kLink : info.isFolder ? EntryKind::kFolder : EntryKind::kFile;
}

// The target folder joined with a name, with one "/" between them.
std::string outputPathFor(const std::string& folder, const std::string& name) {
    // For example, "/out/" and "META-INF/MANIFEST.MF" give "/out/META-INF/MANIFEST.MF". A folder
    // without a trailing "/" goes through joinPath.
    return folder.ends_with('/') ? folder + name : joinPath(folder, name);
}

}  // namespace

void JarReader::ArchiveCloser::operator()(void* archive) const {
    unzClose(archive);
}

JarReader::~JarReader() {
    close();
}

bool JarReader::open(const char* path, Reason* why) {
    std::uint64_t size = 0;
    Reason opening;
    // A null path is opened as an empty one.
    UniqueFd file = openArchiveFile(path ? path : "", size, opening);
    if (!file) {
        // Closing here means a failed open never leaves an earlier archive in use.
        close();
        return fail(why, std::move(opening));
    }
    return open(path, std::move(file), why);
}

bool JarReader::open(const char* path, UniqueFd openFile, Reason* why) {
    if (!openFile) {
        // An empty descriptor falls back to opening by path.
        return open(path, why);
    }
    close();
    const std::string absolute = path && *path ? makeAbsolute(path) : std::string{};
    if (absolute.empty() || absolute.size() >= PATH_MAX) {
        // An empty or overlong absolute path is reported as a name that is too long.
        return fail(why, ReasonText::kCannotOpen, systemErrorText(ENAMETOOLONG));
    }
    // Looked at before minizip takes the file: what a failure to open it means.
    const bool startsAsArchive = startsWithLocalHeader(openFile.get());
    // Only a file that does not start with a local header is tested for being an empty archive.
    const bool emptyArchive = !startsAsArchive && isEmptyArchive(openFile.get());
    // Released so that only minizip's file functions, or the close just below, own the descriptor.
    int fd = openFile.release();
    zlib_filefunc64_def functions = blockReadingFileFunctions(&fd);
    unzFile archive = unzOpen2_64(absolute.c_str(), &functions);
    if (fd >= 0) {
        ::close(fd);  // minizip gave up before taking it
    }
    if (!archive) {
        // If the file starts like an archive, the archive was cut short. Otherwise it is empty or
        // not a ZIP at all.
        return fail(why, startsAsArchive ? ReasonText::kTruncated
                         : emptyArchive  ? ReasonText::kNoEntries
                                         : ReasonText::kNotZip);
    }
    m_archive.reset(archive);
    // The budgets are reset on each open, and each extraction from this archive spends from them.
    m_manifestBytesLeft = kMaxManifestBytes;
    m_foldersLeft = kMaxFoldersCreated;
    return true;
}

bool JarReader::close() {
    if (!m_archive) {
        // With nothing open there is nothing to close, and close() returns false.
        return false;
    }
    const bool closed = unzClose(m_archive.release()) == UNZ_OK;
    return closed;
}

unsigned JarReader::getEntryCount() const {
    unz_global_info64 global{};
    if (!m_archive || unzGetGlobalInfo64(m_archive.get(), &global) != UNZ_OK) {
        return 0;
    }
    // Clamped, so a zip64 count above UINT_MAX reads as UINT_MAX.
    return static_cast<unsigned>(std::min<ZPOS64_T>(global.number_entry, UINT_MAX));
}

bool JarReader::goToFirstEntry() {
    return m_archive && unzGoToFirstFile(m_archive.get()) == UNZ_OK;
}

bool JarReader::goToFirstListedEntry(Reason* why) {
    if (!m_archive || getEntryCount() == 0) {
        return fail(why, ReasonText::kNoEntries);
    }
    // The end record counts entries that the directory it points at does not hold: the archive
    // was cut short or damaged (minizip takes an end record that lacks its last fields).
    return goToFirstEntry() || fail(why, ReasonText::kTruncated);
}

bool JarReader::goToNextEntry() {
    return m_archive && unzGoToNextFile(m_archive.get()) == UNZ_OK;
}

bool JarReader::getEntryInfo(JarEntryInfo& info) const {
    if (!m_archive) {
        return false;
    }
    info = JarEntryInfo{};
    char name[JarEntryInfo::kMaxName + 1] = {};
    char comment[JarEntryInfo::kMaxComment + 1] = {};
    unz_file_info64 raw{};
    // The buffers are one byte longer than the size passed and zero-filled, so a name cut at
    // kMaxName still ends with a NUL.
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
    const EntryKind kind = kindOfEntry(info.versionMadeBy, info.externalAttributes);
    info.isFolder = kind == EntryKind::kFolder;
    info.isLink = kind == EntryKind::kLink;
    return true;
}

bool JarReader::extractCurrentEntry(const char* targetFolder, Reason* why) {
    if (!m_archive || !targetFolder) {
        return false;
    }
    // The name is looked at first: most entries are no manifest, and those touch no folder.
    JarEntryInfo info;
    getEntryInfo(info);
    // Every visited entry's name is recorded here, ended by a NUL, including entries that are not
    // extracted.
    if (m_entryNames) {
        m_entryNames->append(info.name).push_back('\0');
    }
    // Entries that are not extracted are skipped, and the skip counts as success.
    if (!isExtractedEntry(info.name)) {
        return true;
    }
    if (const ReasonText refused = refusedEntry(info.name, kindOf(info));
        refused != ReasonText::kNone) {
        return fail(why, refused, info.name);
    }
    const std::string folder = trimFolderPath(targetFolder);
    // m_readyFolder remembers the folder already made, so the tree for a target is made once.
    // extractAllEntries sets it in advance.
    if (folder != m_readyFolder) {
        if (!makeFolderTree(folder, why)) {
            return false;
        }
        m_readyFolder = folder;
    }
    if (info.isFolder) {
        return makeFolderTree(outputPathFor(folder, info.name), why);
    }
    return extractFile(folder, info, why);
}

bool JarReader::makeFolderTree(const std::string& folder, Reason* why) {
    // A failure with m_foldersLeft at or below zero is read as the folder budget running out. Any
    // other failure is a write error on the folder.
    if (createFolderTree(folder, &m_foldersLeft)) {
        return true;
    }
    return m_foldersLeft <= 0 ? fail(why, ReasonText::kOverLimits)
                              : fail(why, ReasonText::kManifestWrite, folder);
}

bool JarReader::extractFile(const std::string& folder, const JarEntryInfo& info, Reason* why) {
    // The budget is shared by all files since open(). With 1000 left, a 1200-byte entry fails and
    // leaves the budget at 1000. A 400-byte entry leaves 600, even if its copy then fails.
    if (info.uncompressedSize > m_manifestBytesLeft) {
        return fail(why, ReasonText::kOverLimits);
    }
    m_manifestBytesLeft -= info.uncompressedSize;
    const std::string name(flattenedName(info.name));
    std::string outputPath;
    int error = 0;
    UniqueFd output = createOutput(folder, name, outputPath, error);
    if (!output) {
        return fail(why, ReasonText::kManifestWrite, outputPath + ": " + systemErrorText(error));
    }
    if (!copyEntryData(m_archive.get(), info, output.get(), m_stopRequested, why)) {
        return false;
    }
    // Time and attributes are set only after the data has been copied and checked.
    setFileTimeFromDosDate(output.get(), info.dosDateTime);
    applyDosAttributes(output.get(), info.externalAttributes);
    // Stored names of files whose written name passes isReadBackName are collected in extraction
    // order.
    if (m_manifestEntries && isReadBackName(name)) {
        m_manifestEntries->push_back(info.name);
    }
    if (m_targetEmptied) {
        const std::string written(lastComponent(outputPath));
        // An earlier record of the same written name is removed before the new one is added, so
        // each name appears once. The new record carries the read-only bit (0x01) of this entry.
        std::erase_if(m_written, [&](const WrittenFile& file) { return file.name == written; });
        m_written.push_back({written, (info.externalAttributes & 0x01) != 0});
    }
    // A failed close still fails the extraction, with errno's text as the reason.
    return output.close() || fail(why, ReasonText::kManifestWrite, systemErrorText(errno));
}

UniqueFd JarReader::createOutput(const std::string& folder, const std::string& name,
                                 std::string& outputPath, int& error) {
    outputPath = outputPathFor(folder, name);
    if (!m_targetEmptied) {
        // A target that was not emptied is written with createAlways, without checking the case of
        // names.
        return createAlways(outputPath, outputPath, error);
    }
    const auto same = std::find_if(
        m_written.begin(), m_written.end(),
        [&](const WrittenFile& file) { return equalsIgnoringAsciiCase(file.name, name); });
    // An earlier file whose name matches ignoring case is written again under its first spelling.
    // If that file was read-only, the attempt is refused with EACCES.
    if (same != m_written.end()) {
        if (same->readOnly) {
            error = EACCES;
            return UniqueFd{};
        }
        outputPath = outputPathFor(folder, same->name);
    }
    return openEmptied(outputPath, error);
}

bool JarReader::readEntry(std::string_view name, std::uint64_t limit, std::string& data,
                          Reason* why) {
    if (!goToFirstListedEntry(why)) {
        return false;
    }
    // The first entry whose name matches exactly decides the result. continue moves on through
    // goToNextEntry.
    do {
        JarEntryInfo info;
        if (!getEntryInfo(info) || info.name != name) {
            continue;
        }
        if (kindOf(info) != EntryKind::kFile || info.uncompressedSize > limit) {
            // A match that is not a file, or is larger than limit, fails without setting a reason.
            return false;
        }
        return readEntryData(m_archive.get(), info, data, why);
    } while (goToNextEntry());
    // No match also fails without setting a reason.
    return false;
}

bool JarReader::extractAllEntries(const char* targetFolder, Reason* why) {
    // Cleared even when nothing is open, so nothing from an earlier extraction carries over.
    m_readyFolder.clear();
    m_written.clear();
    if (!m_archive || !targetFolder) {
        return false;
    }
    // The target itself is made without spending the folder budget.
    if (!createFolderTree(targetFolder)) {
        return fail(why, ReasonText::kManifestWrite, targetFolder);
    }
    if (!goToFirstListedEntry(why)) {
        return false;
    }
    m_readyFolder = trimFolderPath(targetFolder);
    do {
        if (!extractCurrentEntry(targetFolder, why)) {
            return false;
        }
        // A stop is checked after each entry, besides copyEntryData's checks between blocks.
        if (m_stopRequested && m_stopRequested->load(std::memory_order_relaxed)) {
            return fail(why, ReasonText::kStopped);
        }
    } while (goToNextEntry());
    // Failing to move on, at the end of the list or on a damaged directory, ends the walk well.
    return true;
}

}  // namespace tarnex
