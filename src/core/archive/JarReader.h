#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/UniqueFd.h"

#include "core/archive/JarEntryInfo.h"
#include "core/text/Reason.h"

namespace tarnex {

// Reads one ZIP archive and writes its manifest entries out. Every entry whose name contains
// "MANIFEST.MF", ignoring ASCII case, is a manifest entry; extracting any other entry succeeds and
// writes nothing, so extracting every entry extracts exactly the manifests.
class JarReader {
public:
    // Work one archive may cause, whatever its central directory claims: at most this many bytes
    // of manifest data in all (an entry that would pass it is refused unread; no manifest is that
    // large, and thousands of records may point at one entry), and at most this many folders.
    static constexpr std::uint64_t kMaxManifestBytes = 16u * 1024 * 1024;
    static constexpr int kMaxFoldersCreated = 64;

    JarReader() = default;
    ~JarReader();
    JarReader(const JarReader&) = delete;
    JarReader& operator=(const JarReader&) = delete;

    // Opens the archive at `path`, a plain file. A failure's reason goes to `why` when given:
    // the file cannot be opened, is no plain file, is not a ZIP archive, or starts as one but
    // was cut short or damaged.
    bool open(const char* path, Reason* why = nullptr);
    // The same over an archive the caller has open already (a plain file); the reader takes the
    // descriptor, so the archive is not opened a second time.
    bool open(const char* path, UniqueFd openFile, Reason* why = nullptr);
    bool close();

    unsigned getEntryCount() const;
    bool goToFirstEntry();
    bool goToNextEntry();
    bool getEntryInfo(JarEntryInfo& info) const;

    // A flag that, once set, makes extraction stop within the entry it is at and fail.
    void setStopFlag(const std::atomic<bool>* stopRequested) { m_stopRequested = stopRequested; }
    // Says that the target folder holds no file a flattened entry could meet but those this
    // reader writes (it was just emptied): a name is then matched against what was written,
    // without reading the folder.
    void setTargetEmptied(bool emptied) { m_targetEmptied = emptied; }
    // Where the names of all entries walked by extractAllEntries go, when given: appended one
    // after another, each ended by a NUL byte (no entry name holds one), without an allocation
    // per entry.
    void setEntryNameSink(std::string* names) { m_entryNames = names; }
    // Where the names of the entries written as the manifest go, when given, in the order they
    // were written: the last one is the manifest a flattening extraction leaves.
    void setManifestEntrySink(std::vector<std::string>* names) { m_manifestEntries = names; }

    // Writes the current entry into `targetFolder`, under its bare file name, if it is a manifest
    // entry. Fails for damaged or encrypted data (see copyEntryData), past the archive's limits,
    // and for a folder or symbolic link where the manifest is read back (see refusedEntry). A
    // failure's reason goes to `why` when given.
    bool extractCurrentEntry(const char* targetFolder, Reason* why = nullptr);
    // extractCurrentEntry over the entries in central-directory order; stops at the first failure.
    bool extractAllEntries(const char* targetFolder, Reason* why = nullptr);
    // Reads, without writing anything anywhere, the plain file entry of that name ("\" in stored
    // names taken as "/"; the first such entry), after the same checks of its data as an
    // extraction's. False when there is none, or it is over `limit` bytes (`why` stays empty), or
    // its data cannot be read (`why` says why).
    bool readEntry(std::string_view name, std::uint64_t limit, std::string& data,
                   Reason* why = nullptr);

private:
    struct ArchiveCloser {
        void operator()(void* archive) const;
    };

    // Goes to the first entry; fails, saying why, when the archive lists none or its list of
    // entries cannot be read.
    bool goToFirstListedEntry(Reason* why);
    bool extractFile(const std::string& folder, const JarEntryInfo& info, Reason* why);
    bool makeFolderTree(const std::string& folder, Reason* why);
    // Creates (or empties) the file for `name` in `folder`, where a file whose name differs
    // only in ASCII case is the same file; `outputPath` receives the path used, `error` the
    // system's error on failure.
    UniqueFd createOutput(const std::string& folder, const std::string& name,
                          std::string& outputPath, int& error);

    std::unique_ptr<void, ArchiveCloser> m_archive;
    std::uint64_t m_manifestBytesLeft = kMaxManifestBytes;
    int m_foldersLeft = kMaxFoldersCreated;
    const std::atomic<bool>* m_stopRequested = nullptr;
    // The target folder that this walk has made sure of, so that later entries need not ask.
    std::string m_readyFolder;
    struct WrittenFile {
        std::string name;
        bool readOnly;
    };
    bool m_targetEmptied = false;
    std::vector<WrittenFile> m_written;  // with m_targetEmptied: the files of this walk
    std::string* m_entryNames = nullptr;
    std::vector<std::string>* m_manifestEntries = nullptr;
};

}  // namespace tarnex
