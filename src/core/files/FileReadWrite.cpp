/*
 * Opens files for writing without following links, reads small plain files into a PlainFileRead
 * that tells missing, unreadable and not-plain apart, and writes whole buffers. readPlainFile is
 * readPlainFileAt from the current folder. The reader takes the file's version from the same fstat
 * that sized its buffer, and errorText turns the stored failure into text.
 */
#include "core/files/FileReadWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/files/Paths.h"
#include "core/files/ReadLoop.h"
#include "core/text/StringTable.h"
#include "core/text/SystemError.h"

namespace tarnex {

UniqueFd openEmptied(const std::string& path, int& error) {
    UniqueFd file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    // errno is taken at once, before another call can overwrite it; success gives 0.
    error = file ? 0 : errno;
    return file;
}

std::string PlainFileRead::errorText() const {
    // kNotPlainFile gets the program's own text, since its error is 0 or ELOOP; the other failures
    // show the system's message for the stored error.
    return failure == Failure::kNotPlainFile ? loadString(kErrorNotPlainFile)
                                             : systemErrorText(error);
}

PlainFileRead readPlainFile(const std::string& path, std::size_t limit, bool followLink) {
    return readPlainFileAt(AT_FDCWD, path, limit, followLink);
}

PlainFileRead readPlainFileAt(int folderFd, const std::string& path, std::size_t limit,
                              bool followLink) {
    PlainFileRead read;
    // Every failure returns through this, leaving bytes empty and version unset; the result is
    // moved out because nothing uses it afterwards.
    const auto fail = [&read](PlainFileRead::Failure failure, int error) {
        read.failure = failure;
        read.error = error;
        return std::move(read);
    };
    const UniqueFd file(::openat(
        folderFd, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW)));
    if (!file) {
        const int error = errno;
        // With followLink set, ELOOP means a loop of links, and it falls through to kUnreadable
        // below.
        if (error == ELOOP && !followLink) {
            return fail(PlainFileRead::Failure::kNotPlainFile, error);
        }
        // ENOTDIR counts as missing: a component of the path is not a folder, as in "a.jar/x", so
        // nothing can exist there.
        const bool missing = error == ENOENT || error == ENOTDIR;
        return fail(
            missing ? PlainFileRead::Failure::kMissing : PlainFileRead::Failure::kUnreadable,
            error);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return fail(PlainFileRead::Failure::kUnreadable, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        // A folder, pipe or device opens fine but is refused here, with error 0.
        return fail(PlainFileRead::Failure::kNotPlainFile, 0);
    }
    // At most `limit` bytes are read, plus one past the stated size so that growth after fstat
    // shows; a 100-byte file with limit 4096 reads into 101.
    read.bytes.resize(std::min<std::size_t>(limit, std::size_t(info.st_size) + 1));
    std::size_t filled = 0;
    if (!readFullyAt(file.get(), read.bytes.data(), read.bytes.size(), 0, filled)) {
        // The error is whatever errno the read loop left at its failure.
        return fail(PlainFileRead::Failure::kUnreadable, errno);
    }
    read.bytes.resize(filled);
    // The version comes from the stat taken before reading, so it describes the file as it was
    // opened.
    read.version = fileVersionOf(info);
    return read;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A zero-byte write makes no progress, so the loop ends with ENOSPC.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeAllParts(int fd, std::initializer_list<std::string_view> parts) {
    constexpr std::size_t kMaxParts = 8;
    // Beyond eight parts the iovec array is too small, so each part is written separately.
    if (parts.size() > kMaxParts) {
        for (const std::string_view part : parts) {
            if (!writeAll(fd, part.data(), part.size())) {
                return false;
            }
        }
        return true;
    }
    iovec vector[kMaxParts];
    std::size_t total = 0;
    std::size_t count = 0;
    for (const std::string_view part : parts) {
        vector[count++] = {const_cast<char*>(part.data()), part.size()};
        total += part.size();
    }
    ssize_t written = ::writev(fd, vector, int(count));
    // EINTR means nothing was written, so the whole vector is retried.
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
    // With parts "abc" and "de" and 4 bytes written, "abc" is skipped with 1 left to skip, and
    // only "e" is written.
    for (const std::string_view part : parts) {
        if (skip >= part.size()) {
            skip -= part.size();
            continue;
        }
        if (!writeAll(fd, part.data() + skip, part.size() - skip)) {
            return false;
        }
        skip = 0;
    }
    return true;
}

}  // namespace tarnex
