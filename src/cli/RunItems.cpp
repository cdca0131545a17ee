#include "cli/RunItems.h"

#include <sys/stat.h>

#include <cerrno>

namespace tarnex::cli {

int folderError(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return errno;
    }
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

namespace {

// The archive's job path: its name, and its folder as the path gives it, up to and with the
// last "/", so that paths made from them keep the path's own spelling ("./a.jar" gives
// "./a.jad"); "." for a name alone, which then stands alone in those paths too.
RunItem archiveItem(const std::string& path) {
    const auto slash = path.rfind('/');
    JobPath jobPath = slash == std::string::npos
                          ? JobPath{path, "."}
                          : JobPath{path.substr(slash + 1), path.substr(0, slash + 1)};
    return {std::move(jobPath), path, {}, 0};
}

}  // namespace

void listItems(const PathSource& paths, FolderLinks links, const std::function<void(RunItem)>& take,
               const std::function<void()>& waiting) {
    while (const std::optional<std::string> path = paths(waiting)) {
        if (folderError(*path) != 0) {
            take(archiveItem(*path));
            continue;
        }
        // Without the "/" at its end, which the search puts between the folder and each name;
        // the root, "/", is the empty folder.
        scanFolder(
            withoutTrailingSlashes(*path),
            [&take](const std::string& found) { take(archiveItem(found)); },
            [&take](const std::string& unreadable, int error) {
                take({{}, {}, unreadable, error});
            },
            links);
    }
}

}  // namespace tarnex::cli
