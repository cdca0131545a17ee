#pragma once

#include <memory>
#include <string>

#include "JarEntryInfo.h"

namespace tarnex {

// Reads one ZIP archive and writes its manifest entries out. Every entry whose upper-cased name
// contains "MANIFEST.MF" is a manifest entry; extracting any other entry succeeds and writes
// nothing, so extracting every entry extracts exactly the manifests.
class CJarReader {
public:
    // A manifest entry declaring more than this is refused unread: no manifest is that large,
    // and an archive must not be able to fill the disk.
    static constexpr std::uint64_t kMaxManifestEntrySize = 16u * 1024 * 1024;

    explicit CJarReader(const char* path = nullptr);
    virtual ~CJarReader();
    CJarReader(const CJarReader&) = delete;
    CJarReader& operator=(const CJarReader&) = delete;

    bool Open(const char* path);
    bool Close();
    bool IsOpen() const { return m_hArchive != nullptr; }
    // The open archive's absolute path without its extension; empty while closed.
    const std::string& DefaultFolder() const { return m_szDefaultFolder; }

    unsigned GetEntryCount() const;
    // Without a filter (null or empty) these move by one entry; with one, to the next entry whose
    // extension equals it ignoring case.
    bool GoToFirstEntry(const char* extension = nullptr);
    bool GoToNextEntry(const char* extension = nullptr);
    bool GetEntryInfo(JarEntryInfo& info) const;

    // Writes the current entry into `targetFolder` (null: DefaultFolder()) if it is a manifest
    // entry; with `flatten`, under its bare file name.
    bool ExtractCurrentEntry(const char* targetFolder, bool flatten);
    // ExtractCurrentEntry over the entries in central-directory order; stops at the first failure.
    bool ExtractAllEntries(const char* targetFolder, bool flatten);

private:
    struct ArchiveCloser {
        void operator()(void* archive) const;
    };

    bool CurrentEntryMatches(const char* extension) const;
    bool SkipToMatchingEntry(const char* extension);
    bool CopyCurrentEntry(int outputFd, std::uint64_t declaredSize);

    std::unique_ptr<void, ArchiveCloser> m_hArchive;
    std::string m_szDefaultFolder;
    bool m_entryOpen = false;
};

}  // namespace tarnex
