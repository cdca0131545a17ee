#include "ExtractionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "FolderTree.h"
#include "Paths.h"

namespace tarnex {
namespace {

constexpr const char* kLockFileName = ".tarnex.lock";

bool MakePrivateFolder(const std::string& folder) {
    const JobPath parts = SplitJobPath(folder);
    if (!parts.folder.empty() && !CreateFolderTree(parts.folder)) {
        return false;
    }
    struct stat info {};
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return false;
}

}  // namespace

ExtractionLock::ExtractionLock(const std::string& folder) {
    if (!MakePrivateFolder(folder)) {
        return;
    }
    UniqueFd lockFile(
        ::open(JoinPath(folder, kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    while (lockFile && ::flock(lockFile.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return;
        }
    }
    m_lockFile = std::move(lockFile);
}

}  // namespace tarnex
