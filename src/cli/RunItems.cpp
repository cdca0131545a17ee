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

void listItems(const PathSource& paths, FolderLinks links, const std::function<void(RunItem)>& take,
               const std::function<void()>& waiting) {
    while (const std::optional<std::string> argument = paths(waiting)) {
        const std::string path = makeAbsolute(*argument);
        if (folderError(path) != 0) {
            take({splitJobPath(path), {}, 0});
            continue;
        }
        scanFolder(
            withoutTrailingSlashes(path),
            [&take](const std::string& found) {
                take({splitJobPath(found), {}, 0});
            },
            [&take](const std::string& unreadable, int error) {
                take({{}, unreadable, error});
            },
            links);
    }
}

}  // namespace tarnex::cli
