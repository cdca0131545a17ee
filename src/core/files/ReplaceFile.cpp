#include "core/files/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "core/files/CaseInsensitiveNames.h"
#include "core/files/FileAttributes.h"
#include "core/files/FileReadWrite.h"
#include "core/files/FolderListing.h"
#include "core/files/OwnerLock.h"
#include "core/files/Paths.h"

namespace tarnex {
namespace {

// The error every write of a replacement fails with, for tests (0: none).
std::atomic<int> injectedWriteError{0};

std::function<void(int, const char*)>& beforeRemovingHook() {
    static std::function<void(int, const char*)> hook;
    return hook;
}

std::function<void(const std::string&)>& beforeRenamingHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Whether the entry `name` is still what was read: the same version, or still nothing.
bool stillAsRead(int folderFd, const std::string& name, const StillAsRead& asRead) {
    if (const auto& hook = beforeRenamingHook()) {
        hook(name);
    }
    struct stat now {};
    if (::fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT && !asRead.version;
    }
    return asRead.version && fileVersionOf(now) == *asRead.version;
}

constexpr std::string_view kSiblingPrefix = ".tarnex-";
constexpr std::string_view kSiblingSuffix = ".tmp";

// Whether a name is one of the temporary siblings (".tarnex-PID-N.tmp"). The id in it only keeps
// names of running copies apart; whether one is abandoned is shown by its lock (see OwnerLock.h).
bool isSiblingName(std::string_view name) {
    if (!name.starts_with(kSiblingPrefix) || !name.ends_with(kSiblingSuffix)) {
        return false;
    }
    name = name.substr(kSiblingPrefix.size(),
                       name.size() - kSiblingPrefix.size() - kSiblingSuffix.size());
    const auto dash = name.find('-');
    return dash != 0 && dash != std::string_view::npos &&
           name.find_first_not_of("0123456789") == dash && dash + 1 != name.size() &&
           name.find_first_not_of("0123456789", dash + 1) == std::string_view::npos;
}

// Removes the temporary siblings that runs killed between creating one and renaming it left in
// the folder. Each folder is looked at once a process, so that a folder of many archives is not
// listed once per archive.
void removeAbandonedSiblings(const OpenFolder& folder) {
    if (!isFirstSearchOf(folder.path)) {
        return;
    }
    // The listing reads through a descriptor of its own, so that the folder's stays where it is.
    const UniqueFd listed(::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listed) {
        return;
    }
    FolderListing listing = FolderListing::ofOpenFolder(listed.get());
    while (const dirent* entry = listing.next()) {
        if (!isSiblingName(entry->d_name)) {
            continue;
        }
        // Removed while its lock is held: let go first, and a live run could take the name
        // for a file of its own before the removal.
        const UniqueFd abandoned = takeAbandoned(folder.fd, entry->d_name, false);
        if (const auto& hook = beforeRemovingHook(); abandoned && hook) {
            hook(folder.fd, entry->d_name);
        }
        if (abandoned && stillNamedBy(folder.fd, entry->d_name, abandoned.get())) {
            ::unlinkat(folder.fd, entry->d_name, 0);
        }
    }
}

// A hidden sibling that no other writer, thread or process, picks as well, locked for as long as
// it lives. Its name is short and not made from the target's, so any name the folder can hold
// can be replaced.
UniqueFd createSibling(int folderFd, std::string& siblingName, int& error) {
    static std::atomic<unsigned> counter{0};
    static const std::string kPid = std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        siblingName = std::string(kSiblingPrefix) + kPid + "-" + std::to_string(counter++) +
                      std::string(kSiblingSuffix);
        UniqueFd fd(::openat(folderFd, siblingName.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        error = fd ? 0 : errno;
        if (fd && lockAsOwnerAt(fd.get(), folderFd, siblingName)) {
            return fd;
        }
        if (!fd && error != EEXIST) {
            return fd;
        }
    }
    return UniqueFd{};
}

// Whether the plain file `existing` (as fstatat saw `name` in the folder) holds exactly the
// parts.
bool holdsExactly(int folderFd, const std::string& name, const struct stat& existing,
                  std::initializer_list<std::string_view> parts) {
    std::size_t total = 0;
    for (const std::string_view part : parts) {
        total += part.size();
    }
    if (std::uint64_t(existing.st_size) != total) {
        return false;
    }
    const PlainFileRead held = readPlainFileAt(folderFd, name, total + 1, false);
    const std::string& bytes = held.bytes;
    if (!held || bytes.size() != total) {
        return false;
    }
    std::size_t at = 0;
    for (const std::string_view part : parts) {
        if (std::string_view(bytes).substr(at, part.size()) != part) {
            return false;
        }
        at += part.size();
    }
    return true;
}

// The mode for the new file: the old plain file's permission bits, but write access for group
// or others only where the umask gives it too (`created` is the fresh file's mode, made with
// 0666 under the umask).
mode_t keptMode(mode_t old, mode_t created) {
    constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
    return (old & 0777 & ~kOthersWrite) | (old & created & kOthersWrite);
}

// `mode` without the read bits for group or others that `readBits` lacks.
mode_t cappedReading(mode_t mode, mode_t readBits) {
    constexpr mode_t kOthersRead = S_IRGRP | S_IROTH;
    return mode & ~(kOthersRead & ~readBits);
}

// The new file keeps the old one's owner and group, as an editor's save does: root writing a
// user's mode-600 descriptor must not leave the user a file they cannot read. Only root may give
// a file away; anybody else's new file stays theirs, as it always was.
bool keepOwner(int fd, const struct stat& old, const struct stat& created) {
    if (old.st_uid == created.st_uid && old.st_gid == created.st_gid) {
        return true;
    }
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) {
        return true;
    }
    return errno == EPERM;
}

}  // namespace

ReplaceResult replaceFile(const std::string& path, std::initializer_list<std::string_view> parts,
                          mode_t readBits, const StillAsRead* asRead) {
    const std::string folder = folderOf(path);
    const UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) {
        return {ReplaceStatus::kCannotCreate, errno};
    }
    return replaceFileAt({folderFd.get(), folder}, std::string(lastComponent(path)), parts,
                         readBits, asRead);
}

ReplaceResult replaceFileAt(const OpenFolder& folder, const std::string& name,
                            std::initializer_list<std::string_view> parts, mode_t readBits,
                            const StillAsRead* asRead) {
    struct stat existing {};
    const bool exists = ::fstatat(folder.fd, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    // Only a plain file that is the name itself lends its mode; a link is replaced.
    const bool plainFile = exists && S_ISREG(existing.st_mode);
    if (exists && !plainFile && !S_ISLNK(existing.st_mode)) {
        return {ReplaceStatus::kNotPlainFile, S_ISDIR(existing.st_mode) ? EISDIR : EEXIST};
    }
    // A file that already holds these bytes needs no writing, read-only or not; a writable one
    // that more may read than may read its source is written anew, with narrower bits.
    const bool readOnly = !(existing.st_mode & S_IWUSR);
    const bool readersAllowed = cappedReading(existing.st_mode, readBits) == existing.st_mode;
    if (plainFile && (readersAllowed || readOnly) &&
        holdsExactly(folder.fd, name, existing, parts)) {
        return {ReplaceStatus::kUnchanged, 0};
    }
    if (plainFile && readOnly) {
        return {ReplaceStatus::kReadOnly, EACCES};
    }
    removeAbandonedSiblings(folder);
    std::string siblingName;
    int error = 0;
    UniqueFd file = createSibling(folder.fd, siblingName, error);
    if (!file) {
        return {ReplaceStatus::kCannotCreate, error};
    }
    struct stat created {};
    bool written = ::fstat(file.get(), &created) == 0;
    if (written) {
        const mode_t wanted =
            plainFile ? keptMode(existing.st_mode, created.st_mode) : created.st_mode & 0777;
        written = (!plainFile || keepOwner(file.get(), existing, created)) &&
                  ::fchmod(file.get(), cappedReading(wanted, readBits)) == 0;
    }
    if (!written) {
        error = errno;
    }
    if (const int injected = injectedWriteError.load(); written && injected != 0) {
        written = false;
        error = injected;
    }
    if (written && !writeAllParts(file.get(), parts)) {
        written = false;
        error = errno;
    }
    // The lock lives on in a second descriptor until the rename: closing the first one is where a
    // late write error shows, and the sibling must stay locked until it is no sibling any more.
    const UniqueFd lockHolder(::dup(file.get()));
    if (!file.close() && written) {
        written = false;
        error = errno;
    }
    if (written && asRead && !stillAsRead(folder.fd, name, *asRead)) {
        ::unlinkat(folder.fd, siblingName.c_str(), 0);
        return {ReplaceStatus::kChangedMeanwhile, 0};
    }
    if (written && ::renameat(folder.fd, siblingName.c_str(), folder.fd, name.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlinkat(folder.fd, siblingName.c_str(), 0);
        return {ReplaceStatus::kWriteFailed, error};
    }
    return {ReplaceStatus::kReplaced, 0};
}

void failReplacementWritesForTesting(int error) {
    injectedWriteError.store(error);
}

void runBeforeRemovingAbandonedForTesting(std::function<void(int, const char*)> hook) {
    beforeRemovingHook() = std::move(hook);
}

void runBeforeRenamingForTesting(std::function<void(const std::string&)> hook) {
    beforeRenamingHook() = std::move(hook);
}

}  // namespace tarnex
