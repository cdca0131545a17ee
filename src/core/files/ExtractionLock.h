#pragma once

#include <sys/types.h>

#include <string>

#include "core/files/TemporaryFolder.h"
#include "core/files/UniqueFd.h"

namespace tarnex {

// The extraction folder as a conversion pass holds it: opened once, checked to be the user's own
// (see openPrivateFolder), with its lock file open. When the folder at the path is no longer the
// one held (removed, replaced), the next conversion opens it anew. When the folder cannot be made
// or used (HOME missing or unwritable, somebody else's folder, a link in its place), a private
// temporary folder of this site's own takes its place until the site goes, and goes with it.
class ExtractionSite {
public:
    static constexpr const char* kLockFileName = ".tarnex.lock";

    explicit ExtractionSite(std::string folder) : m_folder(std::move(folder)) {}
    // The folder conversions extract into: the one given, or the temporary one in its place.
    const std::string& folder() const { return m_fallback ? m_fallback.path() : m_folder; }

    // Locks the folder against other running copies of the program and empties it of all but
    // the lock file. False when the folder is refused or cannot be locked or emptied.
    bool lock();
    void unlock();

private:
    bool holdsFolderAtPath() const;
    bool open();
    bool lockFolder();

    std::string m_folder;
    TemporaryFolder m_fallback;  // before the descriptors: they are closed before it goes
    UniqueFd m_folderFd;
    dev_t m_device = 0;  // the held folder's identity
    ino_t m_inode = 0;
    UniqueFd m_lockFile;  // the advisory lock goes with the descriptor
};

// Holds the extraction folder for one conversion, from extracting the manifest to reading it
// back, so that two running copies of the program never read each other's manifest. Once the
// lock is held, the folder is emptied of everything but the lock file, so every conversion
// starts clean and never reads a manifest that an earlier archive, run or other instance left.
class ExtractionLock {
public:
    // Over a site that a pass keeps for all its conversions.
    explicit ExtractionLock(ExtractionSite& site);
    ~ExtractionLock();
    ExtractionLock(const ExtractionLock&) = delete;
    ExtractionLock& operator=(const ExtractionLock&) = delete;

    explicit operator bool() const { return m_locked; }
    const std::string& folder() const { return m_site.folder(); }

private:
    ExtractionSite& m_site;
    bool m_locked = false;
};

}  // namespace tarnex
