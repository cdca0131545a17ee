#include "ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "FileHelpers.h"
#include "Paths.h"

namespace tarnex {
namespace {

// A hidden sibling that no other writer, thread or process, picks as well. Its name is short
// and not made from the target's, so any name the folder can hold can be replaced.
UniqueFd CreateSibling(const std::string& path, std::string& siblingPath) {
    static std::atomic<unsigned> counter{0};
    const JobPath parts = SplitJobPath(path);
    const std::string folder = parts.name.empty() && parts.folder.empty() ? "." : parts.folder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        static const std::string pid = std::to_string(::getpid());
        siblingPath = JoinPath(folder, ".tarnex-" + pid + "-" + std::to_string(counter++) + ".tmp");
        UniqueFd fd(::open(siblingPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd || errno != EEXIST) {
            return fd;
        }
    }
    return UniqueFd{};
}

}  // namespace

ReplaceResult ReplaceFile(const std::string& path, std::initializer_list<std::string_view> parts) {
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || !(existing.st_mode & S_IWUSR))) {
        return ReplaceResult::CannotCreate;
    }
    std::string siblingPath;
    UniqueFd file = CreateSibling(path, siblingPath);
    if (!file) {
        return ReplaceResult::CannotCreate;
    }
    bool written = !exists || ::fchmod(file.Get(), existing.st_mode & 0777) == 0;
    written = written && WriteAllParts(file.Get(), parts);
    written = file.Close() && written;
    if (!written || ::rename(siblingPath.c_str(), path.c_str()) != 0) {
        ::unlink(siblingPath.c_str());
        return ReplaceResult::WriteFailed;
    }
    return ReplaceResult::Replaced;
}

}  // namespace tarnex
