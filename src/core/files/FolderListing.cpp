#include "core/files/FolderListing.h"

#include <unistd.h>

#include <cerrno>

namespace tarnex {

FolderListing::FolderListing(const std::string& path)
    : m_dir(::opendir(path.empty() ? "/" : path.c_str())) {}

FolderListing FolderListing::OfOpenFolder(int folderFd) {
    // The listing owns what it reads through, so it gets a descriptor of its own.
    const int own = ::dup(folderFd);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir && own >= 0) {
        const int error = errno;
        ::close(own);
        errno = error;
    }
    return FolderListing(dir);
}

const dirent* FolderListing::Next() {
    if (!m_dir) {
        return nullptr;
    }
    errno = 0;
    return ::readdir(m_dir.get());
}

}  // namespace tarnex
