#include "core/files/FolderListing.h"

#include <unistd.h>

#include <cerrno>

namespace tarnex {

FolderListing::FolderListing(const std::string& path)
    : m_dir(::opendir(path.empty() ? "/" : path.c_str())), m_error(m_dir ? 0 : errno) {}

FolderListing FolderListing::ofOpenFolder(int folderFd) {
    // The listing owns what it reads through, so it gets a descriptor of its own.
    const int own = ::dup(folderFd);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    const int error = dir ? 0 : errno;
    if (!dir && own >= 0) {
        ::close(own);
    }
    return FolderListing(dir, error);
}

const dirent* FolderListing::next() {
    if (!m_dir) {
        return nullptr;
    }
    errno = 0;
    const dirent* entry = ::readdir(m_dir.get());
    m_error = entry ? 0 : errno;
    return entry;
}

}  // namespace tarnex
