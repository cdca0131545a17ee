/*
 * Provides file helpers under capitalised names: case-insensitive lookup, creating or emptying a
 * file without following links, bounded reads of plain files, complete writes, and the DOS
 * read-only flag. CreateAlways resolves the spelling with FindIgnoringCase, refuses a read-only
 * file and opens with OpenEmptied. Failures are left in errno for the caller.
 */
#include "core/files/FileHelpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/files/FolderListing.h"
#include "core/files/Paths.h"
#include "core/files/ReadLoop.h"
#include "core/text/AsciiCase.h"

namespace tarnex {

bool IsReadOnly(const std::string& path) {
    struct stat info {};
    // lstat reads a link's own mode, not its target's.
    return ::lstat(path.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR);
}

std::string FindIgnoringCase(const std::string& folder, std::string_view name) {
    const std::string exact = JoinPath(folder, name);
    struct stat info {};
    // The exact spelling is tried first; the folder is listed only when that name is absent.
    if (::lstat(exact.c_str(), &info) == 0) {
        return exact;
    }
    FolderListing listing(folder);
    std::string found;
    while (const dirent* entry = listing.Next()) {
        // Of several spellings, the smallest wins, so that the choice does not depend on the
        // order the file system lists them in.
        if (EqualsIgnoringAsciiCase(entry->d_name, name) &&
            (found.empty() || std::string_view(entry->d_name) < found)) {
            found = entry->d_name;
        }
    }
    // Asked for "Manifest.mf" with "MANIFEST.MF" and "manifest.mf" present, this gives the folder
    // joined with "MANIFEST.MF", since 'M' sorts before 'm'.
    return found.empty() ? std::string{} : JoinPath(folder, found);
}

UniqueFd CreateAlways(const std::string& path, std::string& actualPath) {
    const JobPath parts = SplitJobPath(path);
    actualPath = path;
    // A path with no name part skips the lookup and is opened as given.
    if (!parts.name.empty()) {
        if (std::string existing = FindIgnoringCase(parts.folder, parts.name); !existing.empty()) {
            actualPath = std::move(existing);
        }
    }
    if (IsReadOnly(actualPath)) {
        // The caller reads the reason from errno, just as after a failed open.
        errno = EACCES;
        return UniqueFd{};
    }
    return OpenEmptied(actualPath);
}

UniqueFd OpenEmptied(const std::string& path) {
    // O_NOFOLLOW makes a link at the path fail the open, O_TRUNC empties an existing file, and the
    // 0666 mode is narrowed by the umask.
    return UniqueFd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
}

std::optional<std::string> ReadPlainFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK keeps the open from waiting on a FIFO; the type check below then rejects it.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // One byte past the stated size is asked for, so a file longer than fstat reported shows as
    // more bytes. Limit 4096 with size 100 gives a 101-byte buffer; size 10000 gives 4096.
    std::string bytes(std::min<std::size_t>(limit, std::size_t(info.st_size) + 1), '\0');
    std::size_t filled = 0;
    if (!ReadFullyAt(file.Get(), bytes.data(), bytes.size(), 0, filled)) {
        return std::nullopt;
    }
    // The buffer shrinks to what was read, for example 100 of the 101.
    bytes.resize(filled);
    return bytes;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write of zero bytes with bytes still to go is reported as a full device, rather than
        // looped on forever.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool WriteAllParts(int fd, std::initializer_list<std::string_view> parts) {
    constexpr std::size_t kMaxParts = 8;
    // More parts than the fixed iovec array holds go out with one WriteAll each.
    if (parts.size() > kMaxParts) {
        for (const std::string_view part : parts) {
            if (!WriteAll(fd, part.data(), part.size())) {
                return false;
            }
        }
        return true;
    }
    iovec vector[kMaxParts];
    std::size_t total = 0;
    std::size_t count = 0;
    for (const std::string_view part : parts) {
        // writev only reads the buffers; the cast is needed only because iovec's base pointer is
        // not const.
        vector[count++] = {const_cast<char*>(part.data()), part.size()};
        total += part.size();
    }
    ssize_t written = ::writev(fd, vector, int(count));
    // An interrupted writev that returns EINTR wrote nothing, so the full set is sent again.
    while (written < 0 && errno == EINTR) {
        written = ::writev(fd, vector, int(count));
    }
    if (written < 0) {
        return false;
    }
    if (std::size_t(written) == total) {
        return true;
    }
    // A short write: the rest goes part by part from where it stopped.
    std::size_t skip = std::size_t(written);
    // With parts "ab", "cde" and "f" and 3 bytes written, "ab" is skipped (skip becomes 1), then
    // "de" is written, then all of "f".
    for (const std::string_view part : parts) {
        if (skip >= part.size()) {
            skip -= part.size();
            continue;
        }
        if (!WriteAll(fd, part.data() + skip, part.size() - skip)) {
            return false;
        }
        skip = 0;
    }
    return true;
}

void ApplyDosAttributes(int fd, std::uint32_t attributes) {
    constexpr std::uint32_t kDosReadOnly = 0x01;
    struct stat info {};
    if (!(attributes & kDosReadOnly) || ::fstat(fd, &info) != 0) {
        return;
    }
    // For example, 0755 becomes 0555: every write bit is cleared, owner read is kept, and the
    // special bits are dropped.
    const mode_t mode = (info.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) | S_IRUSR;
    ::fchmod(fd, mode & ~mode_t(S_ISUID | S_ISGID | S_ISVTX));
}

}  // namespace tarnex
