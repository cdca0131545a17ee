#include "core/files/TemporaryFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/files/FolderListing.h"
#include "core/files/OwnerLock.h"
#include "core/files/PrivateFolder.h"

namespace tarnex {
namespace {

constexpr std::string_view kUniqueSuffix = "XXXXXX";

// Whether the entry looks like a folder this program's mkdtemp made with `prefix`, and is the
// user's own: nobody else's folder is ever emptied.
bool isOwnTemporaryFolder(int parentFd, std::string_view name, const std::string& prefix) {
    struct stat info {};
    return name.size() == prefix.size() + kUniqueSuffix.size() && name.starts_with(prefix) &&
           ::fstatat(parentFd, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// Removes the folders with `prefix` that killed runs left in `parent`, once a process.
void removeAbandonedFolders(const std::string& parent, const std::string& prefix) {
    if (!isFirstSearchOf(parent + '\0' + prefix)) {
        return;
    }
    FolderListing listing(parent);
    while (const dirent* entry = listing.next()) {
        if (!isOwnTemporaryFolder(listing.fd(), entry->d_name, prefix)) {
            continue;
        }
        const UniqueFd abandoned = takeAbandoned(listing.fd(), entry->d_name, true);
        if (abandoned && emptyFolder(abandoned.get(), {}) &&
            stillNamedBy(listing.fd(), entry->d_name, abandoned.get())) {
            ::unlinkat(listing.fd(), entry->d_name, AT_REMOVEDIR);
        }
    }
}

}  // namespace

std::string temporaryFilesFolder() {
    const char* value = std::getenv("TMPDIR");
    return value && value[0] == '/' ? value : "/tmp";
}

bool TemporaryFolder::create(const std::string& prefix) {
    std::string folder = temporaryFilesFolder();
    removeAbandonedFolders(folder, prefix);
    if (!folder.ends_with('/')) {
        folder += '/';
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        // mkdtemp makes the folder with mode 0700 under a fresh name, so nobody else can have
        // planted anything in it or under its name.
        std::string pattern = folder + prefix + std::string(kUniqueSuffix);
        if (!::mkdtemp(pattern.data())) {
            return false;
        }
        UniqueFd lock(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (lock && lockAsOwner(lock.get(), pattern)) {
            m_path = std::move(pattern);
            m_ownerLock = std::move(lock);
            return true;
        }
        // Another run took it for abandoned before the lock: it is gone or going. Should the
        // lock fail for any other reason, the empty folder goes now.
        ::rmdir(pattern.c_str());
    }
    return false;
}

TemporaryFolder::~TemporaryFolder() {
    if (m_path.empty()) {
        return;
    }
    if (m_ownerLock && emptyFolder(m_ownerLock.get(), {})) {
        ::rmdir(m_path.c_str());
    }
}

}  // namespace tarnex
