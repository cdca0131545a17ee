/*
 * Walks a folder tree depth-first and calls addJob with the joined path of each non-hidden file
 * whose lower-cased name contains ".jar" anywhere after its first character. ScanFolder opens the
 * top folder, or "/" for an empty path, and hands its descriptor to a Walker. The Walker opens
 * each subfolder relative to its parent's descriptor and recurses into it. It keeps a stack of
 * device/inode ids for the folders on the current path, so a link leading back into one of them is
 * not walked again. Entries are sorted, so the same tree gives the same jobs in the same order.
 */
#include "FolderScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Paths.h"
#include "UniqueFd.h"

namespace tarnex {
namespace {

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

struct Entry {
    std::string name;
    bool isFolder;
};

bool NamesArchive(const std::string& name) {
    std::string folded = name;
    // Only ASCII A-Z are lowered, by adding 32; every other byte stays as it is, whatever the
    // locale.
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
    const auto at = folded.find(".jar");
    // A name starting with ".jar" does not count, but "game.jar.old" does, since the match may
    // fall anywhere after the first character.
    return at != std::string::npos && at > 0;
}

// The folder's entries, hidden ones left out, in name order so that the same tree always gives
// the same list. Links count as what they lead to.
std::vector<Entry> ReadEntries(int folderFd) {
    std::vector<Entry> entries;
    // fdopendir takes over the descriptor it is given, so it gets a duplicate; closedir then
    // closes the duplicate, and folderFd stays open for fstatat and for the caller.
    DIR* dir = fdopendir(::dup(folderFd));
    if (!dir) {
        return entries;
    }
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        // fstatat with flags 0 follows links, so a link to a folder is walked as a folder; a
        // broken link or a failed stat counts as a file.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            isFolder = ::fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        entries.push_back({entry->d_name, isFolder});
    }
    closedir(dir);
    // Plain byte comparison, so "B.jar" comes before "a.jar".
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

class Walker {
public:
    explicit Walker(const std::function<void(const std::string&)>& addJob) : m_addJob(addJob) {}

    void Walk(const std::string& folder, int folderFd) {
        struct stat info {};
        if (::fstat(folderFd, &info) != 0) {
            return;
        }
        const FolderId id{info.st_dev, info.st_ino};
        // m_open holds only the folders on the current path, pushed and popped around the loop, so
        // a folder reached twice through separate branches is walked each time; only cycles are
        // cut.
        if (std::find(m_open.begin(), m_open.end(), id) != m_open.end()) {
            return;  // a link leading back into a folder being walked
        }
        m_open.push_back(id);
        for (const Entry& entry : ReadEntries(folderFd)) {
            if (entry.isFolder) {
                // The child is opened relative to the descriptor just checked, and a folder that
                // cannot be opened is skipped without notice. One descriptor stays open per level
                // of depth.
                const UniqueFd child(
                    ::openat(folderFd, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (child) {
                    Walk(JoinPath(folder, entry.name), child.Get());
                }
            } else if (NamesArchive(entry.name)) {
                m_addJob(JoinPath(folder, entry.name));
            }
        }
        m_open.pop_back();
    }

private:
    // Held by reference, so the Walker must not outlive the function it was given; ScanFolder uses
    // it only within the call.
    const std::function<void(const std::string&)>& m_addJob;
    std::vector<FolderId> m_open;
};

}  // namespace

void ScanFolder(const std::string& folder, const std::function<void(const std::string&)>& addJob) {
    const UniqueFd top(
        ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top) {
        Walker(addJob).Walk(folder, top.Get());
    }
}

}  // namespace tarnex
