#include "core/files/FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include "core/files/FolderListing.h"
#include "core/files/Paths.h"
#include "core/files/UniqueFd.h"
#include "core/text/AsciiCase.h"

namespace tarnex {
namespace {

struct Entry {
    std::string name;
    bool isFolder;
};

bool namesArchive(const std::string& name) {
    const auto at = findIgnoringAsciiCase(name, ".jar");
    return at != std::string::npos && at > 0;
}

// The folder's entries, hidden ones left out, in name order so that the same tree always gives
// the same list. Links count as what they lead to when `links` follows them, and are left out
// otherwise. Gives the error that broke the listing off, 0 when none did.
int readEntries(int folderFd, FolderLinks links, std::vector<Entry>& entries) {
    FolderListing listing = FolderListing::ofOpenFolder(folderFd);
    if (!listing) {
        return listing.error();
    }
    while (const dirent* entry = listing.next()) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        bool isLink = entry->d_type == DT_LNK;
        struct stat info {};
        if (entry->d_type == DT_UNKNOWN &&
            ::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            isFolder = S_ISDIR(info.st_mode);
            isLink = S_ISLNK(info.st_mode);
        }
        if (isLink) {
            if (links == FolderLinks::kSkip) {
                continue;
            }
            isFolder = ::fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
            if (isFolder && links == FolderLinks::kFilesOnly) {
                continue;
            }
        }
        entries.push_back({entry->d_name, isFolder});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return listing.error();
}

class Walker {
public:
    Walker(const std::function<void(const std::string&)>& addJob,
           const std::function<void(const std::string&, int)>& unreadable, FolderLinks links)
        : m_addJob(addJob), m_unreadable(unreadable), m_links(links) {}

    // `top`: the folder the scan was asked for, walked wherever it leads.
    void walk(const std::string& folder, bool top) {
        std::vector<Entry> entries;
        {
            // A sub-folder that became a link since it was listed is left alone as well (the
            // open fails with ENOTDIR or ELOOP).
            const bool leaveLinks = !top && m_links != FolderLinks::kFollow;
            // Closed again before the sub-folders are walked: a deep tree never runs out of
            // file descriptors.
            const UniqueFd folderFd(
                ::open(folder.empty() ? "/" : folder.c_str(),
                       O_RDONLY | O_DIRECTORY | O_CLOEXEC | (leaveLinks ? O_NOFOLLOW : 0)));
            struct stat info {};
            if (!folderFd || ::fstat(folderFd.get(), &info) != 0) {
                if (!(leaveLinks && (errno == ENOTDIR || errno == ELOOP))) {
                    report(folder, errno);
                }
                return;
            }
            // Each real folder once, whichever way it is reached: links back into the walk and
            // links to folders seen before add nothing, so an archive is one job.
            if (!m_visited.insert({info.st_dev, info.st_ino}).second) {
                return;
            }
            if (const int error = readEntries(folderFd.get(), m_links, entries); error != 0) {
                report(folder, error);
            }
        }
        for (const Entry& entry : entries) {
            if (entry.isFolder) {
                walk(joinPath(folder, entry.name), false);
            } else if (namesArchive(entry.name)) {
                m_addJob(joinPath(folder, entry.name));
            }
        }
    }

private:
    void report(const std::string& folder, int error) const {
        if (m_unreadable) {
            m_unreadable(folder.empty() ? "/" : folder, error);
        }
    }

    const std::function<void(const std::string&)>& m_addJob;
    const std::function<void(const std::string&, int)>& m_unreadable;
    const FolderLinks m_links;
    std::set<std::pair<dev_t, ino_t>> m_visited;
};

}  // namespace

void scanFolder(const std::string& folder, const std::function<void(const std::string&)>& addJob,
                const std::function<void(const std::string&, int)>& unreadable, FolderLinks links) {
    Walker(addJob, unreadable, links).walk(folder, true);
}

}  // namespace tarnex
