#pragma once

#include <dirent.h>

#include <memory>
#include <string>

namespace tarnex {

// The entries of one folder, read one by one; the listing closes with the object.
class FolderListing {
public:
    // Lists the folder at `path`; an empty path is the root.
    explicit FolderListing(const std::string& path);
    // Lists the folder open as `folderFd`, which stays the caller's to close.
    static FolderListing ofOpenFolder(int folderFd);

    // False when the folder could not be opened (Error says why).
    explicit operator bool() const { return m_dir != nullptr; }
    // The next entry, "." and ".." included; null at the end or when the listing broke off
    // (Error says which).
    const dirent* next();
    // The system's error of the open or of the read that broke the listing off; 0 for none.
    int error() const { return m_error; }
    // The listed folder's descriptor, for calls relative to it.
    int fd() const { return ::dirfd(m_dir.get()); }

private:
    struct Closer {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    FolderListing(DIR* dir, int error) : m_dir(dir), m_error(error) {}

    std::unique_ptr<DIR, Closer> m_dir;
    int m_error = 0;
};

}  // namespace tarnex
